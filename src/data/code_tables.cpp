// The code tables, row by row. Rows are {id, type, p1, p2, language key}.
#include "data/assign_code.h"

#include <array>

#include "plat/key_codes.h"

namespace data {

namespace {

// Mouse buttons (type 0x10): p1 is the button bit.
constexpr CodeRow kMouseButtons[] = {
    {0, 0x10, 0x01, 0x00, "mouse_key_left"},
    {1, 0x10, 0x04, 0x00, "mouse_key_middle"},
    {2, 0x10, 0x02, 0x00, "mouse_key_right"},
    {3, 0x10, 0x10, 0x00, "mouse_key_forward"},
    {4, 0x10, 0x08, 0x00, "mouse_key_back"},
};

// DPI functions (type 0x13).
constexpr CodeRow kDpiFunctions[] = {
    {0, 0x13, 0x01, 0x00, "mouse_key_DPI_add"},
    {1, 0x13, 0x02, 0x00, "mouse_key_DPI_sub"},
    {2, 0x13, 0x03, 0x00, "mouse_key_DPI_loop"},
};

// System control (type 0x40).
constexpr CodeRow kSystemFunctions[] = {
    {0, 0x40, 0x01, 0x00, "system_power"},
    {1, 0x40, 0x02, 0x00, "system_sleep"},
    {2, 0x40, 0x04, 0x00, "system_wake_up"},
};

// Consumer control (type 0x30): p1 = low byte, p2 = high byte of the consumer usage.
constexpr CodeRow kMediaFunctions[] = {
    {0, 0x30, 0x83, 0x01, "media_text"},      // 0x0183
    {1, 0x30, 0xCD, 0x00, "media_play"},      // 0x00CD
    {2, 0x30, 0xB7, 0x00, "media_stop"},      // 0x00B7
    {3, 0x30, 0xB6, 0x00, "media_prev"},      // 0x00B6
    {4, 0x30, 0xB5, 0x00, "media_next"},      // 0x00B5
    {5, 0x30, 0xEA, 0x00, "media_vol_sub"},   // 0x00EA
    {6, 0x30, 0xE9, 0x00, "media_vol_add"},   // 0x00E9
    {7, 0x30, 0xE2, 0x00, "media_mute"},      // 0x00E2
    {8, 0x30, 0x23, 0x02, "web_text"},        // 0x0223
    {9, 0x30, 0x27, 0x02, "web_refresh"},     // 0x0227
    {10, 0x30, 0x26, 0x02, "wed_stop"},       // 0x0226
    {11, 0x30, 0x24, 0x02, "wed_back"},       // 0x0224
    {12, 0x30, 0x25, 0x02, "wed_forward"},    // 0x0225
    {13, 0x30, 0x2A, 0x02, "wed_favorite"},   // 0x022A
    {14, 0x30, 0x21, 0x02, "web_search"},     // 0x0221
    {15, 0x30, 0x94, 0x01, "media_mypc"},     // 0x0194
    {16, 0x30, 0x92, 0x01, "media_calc"},     // 0x0192
    {17, 0x30, 0x8A, 0x01, "media_mail"},     // 0x018A
};

// Combination keys: left Ctrl (0x01) with a key usage. The editor picks them by list position.
constexpr CodeRow kCombinations[] = {
    {0, 0x20, 0x01, 0x12, ""},   // O
    {1, 0x20, 0x01, 0x11, ""},   // N
    {2, 0x20, 0x01, 0x1D, ""},   // Z
    {3, 0x20, 0x01, 0x16, ""},   // S
    {4, 0x20, 0x01, 0x06, ""},   // C
    {5, 0x20, 0x01, 0x1B, ""},   // X
    {6, 0x20, 0x01, 0x19, ""},   // V
    {7, 0x20, 0x01, 0x09, ""},   // F
    {8, 0x20, 0x01, 0x04, ""},   // A
    {9, 0x20, 0x01, 0x2D, ""},   // -
    {10, 0x20, 0x01, 0x2E, ""},  // =
};

// Edit shortcuts of the mouse pages (type 0x22): p2 = row number.
constexpr CodeRow kEditShortcuts[] = {
    {0, 0x22, 0x00, 0x00, "custem_cut"},
    {1, 0x22, 0x00, 0x01, "custem_copy"},
    {2, 0x22, 0x00, 0x02, "custem_paste"},
    {3, 0x22, 0x00, 0x03, "custem_undo"},
    {4, 0x22, 0x00, 0x04, "custem_select_all"},
    {5, 0x22, 0x00, 0x05, "custem_find"},
    {6, 0x22, 0x00, 0x06, "custem_new"},
    {7, 0x22, 0x00, 0x07, "custem_save"},
    {8, 0x22, 0x00, 0x08, "custem_open"},
};

constexpr const char* kEditFunctionNames[] = {
    "custem_cut",  "custem_copy", "custem_paste", "custem_undo", "custem_select_all",
    "custem_find", "custem_new",  "custem_save",  "custem_open",
};

// Function list shared by the device pages.
constexpr CodeRow kPageFunctions[] = {
    {0, 0x10, 0x01, 0x00, "mouse_key_left"},
    {1, 0x10, 0x04, 0x00, "mouse_key_middle"},
    {2, 0x10, 0x02, 0x00, "mouse_key_right"},
    {3, 0x10, 0x10, 0x00, "mouse_key_forward"},
    {4, 0x10, 0x08, 0x00, "mouse_key_back"},
    {5, 0x14, 0x50, 0x02, "mouse_key_fire_key"},
    {6, 0x20, 0x00, 0x00, "mouse_key_shortcut_key"},
    {7, 0x20, 0x08, 0x00, "win_key_text"},
    {8, 0xA0, 0x02, 0x00, "mouse_key_smart_key"},
    {9, 0xA0, 0x00, 0x00, "close_text"},
    {10, 0x13, 0x03, 0x00, "mouse_key_DPI_loop"},
    {11, 0x13, 0x01, 0x00, "mouse_key_DPI_add"},
    {12, 0x13, 0x02, 0x00, "mouse_key_DPI_sub"},
    {13, 0x16, 0x00, 0x00, "mouse_key_DPI_shift"},
    {14, 0x23, 0x00, 0x00, "show_window"},
};

// Rows 0..112 of the keyboard table come from the physical key table. id = the key's virtual key,
// except "keyboard_key_Num Enter", whose id is 0x101 (its events report Enter's 0x0D); type 0x20;
// the modifiers carry their bit in p1, every other key its HID usage in p2.
constexpr CodeRow KeyboardRowOf(const plat::KeyCodeRow& key) {
  const uint16_t id = key.evdev == KEY_KPENTER ? 0x101 : key.virtualKey;
  if (plat::IsModifierUsage(key.usage)) {
    return CodeRow{id, kTypeKeyboard, static_cast<uint8_t>(1u << (key.usage - 0xE0)), 0, key.caption};
  }
  return CodeRow{id, kTypeKeyboard, 0, key.usage, key.caption};
}

// The keyboard rows that are no physical key of the table: K42 and the function rows.
constexpr CodeRow kKeyboardTail[] = {
    {0xBF, 0x20, 0x00, 0x32, "keyboard_key_K42"},
    // 114..131 media keys (consumer usage: p1 low byte, p2 high byte)
    {0xB7, 0x30, 0x92, 0x01, "keyboard_key_Launch App2"},
    {0xAC, 0x30, 0x23, 0x02, "keyboard_key_Browaer Home"},
    {0xB3, 0x30, 0xCD, 0x00, "keyboard_key_Media Play Pause"},
    {0xAA, 0x30, 0x21, 0x02, "keyboard_key_Browser Search"},
    {0xB4, 0x30, 0x8A, 0x01, "keyboard_key_Launch Mail"},
    {0xAF, 0x30, 0xE9, 0x00, "keyboard_key_Volume Up"},
    {0xAD, 0x30, 0xE2, 0x00, "keyboard_key_Volume Mute"},
    {0xB2, 0x30, 0xB7, 0x00, "keyboard_key_Media Stop"},
    {0xAE, 0x30, 0xEA, 0x00, "keyboard_key_Volume Down"},
    {0xAB, 0x30, 0x2A, 0x02, "keyboard_key_Browser Favorites"},
    {0xA7, 0x30, 0x25, 0x02, "keyboard_key_Browser ForWard"},
    {0xA6, 0x30, 0x24, 0x02, "keyboard_key_Browser Back"},
    {0xB1, 0x30, 0xB6, 0x00, "keyboard_key_Media Prev Track"},
    {0xB0, 0x30, 0xB5, 0x00, "keyboard_key_Media Next Track"},
    {0xB6, 0x30, 0x94, 0x01, "keyboard_key_Computer"},
    {0xA8, 0x30, 0x27, 0x02, "keyboard_key_Browser Refresh"},
    {0xA9, 0x30, 0x26, 0x02, "wed_stop"},
    {0xB5, 0x30, 0x83, 0x01, "keyboard_key_Launch Media Select"},
    // 132..134 system
    {0x103, 0x40, 0x01, 0x00, "keyboard_key_Power"},
    {0x104, 0x40, 0x02, 0x00, "keyboard_key_Sleep"},
    {0x105, 0x40, 0x04, 0x00, "keyboard_key_Wakeup"},
    // 135..139 M keys
    {0, 0xD0, 0xA2, 0x01, "keyboard_key_M1"},
    {0, 0xD0, 0xA2, 0x02, "keyboard_key_M2"},
    {0, 0xD0, 0xA2, 0x03, "keyboard_key_M3"},
    {0, 0xD0, 0xA2, 0x04, "keyboard_key_M4"},
    {0, 0xD0, 0xA2, 0x05, "keyboard_key_M5"},
    // 140, 141 special functions
    {0, 0xA0, 0x01, 0x00, "keyboard_key_FN"},
    {0, 0xA0, 0x1B, 0x00, "keyboard_key_GM"},
};

constexpr std::array<CodeRow, plat::kKeyCodeCount + std::size(kKeyboardTail)> BuildKeyboardTable() {
  std::array<CodeRow, plat::kKeyCodeCount + std::size(kKeyboardTail)> rows{};
  for (int i = 0; i < plat::kKeyCodeCount; ++i) rows[i] = KeyboardRowOf(plat::kKeyCodes[i]);
  for (size_t i = 0; i < std::size(kKeyboardTail); ++i) rows[plat::kKeyCodeCount + i] = kKeyboardTail[i];
  return rows;
}
constexpr auto kKeyboard = BuildKeyboardTable();

// Capture rows 0..112, parallel to the keyboard rows: the key as the keyboard event reports it.
constexpr std::array<CaptureRow, plat::kKeyCodeCount> BuildCaptureTable() {
  std::array<CaptureRow, plat::kKeyCodeCount> rows{};
  for (int i = 0; i < plat::kKeyCodeCount; ++i) {
    const plat::KeyCodeRow& key = plat::kKeyCodes[i];
    rows[i] = CaptureRow{key.virtualKey, key.scanCode, key.extended};
  }
  return rows;
}
constexpr auto kCapture = BuildCaptureTable();

constexpr const char* kSwingNames[] = {
    "mouse_key_up_Swing", "mouse_key_down_Swing", "mouse_key_left_Swing", "mouse_key_right_Swing"};

constexpr const char* kGunNames[] = {"gun_1_txt", "gun_2_txt", "gun_3_txt", "gun_4_txt"};

constexpr const char* kMouseKeyNames[] = {
    "mouse_key_left",    "mouse_key_right",    "mouse_key_middle", "mouse_key_forward",
    "mouse_key_back",    "mouse_key_DPI_add",  "mouse_key_DPI_sub", "mouse_key_DPI_loop",
    "keyboard_key_GM",   "mouse_key_M8_key",   "mouse_key_fire_key",
};

static_assert(std::size(kMouseButtons) == 5);
static_assert(std::size(kDpiFunctions) == 3);
static_assert(std::size(kSystemFunctions) == 3);
static_assert(std::size(kMediaFunctions) == 18);
static_assert(std::size(kCombinations) == 11);
static_assert(std::size(kEditShortcuts) == 9);
static_assert(std::size(kPageFunctions) == 15);
static_assert(std::size(kKeyboard) == 142);
static_assert(std::size(kCapture) == 113);
static_assert(std::size(kMouseKeyNames) == 11);

std::vector<std::string> BuildNameTable() {
  std::vector<std::string> names;
  auto addKeys = [&](std::span<const char* const> keys) {
    for (const char* key : keys) names.emplace_back(key);
  };
  auto addRows = [&](std::span<const CodeRow> rows) {
    for (const CodeRow& row : rows) names.emplace_back(row.name);
  };
  addKeys(kGunNames);
  addKeys(kEditFunctionNames);
  addRows(kPageFunctions);
  addRows(kSystemFunctions);
  names.emplace_back("mouse_key_fire_key");
  addRows(kMediaFunctions);
  addRows(kDpiFunctions);
  addKeys(kSwingNames);
  // The five mouse button keys in the order left, middle, right, forward, back.
  addRows(kMouseButtons);
  addRows(kKeyboard);
  names.emplace_back("keyboard_key_COLOR");
  return names;
}

}  // namespace

std::span<const CodeRow> MouseButtonTable() { return kMouseButtons; }
std::span<const CodeRow> DpiTable() { return kDpiFunctions; }
std::span<const CodeRow> SystemTable() { return kSystemFunctions; }
std::span<const CodeRow> MediaTable() { return kMediaFunctions; }
std::span<const CodeRow> CombinationTable() { return kCombinations; }
std::span<const CodeRow> EditShortcutTable() { return kEditShortcuts; }
std::span<const CodeRow> PageFunctionTable() { return kPageFunctions; }
std::span<const CodeRow> KeyboardTable() { return kKeyboard; }
std::span<const CaptureRow> CaptureTable() { return kCapture; }
std::span<const char* const> EditFunctionNames() { return kEditFunctionNames; }
std::span<const char* const> SwingNames() { return kSwingNames; }
std::span<const char* const> GunNames() { return kGunNames; }
std::span<const char* const> MouseKeyNames() { return kMouseKeyNames; }

const std::vector<std::string>& NameTable() {
  static const std::vector<std::string> kNames = BuildNameTable();
  return kNames;
}

}  // namespace data
