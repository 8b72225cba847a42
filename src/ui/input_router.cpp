/*
 * InputRouter turns native mouse and key input into control events for one paint manager, using
 * the manager's FindControl for hit-testing. It keeps three raw control pointers (focus, hover,
 * pressed) across calls, so Forget must run before a control is destroyed or they dangle. Every
 * event goes through Deliver, which stamps it with the loop clock and calls the control
 * synchronously. Handlers may therefore change focus or input state mid-call, and callers re-check
 * the pointers afterwards.
 */
#include "ui/input_router.h"

#include <algorithm>
#include <vector>

#include "ui/control.h"
#include "ui/message_loop.h"
#include "ui/paint_manager.h"

namespace ui {

CControlUI* InputRouter::HitTest(Point pt) const { return manager_.FindControl(pt); }

void InputRouter::Deliver(CControlUI* control, UiEvent type, Point pt, uint32_t keyState,
                          WParam wParam, LParam lParam, int key, const std::string* text) {
  if (!control) return;
  TEventUI event;
  event.Type = type;
  event.pSender = control;
  event.dwTimestamp = LoopNow();
  event.ptMouse = pt;
  event.wKeyState = keyState;
  event.wParam = wParam;
  event.lParam = lParam;
  event.chKey = key;
  if (text) event.text = *text;
  control->Event(event);
}

void InputRouter::SetFocus(CControlUI* control) {
  if (control == focus_) return;
  if (control && (!control->IsVisible() || !control->IsEnabled())) return;
  CControlUI* old = focus_;
  // Focus is cleared before the killfocus event so that a handler which sets a new focus can be
  // detected by the following check, rather than being overwritten by `control`.
  focus_ = nullptr;
  if (old) {
    old->SetFocusedFlag(false);
    Deliver(old, UiEvent::kKillFocus, mouse_, 0);
    manager_.SendNotify(old, NotifyType::kKillFocus);
  }
  // A killfocus handler may have moved the focus itself or removed the control.
  if (focus_ != nullptr) return;
  focus_ = control;
  if (control) {
    control->SetFocusedFlag(true);
    Deliver(control, UiEvent::kSetFocus, mouse_, 0);
    manager_.SendNotify(control, NotifyType::kSetFocus);
  }
}

void InputRouter::UpdateHover(CControlUI* control, Point pt, uint32_t keyState) {
  if (control == hover_) return;
  CControlUI* old = hover_;
  hover_ = control;
  if (old) Deliver(old, UiEvent::kMouseLeave, pt, keyState);
  // The enter event is skipped if the leave handler already moved hover to another control.
  if (control && hover_ == control) Deliver(control, UiEvent::kMouseEnter, pt, keyState);
}

void InputRouter::HandleMouse(const MouseInput& input) {
  mouse_ = input.pt;
  using Kind = MouseInput::Kind;
  using Button = MouseInput::Button;
  switch (input.kind) {
    case Kind::kMove: {
      CControlUI* hit = HitTest(input.pt);
      if (!pressed_) UpdateHover(hit, input.pt, input.modifiers);
      // While the left button is held, moves go to the pressed control even outside its bounds,
      // and hover stays frozen until release.
      CControlUI* target = pressed_ ? pressed_ : hit;
      Deliver(target, UiEvent::kMouseMove, input.pt, input.modifiers);
      if (!pressed_ && hit) Deliver(hit, UiEvent::kSetCursor, input.pt, input.modifiers);
      break;
    }
    case Kind::kLeave:
      if (!pressed_) UpdateHover(nullptr, input.pt, input.modifiers);
      break;
    case Kind::kDown:
    case Kind::kDblClick: {
      CControlUI* hit = HitTest(input.pt);
      if (!hit) break;
      if (input.button == Button::kLeft) {
        // Focus is set before ButtonDown is delivered, so the control already sees itself focused
        // when it handles the press.
        if (hit->IsKeyboardEnabled() || hit->WantsFocus()) SetFocus(hit);
        pressed_ = hit;
        manager_.SetCapture();
        Deliver(hit, input.kind == Kind::kDown ? UiEvent::kButtonDown : UiEvent::kDblClick,
                input.pt, input.modifiers);
      } else if (input.button == Button::kRight) {
        Deliver(hit, UiEvent::kRButtonDown, input.pt, input.modifiers);
      }
      break;
    }
    case Kind::kUp: {
      if (input.button == Button::kLeft) {
        // If no left press was recorded, the release goes to whatever control is under the
        // pointer.
        CControlUI* target = pressed_ ? pressed_ : HitTest(input.pt);
        pressed_ = nullptr;
        manager_.ReleaseCapture();
        Deliver(target, UiEvent::kButtonUp, input.pt, input.modifiers);
        // Hover was frozen during the press, so it is brought up to date at the release point.
        UpdateHover(HitTest(input.pt), input.pt, input.modifiers);
      } else if (input.button == Button::kRight) {
        Deliver(HitTest(input.pt), UiEvent::kRButtonUp, input.pt, input.modifiers);
      }
      break;
    }
    case Kind::kWheel:
      // The delta passes through intptr_t so that a negative value, such as -120, keeps its sign
      // when a handler casts the WParam back.
      Deliver(HitTest(input.pt), UiEvent::kScrollWheel, input.pt, input.modifiers,
              static_cast<WParam>(static_cast<intptr_t>(input.wheelDelta)));
      break;
    case Kind::kContextMenu:
      Deliver(HitTest(input.pt), UiEvent::kContextMenu, input.pt, input.modifiers);
      break;
  }
}

bool InputRouter::MoveFocus(bool forward) {
  CControlUI* root = manager_.GetRoot();
  if (!root) return false;
  std::vector<CControlUI*> order;
  root->FindControl([&order](CControlUI* control) -> CControlUI* {
    // kFindMeFirst visits parents before children. Because the callback always returns null, the
    // walk covers the whole tree and yields the tab order.
    if (control->WantsFocus() && control->IsKeyboardEnabled()) order.push_back(control);
    return nullptr;
  }, kFindVisible | kFindEnabled | kFindMeFirst);
  if (order.empty()) return false;
  auto current = std::find(order.begin(), order.end(), focus_);
  size_t next;
  if (current == order.end()) {
    next = forward ? 0 : order.size() - 1;
  } else {
    const size_t at = static_cast<size_t>(current - order.begin());
    // Adding size before subtracting avoids size_t underflow. For example, with 3 controls and
    // focus at 0 going backward, (0 + 3 - 1) % 3 = 2, which wraps to the last control.
    next = forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
  }
  SetFocus(order[next]);
  return true;
}

void InputRouter::HandleKey(const KeyInput& input) {
  const bool tab = input.kind == KeyInput::Kind::kDown && input.key == kKeyTab;
  if (!focus_) {
    if (tab) MoveFocus(!(input.modifiers & kModShift));
    return;
  }
  switch (input.kind) {
    case KeyInput::Kind::kDown: {
      CControlUI* before = focus_;
      Deliver(focus_, UiEvent::kKeyDown, mouse_, input.modifiers, 0, 0, input.key);
      // Comparing with `before` stops a second focus move when the control's own keydown handler
      // already moved the focus.
      if (tab && focus_ == before) MoveFocus(!(input.modifiers & kModShift));
      break;
    }
    case KeyInput::Kind::kUp:
      Deliver(focus_, UiEvent::kKeyUp, mouse_, input.modifiers, 0, 0, input.key);
      break;
    case KeyInput::Kind::kChar:
      Deliver(focus_, UiEvent::kChar, mouse_, input.modifiers, 0, 0, 0, &input.text);
      break;
  }
}

void InputRouter::HandleDeactivate() {
  if (pressed_) {
    CControlUI* pressed = pressed_;
    pressed_ = nullptr;
    manager_.ReleaseCapture();
    // The button is released outside: no click.
    Deliver(pressed, UiEvent::kButtonUp, Point{-100000, -100000}, 0);
  }
  // Hover is cleared because the window no longer receives moves that would send a later leave
  // event.
  UpdateHover(nullptr, mouse_, 0);
}

void InputRouter::Forget(CControlUI* control) {
  if (focus_ == control) focus_ = nullptr;
  if (hover_ == control) hover_ = nullptr;
  // Capture is released only when the forgotten control held the press.
  if (pressed_ == control) {
    pressed_ = nullptr;
    manager_.ReleaseCapture();
  }
}

}  // namespace ui
