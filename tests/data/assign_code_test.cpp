/*
 * Checks how a three-byte assignment (type, p1, p2) is packed into a stored integer and back, and
 * pins the fixed assignment tables: their sizes, the order of the name table, and rows of the
 * keyboard and capture tables. The row index is the key's identity across several tables. Index i
 * in plat::kKeyCodes, CaptureTable() and KeyboardTable() must describe the same physical key.
 * FindCapturedKey and FindRow turn a scan code or a code back into that index. CaptionOf builds
 * display text from the same tables, the macro names and a key-to-text function. The factory
 * default key and button tables are spot-checked at the end.
 */
#include "data/assign_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "data/factory_tables.h"
#include "plat/key_codes.h"

namespace data {
namespace {

// Pack places type in bits 16–23, p1 in bits 8–15 and p2 in bits 0–7, so {0x10, 0x01, 0x00}
// becomes 0x100100, which is 1048832. Each case must round-trip through both directions.
TEST(AssignCode, PackAndUnpack) {
  struct Case {
    Assignment code;
    int64_t stored;
  } cases[] = {
      {{0x10, 0x01, 0x00}, 1048832},  // left mouse button
      {{0x10, 0x00, 0x01}, 0x100001},
      {{0x20, 0x01, 0x19}, 0x200119},
      {{0x00, 0x00, 0x00}, 0},
      {{0xFF, 0xFF, 0xFF}, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pack(c.code), c.stored);
    EXPECT_EQ(Unpack(c.stored), c.code);
  }
  // Bits above 23 are ignored when unpacking.
  EXPECT_EQ(Unpack(0x7F200119), (Assignment{0x20, 0x01, 0x19}));
}

// The name table is laid out in blocks at fixed offsets. The five mouse buttons take 57..61.
// Keyboard rows start at 62, so keyboard row 91 is name 153 and row 141 (GM) is name 203. One more
// entry, COLOR, closes the table at 204.
TEST(AssignCode, TableSizesAndNameTableOrder) {
  EXPECT_EQ(MouseButtonTable().size(), 5u);
  EXPECT_EQ(DpiTable().size(), 3u);
  EXPECT_EQ(SystemTable().size(), 3u);
  EXPECT_EQ(MediaTable().size(), 18u);
  EXPECT_EQ(CombinationTable().size(), 11u);
  EXPECT_EQ(EditShortcutTable().size(), 9u);
  EXPECT_EQ(PageFunctionTable().size(), 15u);
  EXPECT_EQ(KeyboardTable().size(), 142u);
  EXPECT_EQ(CaptureTable().size(), 113u);

  const std::vector<std::string>& names = NameTable();
  ASSERT_EQ(names.size(), 205u);
  EXPECT_EQ(names[0], "gun_1_txt");
  EXPECT_EQ(names[4], "custem_cut");
  EXPECT_EQ(names[13], "mouse_key_left");       // page function list starts
  EXPECT_EQ(names[28], "system_power");
  EXPECT_EQ(names[31], "mouse_key_fire_key");
  EXPECT_EQ(names[32], "media_text");
  EXPECT_EQ(names[50], "mouse_key_DPI_add");
  EXPECT_EQ(names[53], "mouse_key_up_Swing");
  EXPECT_EQ(names[57], "mouse_key_left");       // mouse buttons
  EXPECT_EQ(names[62], "keyboard_key_LCtrl");   // keyboard rows
  EXPECT_EQ(names[62 + 91], "keyboard_key_Num Enter");
  EXPECT_EQ(names[203], "keyboard_key_GM");
  EXPECT_EQ(names[204], "keyboard_key_COLOR");
}

TEST(AssignCode, KeyboardTableRows) {
  std::span<const CodeRow> keys = KeyboardTable();
  // Ordinary keys carry distinct usages; modifiers distinct bits.
  std::set<int> usages;
  // Rows 8..113 are ordinary keys: type 0x20, no modifier bits, and a usage in p2 that must not
  // repeat.
  for (size_t i = 8; i <= 113; ++i) {
    EXPECT_EQ(keys[i].type, 0x20) << i;
    EXPECT_EQ(keys[i].p1, 0) << i;
    EXPECT_TRUE(usages.insert(keys[i].p2).second) << i;
  }
  // Rows 0..7 are the modifiers, one p1 bit each: row 0 is 0x01 and row 7 is 0x80.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(keys[i].p1, 1 << i);
  struct Row {
    size_t row;
    uint16_t id;
    Assignment code;
    const char* name;
  } rows[] = {
      {8, 0x41, {0x20, 0, 0x04}, "keyboard_key_A"},
      {33, 0x5A, {0x20, 0, 0x1D}, "keyboard_key_Z"},
      {43, 0x30, {0x20, 0, 0x27}, "keyboard_key_0"},
      {44, 0x0D, {0x20, 0, 0x28}, "keyboard_key_Enter"},
      {53, 0xDC, {0x20, 0, 0x31}, "keyboard_key_xiegang"},
      {91, 0x101, {0x20, 0, 0x58}, "keyboard_key_Num Enter"},
      {106, 0xFF, {0x20, 0, 0x89}, "keyboard_key_K14"},
      {113, 0xBF, {0x20, 0, 0x32}, "keyboard_key_K42"},
      {114, 0xB7, {0x30, 0x92, 0x01}, "keyboard_key_Launch App2"},
      {130, 0xA9, {0x30, 0x26, 0x02}, "wed_stop"},
      {131, 0xB5, {0x30, 0x83, 0x01}, "keyboard_key_Launch Media Select"},
      {132, 0x103, {0x40, 0x01, 0}, "keyboard_key_Power"},
      {139, 0, {0xD0, 0xA2, 0x05}, "keyboard_key_M5"},
      {140, 0, {0xA0, 0x01, 0}, "keyboard_key_FN"},
      {141, 0, {0xA0, 0x1B, 0}, "keyboard_key_GM"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(keys[r.row].id, r.id) << r.row;
    EXPECT_EQ(keys[r.row].code(), r.code) << r.row;
    EXPECT_STREQ(keys[r.row].name, r.name) << r.row;
  }
  // The media keys carry the same usages as the media function table, and their ids are the
  // browser, media and launch virtual keys 0xA6..0xB7, each once.
  std::set<int> mediaUsages, keyUsages, ids;
  // A media usage is split with its low byte in p1 and high byte in p2. For example, {0x30, 0x92,
  // 0x01} gives usage 0x0192. Comparing the two sets checks the same usages appear, regardless of
  // order.
  for (const CodeRow& row : MediaTable()) mediaUsages.insert(row.p1 | row.p2 << 8);
  for (size_t i = 114; i <= 131; ++i) {
    keyUsages.insert(keys[i].p1 | keys[i].p2 << 8);
    ids.insert(keys[i].id);
  }
  EXPECT_EQ(mediaUsages, keyUsages);
  // The 18 rows 114..131 yield 18 distinct ids with a minimum of 0xA6 and a maximum of 0xB7. That
  // range holds exactly 18 values, so every id in it appears once.
  EXPECT_EQ(ids.size(), 18u);
  EXPECT_EQ(*ids.begin(), 0xA6);
  EXPECT_EQ(*ids.rbegin(), 0xB7);
}

TEST(AssignCode, CaptureTable) {
  struct Case {
    uint8_t scan;
    bool extended;
    int row;
  } cases[] = {
      {0x1D, false, 0},   // left Ctrl
      {0x1D, true, 4},    // right Ctrl
      {0x36, false, 5},   // right Shift has no flag
      {0x1C, false, 44},  // Enter
      {0x1C, true, 91},   // Num Enter
      {0x45, false, 75},  // Pause
      {0x45, true, 86},   // Num Lock
      {0x48, true, 85},   // Up
      {0x48, false, 99},  // Num 8
      {0x1E, false, 8},   // A
      {0x72, false, 112}, // K151
      {0x7F, false, -1},
  };
  // FindCapturedKey returns the capture row, or -1 when no row matches. The extended flag alone
  // separates pairs such as Enter (row 44) from Num Enter (row 91).
  for (const Case& c : cases) EXPECT_EQ(FindCapturedKey(c.scan, c.extended), c.row) << int(c.scan);

  // Every capture row is unique and its virtual key is the keyboard row's id, except the keypad
  // Enter, which arrives as the Enter virtual key.
  std::set<int> seen;
  for (size_t i = 0; i < CaptureTable().size(); ++i) {
    const CaptureRow& row = CaptureTable()[i];
    // Scan code and flag are folded into one number, so 0x1D with the flag set becomes 0x3B. A
    // repeated pair would fail the insert.
    EXPECT_TRUE(seen.insert(row.scanCode << 1 | row.extended).second) << i;
    // Row 91 is the keypad Enter, whose captured virtual key is 0x0D rather than the keyboard
    // row's id.
    uint16_t expected = i == 91 ? 0x0D : KeyboardTable()[i].id;
    EXPECT_EQ(row.virtualKey, expected) << i;
  }
}

// The assignment and capture tables are built on the physical key table: every key is found again
// by its scan code and extended flag, and carries its usage and caption.
TEST(AssignCode, EveryPhysicalKeyIsCapturedToItsRow) {
  // The loop needs one capture row per physical key, so index i can be used in all three tables.
  ASSERT_EQ(CaptureTable().size(), std::size(plat::kKeyCodes));
  for (int i = 0; i < plat::kKeyCodeCount; ++i) {
    const plat::KeyCodeRow& key = plat::kKeyCodes[i];
    SCOPED_TRACE(key.caption);
    EXPECT_EQ(FindCapturedKey(key.scanCode, key.extended != 0), i);
    EXPECT_EQ(CaptureTable()[i].virtualKey, key.virtualKey);
    // The X keycode is the key's evdev code plus plat::kXKeycodeOffset. Looking it up must lead
    // back to the same row index.
    EXPECT_EQ(plat::KeyRowIndex(plat::FindKeyByXKeycode(key.evdev + plat::kXKeycodeOffset)), i);
    const CodeRow& row = KeyboardTable()[i];
    EXPECT_STREQ(row.name, key.caption);
    EXPECT_EQ(row.type, kTypeKeyboard);
    // Modifier rows carry their bit in p1 and nothing in p2. All other rows carry the usage in p2
    // and have no modifier option.
    if (i < kModifierRows) {
      EXPECT_EQ(row.p1, 1 << i);
      EXPECT_EQ(row.p2, 0);
    } else {
      EXPECT_EQ(row.p1, 0);
      EXPECT_EQ(row.p2, key.usage);
      EXPECT_EQ(ModifierOptionOf(i), 0);
    }
  }
  // Both keys of a kind share the editor's modifier option: Ctrl 1, Shift 2, Alt 3, Win 4.
  const int options[kModifierRows] = {1, 2, 3, 4, 1, 2, 3, 4};
  // Rows 0..3 and 4..7 are the left and right keys of the same kinds, so the options repeat 1 to
  // 4. Row 4 (right Ctrl) shares option 1 with row 0.
  for (int i = 0; i < kModifierRows; ++i) EXPECT_EQ(ModifierOptionOf(i), options[i]) << i;
  EXPECT_EQ(ModifierOptionOf(FindCapturedKey(0x1D, true)), 1);  // right Ctrl
  EXPECT_EQ(ModifierOptionOf(FindCapturedKey(0x38, true)), 3);  // right Alt
}

TEST(AssignCode, LookupByCode) {
  // FindRow returns the row index, or -1 when no row matches. In the media table p2 also has to
  // match, so changing 0x01 to 0x00 gives -1.
  EXPECT_EQ(FindRow(MouseButtonTable(), {0x10, 0x10, 0x55}), 3);  // p1 alone decides
  EXPECT_EQ(FindRow(DpiTable(), {0x00, 0x02, 0x00}), 1);
  EXPECT_EQ(FindRow(MediaTable(), {0x30, 0x94, 0x01}), 15);
  EXPECT_EQ(FindRow(MediaTable(), {0x30, 0x94, 0x00}), -1);
  EXPECT_EQ(FindRow(KeyboardTable(), {0xA0, 0x1B, 0x00}), 141);
  // P1 0x10 is bit 4, the right Ctrl modifier row. KeyboardKeyName returns an empty string for a
  // code with no row.
  EXPECT_EQ(KeyboardKeyName({0x20, 0x10, 0x00}), "keyboard_key_RCtrl");
  EXPECT_EQ(KeyboardKeyName({0xA0, 0x24, 0x00}), "");
}

// Wraps each resource key in brackets, so the expected captions show which table entry CaptionOf
// chose.
std::string Bracket(const std::string& key) { return "[" + key + "]"; }

// CaptionOf returns nullopt for a code it cannot name and kOffText for a code that does not belong
// on the page. Modifier bits in p1 come first, joined by "+", before the key in p2. For example,
// 0x03 gives LCtrl+LShift, then 0x06 gives C. Macro codes use the plain macro name at index p1, so
// p1 2 with two names gives nullopt.
TEST(AssignCode, Captions) {
  const std::vector<std::string> macros = {"Reload", "Combo"};
  const std::string kOff = kOffText;
  struct Case {
    Assignment code;
    PageKind page;
    std::optional<std::string> caption;
  } cases[] = {
      {{0x20, 0x00, 0x04}, PageKind::kKeyboard, "[keyboard_key_A]"},
      {{0x00, 0x00, 0x00}, PageKind::kKeyboard, "[close_text]"},
      {{0x00, 0x01, 0x00}, PageKind::kMouse, "[keyboard_key_LCtrl]"},  // type not compared
      {{0x20, 0x01, 0x19}, PageKind::kKeyboard, "[keyboard_key_LCtrl]+[keyboard_key_V]"},
      {{0x20, 0x03, 0x06}, PageKind::kMouse,
       "[keyboard_key_LCtrl]+[keyboard_key_LShift]+[keyboard_key_C]"},
      {{0x20, 0x05, 0x00}, PageKind::kMouse, "[keyboard_key_LCtrl]+[keyboard_key_LAlt]"},
      {{0x10, 0x02, 0x00}, PageKind::kMouse, "[mouse_key_right]"},
      {{0x10, 0x40, 0x00}, PageKind::kMouse, std::nullopt},
      {{0x11, 0x45, 0x05}, PageKind::kMouse, "[mouse_key_left_Swing]"},
      {{0x11, 0x45, 0x85}, PageKind::kMouse, "[mouse_key_right_Swing]"},
      {{0x12, 0x23, 0xFC}, PageKind::kMouse, "[mouse_key_down_Swing]"},
      {{0x12, 0x23, 0x04}, PageKind::kMouse, "[mouse_key_up_Swing]"},
      {{0x13, 0x03, 0x00}, PageKind::kMouse, "[mouse_key_DPI_loop]"},
      {{0x14, 0x78, 0x02}, PageKind::kMouse, "[mouse_key_fire_key]"},
      {{0x16, 0x90, 0x01}, PageKind::kMouse, "[mouse_key_DPI_shift]"},
      {{0x22, 0x00, 0x02}, PageKind::kMouse, "[custem_paste]"},
      {{0x23, 0x00, 0x00}, PageKind::kMouse, "[show_window]"},
      {{0x30, 0xCD, 0x00}, PageKind::kKeyboard, "[media_play]"},
      {{0x40, 0x02, 0x00}, PageKind::kKeyboard, "[system_sleep]"},
      {{0x70, 0x01, 0x03}, PageKind::kKeyboard, "Combo"},
      {{0x71, 0x02, 0x05}, PageKind::kKeyboard, std::nullopt},  // no macro 2
      {{0x72, 0x02, 0x00}, PageKind::kMouse, "[gun_3_txt]"},
      {{0x72, 0x02, 0x00}, PageKind::kKeyboard, kOff},
      {{0xA0, 0x02, 0x00}, PageKind::kMouse, "[mouse_key_smart_key]"},
      {{0xA0, 0x00, 0x00}, PageKind::kKeyboard, "[close_text]"},
      {{0xA0, 0x1B, 0x00}, PageKind::kKeyboard, "[keyboard_key_GM]"},
      {{0xA0, 0x24, 0x00}, PageKind::kKeyboard, std::nullopt},
      {{0xD0, 0xA2, 0x03}, PageKind::kKeyboard, "[keyboard_key_M3]"},
      {{0xD0, 0xA2, 0x03}, PageKind::kMouse, kOff},
      {{0x15, 0x00, 0x00}, PageKind::kMouse, std::nullopt},
      {{0xC0, 0x00, 0x00}, PageKind::kKeyboard, std::nullopt},
      {{0x99, 0x00, 0x00}, PageKind::kKeyboard, kOff},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptionOf(c.code, c.page, macros, Bracket), c.caption)
        << std::hex << int(c.code.type) << "/" << int(c.code.p1) << "/" << int(c.code.p2);
  }
}

TEST(FactoryTables, KeyAndButtonTables) {
  // The factory key table has 170 entries and the button table 11. The sampled entries use the
  // same encodings as the tables above, such as {0xD0, 0xA2, 0x05}, which is the keyboard table's
  // M5 row.
  std::span<const Assignment> keys = DefaultKeyTable();
  ASSERT_EQ(keys.size(), 170u);
  EXPECT_EQ(keys[0], (Assignment{0x20, 0, 0x29}));
  EXPECT_EQ(keys[15], (Assignment{0x20, 0, 0x48}));
  EXPECT_EQ(keys[17], (Assignment{0xA0, 0x24, 0}));
  EXPECT_EQ(keys[95], (Assignment{0x20, 0x20, 0}));
  EXPECT_EQ(keys[110], (Assignment{0xA0, 0x01, 0}));
  EXPECT_EQ(keys[124], (Assignment{0xD0, 0xA2, 0x05}));
  EXPECT_EQ(keys[125], (Assignment{0x20, 0x80, 0}));
  EXPECT_EQ(keys[169], (Assignment{0x20, 0, 0}));
  std::span<const Assignment> buttons = DefaultButtonTable();
  ASSERT_EQ(buttons.size(), 11u);
  EXPECT_EQ(buttons[9], (Assignment{0x16, 0x90, 0x01}));
  EXPECT_EQ(buttons[10], (Assignment{0x14, 0x78, 0x02}));
}

}  // namespace
}  // namespace data
