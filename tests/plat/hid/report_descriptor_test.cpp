/*
 * Tests the HID report descriptor parser and the report readers built on its result.
 * ParseReportDescriptor splits a descriptor into top-level collections. Each collection carries
 * its caps, report IDs, per-report byte lengths, and button and value capability lists indexed by
 * report kind, input first and output second as the tests read them. GetUsages, GetUsageValue,
 * GetScaledUsageValue and MaxUsageListLength take one collection and a raw report and locate
 * fields from those capabilities, with ExtractBits as the little-endian bit reader beneath.
 * Malformed descriptors must fail with a reason and an empty result.
 */
#include "plat/hid/report_descriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/hid_vhid_device.h"  // the reference descriptors

namespace plat::hid {
namespace {

using Bytes = std::vector<uint8_t>;

// HID 1.11 appendix B.2: boot protocol mouse (3 buttons, relative X/Y -127..127, no report IDs).
const Bytes kBootMouse = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09,
                          0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01,
                          0x81, 0x02, 0x95, 0x01, 0x75, 0x05, 0x81, 0x01, 0x05, 0x01, 0x09, 0x30,
                          0x09, 0x31, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06,
                          0xC0, 0xC0};

// HID 1.11 appendix B.1: boot protocol keyboard (modifier bits, reserved byte, 6-key array, LEDs).
const Bytes kBootKeyboard = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7,
                             0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01,
                             0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01,
                             0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
                             0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65,
                             0x81, 0x00, 0xC0};

// A game pad in the style of HID 1.11 appendix E: report 1 with 8 buttons, X/Y logical -127..127
// mapped to physical 0..255, and a 4-bit hat switch 0..7 = 0..315 degrees with a null state.
const Bytes kGamepad = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0x85, 0x01, 0x05, 0x09, 0x19, 0x01,
                        0x29, 0x08, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,
                        0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F, 0x35, 0x00,
                        0x46, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0x09, 0x39, 0x15,
                        0x00, 0x25, 0x07, 0x35, 0x00, 0x46, 0x3B, 0x01, 0x65, 0x14, 0x75, 0x04,
                        0x95, 0x01, 0x81, 0x42, 0x75, 0x04, 0x95, 0x01, 0x81, 0x01, 0xC0};

// Uses EXPECT so a parse error prints its message and the test carries on with whatever was filled
// in; callers guard with ASSERT on sizes or with at().
ReportDescriptor MustParse(const Bytes& bytes) {
  ReportDescriptor descriptor;
  std::string error;
  EXPECT_TRUE(ParseReportDescriptor(bytes.data(), bytes.size(), &descriptor, &error)) << error;
  return descriptor;
}

// length goes in as the capacity and comes back as the number of usages found, which exceeds the
// capacity on kBufferTooSmall; the list is cut to what was actually written.
std::vector<uint16_t> Usages(const TopCollection& top, uint16_t page, const Bytes& report,
                             Status* status = nullptr, uint32_t capacity = 32) {
  std::vector<uint16_t> list(capacity);
  uint32_t length = capacity;
  Status got = GetUsages(top, ReportKind::kInput, page, list.data(), &length, report.data(), report.size());
  if (status != nullptr) *status = got;
  list.resize(std::min(length, capacity));
  return list;
}

// The device fakes' keyboard descriptor, whose four collections each own one report ID.
TEST(ReportDescriptorTest, ReferenceKeyboardSplitsIntoFourCollections) {
  ReportDescriptor d = MustParse(hidtest::kKeyboardDescriptor);
  ASSERT_EQ(d.collections.size(), 4u);
  EXPECT_TRUE(d.usesReportIds);
  struct Expect {
    uint16_t page, usage, in, out;
    uint8_t id;
  };
  // One row per collection: page, usage, input and output byte lengths, and the one report ID it
  // owns.
  const Expect expect[] = {{0x01, 0x80, 2, 0, 1}, {0x01, 0x06, 8, 0, 2}, {0x0C, 0x01, 3, 0, 3}, {0xFF1C, 0x92, 64, 64, 4}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TopCollection& top = d.collections[i];
    EXPECT_EQ(top.caps.usagePage, expect[i].page);
    EXPECT_EQ(top.caps.usage, expect[i].usage);
    EXPECT_EQ(top.caps.inputReportByteLength, expect[i].in);
    EXPECT_EQ(top.caps.outputReportByteLength, expect[i].out);
    EXPECT_EQ(top.caps.featureReportByteLength, 0);
    EXPECT_EQ(top.reportIds, Bytes{expect[i].id});
    EXPECT_TRUE(top.OwnsReportId(expect[i].id));
    // id % 4 + 1 names the next collection's ID (1→2, 2→3, 3→4, 4→1), which this collection must
    // not own.
    EXPECT_FALSE(top.OwnsReportId(static_cast<uint8_t>(expect[i].id % 4 + 1)));
  }
  // The consumer collection: one 16-bit array over usages 0..0x7FFF.
  const TopCollection& consumer = d.collections[2];
  // A single array capability covers the whole usage range, so at most one usage is reported at a
  // time.
  ASSERT_EQ(consumer.buttonCaps[0].size(), 1u);
  const ButtonCaps& array = consumer.buttonCaps[0][0];
  EXPECT_TRUE(array.isArray);
  EXPECT_EQ(array.usageMin, 0);
  EXPECT_EQ(array.usageMax, 0x7FFF);
  EXPECT_EQ(array.bitSize, 16u);
  EXPECT_EQ(array.logicalMax, 0x7FFF);
  EXPECT_EQ(MaxUsageListLength(consumer, ReportKind::kInput, 0x0C), 1u);
  // Report ID 3, then 0x03 0x04 read little-endian as 0x0403.
  EXPECT_EQ(Usages(consumer, 0x0C, {0x03, 0x03, 0x04}), (std::vector<uint16_t>{0x403}));
  EXPECT_TRUE(Usages(consumer, 0x0C, {0x03, 0x00, 0x00}).empty());  // 0 = nothing pressed
  // The command collection: one 63-byte value per direction.
  const TopCollection& command = d.collections[3];
  ASSERT_EQ(command.valueCaps[0].size(), 1u);
  // 63 value bytes plus the report-ID byte make the 64-byte reports listed above.
  EXPECT_EQ(command.valueCaps[0][0].reportCount, 63u);
  ASSERT_EQ(command.valueCaps[1].size(), 1u);
  EXPECT_EQ(command.valueCaps[1][0].usageMin, 2);
}

TEST(ReportDescriptorTest, ReferenceHeadsetKeepsPerReportLengths) {
  ReportDescriptor d = MustParse(hidtest::kHeadsetDescriptor);
  ASSERT_EQ(d.collections.size(), 1u);
  const TopCollection& top = d.collections[0];
  EXPECT_EQ(top.caps.usagePage, 0x0C);
  EXPECT_EQ(top.caps.usage, 0x01);
  EXPECT_EQ(top.caps.inputReportByteLength, 64);
  EXPECT_EQ(top.caps.outputReportByteLength, 64);  // the largest output report
  // reportBytes is indexed by kind, then by report ID; output report 0xFF is 17 bytes while the
  // largest output report is 64.
  EXPECT_EQ(top.reportBytes[1][0xFF], 17);          // the LED report
  EXPECT_EQ(top.reportBytes[0][0x01], 2);
  EXPECT_EQ(top.reportIds, (Bytes{0x01, 0x04, 0xFF}));
  EXPECT_EQ(top.buttonCaps[0].size(), 3u);  // three single-usage bits, padding excluded
  EXPECT_EQ(top.valueCaps[1].size(), 2u);
  EXPECT_EQ(top.valueCaps[1][1].usagePage, 0xFF1C);  // the page set earlier still holds
  EXPECT_EQ(MaxUsageListLength(top, ReportKind::kInput, 0x0C), 3u);
}

TEST(ReportDescriptorTest, BootMouseButtonsAndSignedMotion) {
  ReportDescriptor d = MustParse(kBootMouse);
  ASSERT_EQ(d.collections.size(), 1u);
  const TopCollection& top = d.collections[0];
  EXPECT_FALSE(d.usesReportIds);
  EXPECT_TRUE(top.reportIds.empty());
  // Without report IDs, the collection owns ID 0.
  EXPECT_TRUE(top.OwnsReportId(0));
  EXPECT_EQ(top.caps.usage, 0x02);
  // The lengths include a leading report-ID byte even here, as the four-byte report below starts
  // with 0x00.
  EXPECT_EQ(top.caps.inputReportByteLength, 4);
  // The application collection and the physical one inside it.
  EXPECT_EQ(top.caps.numberLinkCollectionNodes, 2);
  ASSERT_EQ(top.buttonCaps[0].size(), 1u);
  EXPECT_EQ(top.buttonCaps[0][0].linkCollection, 1);  // inside the physical collection
  ASSERT_EQ(top.valueCaps[0].size(), 2u);  // X and Y, one capability each
  EXPECT_EQ(top.valueCaps[0][0].usageMin, 0x30);
  EXPECT_EQ(top.valueCaps[0][1].usageMin, 0x31);
  EXPECT_FALSE(top.valueCaps[0][0].isAbsolute);

  const Bytes report = {0x00, 0x05, 0xFB, 0x0A};  // buttons 1 and 3, X -5, Y +10
  // Button byte 0x05 has bits 0 and 2 set, which are buttons 1 and 3.
  EXPECT_EQ(Usages(top, 0x09, report), (std::vector<uint16_t>{1, 3}));
  uint32_t raw = 0;
  int32_t scaled = 0;
  ASSERT_EQ(GetUsageValue(top, ReportKind::kInput, 0x01, 0x30, &raw, report.data(), report.size()), Status::kSuccess);
  EXPECT_EQ(raw, 0xFBu);  // raw bits as sent
  ASSERT_EQ(GetScaledUsageValue(top, ReportKind::kInput, 0x01, 0x30, &scaled, report.data(), report.size()), Status::kSuccess);
  // The logical minimum is negative, so the field is sign-extended and raw 0xFB becomes -5.
  EXPECT_EQ(scaled, -5);
  ASSERT_EQ(GetScaledUsageValue(top, ReportKind::kInput, 0x01, 0x31, &scaled, report.data(), report.size()), Status::kSuccess);
  EXPECT_EQ(scaled, 10);
}

TEST(ReportDescriptorTest, BootKeyboardModifiersKeyArrayAndLeds) {
  ReportDescriptor d = MustParse(kBootKeyboard);
  const TopCollection& top = d.collections.at(0);
  // Eight report bytes plus the leading report-ID byte.
  EXPECT_EQ(top.caps.inputReportByteLength, 9);
  EXPECT_EQ(top.caps.outputReportByteLength, 2);
  ASSERT_EQ(top.buttonCaps[0].size(), 2u);
  ASSERT_EQ(top.buttonCaps[1].size(), 1u);
  EXPECT_EQ(top.buttonCaps[1][0].usagePage, 0x08);
  EXPECT_EQ(top.buttonCaps[1][0].usageMax, 5);
  EXPECT_EQ(MaxUsageListLength(top, ReportKind::kInput, 0x07), 14u);  // 8 modifier bits + 6 slots
  EXPECT_EQ(MaxUsageListLength(top, ReportKind::kInput, 0), 14u);

  const Bytes report = {0x00, 0x02, 0x00, 0x04, 0x05, 0x66, 0x00, 0x00, 0x00};
  // Left shift, 'a', 'b'; 0x66 is past the logical maximum and ignored, 0 is an empty slot.
  Status status;
  // Modifier byte 0x02 sets bit 1, giving 0xE0 + 1 = 0xE1; the array slots give 0x04 and 0x05.
  EXPECT_EQ(Usages(top, 0x07, report, &status), (std::vector<uint16_t>{0xE1, 0x04, 0x05}));
  EXPECT_EQ(status, Status::kSuccess);
  // A list too small holds what fits and says how many there were.
  std::vector<uint16_t> list(2);
  uint32_t length = 2;
  EXPECT_EQ(GetUsages(top, ReportKind::kInput, 0x07, list.data(), &length, report.data(), report.size()),
            Status::kBufferTooSmall);
  // The count of all usages found, though only two were written.
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(list, (std::vector<uint16_t>{0xE1, 0x04}));
  // A report shorter than its fields.
  EXPECT_EQ(GetUsages(top, ReportKind::kInput, 0x07, list.data(), &length, report.data(), 3),
            Status::kInvalidReportLength);
}

TEST(ReportDescriptorTest, GamepadScalesSignedAxesAndReportsTheNullHat) {
  ReportDescriptor d = MustParse(kGamepad);
  const TopCollection& top = d.collections.at(0);
  EXPECT_EQ(top.caps.usage, 0x05);
  EXPECT_EQ(top.caps.inputReportByteLength, 5);
  // X, Y and the hat.
  ASSERT_EQ(top.valueCaps[0].size(), 3u);
  const ValueCaps& hat = top.valueCaps[0][2];
  EXPECT_TRUE(hat.hasNull);
  // The hat's physical maximum and units are kept as the descriptor gives them.
  EXPECT_EQ(hat.physicalMax, 315);
  EXPECT_EQ(hat.units, 0x14u);

  struct Case {
    uint8_t x, hat;
    int32_t scaledX;
    Status hatStatus;
    int32_t scaledHat;
  };
  // X maps -127..127 onto 0..255, so 0 gives 127 × 255 / 254 = 127.5, which comes out as 127. The
  // hat maps 0..7 onto 0..315, so 2 gives 2 × 315 / 7 = 90.
  const Case cases[] = {
      {0x81, 0, 0, Status::kSuccess, 0},            // -127 -> physical minimum
      {0x7F, 2, 255, Status::kSuccess, 90},         // +127 -> physical maximum; hat east
      {0x00, 7, 127, Status::kSuccess, 315},        // centre
      {0x80, 8, 0, Status::kNull, 0},               // -128 is outside the logical range: null
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.x));
    const Bytes report = {0x01, 0x00, c.x, 0x00, c.hat};
    int32_t scaled = 0;
    Status xStatus = GetScaledUsageValue(top, ReportKind::kInput, 0x01, 0x30, &scaled, report.data(), report.size());
    if (c.hatStatus == Status::kNull) {
      EXPECT_EQ(xStatus, Status::kValueOutOfRange);  // X has no null state
    } else {
      EXPECT_EQ(xStatus, Status::kSuccess);
      EXPECT_EQ(scaled, c.scaledX);
    }
    scaled = -1;
    EXPECT_EQ(GetScaledUsageValue(top, ReportKind::kInput, 0x01, 0x39, &scaled, report.data(), report.size()), c.hatStatus);
    if (c.hatStatus == Status::kSuccess) {
      EXPECT_EQ(scaled, c.scaledHat);
    }
  }
  const Bytes otherReport = {0x02, 0x00, 0x00, 0x00, 0x00};
  uint32_t raw = 0;
  // Report ID 2 belongs to no field of this collection.
  EXPECT_EQ(GetUsageValue(top, ReportKind::kInput, 0x01, 0x30, &raw, otherReport.data(), otherReport.size()),
            Status::kIncompatibleReportId);
  const Bytes report = {0x01, 0x00, 0x00, 0x00, 0x00};
  // Usage 0x32 is not declared.
  EXPECT_EQ(GetUsageValue(top, ReportKind::kInput, 0x01, 0x32, &raw, report.data(), report.size()),
            Status::kUsageNotFound);
  // Two bytes cannot hold the X field.
  EXPECT_EQ(GetUsageValue(top, ReportKind::kInput, 0x01, 0x30, &raw, report.data(), 2),
            Status::kInvalidReportLength);
}

TEST(ReportDescriptorTest, MalformedDescriptorsFailWithAReason) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes deep;
  // One nesting level past kMaxCollectionDepth.
  for (int i = 0; i <= kMaxCollectionDepth; ++i) deep.insert(deep.end(), {0xA1, 0x00});
  // One push more than the global stack holds.
  Bytes pushes(kMaxGlobalStackDepth + 1, 0xA4);
  // One zero-filled byte past the size limit.
  Bytes huge(kMaxDescriptorBytes + 1, 0x00);
  const Case cases[] = {
      {"empty", {}},
      {"truncated short item", {0x05}},
      {"truncated four-byte item", {0x05, 0x01, 0x27, 0xFF, 0xFF}},
      {"truncated long item", {0xFE, 0x05, 0x00}},
      {"pop without push", {0xB4}},
      {"end without collection", {0xC0}},
      {"collection not closed", {0x09, 0x01, 0xA1, 0x01}},
      {"report ID 0", {0xA1, 0x01, 0x85, 0x00, 0xC0}},
      {"main item outside a collection", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
      {"no collection", {0x05, 0x01, 0x09, 0x02}},
      {"report count beyond any report", {0xA1, 0x01, 0x75, 0x08, 0x97, 0xFF, 0xFF, 0xFF, 0x7F, 0x81, 0x02, 0xC0}},
      {"report too long", {0xA1, 0x01, 0x75, 0xFF, 0x96, 0x00, 0x10, 0x81, 0x02, 0xC0}},
      {"usage maximum below minimum", {0xA1, 0x01, 0x19, 0x05, 0x29, 0x01, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02, 0xC0}},
      {"nested too deep", deep},
      {"push overflow", pushes},
      {"too long", huge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportDescriptor d;
    d.collections.resize(1);  // must be emptied on failure
    std::string error;
    // Every case must fail, give a message, and leave no collections, even where one was there
    // before.
    EXPECT_FALSE(ParseReportDescriptor(c.bytes.data(), c.bytes.size(), &d, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(d.collections.empty());
  }
}

TEST(ReportDescriptorTest, UsageEntriesShareOutTheFields) {
  // Two single usages and a range over one 8-field variable item of 8-bit values: usage 0x30,
  // 0x31, then 0x40..0x42, the last repeating over the three fields left.
  const Bytes bytes = {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x09, 0x30, 0x09, 0x31, 0x19, 0x40,
                       0x29, 0x42, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x08, 0x81,
                       0x02, 0xC0};
  ReportDescriptor d = MustParse(bytes);
  const auto& values = d.collections.at(0).valueCaps[0];
  ASSERT_EQ(values.size(), 3u);
  // The two single usages take one field each, at bits 0 and 8.
  EXPECT_EQ(values[0].bitOffset, 0u);
  EXPECT_EQ(values[1].bitOffset, 8u);
  EXPECT_TRUE(values[2].isRange);
  EXPECT_EQ(values[2].bitOffset, 16u);
  // The range covers the six fields left, starting at bit 16.
  EXPECT_EQ(values[2].reportCount, 6u);
  const Bytes report = {0x00, 1, 2, 3, 4, 5, 6, 7, 8};
  uint32_t raw = 0;
  ASSERT_EQ(GetUsageValue(d.collections[0], ReportKind::kInput, 0x01, 0x42, &raw, report.data(), report.size()), Status::kSuccess);
  // Field values are 1..8 after the zero ID byte. Usage 0x42 is the third usage of the range and
  // first appears at the fifth field, whose value is 5.
  EXPECT_EQ(raw, 5u);
  // Extended (four-byte) usages carry their own page.
  const Bytes extended = {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x0B, 0x38, 0x02, 0x0C, 0x00, 0x15,
                          0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x01, 0x81, 0x06, 0xC0};
  ReportDescriptor e = MustParse(extended);
  ASSERT_EQ(e.collections.at(0).valueCaps[0].size(), 1u);
  // The four-byte usage supplies page 0x0C in its high half, overriding the page set by the global
  // item; its low half is usage 0x238.
  EXPECT_EQ(e.collections[0].valueCaps[0][0].usagePage, 0x0C);
  EXPECT_EQ(e.collections[0].valueCaps[0][0].usageMin, 0x238);
}

TEST(ReportDescriptorTest, ExtractBitsReadsLittleEndianAcrossBytes) {
  const uint8_t data[] = {0xB4, 0x6F, 0x12, 0x34, 0x56};
  struct Case {
    uint32_t offset, size;
    bool ok;
    uint32_t value;
  };
  // Bytes 0xB4 0x6F read as 0x6FB4, so bits 4..11 give 0xFB, and byte 4 is 0x56, so bits 36..39
  // give 5. Bits 37..40 run past the 40 bits available, sizes 0 and 33 are outside 1..32, and
  // offset 0xFFFFFFF0 plus 16 wraps past 32 bits yet must still be refused.
  const Case cases[] = {
      {0, 1, true, 0}, {2, 1, true, 1}, {4, 8, true, 0xFB}, {0, 16, true, 0x6FB4},
      {8, 32, true, 0x5634126F}, {36, 4, true, 5}, {37, 4, false, 0}, {0, 0, false, 0}, {0, 33, false, 0},
      {0xFFFFFFF0u, 16, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "/" << c.size);
    uint32_t value = 0;
    // On failure the value is not checked.
    EXPECT_EQ(ExtractBits(data, sizeof data, c.offset, c.size, &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

}  // namespace
}  // namespace plat::hid
