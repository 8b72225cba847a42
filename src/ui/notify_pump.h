// CNotifyPump: routes notifications to handlers registered per object (its message map), and
// to sub-pumps registered as virtual windows. A control subtree with the "virtualwnd" attribute
// sends its notifications to the pump of that name.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/notify.h"

namespace ui {

class CNotifyPump {
 public:
  using Handler = std::function<void(TNotifyUI&)>;

  virtual ~CNotifyPump() = default;

  // Registers a handler for a notification type, optionally only for one sender name. Entries
  // are tried in registration order; the first match handles the notification.
  void OnNotify(std::string_view type, Handler handler);
  void OnNotify(std::string_view type, std::string_view senderName, Handler handler);
  void OnNotify(NotifyType type, Handler handler);
  void OnNotify(NotifyType type, std::string_view senderName, Handler handler);

  bool AddVirtualWnd(std::string_view name, CNotifyPump* pump);
  bool RemoveVirtualWnd(std::string_view name);

  // Dispatches one notification: to the virtual window named by msg.sVirtualWnd when one is
  // registered, else to this pump's map. True when a handler ran.
  bool NotifyPump(TNotifyUI& msg);

 protected:
  // This pump's own handling; the default looks the message map up.
  virtual bool LoopDispatch(TNotifyUI& msg);

 private:
  struct Entry {
    std::string type;
    std::string sender;  // empty = any
    Handler handler;
  };
  std::vector<Entry> map_;
  std::map<std::string, CNotifyPump*, std::less<>> virtualWnds_;
};

}  // namespace ui
