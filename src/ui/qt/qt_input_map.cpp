/*
 * Maps Qt key codes, modifier and button state, mouse buttons and cursor shapes onto the toolkit's
 * own values. EvdevFromQtKey does most of the work: letters, digits and F-keys go through the
 * platform key table by virtual key, and keys that differ between the keypad and the main block
 * pick one of two codes from the keypad flag. The remaining keys come from a fixed pair table. The
 * virtual key is derived from that code. The physical key uses the native X key code when one is
 * usable and otherwise falls back to the same Qt-key path. KeyInputFromQt combines both with the
 * modifiers for one press or release.
 */
#include "ui/qt/qt_input_map.h"

#include <QKeyEvent>

#include "plat/key_codes.h"

namespace ui::qt {

namespace {

// One Qt key with the single Linux input code it maps to, whether or not it comes from the keypad.
struct QtKeyPair {
  int qtKey;
  int evdev;
};

// Qt keys that name the same key wherever they come from.
constexpr QtKeyPair kQtKeys[] = {
    {Qt::Key_Backspace, KEY_BACKSPACE}, {Qt::Key_Tab, KEY_TAB},         {Qt::Key_Backtab, KEY_TAB},
    {Qt::Key_Return, KEY_ENTER},        {Qt::Key_Shift, KEY_LEFTSHIFT}, {Qt::Key_Control, KEY_LEFTCTRL},
    {Qt::Key_Alt, KEY_LEFTALT},         {Qt::Key_Pause, KEY_PAUSE},     {Qt::Key_CapsLock, KEY_CAPSLOCK},
    {Qt::Key_Escape, KEY_ESC},          {Qt::Key_Space, KEY_SPACE},     {Qt::Key_PageUp, KEY_PAGEUP},
    {Qt::Key_PageDown, KEY_PAGEDOWN},   {Qt::Key_End, KEY_END},         {Qt::Key_Home, KEY_HOME},
    {Qt::Key_Left, KEY_LEFT},           {Qt::Key_Up, KEY_UP},           {Qt::Key_Right, KEY_RIGHT},
    {Qt::Key_Down, KEY_DOWN},           {Qt::Key_Print, KEY_SYSRQ},     {Qt::Key_Insert, KEY_INSERT},
    {Qt::Key_Delete, KEY_DELETE},       {Qt::Key_Meta, KEY_LEFTMETA},   {Qt::Key_Menu, KEY_COMPOSE},
    {Qt::Key_NumLock, KEY_NUMLOCK},     {Qt::Key_ScrollLock, KEY_SCROLLLOCK},
    {Qt::Key_Semicolon, KEY_SEMICOLON}, {Qt::Key_Equal, KEY_EQUAL},     {Qt::Key_Comma, KEY_COMMA},
    {Qt::Key_QuoteLeft, KEY_GRAVE},     {Qt::Key_BracketLeft, KEY_LEFTBRACE},
    {Qt::Key_Backslash, KEY_BACKSLASH}, {Qt::Key_BracketRight, KEY_RIGHTBRACE},
    {Qt::Key_Apostrophe, KEY_APOSTROPHE},
};

// Keys that differ between the keypad and the main block: {Qt key, keypad key, main-block key}.
struct QtKeypadTriple {
  int qtKey;
  int keypadEvdev;
  int mainEvdev;
};
// The asterisk has no main-block code here (0), so EvdevFromQtKey returns 0 for it when the keypad
// flag is clear.
constexpr QtKeypadTriple kQtKeypadKeys[] = {
    {Qt::Key_Enter, KEY_KPENTER, KEY_ENTER},  {Qt::Key_Asterisk, KEY_KPASTERISK, 0},
    {Qt::Key_Plus, KEY_KPPLUS, KEY_EQUAL},    {Qt::Key_Minus, KEY_KPMINUS, KEY_MINUS},
    {Qt::Key_Period, KEY_KPDOT, KEY_DOT},     {Qt::Key_Slash, KEY_KPSLASH, KEY_SLASH},
};

// Indexed by digit: Qt::Key_0 to Qt::Key_9 are consecutive, so key - Qt::Key_0 runs from 0 to 9.
constexpr int kKeypadDigits[] = {KEY_KP0, KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP4,
                                 KEY_KP5, KEY_KP6, KEY_KP7, KEY_KP8, KEY_KP9};

// The virtual key of a letter, digit or function key is its table entry's (ASCII for letters and
// digits, 0x70 up for F1 to F12).
int EvdevOfVirtualKey(int virtualKey) {
  // A number with no row in the platform table gives 0.
  const plat::KeyCodeRow* row = plat::FindKeyByVirtualKey(virtualKey);
  return row ? row->evdev : 0;
}

}  // namespace

int EvdevFromQtKey(int key, bool keypad) {
  // Qt's codes for digits and letters equal their ASCII values, so the Qt key itself is passed as
  // the virtual key.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    return keypad ? kKeypadDigits[key - Qt::Key_0] : EvdevOfVirtualKey(key);
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return EvdevOfVirtualKey(key);
  // Qt's F1 to F12 are consecutive: Qt::Key_F3 gives 0x70 + 2 = 0x72.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return EvdevOfVirtualKey(0x70 + (key - Qt::Key_F1));
  // The keypad table is checked before the pair table so these keys follow the keypad flag. A
  // main-block Qt::Key_Plus maps to the equal key, where plus sits on a US layout.
  for (const QtKeypadTriple& k : kQtKeypadKeys) {
    if (k.qtKey == key) return keypad ? k.keypadEvdev : k.mainEvdev;
  }
  for (const QtKeyPair& k : kQtKeys) {
    if (k.qtKey == key) return k.evdev;
  }
  // Keys in neither table, such as F13 and above, give 0.
  return 0;
}

// Goes through the evdev code, so a Qt key has a virtual key only if it has an evdev code with a
// virtual key.
int VirtualKeyFromQt(int key, bool keypad) { return plat::WindowVirtualKey(EvdevFromQtKey(key, keypad)); }

int PhysicalKeyFromQt(int key, bool keypad, uint32_t nativeScanCode) {
  // Only scan codes above kXKeycodeOffset are looked up as X key codes. A scan code of 0 or any
  // smaller value falls through to the Qt key.
  if (nativeScanCode > static_cast<uint32_t>(plat::kXKeycodeOffset)) {
    if (const plat::KeyCodeRow* row = plat::FindKeyByXKeycode(static_cast<int>(nativeScanCode))) {
      return row->evdev;
    }
  }
  // Also reached when the X key code has no row in the table.
  return EvdevFromQtKey(key, keypad);
}

KeyInput KeyInputFromQt(const QKeyEvent& event, bool down) {
  // Qt marks keypad keys with a modifier flag rather than a separate key code.
  const bool keypad = event.modifiers() & Qt::KeypadModifier;
  KeyInput key;
  key.kind = down ? KeyInput::Kind::kDown : KeyInput::Kind::kUp;
  key.key = VirtualKeyFromQt(event.key(), keypad);
  key.physicalKey = PhysicalKeyFromQt(event.key(), keypad, event.nativeScanCode());
  // No button state is passed, so key records carry only Shift, Control and Alt.
  key.modifiers = ModifiersFromQt(event.modifiers(), {});
  return key;
}

// Modifiers other than Shift, Control and Alt, and buttons other than left, right and middle, are
// dropped.
uint32_t ModifiersFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  uint32_t out = 0;
  if (buttons & Qt::LeftButton) out |= kModLButton;
  if (buttons & Qt::RightButton) out |= kModRButton;
  if (buttons & Qt::MiddleButton) out |= kModMButton;
  if (modifiers & Qt::ShiftModifier) out |= kModShift;
  if (modifiers & Qt::ControlModifier) out |= kModControl;
  if (modifiers & Qt::AltModifier) out |= kModAlt;
  return out;
}

// Any other button, such as the extra side buttons, maps to kNone.
MouseInput::Button ButtonFromQt(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return MouseInput::Button::kLeft;
    case Qt::RightButton: return MouseInput::Button::kRight;
    case Qt::MiddleButton: return MouseInput::Button::kMiddle;
    default: return MouseInput::Button::kNone;
  }
}

// kSize and kSizeAll both give Qt's four-way arrow.
Qt::CursorShape QtCursorFor(CursorShape shape) {
  switch (shape) {
    case CursorShape::kArrow: return Qt::ArrowCursor;
    case CursorShape::kIBeam: return Qt::IBeamCursor;
    case CursorShape::kWait: return Qt::WaitCursor;
    case CursorShape::kCross: return Qt::CrossCursor;
    case CursorShape::kUpArrow: return Qt::UpArrowCursor;
    case CursorShape::kSize: return Qt::SizeAllCursor;
    case CursorShape::kSizeNWSE: return Qt::SizeFDiagCursor;
    case CursorShape::kSizeNESW: return Qt::SizeBDiagCursor;
    case CursorShape::kSizeWE: return Qt::SizeHorCursor;
    case CursorShape::kSizeNS: return Qt::SizeVerCursor;
    case CursorShape::kSizeAll: return Qt::SizeAllCursor;
    case CursorShape::kNo: return Qt::ForbiddenCursor;
    case CursorShape::kHand: return Qt::PointingHandCursor;
  }
  // Reached only for a value outside the listed enumerators.
  return Qt::ArrowCursor;
}

}  // namespace ui::qt
