// Suspend and resume of the machine, delivered to the main window as the power events it acts
// on (kWmPowerBroadcast with kPbtApmSuspend / kPbtApmResumeAutomatic). On systemd machines the
// login manager's PrepareForSleep signal on the system bus is the source; where no system bus is
// reachable nothing is delivered and the program simply never sees a suspend.
#pragma once

#include <memory>

#include "ui/message_loop.h"

namespace app {

class SuspendWatch {
 public:
  virtual ~SuspendWatch() = default;
  // Whether the watch is connected to a source of sleep events.
  virtual bool Active() const = 0;
};

// Posts the power events to `window` from now on (window thread). Never nullptr.
std::unique_ptr<SuspendWatch> StartSuspendWatch(ui::WindowHandle window);

// Delivers one event as the watch would (tests, scripts): suspending true = going to sleep.
void DeliverSleepEvent(ui::WindowHandle window, bool suspending);

}  // namespace app
