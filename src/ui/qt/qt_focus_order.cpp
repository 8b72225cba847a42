/*
 * Moves keyboard focus through a window's control tree on Tab. MoveFocus collects the controls
 * that can take focus, in tree order, and steps one place forward or back from the current focus,
 * wrapping at the ends. DeliverTab first hands the key to the window's sink and calls MoveFocus
 * only when the focus did not change.
 */
#include "ui/qt/qt_focus_order.h"

#include <algorithm>
#include <vector>

#include "ui/ui.h"

namespace ui::qt {

bool MoveFocus(CPaintManagerUI& manager, bool forward) {
  CControlUI* root = manager.GetRoot();
  if (!root) return false;
  std::vector<CControlUI*> order;
  // The callback always returns nullptr, so the search never stops early and reaches every
  // visible, enabled control.
  root->FindControl([&order](CControlUI* control) -> CControlUI* {
    if (control->WantsFocus() && control->IsKeyboardEnabled()) order.push_back(control);
    return nullptr;
  }, kFindVisible | kFindEnabled | kFindMeFirst);
  if (order.empty()) return false;
  auto current = std::find(order.begin(), order.end(), manager.GetFocus());
  size_t next;
  if (current == order.end()) {
    next = forward ? 0 : order.size() - 1;
  } else {
    const size_t at = static_cast<size_t>(current - order.begin());
    // Adding size before subtracting avoids unsigned underflow. With 3 controls and focus at index
    // 0, backward gives (0+3-1)%3 = 2.
    next = forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
  }
  manager.SetFocus(order[next]);
  return true;
}

void DeliverTab(INativeWindowSink* sink, uint32_t modifiers) {
  KeyInput key;
  key.kind = KeyInput::Kind::kDown;
  key.key = kKeyTab;
  key.modifiers = modifiers;
  auto* window = dynamic_cast<WindowImplBase*>(sink);
  CControlUI* before = window ? window->PaintManager().GetFocus() : nullptr;
  sink->OnNativeKey(key);
  // Comparing with the focus held before the key means a toolkit that moved focus itself is not
  // moved a second time. Sinks that are not a WindowImplBase only receive the key.
  if (window && window->PaintManager().GetFocus() == before) {
    MoveFocus(window->PaintManager(), !(modifiers & kModShift));
  }
}

}  // namespace ui::qt
