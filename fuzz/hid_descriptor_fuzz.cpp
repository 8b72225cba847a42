// Report descriptors and input reports from a device are untrusted: parse the descriptor, then
// decode a report against every collection the way an interface record does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plat/hid/report_descriptor.h"

using namespace plat::hid;

namespace {

void DecodeReport(const TopCollection& top, const uint8_t* report, size_t length) {
  const int input = static_cast<int>(ReportKind::kInput);
  std::vector<uint16_t> usages;
  for (const ButtonCaps& caps : top.buttonCaps[input]) {
    uint32_t capacity = MaxUsageListLength(top, ReportKind::kInput, caps.usagePage);
    if (capacity > 65536) capacity = 65536;
    usages.assign(capacity, 0);
    uint32_t count = capacity;
    GetUsages(top, ReportKind::kInput, caps.usagePage, usages.data(), &count, report, length);
    count = 0;  // an empty list must be refused, not written
    GetUsages(top, ReportKind::kInput, caps.usagePage, nullptr, &count, report, length);
  }
  int budget = 4096;
  for (const ValueCaps& caps : top.valueCaps[input]) {
    uint32_t last = caps.isRange ? caps.usageMax : caps.usageMin;
    for (uint32_t usage = caps.usageMin; usage <= last && budget > 0; ++usage, --budget) {
      uint32_t raw = 0;
      int32_t scaled = 0;
      GetUsageValue(top, ReportKind::kInput, caps.usagePage, static_cast<uint16_t>(usage), &raw, report, length);
      GetScaledUsageValue(top, ReportKind::kInput, caps.usagePage, static_cast<uint16_t>(usage), &scaled,
                          report, length);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // First two bytes: how much of the rest is descriptor; what follows is one report.
  size_t descriptorLength = (static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8));
  data += 2;
  size -= 2;
  if (descriptorLength > size) descriptorLength = size;
  ReportDescriptor descriptor;
  if (!ParseReportDescriptor(data, descriptorLength, &descriptor)) return 0;
  // Copy the report so reads past its end are caught.
  std::vector<uint8_t> report(data + descriptorLength, data + size);
  for (const TopCollection& top : descriptor.collections) {
    for (uint8_t id : top.reportIds) (void)top.OwnsReportId(id);
    DecodeReport(top, report.data(), report.size());
  }
  return 0;
}
