// The event container the keyboard and the mouse send their macros in (command 0x15) and the
// mouse its recoil patterns (command 0x17), and the steps around it that both device kinds share:
// which macros the key table uses, the macro number a key carries on the wire, and the block
// built from the macro library with its capacity rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/macro_store.h"
#include "data/profile_records.h"

namespace devices {

namespace macro_block {
constexpr uint16_t kMagic = 0x55AA;  // bytes 0-1
constexpr size_t kMagicOffset = 0;
constexpr size_t kLengthOffset = 2;  // 16-bit total length L
constexpr size_t kCountOffset = 4;   // 16-bit record count n
constexpr size_t kHeaderSize = 16;   // bytes 6-15 reserved
constexpr size_t kTableEntrySize = 2;
constexpr size_t kRecordHeaderSize = 4;  // 16-bit event count, two reserved bytes
constexpr size_t kEventSize = 4;
constexpr size_t kMaxLength = 0xFFFF;
}  // namespace macro_block

using EventRecords = std::vector<std::vector<data::MacroEvent>>;

// L = 16 + sum(6 + 4 x events).
size_t MacroBlockLength(const EventRecords& records);
// The block for the records in list order. Empty when its length would not fit 16 bits.
std::vector<uint8_t> BuildMacroBlock(const EventRecords& records);
// Result of a block of `length` bytes against `capacity`: 0 when it fits, else the count of
// 4-byte events to remove, (L - capacity) / 4 + 1.
int32_t MacroExcessCount(size_t length, size_t capacity);

// The number of macros in the library of `userFolder`, or -1 when the library file is missing.
int MacroLibraryCount(const std::string& userFolder);

// The assignment a key carries on the wire. A macro assignment (type 0x70/0x71) whose macro
// exists (p1 < macroCount) carries the macro's index in `usedMacros`, the macro being appended
// when it is not listed yet; one whose macro does not exist falls back to the key's default.
// Other assignments go as they are.
data::Assignment WireAssignment(const data::KeyEntry& key, int macroCount,
                                std::vector<int>& usedMacros);
// Adds the macro of `code` to `usedMacros` (first-use order) when it is a macro assignment whose
// macro exists.
void NoteUsedMacro(const data::Assignment& code, int macroCount, std::vector<int>& usedMacros);

// The macro block for the listed macros of the library in `userFolder`.
struct MacroUpload {
  // 0: `block` is to be sent (or, when empty, there is nothing to send); n > 0: the block is n
  // events too long for `capacity`; -1: the block cannot be built.
  int32_t result = 0;
  std::vector<uint8_t> block;
  size_t length = 0;  // L of the listed macros' block (0 when there is nothing to send)
};
// Nothing to send when the library cannot be read or no macro is listed. A listed macro whose
// file is missing keeps its record with no events, so the numbers the key table carries still
// point at the right records.
MacroUpload PrepareMacroUpload(const std::string& userFolder, const std::vector<int>& macroSlots,
                               size_t capacity);

}  // namespace devices
