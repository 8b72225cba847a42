#include "app/suspend_watch.h"

namespace app {
namespace {

class InactiveWatch : public SuspendWatch {
 public:
  bool Active() const override { return false; }
};

}  // namespace

void DeliverSleepEvent(ui::WindowHandle window, bool suspending) {
  ui::PostMessage(window, ui::kWmPowerBroadcast,
                  suspending ? ui::kPbtApmSuspend : ui::kPbtApmResumeAutomatic, 0);
}

std::unique_ptr<SuspendWatch> StartSuspendWatch(ui::WindowHandle window) {
  (void)window;
  return std::make_unique<InactiveWatch>();
}

}  // namespace app
