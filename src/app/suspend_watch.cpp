/*
 * Turns system sleep and resume into power-broadcast messages for a window. With QtDBus built in,
 * StartSuspendWatch uses the logind watch when it reports active; otherwise it returns an inactive
 * watch.
 */
#include "app/suspend_watch.h"

#ifdef PELKA_HAVE_QTDBUS
#include "app/dbus/logind_watch.h"
#endif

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
#ifdef PELKA_HAVE_QTDBUS
  auto watch = std::make_unique<LogindWatch>(window);
  if (watch->Active()) return watch;
#endif
  (void)window;
  return std::make_unique<InactiveWatch>();
}

}  // namespace app
