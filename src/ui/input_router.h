// Input and focus part of the paint manager: finds the control under the mouse, tracks hover,
// button capture and keyboard focus, and turns native input into control events.
#pragma once

#include "ui/backend.h"
#include "ui/notify.h"

namespace ui {

class CControlUI;
class CPaintManagerUI;

class InputRouter {
 public:
  explicit InputRouter(CPaintManagerUI& manager) : manager_(manager) {}

  CControlUI* Focus() const { return focus_; }
  void SetFocus(CControlUI* control);
  CControlUI* Hover() const { return hover_; }
  CControlUI* Pressed() const { return pressed_; }
  Point MousePos() const { return mouse_; }
  bool Captured() const { return captured_; }
  void SetCaptured(bool on) { captured_ = on; }

  void HandleMouse(const MouseInput& input);
  // Tab (Shift+Tab) that the focused control left alone moves the focus to the next (previous)
  // control in tree order that takes it, wrapping at the ends.
  void HandleKey(const KeyInput& input);
  void HandleDeactivate();
  // Moves the focus along the tab order; false when no control can take it.
  bool MoveFocus(bool forward);
  // Drops every reference to the control (it is going away).
  void Forget(CControlUI* control);

  // Sends an event to a control with the common fields filled in.
  void Deliver(CControlUI* control, UiEvent type, Point pt, uint32_t keyState, WParam wParam = 0,
               LParam lParam = 0, int key = 0, const std::string* text = nullptr);

 private:
  CControlUI* HitTest(Point pt) const;
  void UpdateHover(CControlUI* control, Point pt, uint32_t keyState);

  CPaintManagerUI& manager_;
  CControlUI* focus_ = nullptr;
  CControlUI* hover_ = nullptr;
  CControlUI* pressed_ = nullptr;  // got the button down; gets moves and the button up
  Point mouse_;
  bool captured_ = false;
};

}  // namespace ui
