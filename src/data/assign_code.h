// Key assignment codes: the three-byte code a key or button carries, its stored form, the code
// tables with the language keys that name their rows, the lookups and the captions of the
// device pages.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace data {

// Assignment types.
enum AssignType : uint8_t {
  kTypeNone = 0x00,
  kTypeMouseButton = 0x10,
  kTypeSwing = 0x11,
  kTypeWheel = 0x12,
  kTypeDpi = 0x13,
  kTypeRapidFire = 0x14,
  kTypeDpiShift = 0x16,
  kTypeKeyboard = 0x20,
  kTypeEditShortcut = 0x22,
  kTypeShowWindow = 0x23,
  kTypeConsumer = 0x30,
  kTypeSystem = 0x40,
  kTypeMacro = 0x70,
  kTypeMacroCount = 0x71,
  kTypeGun = 0x72,
  kTypeSpecial = 0xA0,
  kTypeMKey = 0xD0,
};

struct Assignment {
  uint8_t type = 0;
  uint8_t p1 = 0;
  uint8_t p2 = 0;
  bool operator==(const Assignment&) const = default;
};

// Stored form: (type << 16) + (p1 << 8) + p2.
constexpr uint32_t Pack(uint8_t type, uint8_t p1, uint8_t p2) {
  return (uint32_t{type} << 16) | (uint32_t{p1} << 8) | p2;
}
constexpr uint32_t Pack(Assignment a) { return Pack(a.type, a.p1, a.p2); }
// Takes bits 16..23, 8..15 and 0..7.
constexpr Assignment Unpack(int64_t stored) {
  return Assignment{static_cast<uint8_t>(stored >> 16), static_cast<uint8_t>(stored >> 8),
                    static_cast<uint8_t>(stored)};
}

constexpr bool IsMacroType(uint8_t type) { return type == kTypeMacro || type == kTypeMacroCount; }

// One row of a code table: id (Windows virtual-key code in the keyboard table, the row number
// elsewhere), the code, and the language key naming it ("" where the row has no name).
struct CodeRow {
  uint16_t id;
  uint8_t type;
  uint8_t p1;
  uint8_t p2;
  const char* name;
  Assignment code() const { return Assignment{type, p1, p2}; }
};

// One row of the capture table: the key as the low-level keyboard event reports it.
struct CaptureRow {
  uint16_t virtualKey;
  uint8_t scanCode;  // PC scan code set 1, make code
  uint8_t extended;  // 1 when the event carries the extended-key flag
};

// The code tables. Each span is the whole table in row order.
std::span<const CodeRow> MouseButtonTable();   // 5 rows, type 0x10
std::span<const CodeRow> DpiTable();           // 3 rows, type 0x13
std::span<const CodeRow> SystemTable();        // 3 rows, type 0x40
std::span<const CodeRow> MediaTable();         // 18 rows, type 0x30
std::span<const CodeRow> CombinationTable();   // 11 rows, type 0x20 with left Ctrl (unnamed)
std::span<const CodeRow> EditShortcutTable();  // 9 rows, type 0x22
std::span<const CodeRow> PageFunctionTable();  // 15 rows
std::span<const CodeRow> KeyboardTable();      // 142 rows
std::span<const CaptureRow> CaptureTable();    // 113 rows, parallel to keyboard rows 0..112
// Language keys of the edit functions, in editor list order.
std::span<const char* const> EditFunctionNames();  // 9 keys
// Names of the swing directions and of the four guns.
std::span<const char* const> SwingNames();  // up, down, left, right
std::span<const char* const> GunNames();    // 4 keys
// Names of the mouse page's keys 0 to 10.
std::span<const char* const> MouseKeyNames();
// The whole language-key name table, in order (205 keys).
const std::vector<std::string>& NameTable();

// Row lookups; -1 when no row matches.
// A row matches when type, p1 and p2 are equal (mouse and DPI tables: when p1 is equal).
int FindRow(std::span<const CodeRow> table, Assignment code);
int FindMouseButtonRow(uint8_t p1);
int FindDpiRow(uint8_t p1);
// The keyboard row of a captured key (scan code and extended flag), or -1.
int FindCapturedKey(uint8_t scanCode, bool extended);
// Number of keyboard rows that are modifiers (Left Ctrl, Left Shift, Left Alt, Left Win, then the
// right-hand keys in the same order).
inline constexpr int kModifierRows = 8;
// The key editor's modifier option (1 Ctrl, 2 Shift, 3 Alt, 4 Win) of modifier row 0..7, so the
// left and right key of a kind share one option; 0 for any other row.
constexpr int ModifierOptionOf(int keyboardRow) {
  if (keyboardRow < 0 || keyboardRow >= kModifierRows) return 0;
  return (keyboardRow + 1) % 5 + (keyboardRow + 1) / 5;
}

// Which page a caption is made for.
enum class PageKind { kKeyboard, kMouse };

// The displayed text of a language key.
using TextResolver = std::function<std::string(const std::string& key)>;

// The text of "关闭" shown for types the pages do not know.
inline constexpr const char kOffText[] = "\xE5\x85\xB3\xE9\x97\xAD";

// Caption of an assignment on a device page: the resolved name, a fixed text, or nothing (no
// caption: the key gets no tooltip). `macroNames` are the display names of the page's macro list.
std::optional<std::string> CaptionOf(Assignment code, PageKind page,
                                     const std::vector<std::string>& macroNames,
                                     const TextResolver& resolve);

// Name key of a keyboard key by its factory code: the keyboard row with the same type, p1, p2.
std::string KeyboardKeyName(Assignment factoryCode);

}  // namespace data
