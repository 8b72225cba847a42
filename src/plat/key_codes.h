// The one table of physical keys: for every key the capture and assignment code knows, its Linux
// input code (evdev), its X key code, the Windows virtual-key number the toolkit and the device
// code speak, its PC scan code (set 1 make code) with the extended-key flag, its HID keyboard
// usage and the language key of its caption. Rows are in the order of the keyboard assignment
// table's first 113 rows; every other table (assignment tables, the toolkit's key codes, the Qt
// key mapping, input capture) is built on this one.
#pragma once

#include <linux/input-event-codes.h>

#include <cstdint>
#include <span>

namespace plat {

struct KeyCodeRow {
  uint16_t evdev;       // Linux input event code (KEY_*)
  uint16_t virtualKey;  // Windows virtual-key number as a key event reports it; 0xFF: none
  uint8_t scanCode;     // PC scan code set 1, make code
  uint8_t extended;     // 1 when the key's events carry the extended-key flag
  uint8_t usage;        // HID keyboard usage (0xE0..0xE7 for the modifiers)
  const char* caption;  // language key of the key's name
};

// An X server's key code is the evdev code plus this (xkb keycodes on evdev and Xvfb alike).
inline constexpr int kXKeycodeOffset = 8;

inline constexpr KeyCodeRow kKeyCodes[] = {
    // modifiers
    {KEY_LEFTCTRL, 0xA2, 0x1D, 0, 0xE0, "keyboard_key_LCtrl"},
    {KEY_LEFTSHIFT, 0xA0, 0x2A, 0, 0xE1, "keyboard_key_LShift"},
    {KEY_LEFTALT, 0xA4, 0x38, 0, 0xE2, "keyboard_key_LAlt"},
    {KEY_LEFTMETA, 0x5B, 0x5B, 1, 0xE3, "keyboard_key_LWin"},
    {KEY_RIGHTCTRL, 0xA3, 0x1D, 1, 0xE4, "keyboard_key_RCtrl"},
    {KEY_RIGHTSHIFT, 0xA1, 0x36, 0, 0xE5, "keyboard_key_RShift"},
    {KEY_RIGHTALT, 0xA5, 0x38, 1, 0xE6, "keyboard_key_RAlt"},
    {KEY_RIGHTMETA, 0x5C, 0x5C, 1, 0xE7, "keyboard_key_RWin"},
    // letters
    {KEY_A, 0x41, 0x1E, 0, 0x04, "keyboard_key_A"},
    {KEY_B, 0x42, 0x30, 0, 0x05, "keyboard_key_B"},
    {KEY_C, 0x43, 0x2E, 0, 0x06, "keyboard_key_C"},
    {KEY_D, 0x44, 0x20, 0, 0x07, "keyboard_key_D"},
    {KEY_E, 0x45, 0x12, 0, 0x08, "keyboard_key_E"},
    {KEY_F, 0x46, 0x21, 0, 0x09, "keyboard_key_F"},
    {KEY_G, 0x47, 0x22, 0, 0x0A, "keyboard_key_G"},
    {KEY_H, 0x48, 0x23, 0, 0x0B, "keyboard_key_H"},
    {KEY_I, 0x49, 0x17, 0, 0x0C, "keyboard_key_I"},
    {KEY_J, 0x4A, 0x24, 0, 0x0D, "keyboard_key_J"},
    {KEY_K, 0x4B, 0x25, 0, 0x0E, "keyboard_key_K"},
    {KEY_L, 0x4C, 0x26, 0, 0x0F, "keyboard_key_L"},
    {KEY_M, 0x4D, 0x32, 0, 0x10, "keyboard_key_M"},
    {KEY_N, 0x4E, 0x31, 0, 0x11, "keyboard_key_N"},
    {KEY_O, 0x4F, 0x18, 0, 0x12, "keyboard_key_O"},
    {KEY_P, 0x50, 0x19, 0, 0x13, "keyboard_key_P"},
    {KEY_Q, 0x51, 0x10, 0, 0x14, "keyboard_key_Q"},
    {KEY_R, 0x52, 0x13, 0, 0x15, "keyboard_key_R"},
    {KEY_S, 0x53, 0x1F, 0, 0x16, "keyboard_key_S"},
    {KEY_T, 0x54, 0x14, 0, 0x17, "keyboard_key_T"},
    {KEY_U, 0x55, 0x16, 0, 0x18, "keyboard_key_U"},
    {KEY_V, 0x56, 0x2F, 0, 0x19, "keyboard_key_V"},
    {KEY_W, 0x57, 0x11, 0, 0x1A, "keyboard_key_W"},
    {KEY_X, 0x58, 0x2D, 0, 0x1B, "keyboard_key_X"},
    {KEY_Y, 0x59, 0x15, 0, 0x1C, "keyboard_key_Y"},
    {KEY_Z, 0x5A, 0x2C, 0, 0x1D, "keyboard_key_Z"},
    // digits
    {KEY_1, 0x31, 0x02, 0, 0x1E, "keyboard_key_1"},
    {KEY_2, 0x32, 0x03, 0, 0x1F, "keyboard_key_2"},
    {KEY_3, 0x33, 0x04, 0, 0x20, "keyboard_key_3"},
    {KEY_4, 0x34, 0x05, 0, 0x21, "keyboard_key_4"},
    {KEY_5, 0x35, 0x06, 0, 0x22, "keyboard_key_5"},
    {KEY_6, 0x36, 0x07, 0, 0x23, "keyboard_key_6"},
    {KEY_7, 0x37, 0x08, 0, 0x24, "keyboard_key_7"},
    {KEY_8, 0x38, 0x09, 0, 0x25, "keyboard_key_8"},
    {KEY_9, 0x39, 0x0A, 0, 0x26, "keyboard_key_9"},
    {KEY_0, 0x30, 0x0B, 0, 0x27, "keyboard_key_0"},
    // main block
    {KEY_ENTER, 0x0D, 0x1C, 0, 0x28, "keyboard_key_Enter"},
    {KEY_ESC, 0x1B, 0x01, 0, 0x29, "keyboard_key_Esc"},
    {KEY_BACKSPACE, 0x08, 0x0E, 0, 0x2A, "keyboard_key_BackSpace"},
    {KEY_TAB, 0x09, 0x0F, 0, 0x2B, "keyboard_key_Tab"},
    {KEY_SPACE, 0x20, 0x39, 0, 0x2C, "keyboard_key_Space"},
    {KEY_MINUS, 0xBD, 0x0C, 0, 0x2D, "keyboard_key_-"},
    {KEY_EQUAL, 0xBB, 0x0D, 0, 0x2E, "keyboard_key_="},
    {KEY_LEFTBRACE, 0xDB, 0x1A, 0, 0x2F, "keyboard_key_["},
    {KEY_RIGHTBRACE, 0xDD, 0x1B, 0, 0x30, "keyboard_key_]"},
    {KEY_BACKSLASH, 0xDC, 0x2B, 0, 0x31, "keyboard_key_xiegang"},
    {KEY_SEMICOLON, 0xBA, 0x27, 0, 0x33, "keyboard_key_;"},
    {KEY_APOSTROPHE, 0xDE, 0x28, 0, 0x34, "keyboard_key_'"},
    {KEY_GRAVE, 0xC0, 0x29, 0, 0x35, "keyboard_key_`"},
    {KEY_COMMA, 0xBC, 0x33, 0, 0x36, "keyboard_key_<"},
    {KEY_DOT, 0xBE, 0x34, 0, 0x37, "keyboard_key_."},
    {KEY_SLASH, 0xBF, 0x35, 0, 0x38, "keyboard_key_/"},
    {KEY_CAPSLOCK, 0x14, 0x3A, 0, 0x39, "keyboard_key_Caplk"},
    // function keys
    {KEY_F1, 0x70, 0x3B, 0, 0x3A, "keyboard_key_F1"},
    {KEY_F2, 0x71, 0x3C, 0, 0x3B, "keyboard_key_F2"},
    {KEY_F3, 0x72, 0x3D, 0, 0x3C, "keyboard_key_F3"},
    {KEY_F4, 0x73, 0x3E, 0, 0x3D, "keyboard_key_F4"},
    {KEY_F5, 0x74, 0x3F, 0, 0x3E, "keyboard_key_F5"},
    {KEY_F6, 0x75, 0x40, 0, 0x3F, "keyboard_key_F6"},
    {KEY_F7, 0x76, 0x41, 0, 0x40, "keyboard_key_F7"},
    {KEY_F8, 0x77, 0x42, 0, 0x41, "keyboard_key_F8"},
    {KEY_F9, 0x78, 0x43, 0, 0x42, "keyboard_key_F9"},
    {KEY_F10, 0x79, 0x44, 0, 0x43, "keyboard_key_F10"},
    {KEY_F11, 0x7A, 0x57, 0, 0x44, "keyboard_key_F11"},
    {KEY_F12, 0x7B, 0x58, 0, 0x45, "keyboard_key_F12"},
    // editing and cursor keys
    {KEY_SYSRQ, 0x2C, 0x37, 1, 0x46, "keyboard_key_Print Scr"},
    {KEY_SCROLLLOCK, 0x91, 0x46, 0, 0x47, "keyboard_key_Scroll Lock"},
    {KEY_PAUSE, 0x13, 0x45, 0, 0x48, "keyboard_key_Pause"},
    {KEY_INSERT, 0x2D, 0x52, 1, 0x49, "keyboard_key_Insert"},
    {KEY_HOME, 0x24, 0x47, 1, 0x4A, "keyboard_key_Home"},
    {KEY_PAGEUP, 0x21, 0x49, 1, 0x4B, "keyboard_key_Page Up"},
    {KEY_DELETE, 0x2E, 0x53, 1, 0x4C, "keyboard_key_Delete"},
    {KEY_END, 0x23, 0x4F, 1, 0x4D, "keyboard_key_End"},
    {KEY_PAGEDOWN, 0x22, 0x51, 1, 0x4E, "keyboard_key_Page Down"},
    {KEY_RIGHT, 0x27, 0x4D, 1, 0x4F, "keyboard_key_Right"},
    {KEY_LEFT, 0x25, 0x4B, 1, 0x50, "keyboard_key_Left"},
    {KEY_DOWN, 0x28, 0x50, 1, 0x51, "keyboard_key_Down"},
    {KEY_UP, 0x26, 0x48, 1, 0x52, "keyboard_key_Up"},
    // keypad (Num Enter reports the virtual key of Enter; only the extended flag tells them apart)
    {KEY_NUMLOCK, 0x90, 0x45, 1, 0x53, "keyboard_key_Num Lock"},
    {KEY_KPSLASH, 0x6F, 0x35, 1, 0x54, "keyboard_key_Num /"},
    {KEY_KPASTERISK, 0x6A, 0x37, 0, 0x55, "keyboard_key_Num *"},
    {KEY_KPMINUS, 0x6D, 0x4A, 0, 0x56, "keyboard_key_Num -"},
    {KEY_KPPLUS, 0x6B, 0x4E, 0, 0x57, "keyboard_key_Num +"},
    {KEY_KPENTER, 0x0D, 0x1C, 1, 0x58, "keyboard_key_Num Enter"},
    {KEY_KP1, 0x61, 0x4F, 0, 0x59, "keyboard_key_Num 1"},
    {KEY_KP2, 0x62, 0x50, 0, 0x5A, "keyboard_key_Num 2"},
    {KEY_KP3, 0x63, 0x51, 0, 0x5B, "keyboard_key_Num 3"},
    {KEY_KP4, 0x64, 0x4B, 0, 0x5C, "keyboard_key_Num 4"},
    {KEY_KP5, 0x65, 0x4C, 0, 0x5D, "keyboard_key_Num 5"},
    {KEY_KP6, 0x66, 0x4D, 0, 0x5E, "keyboard_key_Num 6"},
    {KEY_KP7, 0x67, 0x47, 0, 0x5F, "keyboard_key_Num 7"},
    {KEY_KP8, 0x68, 0x48, 0, 0x60, "keyboard_key_Num 8"},
    {KEY_KP9, 0x69, 0x49, 0, 0x61, "keyboard_key_Num 9"},
    {KEY_KP0, 0x60, 0x52, 0, 0x62, "keyboard_key_Num 0"},
    {KEY_KPDOT, 0x6E, 0x53, 0, 0x63, "keyboard_key_Decimal"},
    // application and international keys
    {KEY_COMPOSE, 0x5D, 0x5D, 1, 0x65, "keyboard_key_App"},
    {KEY_102ND, 0xE2, 0x56, 0, 0x64, "keyboard_key_K45"},
    {KEY_RO, 0xC1, 0x73, 0, 0x87, "keyboard_key_K56"},
    {KEY_YEN, 0xFF, 0x7D, 0, 0x89, "keyboard_key_K14"},
    {KEY_KPJPCOMMA, 0xC2, 0x7E, 0, 0x85, "keyboard_key_K107"},
    {KEY_MUHENKAN, 0xEB, 0x7B, 0, 0x8B, "keyboard_key_K131"},
    {KEY_HENKAN, 0xFF, 0x79, 0, 0x8A, "keyboard_key_K132"},
    {KEY_KATAKANAHIRAGANA, 0xFF, 0x70, 0, 0x88, "keyboard_key_K133"},
    {KEY_HANJA, 0xE9, 0x71, 0, 0x91, "keyboard_key_K150"},
    {KEY_HANGEUL, 0xFF, 0x72, 0, 0x90, "keyboard_key_K151"},
};
inline constexpr int kKeyCodeCount = static_cast<int>(std::size(kKeyCodes));
static_assert(kKeyCodeCount == 113);

inline constexpr bool IsModifierUsage(uint8_t usage) { return usage >= 0xE0 && usage <= 0xE7; }

// The row of a Linux input code, or nullptr.
constexpr const KeyCodeRow* FindKeyByEvdev(int evdev) {
  for (const KeyCodeRow& row : kKeyCodes)
    if (row.evdev == evdev) return &row;
  return nullptr;
}
constexpr const KeyCodeRow* FindKeyByXKeycode(int keycode) {
  return FindKeyByEvdev(keycode - kXKeycodeOffset);
}
// The row of a set-1 scan code and extended flag, or nullptr.
constexpr const KeyCodeRow* FindKeyByScanCode(int scanCode, bool extended) {
  for (const KeyCodeRow& row : kKeyCodes)
    if (row.scanCode == scanCode && (row.extended != 0) == extended) return &row;
  return nullptr;
}
// The first row reporting the virtual key (Enter before Num Enter), or nullptr.
constexpr const KeyCodeRow* FindKeyByVirtualKey(int virtualKey) {
  for (const KeyCodeRow& row : kKeyCodes)
    if (row.virtualKey == virtualKey) return &row;
  return nullptr;
}
// Index of a row in kKeyCodes.
constexpr int KeyRowIndex(const KeyCodeRow* row) { return row ? static_cast<int>(row - kKeyCodes) : -1; }

// The virtual key a window receives for the key: the left and right Shift, Ctrl and Alt keys
// arrive as the side-neutral Shift (0x10), Control (0x11) and Menu (0x12). 0 when unknown.
// (A loop over references rather than FindKeyByEvdev: a null test on a pointer into the table is
// not a constant expression for GCC once the undefined-behaviour sanitizer instruments it.)
constexpr int WindowVirtualKey(int evdev) {
  for (const KeyCodeRow& row : kKeyCodes) {
    if (row.evdev != evdev) continue;
    switch (row.virtualKey) {
      case 0xA0: case 0xA1: return 0x10;
      case 0xA2: case 0xA3: return 0x11;
      case 0xA4: case 0xA5: return 0x12;
      case 0xFF: return 0;
      default: return row.virtualKey;
    }
  }
  return 0;
}

}  // namespace plat
