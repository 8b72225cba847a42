/*
 * Turns a HID report descriptor into capability tables for each top-level collection, then reads
 * buttons and values out of reports with them. Parser walks the item stream once, keeping global
 * items (with a push/pop stack) and local usages, and at each data main item appends ButtonCaps or
 * ValueCaps at the running bit offset for that report kind and report ID; Finish then derives
 * report lengths, report ID lists and counts. ParseReportDescriptor wraps the pass so its output
 * is either complete or empty. The query functions take a parsed TopCollection and a report whose
 * first byte is the report ID, finding fields through those caps and reading them with
 * ExtractBits.
 */
#include "plat/hid/report_descriptor.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace plat::hid {
namespace {

// Item prefixes (tag and type, size bits masked off).
constexpr uint8_t kItemInput = 0x80;
constexpr uint8_t kItemOutput = 0x90;
constexpr uint8_t kItemFeature = 0xB0;
constexpr uint8_t kItemCollection = 0xA0;
constexpr uint8_t kItemEndCollection = 0xC0;
constexpr uint8_t kItemUsagePage = 0x04;
constexpr uint8_t kItemLogicalMin = 0x14;
constexpr uint8_t kItemLogicalMax = 0x24;
constexpr uint8_t kItemPhysicalMin = 0x34;
constexpr uint8_t kItemPhysicalMax = 0x44;
constexpr uint8_t kItemUnitExponent = 0x54;
constexpr uint8_t kItemUnit = 0x64;
constexpr uint8_t kItemReportSize = 0x74;
constexpr uint8_t kItemReportId = 0x84;
constexpr uint8_t kItemReportCount = 0x94;
constexpr uint8_t kItemPush = 0xA4;
constexpr uint8_t kItemPop = 0xB4;
constexpr uint8_t kItemUsage = 0x08;
constexpr uint8_t kItemUsageMin = 0x18;
constexpr uint8_t kItemUsageMax = 0x28;
// A long item; Run skips it whole.
constexpr uint8_t kItemLongPrefix = 0xFE;

// Main item data bits.
constexpr uint32_t kFlagConstant = 0x01;
constexpr uint32_t kFlagVariable = 0x02;
constexpr uint32_t kFlagRelative = 0x04;
constexpr uint32_t kFlagNullState = 0x40;

// Global items as the descriptor last set them; they carry over from one main item and collection
// to the next, and Push/Pop save and restore the whole set. Maxima are kept as raw bytes plus byte
// count because whether they are signed depends on the minimum; MaximumFor decides when caps are
// built.
struct GlobalState {
  uint16_t usagePage = 0;
  int64_t logicalMin = 0;
  int64_t logicalMax = 0;
  uint32_t logicalMaxRaw = 0;
  uint8_t logicalMaxSize = 0;
  int64_t physicalMin = 0;
  uint32_t physicalMaxRaw = 0;
  uint8_t physicalMaxSize = 0;
  uint32_t unitExponent = 0;
  uint32_t unit = 0;
  uint32_t reportSize = 0;
  uint32_t reportCount = 0;
  uint8_t reportId = 0;
};

// One Usage item, or one Usage Minimum/Maximum pair; a single usage has min equal to max.
struct UsageEntry {
  uint16_t page = 0;
  bool extended = false;  // page given with the usage (4-byte usage item)
  uint16_t min = 0;
  uint16_t max = 0;
};

// Sign-extends by the item's byte count: raw 0xFF with size 1 gives -1, raw 0x00FF with size 2
// gives 255, and a zero-byte item gives 0.
int64_t SignedValue(uint32_t raw, uint8_t size) {
  switch (size) {
    case 1: return static_cast<int8_t>(raw);
    case 2: return static_cast<int16_t>(raw);
    case 4: return static_cast<int32_t>(raw);
    default: return 0;
  }
}

// A maximum is signed only when its minimum is negative (the way devices write "26 ff 00").
int32_t MaximumFor(int64_t minimum, uint32_t raw, uint8_t size) {
  // Example: "15 81 25 7F" has minimum -127, so raw 0x7F size 1 reads as 127; "15 00 25 FF" keeps
  // 255 instead of -1.
  int64_t value = minimum < 0 ? SignedValue(raw, size) : static_cast<int64_t>(raw);
  return static_cast<int32_t>(value);
}

// Holds all state for one pass over one descriptor; Run fills out_ and writes error_ only when it
// fails.
class Parser {
 public:
  Parser(ReportDescriptor* out, std::string* error) : out_(out), error_(error) {}

  bool Run(const uint8_t* data, size_t length) {
    if (data == nullptr || length == 0) return Fail("empty descriptor", 0);
    if (length > kMaxDescriptorBytes) return Fail("descriptor too long", 0);
    size_t pos = 0;
    while (pos < length) {
      uint8_t prefix = data[pos];
      // A long item is the 0xFE prefix, a data-length byte, a tag byte and that many data bytes,
      // hence 3 plus the length; nothing in it is used.
      if (prefix == kItemLongPrefix) {
        if (pos + 1 >= length) return Fail("truncated long item", pos);
        size_t skip = 3 + static_cast<size_t>(data[pos + 1]);
        if (pos + skip > length) return Fail("truncated long item", pos);
        pos += skip;
        continue;
      }
      // Size bits 0 to 3 mean 0, 1, 2 and 4 data bytes; prefix 0x26, for example, is Logical
      // Maximum (0x24) with 2 bytes.
      uint8_t size = prefix & 0x03;
      if (size == 3) size = 4;
      if (pos + 1 + size > length) return Fail("truncated item", pos);
      uint32_t raw = 0;
      // Data is little-endian: "26 FF 00" gives raw 0x00FF.
      for (uint8_t i = 0; i < size; ++i) raw |= static_cast<uint32_t>(data[pos + 1 + i]) << (8 * i);
      if (!Item(static_cast<uint8_t>(prefix & 0xFC), raw, size, pos)) return false;
      pos += 1 + size;
    }
    // These checks report the descriptor length as the offset, since they apply to the whole
    // stream.
    if (!collectionStack_.empty()) return Fail("collection not closed", length);
    if (out_->collections.empty()) return Fail("no top-level collection", length);
    Finish();
    return true;
  }

 private:
  // Always returns false so callers can write return Fail(...); snprintf truncates the message to
  // 95 characters.
  bool Fail(const char* what, size_t offset) {
    if (error_ != nullptr) {
      char text[96];
      std::snprintf(text, sizeof text, "%s at byte %zu", what, offset);
      *error_ = text;
    }
    return false;
  }

  bool Item(uint8_t tag, uint32_t raw, uint8_t size, size_t pos) {
    switch (tag) {
      case kItemInput: return MainItem(ReportKind::kInput, raw, pos);
      case kItemOutput: return MainItem(ReportKind::kOutput, raw, pos);
      case kItemFeature: return MainItem(ReportKind::kFeature, raw, pos);
      case kItemCollection: return OpenCollection(pos);
      case kItemEndCollection: return CloseCollection(pos);
      case kItemUsagePage: global_.usagePage = static_cast<uint16_t>(raw); return true;
      case kItemLogicalMin: global_.logicalMin = SignedValue(raw, size); return true;
      case kItemLogicalMax:
        global_.logicalMaxRaw = raw;
        global_.logicalMaxSize = size;
        return true;
      case kItemPhysicalMin: global_.physicalMin = SignedValue(raw, size); return true;
      case kItemPhysicalMax:
        global_.physicalMaxRaw = raw;
        global_.physicalMaxSize = size;
        return true;
      case kItemUnitExponent: global_.unitExponent = raw; return true;
      case kItemUnit: global_.unit = raw; return true;
      case kItemReportSize:
        // Size and count limits here, with the per-report check in MainItem, keep every offset
        // computed later within kMaxReportBytes.
        if (raw > 256) return Fail("report size too large", pos);
        global_.reportSize = raw;
        return true;
      case kItemReportId:
        // ID 0 stands for "no report ID" in bitsUsed_ and the presence tables, so declared IDs are
        // 1 to 255; one Report ID item anywhere marks the whole descriptor as using IDs.
        if (raw == 0 || raw > 255) return Fail("bad report ID", pos);
        global_.reportId = static_cast<uint8_t>(raw);
        out_->usesReportIds = true;
        return true;
      case kItemReportCount:
        if (raw > kMaxReportBytes * 8) return Fail("report count too large", pos);
        global_.reportCount = raw;
        return true;
      case kItemPush:
        // Push copies every global, report ID and usage page included.
        if (stack_.size() >= kMaxGlobalStackDepth) return Fail("push stack overflow", pos);
        stack_.push_back(global_);
        return true;
      case kItemPop:
        if (stack_.empty()) return Fail("pop without push", pos);
        global_ = stack_.back();
        stack_.pop_back();
        return true;
      case kItemUsage: return AddUsage(raw, size, pos);
      case kItemUsageMin:
        usageMin_ = raw;
        usageMinSize_ = size;
        haveUsageMin_ = true;
        return true;
      case kItemUsageMax: return AddUsageRange(raw, size, pos);
      default:
        // Designators, strings, delimiters and reserved tags carry nothing we use.
        return true;
    }
  }

  // A 4-byte Usage carries its own page in the upper 16 bits, e.g. 0x00090001 is page 0x0009 usage
  // 0x0001; shorter usages keep page 0 and take the current Usage Page through PageOf.
  bool AddUsage(uint32_t raw, uint8_t size, size_t pos) {
    if (usages_.size() >= kMaxUsagesPerItem) return Fail("too many usages", pos);
    UsageEntry entry;
    entry.extended = size == 4;
    entry.page = static_cast<uint16_t>(raw >> 16);
    entry.min = entry.max = static_cast<uint16_t>(raw & 0xFFFF);
    usages_.push_back(entry);
    return true;
  }

  bool AddUsageRange(uint32_t raw, uint8_t size, size_t pos) {
    // A Usage Minimum only waits until a Usage Maximum pairs with it; "19 01 29 08" becomes one
    // entry 1..8, after which the minimum is spent.
    if (!haveUsageMin_) return true;  // a maximum without a minimum is ignored
    if (usages_.size() >= kMaxUsagesPerItem) return Fail("too many usages", pos);
    UsageEntry entry;
    entry.extended = size == 4 || usageMinSize_ == 4;
    // The page comes from the maximum when it is 4 bytes, otherwise from the minimum, which is 0
    // for a short minimum and then falls back to the Usage Page.
    entry.page = static_cast<uint16_t>((size == 4 ? raw : usageMin_) >> 16);
    entry.min = static_cast<uint16_t>(usageMin_ & 0xFFFF);
    entry.max = static_cast<uint16_t>(raw & 0xFFFF);
    if (entry.max < entry.min) return Fail("usage maximum below minimum", pos);
    usages_.push_back(entry);
    haveUsageMin_ = false;
    return true;
  }

  // Local items apply to a single main item or collection, so they are dropped after each one.
  void ClearLocals() {
    usages_.clear();
    haveUsageMin_ = false;
  }

  uint16_t PageOf(const UsageEntry& entry) const {
    return entry.extended ? entry.page : global_.usagePage;
  }

  // A top-level collection takes its usage from its first Usage and is link node 0; nested
  // collections get the next free index, so an Application holding two Physical collections has
  // link nodes 0, 1 and 2.
  bool OpenCollection(size_t pos) {
    if (collectionStack_.size() >= kMaxCollectionDepth) return Fail("collections nested too deep", pos);
    if (collectionStack_.empty()) {
      if (out_->collections.size() >= kMaxTopCollections) return Fail("too many top-level collections", pos);
      TopCollection top;
      if (!usages_.empty()) {
        top.caps.usagePage = PageOf(usages_.front());
        top.caps.usage = usages_.front().min;
      }
      top.caps.numberLinkCollectionNodes = 1;
      out_->collections.push_back(std::move(top));
      // present_ and idsSeen_ grow with the collection list so their back() entries match
      // out_->collections.back().
      present_.emplace_back();
      idsSeen_.emplace_back();
      collectionStack_.push_back(0);
    } else {
      TopCollection& top = out_->collections.back();
      uint16_t link = top.caps.numberLinkCollectionNodes;
      if (link == 0xFFFF) return Fail("too many collections", pos);
      top.caps.numberLinkCollectionNodes = static_cast<uint16_t>(link + 1);
      collectionStack_.push_back(link);
    }
    ClearLocals();
    return true;
  }

  bool CloseCollection(size_t pos) {
    if (collectionStack_.empty()) return Fail("end collection without collection", pos);
    collectionStack_.pop_back();
    ClearLocals();
    return true;
  }

  bool MainItem(ReportKind kind, uint32_t flags, size_t pos) {
    if (collectionStack_.empty()) return Fail("main item outside a collection", pos);
    int k = static_cast<int>(kind);
    // Offsets run per report kind and report ID across the whole descriptor, not per collection: a
    // second Input item with ID 2 after one of 16 bits starts at bit 16. Constant (padding) items
    // advance the offset too.
    uint64_t bits = static_cast<uint64_t>(global_.reportSize) * global_.reportCount;
    uint32_t offset = bitsUsed_[k][global_.reportId];
    if (offset + bits > static_cast<uint64_t>(kMaxReportBytes) * 8) return Fail("report too long", pos);
    bitsUsed_[k][global_.reportId] = static_cast<uint32_t>(offset + bits);
    TopCollection& top = out_->collections.back();
    present_.back()[k][global_.reportId] = true;
    idsSeen_.back()[global_.reportId] = true;

    // Constant or zero-length items create no caps and do not advance mainItems_.
    if ((flags & kFlagConstant) == 0 && bits > 0) {
      size_t capCount = 0;
      for (int i = 0; i < kReportKindCount; ++i) capCount += top.buttonCaps[i].size() + top.valueCaps[i].size();
      if (capCount + std::max<size_t>(usages_.size(), 1) > kMaxCapsPerCollection) return Fail("too many capabilities", pos);
      if (usages_.empty()) usages_.push_back(UsageEntry{});  // no usage: usage 0 of the current page
      if ((flags & kFlagVariable) == 0) {
        AddArray(top, kind, flags, offset);
      } else {
        AddVariables(top, kind, flags, offset);
      }
      // mainItems_ numbers data main items so MaxUsageListLength can tell which array entries
      // share the same fields.
      ++mainItems_;
    }
    ClearLocals();
    return true;
  }

  // Each usage entry of an array becomes its own ButtonCaps over the same fields; arrayIndexBase
  // counts the usages of the entries before it. With entries 1..3 then 10, base is 0 and then 3,
  // so a field value of logicalMin + 3 selects usage 10.
  void AddArray(TopCollection& top, ReportKind kind, uint32_t flags, uint32_t offset) {
    uint32_t base = 0;
    for (const UsageEntry& entry : usages_) {
      ButtonCaps caps;
      caps.usagePage = PageOf(entry);
      caps.reportId = global_.reportId;
      caps.isRange = entry.min != entry.max;
      caps.usageMin = entry.min;
      caps.usageMax = entry.max;
      caps.linkCollection = collectionStack_.back();
      caps.isArray = true;
      caps.isAbsolute = (flags & kFlagRelative) == 0;
      caps.bitOffset = offset;
      caps.bitSize = global_.reportSize;
      caps.reportCount = global_.reportCount;
      caps.logicalMin = static_cast<int32_t>(global_.logicalMin);
      caps.logicalMax = MaximumFor(global_.logicalMin, global_.logicalMaxRaw, global_.logicalMaxSize);
      caps.arrayIndexBase = base;
      caps.mainItem = mainItems_;
      base += static_cast<uint32_t>(entry.max - entry.min) + 1;
      top.buttonCaps[static_cast<int>(kind)].push_back(caps);
    }
  }

  // Each usage entry takes as many fields as it has usages; the last entry takes what is left.
  void AddVariables(TopCollection& top, ReportKind kind, uint32_t flags, uint32_t offset) {
    uint32_t field = 0;
    const uint32_t fields = global_.reportCount;
    for (size_t i = 0; i < usages_.size() && field < fields; ++i) {
      const UsageEntry& entry = usages_[i];
      uint32_t span = static_cast<uint32_t>(entry.max - entry.min) + 1;
      uint32_t count = std::min(span, fields - field);
      bool last = i + 1 == usages_.size();
      // The usage range is trimmed to the fields actually available to this entry.
      uint16_t usageMax = static_cast<uint16_t>(entry.min + count - 1);
      uint32_t bitOffset = offset + field * global_.reportSize;
      if (global_.reportSize == 1) {
        ButtonCaps caps;
        caps.usagePage = PageOf(entry);
        caps.reportId = global_.reportId;
        caps.isRange = entry.min != usageMax;
        caps.usageMin = entry.min;
        caps.usageMax = usageMax;
        caps.linkCollection = collectionStack_.back();
        caps.isAbsolute = (flags & kFlagRelative) == 0;
        caps.bitOffset = bitOffset;
        caps.bitSize = 1;
        caps.reportCount = count;
        caps.logicalMin = static_cast<int32_t>(global_.logicalMin);
        caps.logicalMax = MaximumFor(global_.logicalMin, global_.logicalMaxRaw, global_.logicalMaxSize);
        caps.mainItem = mainItems_;
        top.buttonCaps[static_cast<int>(kind)].push_back(caps);
      } else {
        ValueCaps caps;
        caps.usagePage = PageOf(entry);
        caps.reportId = global_.reportId;
        caps.isRange = entry.min != usageMax;
        caps.usageMin = entry.min;
        caps.usageMax = usageMax;
        caps.linkCollection = collectionStack_.back();
        caps.isAbsolute = (flags & kFlagRelative) == 0;
        caps.hasNull = (flags & kFlagNullState) != 0;
        caps.bitOffset = bitOffset;
        caps.bitSize = global_.reportSize;
        // The last usage repeats over the fields left over.
        caps.reportCount = last ? fields - field : count;
        caps.logicalMin = static_cast<int32_t>(global_.logicalMin);
        caps.logicalMax = MaximumFor(global_.logicalMin, global_.logicalMaxRaw, global_.logicalMaxSize);
        caps.physicalMin = static_cast<int32_t>(global_.physicalMin);
        caps.physicalMax = MaximumFor(global_.physicalMin, global_.physicalMaxRaw, global_.physicalMaxSize);
        caps.units = global_.unit;
        caps.unitExponent = global_.unitExponent;
        caps.mainItem = mainItems_;
        top.valueCaps[static_cast<int>(kind)].push_back(caps);
      }
      field += count;
    }
  }

  // Report IDs are gathered in ascending order, which the binary search in OwnsReportId relies on;
  // ID 0 is never listed.
  void Finish() {
    for (size_t c = 0; c < out_->collections.size(); ++c) {
      TopCollection& top = out_->collections[c];
      for (int id = 0; id < 256; ++id) {
        if (idsSeen_[c][id] && out_->usesReportIds && id != 0) top.reportIds.push_back(static_cast<uint8_t>(id));
      }
      uint16_t* lengths[kReportKindCount] = {&top.caps.inputReportByteLength,
                                             &top.caps.outputReportByteLength,
                                             &top.caps.featureReportByteLength};
      for (int k = 0; k < kReportKindCount; ++k) {
        uint16_t longest = 0;
        for (int id = 0; id < 256; ++id) {
          if (!present_[c][k][id]) continue;
          // Byte length is the bits rounded up to bytes plus one byte for the report ID, counted
          // even when no IDs are used; 20 bits of input give 4 bytes.
          uint16_t bytes = static_cast<uint16_t>((bitsUsed_[k][id] + 7) / 8 + 1);
          top.reportBytes[k][id] = bytes;
          longest = std::max(longest, bytes);
        }
        *lengths[k] = longest;
      }
      top.caps.numberInputButtonCaps = static_cast<uint16_t>(top.buttonCaps[0].size());
      top.caps.numberInputValueCaps = static_cast<uint16_t>(top.valueCaps[0].size());
      top.caps.numberOutputButtonCaps = static_cast<uint16_t>(top.buttonCaps[1].size());
      top.caps.numberOutputValueCaps = static_cast<uint16_t>(top.valueCaps[1].size());
      top.caps.numberFeatureButtonCaps = static_cast<uint16_t>(top.buttonCaps[2].size());
      top.caps.numberFeatureValueCaps = static_cast<uint16_t>(top.valueCaps[2].size());
      uint16_t* indices[kReportKindCount] = {&top.caps.numberInputDataIndices,
                                             &top.caps.numberOutputDataIndices,
                                             &top.caps.numberFeatureDataIndices};
      for (int k = 0; k < kReportKindCount; ++k) {
        uint32_t count = 0;
        // Data indices count every usage of every cap in the kind, clamped to 0xFFFF.
        for (const ButtonCaps& b : top.buttonCaps[k]) count += static_cast<uint32_t>(b.usageMax - b.usageMin) + 1;
        for (const ValueCaps& v : top.valueCaps[k]) count += static_cast<uint32_t>(v.usageMax - v.usageMin) + 1;
        *indices[k] = static_cast<uint16_t>(std::min<uint32_t>(count, 0xFFFF));
      }
    }
  }

  using Presence = std::array<std::array<bool, 256>, kReportKindCount>;

  ReportDescriptor* out_;
  std::string* error_;
  GlobalState global_;
  std::vector<GlobalState> stack_;
  std::vector<UsageEntry> usages_;
  uint32_t usageMin_ = 0;
  uint8_t usageMinSize_ = 0;
  bool haveUsageMin_ = false;
  std::vector<uint16_t> collectionStack_;  // link collection index of each open collection
  // Next free bit for each report kind and report ID, shared by all top-level collections.
  uint32_t bitsUsed_[kReportKindCount][256] = {};
  std::vector<Presence> present_;                 // per top-level collection
  std::vector<std::array<bool, 256>> idsSeen_;  // per top-level collection
  // Number of data main items seen so far, stored in each cap built for the item.
  uint32_t mainItems_ = 0;
};

// found tells "usage present only under another report ID" apart from "usage absent".
struct Field {
  bool found = false;        // the page / usage exists in some report
  const ValueCaps* caps = nullptr;  // the one in this report
};

// Returns the first matching caps in declaration order whose report ID matches.
Field FindValue(const TopCollection& collection, ReportKind kind, uint16_t usagePage,
                uint16_t usage, uint8_t reportId) {
  Field field;
  for (const ValueCaps& caps : collection.valueCaps[static_cast<int>(kind)]) {
    if (caps.usagePage != usagePage || usage < caps.usageMin || usage > caps.usageMax) continue;
    field.found = true;
    if (caps.reportId == reportId) {
      field.caps = &caps;
      return field;
    }
  }
  return field;
}

Status ReadValueBits(const ValueCaps& caps, uint16_t usage, const uint8_t* report,
                     size_t reportLength, uint32_t* value) {
  // The usage picks its field by distance from usageMin, capped at the last field: with usages
  // 0x30..0x32 in 8-bit fields at bit 0, usage 0x31 reads bits 8 to 15 of the data after the ID
  // byte.
  uint32_t index = std::min<uint32_t>(static_cast<uint32_t>(usage - caps.usageMin),
                                      caps.reportCount == 0 ? 0 : caps.reportCount - 1);
  uint32_t size = std::min<uint32_t>(caps.bitSize, 32);
  uint64_t offset = caps.bitOffset + static_cast<uint64_t>(index) * caps.bitSize;
  // A zero-size field or an offset past 32 bits is reported as a bad report length.
  if (size == 0 || offset > 0xFFFFFFFFull) return Status::kInvalidReportLength;
  if (!ExtractBits(report + 1, reportLength - 1, static_cast<uint32_t>(offset), size, value)) {
    return Status::kInvalidReportLength;
  }
  return Status::kSuccess;
}

// Example: 4 bits 0xF gives -1, 0x7 gives 7; 0 or 32 and more bits are read as int32.
int64_t SignExtend(uint32_t value, uint32_t bits) {
  if (bits == 0 || bits >= 32) return static_cast<int32_t>(value);
  uint32_t sign = 1u << (bits - 1);
  uint32_t mask = (1u << bits) - 1;
  value &= mask;
  return (value & sign) ? static_cast<int64_t>(value) - (static_cast<int64_t>(1) << bits)
                        : static_cast<int64_t>(value);
}

}  // namespace

// "unknown" covers values outside the listed enumerators.
const char* StatusName(Status status) {
  switch (status) {
    case Status::kSuccess: return "success";
    case Status::kUsageNotFound: return "usage not found";
    case Status::kIncompatibleReportId: return "incompatible report ID";
    case Status::kInvalidReportLength: return "invalid report length";
    case Status::kBufferTooSmall: return "buffer too small";
    case Status::kNull: return "null";
    case Status::kBadLogPhyValues: return "bad logical/physical values";
    case Status::kValueOutOfRange: return "value out of range";
  }
  return "unknown";
}

bool TopCollection::OwnsReportId(uint8_t id) const {
  if (reportIds.empty()) return true;  // no report IDs: every report is ours
  return std::binary_search(reportIds.begin(), reportIds.end(), id);
}

// Parses into a local, so out changes only at the end: to the full result, or to an empty
// ReportDescriptor on failure.
bool ParseReportDescriptor(const uint8_t* data, size_t length, ReportDescriptor* out,
                           std::string* error) {
  ReportDescriptor parsed;
  Parser parser(&parsed, error);
  bool ok = parser.Run(data, length);
  *out = ok ? std::move(parsed) : ReportDescriptor{};
  return ok;
}

// Bits are read least significant first from little-endian bytes. Example: offset 4, size 8 over
// {0xAB, 0xCD} joins bytes 1 and 0 into 0xCDAB, shifts right by 4 to 0xCDA and masks to 0xDA. A
// 32-bit field starting mid-byte spans at most five bytes, which fits the 64-bit accumulator.
bool ExtractBits(const uint8_t* data, size_t length, uint32_t bitOffset, uint32_t bitSize,
                 uint32_t* value) {
  if (bitSize == 0 || bitSize > 32) return false;
  uint64_t end = static_cast<uint64_t>(bitOffset) + bitSize;
  if (data == nullptr || end > static_cast<uint64_t>(length) * 8) return false;
  uint64_t result = 0;
  uint32_t firstByte = bitOffset / 8;
  uint32_t lastByte = static_cast<uint32_t>((end - 1) / 8);
  for (uint32_t i = lastByte + 1; i-- > firstByte;) result = (result << 8) | data[i];
  result >>= bitOffset % 8;
  *value = static_cast<uint32_t>(result & ((bitSize == 32) ? 0xFFFFFFFFull : ((1ull << bitSize) - 1)));
  return true;
}

// Bound on how many usages GetUsages can return for this kind and page, summed over all report
// IDs: an array counts its field count once, since its entries were appended together with the
// same mainItem, and variable buttons count one per bit. Page 0 matches every page.
uint32_t MaxUsageListLength(const TopCollection& collection, ReportKind kind, uint16_t usagePage) {
  uint32_t total = 0;
  uint32_t lastArray = 0xFFFFFFFFu;
  for (const ButtonCaps& caps : collection.buttonCaps[static_cast<int>(kind)]) {
    if (usagePage != 0 && caps.usagePage != usagePage) continue;
    if (caps.isArray) {
      // The entries of one array share its fields: count them once.
      if (caps.mainItem == lastArray) continue;
      lastArray = caps.mainItem;
      total += caps.reportCount;
    } else {
      total += caps.reportCount;
    }
  }
  return total;
}

// length is capacity in and count out; with usages null the capacity is 0, so a call only reports
// how many usages are set.
Status GetUsages(const TopCollection& collection, ReportKind kind, uint16_t usagePage,
                 uint16_t* usages, uint32_t* length, const uint8_t* report, size_t reportLength) {
  if (length == nullptr) return Status::kBufferTooSmall;
  uint32_t capacity = usages == nullptr ? 0 : *length;
  *length = 0;
  if (report == nullptr || reportLength < 1) return Status::kInvalidReportLength;
  const uint8_t id = report[0];
  const uint8_t* data = report + 1;
  const size_t dataLength = reportLength - 1;
  bool pageFound = false;
  bool reportFound = false;
  uint32_t count = 0;
  // Counts every usage but stores only up to capacity, so the final count is the size needed.
  auto emit = [&](uint16_t usage) {
    if (count < capacity) usages[count] = usage;
    ++count;
  };
  for (const ButtonCaps& caps : collection.buttonCaps[static_cast<int>(kind)]) {
    // pageFound is set before the report ID check, so kUsageNotFound means no caps on the page at
    // all.
    if (usagePage != 0 && caps.usagePage != usagePage) continue;
    pageFound = true;
    if (caps.reportId != id) continue;
    reportFound = true;
    if (!caps.isArray) {
      for (uint32_t i = 0; i < caps.reportCount; ++i) {
        uint32_t bit = 0;
        if (!ExtractBits(data, dataLength, caps.bitOffset + i, 1, &bit)) return Status::kInvalidReportLength;
        if (bit != 0) emit(static_cast<uint16_t>(caps.usageMin + i));
      }
      continue;
    }
    const uint32_t span = static_cast<uint32_t>(caps.usageMax - caps.usageMin) + 1;
    const uint32_t size = std::min<uint32_t>(caps.bitSize, 32);
    for (uint32_t i = 0; i < caps.reportCount; ++i) {
      uint32_t raw = 0;
      uint64_t offset = caps.bitOffset + static_cast<uint64_t>(i) * caps.bitSize;
      if (size == 0 || offset > 0xFFFFFFFFull) return Status::kInvalidReportLength;
      if (!ExtractBits(data, dataLength, static_cast<uint32_t>(offset), size, &raw)) {
        return Status::kInvalidReportLength;
      }
      // Example: logicalMin 0, logicalMax 101, base 0, usageMin 0: field byte 0x04 gives usage 4,
      // while byte 0 gives usage 0 and is skipped below.
      int64_t value = caps.logicalMin < 0 ? SignExtend(raw, size) : static_cast<int64_t>(raw);
      if (value < caps.logicalMin || value > caps.logicalMax) continue;  // nothing pressed
      int64_t index = value - caps.logicalMin - caps.arrayIndexBase;
      if (index < 0 || index >= static_cast<int64_t>(span)) continue;  // belongs to another entry of the array
      uint16_t usage = static_cast<uint16_t>(caps.usageMin + index);
      if (usage == 0) continue;  // usage 0 means no usage
      emit(usage);
    }
  }
  if (!pageFound) return Status::kUsageNotFound;
  if (!reportFound) return Status::kIncompatibleReportId;
  // On a short buffer, length holds the needed count and entries past capacity were not written.
  if (count > capacity) {
    *length = count;
    return Status::kBufferTooSmall;
  }
  *length = count;
  return Status::kSuccess;
}

// Returns the field's bits as they are, without sign extension or scaling.
Status GetUsageValue(const TopCollection& collection, ReportKind kind, uint16_t usagePage,
                     uint16_t usage, uint32_t* value, const uint8_t* report, size_t reportLength) {
  if (report == nullptr || reportLength < 1 || value == nullptr) return Status::kInvalidReportLength;
  Field field = FindValue(collection, kind, usagePage, usage, report[0]);
  if (field.caps == nullptr) return field.found ? Status::kIncompatibleReportId : Status::kUsageNotFound;
  return ReadValueBits(*field.caps, usage, report, reportLength, value);
}

Status GetScaledUsageValue(const TopCollection& collection, ReportKind kind, uint16_t usagePage,
                           uint16_t usage, int32_t* value, const uint8_t* report,
                           size_t reportLength) {
  if (report == nullptr || reportLength < 1 || value == nullptr) return Status::kInvalidReportLength;
  Field field = FindValue(collection, kind, usagePage, usage, report[0]);
  if (field.caps == nullptr) return field.found ? Status::kIncompatibleReportId : Status::kUsageNotFound;
  const ValueCaps& caps = *field.caps;
  uint32_t raw = 0;
  Status status = ReadValueBits(caps, usage, report, reportLength, &raw);
  if (status != Status::kSuccess) return status;
  const int64_t logicalMin = caps.logicalMin;
  const int64_t logicalMax = caps.logicalMax;
  int64_t physicalMin = caps.physicalMin;
  int64_t physicalMax = caps.physicalMax;
  // Physical 0/0 means no physical range was given, so the logical range is used and the value
  // comes back unchanged.
  if (physicalMin == 0 && physicalMax == 0) {
    physicalMin = logicalMin;
    physicalMax = logicalMax;
  }
  if (logicalMin >= logicalMax || physicalMin >= physicalMax) return Status::kBadLogPhyValues;
  uint32_t size = std::min<uint32_t>(caps.bitSize, 32);
  int64_t logical = logicalMin < 0 ? SignExtend(raw, size) : static_cast<int64_t>(raw);
  if (logical < logicalMin || logical > logicalMax) {
    return caps.hasNull ? Status::kNull : Status::kValueOutOfRange;
  }
  // Linear map from logical to physical: logical 0..255, physical 0..1000 and field 128 give 128 *
  // 1000 / 255 = 501 after truncation, plus 0. The 128-bit product keeps the product of two wide
  // ranges from overflowing.
  __int128 scaled = static_cast<__int128>(logical - logicalMin) * (physicalMax - physicalMin) /
                        (logicalMax - logicalMin) + physicalMin;
  *value = static_cast<int32_t>(scaled);
  return Status::kSuccess;
}

}  // namespace plat::hid
