// HID report descriptor parser and input-report decoding.
//
// The parser splits a descriptor into its top-level collections and gives, for each, what an
// application needs to open it as one interface: usage page and usage, report byte lengths per
// kind (the largest report of the kind plus the report ID byte, 0 when the kind has no report),
// button and value capabilities with their ranges and bit positions, and the report IDs that belong
// to it. The decoding functions work on one collection and one report whose first byte is the
// report ID (0 when the descriptor uses no IDs).
//
// Everything here is bounds-checked: a malformed descriptor fails to parse with a message, a short
// or foreign report yields a status, never a read outside the buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::hid {

enum class ReportKind : uint8_t { kInput = 0, kOutput = 1, kFeature = 2 };
constexpr int kReportKindCount = 3;

// Outcome of one decoding call, per element.
enum class Status : int32_t {
  kSuccess = 0,
  kUsageNotFound = 1,         // no capability of that page / usage in this report
  kIncompatibleReportId = 2,  // the page / usage exists, but in another report
  kInvalidReportLength = 3,   // the report is too short for the field
  kBufferTooSmall = 4,        // more usages are on than the list holds (the list is filled)
  kNull = 5,                  // the value is outside its logical range (a null state)
  kBadLogPhyValues = 6,       // logical or physical range unusable for scaling
  kValueOutOfRange = 7,       // scaled value does not fit
};
const char* StatusName(Status status);

// Limits that keep a hostile descriptor from costing time or memory.
constexpr size_t kMaxDescriptorBytes = 4096;     // the kernel's limit for one device
constexpr uint32_t kMaxReportBytes = 16384;      // one report, report ID byte excluded
constexpr int kMaxCollectionDepth = 32;
constexpr int kMaxGlobalStackDepth = 16;
constexpr size_t kMaxUsagesPerItem = 1024;       // local usage entries before one main item
constexpr size_t kMaxCapsPerCollection = 4096;
constexpr size_t kMaxTopCollections = 255;       // "&colXX" has two hex digits

// One button element: a bit field of on/off usages (variable) or an array whose fields hold the
// index of the usages that are on.
struct ButtonCaps {
  uint16_t usagePage = 0;
  uint8_t reportId = 0;
  bool isRange = false;
  uint16_t usageMin = 0;  // the single usage when not a range
  uint16_t usageMax = 0;
  uint16_t linkCollection = 0;  // index of the innermost collection in this top-level collection
  bool isArray = false;
  bool isAbsolute = true;
  // Layout: bit offset of the first field after the report ID byte, field size and count.
  uint32_t bitOffset = 0;
  uint32_t bitSize = 1;
  uint32_t reportCount = 0;
  int32_t logicalMin = 0;
  int32_t logicalMax = 0;
  // Arrays only: position of usageMin in the array's usage list, and which main item the caps
  // share (one array with several usage entries becomes several caps over the same fields).
  uint32_t arrayIndexBase = 0;
  uint32_t mainItem = 0;
};

// One value element (or a range of them: usage usageMin + i is field i, the last field repeating).
struct ValueCaps {
  uint16_t usagePage = 0;
  uint8_t reportId = 0;
  bool isRange = false;
  uint16_t usageMin = 0;
  uint16_t usageMax = 0;
  uint16_t linkCollection = 0;
  bool isAbsolute = true;
  bool hasNull = false;
  uint32_t bitOffset = 0;
  uint32_t bitSize = 0;
  uint32_t reportCount = 0;
  int32_t logicalMin = 0;
  int32_t logicalMax = 0;
  int32_t physicalMin = 0;
  int32_t physicalMax = 0;
  uint32_t units = 0;
  uint32_t unitExponent = 0;
  uint32_t mainItem = 0;
};

// The summary an application reads first (field for field what the platform's HID parser gives).
struct Caps {
  uint16_t usage = 0;
  uint16_t usagePage = 0;
  uint16_t inputReportByteLength = 0;
  uint16_t outputReportByteLength = 0;
  uint16_t featureReportByteLength = 0;
  uint16_t numberLinkCollectionNodes = 0;
  uint16_t numberInputButtonCaps = 0;
  uint16_t numberInputValueCaps = 0;
  uint16_t numberInputDataIndices = 0;
  uint16_t numberOutputButtonCaps = 0;
  uint16_t numberOutputValueCaps = 0;
  uint16_t numberOutputDataIndices = 0;
  uint16_t numberFeatureButtonCaps = 0;
  uint16_t numberFeatureValueCaps = 0;
  uint16_t numberFeatureDataIndices = 0;
};

// One top-level collection with everything that belongs to it.
struct TopCollection {
  Caps caps;
  std::vector<ButtonCaps> buttonCaps[kReportKindCount];
  std::vector<ValueCaps> valueCaps[kReportKindCount];
  // Report IDs declared inside this collection (any kind), ascending, no duplicates. Empty when
  // the descriptor uses no report IDs.
  std::vector<uint8_t> reportIds;
  // Byte length of each report of the kind (report ID byte included), indexed by report ID.
  // 0 for IDs without a report of the kind.
  uint16_t reportBytes[kReportKindCount][256] = {};

  bool OwnsReportId(uint8_t id) const;
};

struct ReportDescriptor {
  std::vector<TopCollection> collections;
  bool usesReportIds = false;
};

// Parses the descriptor. On failure returns false, leaves *out empty and puts a one-line reason in
// *error (when given).
bool ParseReportDescriptor(const uint8_t* data, size_t length, ReportDescriptor* out,
                           std::string* error = nullptr);

// The usages that are on in the report, for every button element of the page (0 = any page) in the
// report's ID. *length is the list capacity on entry and the number stored on return; with
// kBufferTooSmall the list is full and *length is the count that would have been needed.
Status GetUsages(const TopCollection& collection, ReportKind kind, uint16_t usagePage,
                 uint16_t* usages, uint32_t* length, const uint8_t* report, size_t reportLength);
// The largest number of usages GetUsages can return for the page (0 = any page).
uint32_t MaxUsageListLength(const TopCollection& collection, ReportKind kind, uint16_t usagePage);
// The raw bits of a value element (the first field when the element has several).
Status GetUsageValue(const TopCollection& collection, ReportKind kind, uint16_t usagePage,
                     uint16_t usage, uint32_t* value, const uint8_t* report, size_t reportLength);
// The value sign-extended when the logical minimum is negative, then mapped from the logical to the
// physical range (the logical range when no physical range is given).
Status GetScaledUsageValue(const TopCollection& collection, ReportKind kind, uint16_t usagePage,
                           uint16_t usage, int32_t* value, const uint8_t* report,
                           size_t reportLength);

// Reads bitSize (1..32) bits at bitOffset from a little-endian bit stream; false when out of range.
bool ExtractBits(const uint8_t* data, size_t length, uint32_t bitOffset, uint32_t bitSize,
                 uint32_t* value);

}  // namespace plat::hid
