/*
 * Forwards the login manager's PrepareForSleep signals from the system bus to DeliverSleepEvent
 * for the window given at construction.
 */
#include "app/dbus/logind_watch.h"

#include <QDBusConnection>

#include "plat/debug_log.h"

namespace app {

LogindWatch::LogindWatch(ui::WindowHandle window) : window_(window) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    plat::DebugLogText("no system bus: suspend and resume are not watched\n");
    return;
  }
  // The result of connect becomes Active, so a refused subscription leaves the watch inactive,
  // just as a missing bus does.
  active_ = bus.connect("org.freedesktop.login1", "/org/freedesktop/login1",
                        "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                        SLOT(PrepareForSleep(bool)));
}

void LogindWatch::PrepareForSleep(bool start) {
  DeliverSleepEvent(window_, start);
}

}  // namespace app
