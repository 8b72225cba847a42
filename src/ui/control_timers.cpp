/*
 * Starts and stops per-control timers on the process-wide loop core. When a timer fires, its
 * callback delivers a kTimer event to the control through the manager's input router, with the
 * current mouse position and the timer id.
 */
#include "ui/control_timers.h"

#include "ui/control.h"
#include "ui/input_router.h"
#include "ui/message_loop_core.h"
#include "ui/paint_manager.h"

namespace ui {

bool ControlTimers::Set(CControlUI* control, uint32_t id, uint32_t elapseMs) {
  if (!control) return false;
  CPaintManagerUI* manager = &manager_;
  return LoopCore::Instance().SetTimer(control, id, elapseMs, [manager, control, id] {
    manager->Input().Deliver(control, UiEvent::kTimer, manager->GetMousePos(), 0, id, 0);
  });
}

bool ControlTimers::Kill(CControlUI* control, uint32_t id) {
  return LoopCore::Instance().KillTimer(control, id);
}

void ControlTimers::KillAll(CControlUI* control) { LoopCore::Instance().KillTimers(control); }

}  // namespace ui
