// The products whose versions are asked of the update service, and the key that names each one
// to the service.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace update {

struct UpdateEntry {
  int32_t kind = 0;     // 0 the application; nonzero a device, whose versions are hexadecimal
  int32_t number = 0;   // second identifying number, used in the app key only
  int32_t version = 0;  // installed version, filled in at run time; 0 = not present
  std::string vendor;   // app key only
  std::string model;    // app key only
  std::string type;     // app key only
  std::string name;     // shown in the update list
  std::string versionName;  // shown for the application before an answer arrives
};

inline constexpr size_t kUpdateEntryCount = 4;
// Rows: 0 mouse, 1 keyboard, 2 mousepad (filled from the device selector's options 0 to 2),
// 3 the application.
inline constexpr size_t kApplicationEntry = 3;

// A copy of the entry table, every version 0.
std::array<UpdateEntry, kUpdateEntryCount> UpdateEntryTable();

// "NULL" when the entry's version is 0; else vendor, "_" kind, "_" model, "_" type, "_" number.
std::string BuildAppKey(const UpdateEntry& entry);

// The installed application's version as a number: its version text ("1.0.2") with every "."
// removed, read as a decimal integer (102). 0 when there is no version text.
int32_t ReadInstalledVersion();
// The rule above for a given text: digits up to the first other character, saturating.
int32_t VersionNumberFromDisplayText(std::string_view displayVersion);

}  // namespace update
