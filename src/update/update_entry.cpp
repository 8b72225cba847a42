/*
 * Holds the fixed table of products whose versions are asked of the update service, and derives
 * from it the key that names each product to the service. It also turns the installed program's
 * version text into an integer. The table is returned by value, so each caller fills in versions
 * on its own copy. BuildAppKey gives "NULL" for any row whose version is still 0.
 */
#include "update/update_entry.h"

#include <cctype>
#include <cstdint>

namespace update {

namespace {

#ifndef PELKA_DISPLAY_VERSION
// Without the build definition the text is empty, and ReadInstalledVersion then returns 0.
#define PELKA_DISPLAY_VERSION ""
#endif

// The version text the installed program carries (set by the build from the project version).
constexpr char kDisplayVersion[] = PELKA_DISPLAY_VERSION;
// Longest version text read, as the installer's record allows.
constexpr size_t kMaxDisplayVersionLength = 260;

constexpr char kVendor[] = "PELKA";
constexpr char kModel[] = "RT519XN";

}  // namespace

std::array<UpdateEntry, kUpdateEntryCount> UpdateEntryTable() {
  return {{
      {1, 1, 0, kVendor, kModel, "mouse", "Mouse", ""},
      {1, 2, 0, kVendor, kModel, "keyboard", "Keyboard", ""},
      {2, 3, 0, kVendor, kModel, "mousepad", "Mousepad", ""},
      {0, 0, 0, kVendor, kModel, "app", "PELKA RT-519XN Device", "V1.0.0.0"},
  }};
}

// Example: vendor "V", kind 2, model "M", type "mousepad" and number 3 give "V_2_M_mousepad_3".
std::string BuildAppKey(const UpdateEntry& entry) {
  if (entry.version == 0) return "NULL";
  return entry.vendor + "_" + std::to_string(entry.kind) + "_" + entry.model + "_" + entry.type +
         "_" + std::to_string(entry.number);
}

int32_t VersionNumberFromDisplayText(std::string_view displayVersion) {
  // Dots are removed before parsing, so "1.0.2" is read as "102". Leading spaces and a sign are
  // accepted, and parsing stops at the first non-digit.
  displayVersion = displayVersion.substr(0, kMaxDisplayVersionLength);
  std::string digits;
  for (char c : displayVersion) {
    if (c != '.') digits.push_back(c);
  }
  size_t at = 0;
  while (at < digits.size() && std::isspace(static_cast<unsigned char>(digits[at]))) ++at;
  bool negative = at < digits.size() && digits[at] == '-';
  if (at < digits.size() && (digits[at] == '-' || digits[at] == '+')) ++at;
  int64_t value = 0;
  for (; at < digits.size() && std::isdigit(static_cast<unsigned char>(digits[at])); ++at) {
    value = value * 10 + (digits[at] - '0');
    // The value is checked after each digit in 64 bits, so it saturates before it can overflow.
    // For example, "99.99.99.99.99" (ten digits) gives INT32_MAX.
    if (value > INT32_MAX) return negative ? INT32_MIN : INT32_MAX;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

int32_t ReadInstalledVersion() { return VersionNumberFromDisplayText(kDisplayVersion); }

}  // namespace update
