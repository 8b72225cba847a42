/*
 * Keeps per-pump lists of notification handlers and named sub-pumps, and dispatches a notification
 * to the first matching handler. NotifyPump first picks the sub-pump named by the message's
 * virtual window when one is registered, otherwise this pump. LoopDispatch then scans the entries
 * in registration order, matching the type and, when one was given, the sender's name.
 */
#include "ui/notify_pump.h"

#include "ui/control.h"

namespace ui {

// Entries are appended, never replaced. An earlier entry for the same type and sender keeps
// winning, since dispatch stops at the first match.
void CNotifyPump::OnNotify(std::string_view type, Handler handler) {
  map_.push_back(Entry{std::string(type), {}, std::move(handler)});
}

void CNotifyPump::OnNotify(std::string_view type, std::string_view senderName, Handler handler) {
  map_.push_back(Entry{std::string(type), std::string(senderName), std::move(handler)});
}

// The enum overloads store the type's string, so they and the string overloads match the same
// notifications.
void CNotifyPump::OnNotify(NotifyType type, Handler handler) {
  OnNotify(NotifyTypeName(type), std::move(handler));
}

void CNotifyPump::OnNotify(NotifyType type, std::string_view senderName, Handler handler) {
  OnNotify(NotifyTypeName(type), senderName, std::move(handler));
}

// Refuses an empty name, a null pump or a name already taken. Only the pointer is stored, so the
// pump must outlive its registration.
bool CNotifyPump::AddVirtualWnd(std::string_view name, CNotifyPump* pump) {
  if (name.empty() || !pump || virtualWnds_.count(name)) return false;
  virtualWnds_.emplace(std::string(name), pump);
  return true;
}

bool CNotifyPump::RemoveVirtualWnd(std::string_view name) {
  auto it = virtualWnds_.find(name);
  if (it == virtualWnds_.end()) return false;
  virtualWnds_.erase(it);
  return true;
}

// An unknown virtual window name falls back to this pump's own map rather than dropping the
// notification.
bool CNotifyPump::NotifyPump(TNotifyUI& msg) {
  if (!msg.sVirtualWnd.empty()) {
    auto it = virtualWnds_.find(msg.sVirtualWnd);
    if (it != virtualWnds_.end()) return it->second->LoopDispatch(msg);
  }
  return LoopDispatch(msg);
}

bool CNotifyPump::LoopDispatch(TNotifyUI& msg) {
  for (size_t i = 0; i < map_.size(); ++i) {
    const Entry& entry = map_[i];
    if (entry.type != msg.sType) continue;
    // An entry restricted to one sender is skipped when the notification has no sender at all.
    if (!entry.sender.empty() && (!msg.pSender || msg.pSender->GetName() != entry.sender)) continue;
    // Copy: the handler may register further entries.
    Handler handler = entry.handler;
    handler(msg);
    return true;
  }
  return false;
}

}  // namespace ui
