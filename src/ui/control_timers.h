// Timers part of the paint manager: per-control timers through the message loop. A timer fires
// a kTimer event (wParam = id) at the control until it is killed or the control goes away.
#pragma once

#include <cstdint>

namespace ui {

class CControlUI;
class CPaintManagerUI;

class ControlTimers {
 public:
  explicit ControlTimers(CPaintManagerUI& manager) : manager_(manager) {}
  // Any thread.
  bool Set(CControlUI* control, uint32_t id, uint32_t elapseMs);
  bool Kill(CControlUI* control, uint32_t id);
  void KillAll(CControlUI* control);

 private:
  CPaintManagerUI& manager_;
};

}  // namespace ui
