/*
 * Lays out the macro block the devices receive: a 16-byte header with magic, total length and
 * record count, then a table of 16-bit record offsets, then each record's event count followed by
 * its 4-byte events. WireAssignment and NoteUsedMacro build a first-use list of the macros a key
 * table references. PrepareMacroUpload loads those macros from the library in the same order, so
 * the number a key carries on the wire is its record's position in the block.
 */
#include "devices/macro_block.h"

#include <algorithm>
#include <array>

#include "data/assign_code.h"
#include "plat/paths.h"

namespace devices {

namespace {

// Writes little-endian and keeps only the low 16 bits, which is why BuildMacroBlock rejects
// lengths above 0xFFFF first.
void Put16(uint8_t* target, size_t value) {
  target[0] = static_cast<uint8_t>(value & 0xFF);
  target[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

// For example, records of 3 and 0 events give 16 + (6 + 12) + 6 = 40.
size_t MacroBlockLength(const EventRecords& records) {
  size_t length = macro_block::kHeaderSize;
  for (const auto& events : records) {
    length += macro_block::kTableEntrySize + macro_block::kRecordHeaderSize +
              macro_block::kEventSize * events.size();
  }
  return length;
}

std::vector<uint8_t> BuildMacroBlock(const EventRecords& records) {
  namespace m = macro_block;
  const size_t length = MacroBlockLength(records);
  if (length > m::kMaxLength) return {};
  std::vector<uint8_t> block(length, 0);
  Put16(block.data() + m::kMagicOffset, m::kMagic);
  Put16(block.data() + m::kLengthOffset, length);
  Put16(block.data() + m::kCountOffset, records.size());
  // Records start after the header and the offset table; with two records the first one is at 16 +
  // 4 = 20.
  size_t record = m::kHeaderSize + m::kTableEntrySize * records.size();
  for (size_t i = 0; i < records.size(); ++i) {
    Put16(block.data() + m::kHeaderSize + m::kTableEntrySize * i, record);
    Put16(block.data() + record, records[i].size());
    size_t at = record + m::kRecordHeaderSize;
    for (const data::MacroEvent& event : records[i]) {
      const std::array<uint8_t, 4> bytes = data::UploadRecord(event);
      std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
      at += m::kEventSize;
    }
    record = at;
  }
  return block;
}

int32_t MacroExcessCount(size_t length, size_t capacity) {
  if (length <= capacity) return 0;
  // Integer division plus one never undercounts. For example, length 110 against capacity 100
  // gives 10 / 4 + 1 = 3 events, and removing 12 bytes leaves 98.
  return static_cast<int32_t>((length - capacity) / macro_block::kEventSize + 1);
}

int MacroLibraryCount(const std::string& userFolder) {
  data::MacroLibrary library(userFolder);
  if (!plat::FileExists(library.LibraryPath())) return -1;
  library.Load();
  return library.Count();
}

void NoteUsedMacro(const data::Assignment& code, int macroCount, std::vector<int>& usedMacros) {
  // Skips non-macro assignments and macros beyond the library's count, and lists each macro only
  // once.
  if (!data::IsMacroType(code.type) || code.p1 >= macroCount) return;
  if (std::find(usedMacros.begin(), usedMacros.end(), code.p1) == usedMacros.end()) {
    usedMacros.push_back(code.p1);
  }
}

data::Assignment WireAssignment(const data::KeyEntry& key, int macroCount,
                                std::vector<int>& usedMacros) {
  data::Assignment code = key.current;
  if (!data::IsMacroType(code.type)) return code;
  // A macro missing from the library falls back to the key's default and is not added to the list.
  if (code.p1 >= macroCount) return key.defaults;
  NoteUsedMacro(code, macroCount, usedMacros);
  const auto found = std::find(usedMacros.begin(), usedMacros.end(), code.p1);
  // For example, with usedMacros {7, 2} and p1 = 2, the key carries 1.
  code.p1 = static_cast<uint8_t>(found - usedMacros.begin());
  return code;
}

MacroUpload PrepareMacroUpload(const std::string& userFolder, const std::vector<int>& macroSlots,
                               size_t capacity) {
  MacroUpload upload;
  data::MacroLibrary library(userFolder);
  if (!plat::FileExists(library.LibraryPath())) return upload;
  library.Load();
  // result 0 with an empty block means there is nothing to send.
  if (macroSlots.empty()) return upload;

  EventRecords macros;
  macros.reserve(macroSlots.size());
  for (int index : macroSlots) {
    std::optional<std::vector<data::MacroEvent>> events = library.LoadMacro(index);
    // A macro that does not load keeps an empty record, so the later records keep their positions.
    macros.push_back(events ? std::move(*events) : std::vector<data::MacroEvent>{});
  }
  const size_t length = MacroBlockLength(macros);
  upload.length = length;
  upload.result = MacroExcessCount(length, capacity);
  if (upload.result > 0) return upload;
  upload.block = BuildMacroBlock(macros);
  // Only the 16-bit length limit in BuildMacroBlock leaves the block empty here.
  if (upload.block.empty()) upload.result = -1;
  return upload;
}

}  // namespace devices
