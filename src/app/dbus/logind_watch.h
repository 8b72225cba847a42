// The login manager's PrepareForSleep signal on the system bus, turned into the main window's
// power events.
#pragma once

#include <QObject>

#include "app/suspend_watch.h"

namespace app {

class LogindWatch : public QObject, public SuspendWatch {
  Q_OBJECT

 public:
  explicit LogindWatch(ui::WindowHandle window);
  bool Active() const override { return active_; }

 private slots:
  void PrepareForSleep(bool start);

 private:
  ui::WindowHandle window_;
  bool active_ = false;
};

}  // namespace app
