#include "ui/qt/qt_input_map.h"

namespace ui::qt {

int VirtualKeyFromQt(int key, bool keypad) {
  if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return kKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyReturn;
    case Qt::Key_Shift: return kKeyShift;
    case Qt::Key_Control: return kKeyControl;
    case Qt::Key_Alt: return kKeyMenu;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Space: return kKeySpace;
    case Qt::Key_PageUp: return kKeyPrior;
    case Qt::Key_PageDown: return kKeyNext;
    case Qt::Key_End: return kKeyEnd;
    case Qt::Key_Home: return kKeyHome;
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return kKeyDelete;
    case Qt::Key_Meta: return 0x5B;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_Asterisk: return keypad ? 0x6A : 0;
    case Qt::Key_Plus: return keypad ? 0x6B : 0xBB;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return keypad ? 0x6D : 0xBD;
    case Qt::Key_Period: return keypad ? 0x6E : 0xBE;
    case Qt::Key_Slash: return keypad ? 0x6F : 0xBF;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    default: return 0;
  }
}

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

MouseInput::Button ButtonFromQt(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return MouseInput::Button::kLeft;
    case Qt::RightButton: return MouseInput::Button::kRight;
    case Qt::MiddleButton: return MouseInput::Button::kMiddle;
    default: return MouseInput::Button::kNone;
  }
}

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
  return Qt::ArrowCursor;
}

}  // namespace ui::qt
