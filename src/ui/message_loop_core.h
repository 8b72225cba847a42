// The message loop's state, shared by the window classes and the public functions of
// message_loop.h. Internal to the toolkit.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/backend.h"
#include "ui/message_loop.h"

namespace ui {

class LoopCore : public ILoopSink {
 public:
  static LoopCore& Instance();

  void AttachBackend(IBackend* backend);
  IBackend* GetBackend() const { return backend_; }

  // --- windows
  // A window without parent that is not a popup is top-level.
  WindowHandle RegisterWindow(CWindowWnd* window, WindowHandle parent, bool popup);
  // From now on sends to the window return 0 and pending ones are released with 0.
  void MarkDestroying(WindowHandle window);
  void UnregisterWindow(WindowHandle window);
  CWindowWnd* Lookup(WindowHandle window) const;  // window thread
  std::vector<CWindowWnd*> TopLevel() const;
  // Every live window that is not a popup (top-level and owned), in creation order.
  std::vector<CWindowWnd*> NonPopup() const;
  bool IsLive(WindowHandle window) const;

  // --- messages
  uint32_t Register(std::string_view name);
  bool Post(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
  LResult Send(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
  void Broadcast(uint32_t message, WParam wParam, LParam lParam);
  bool PostTask(std::function<void()> task);
  void PostQuit(int code);

  // --- timers: keyed by (owner, id); `fire` runs on the window thread.
  bool SetTimer(const void* owner, uint32_t id, uint32_t elapseMs, std::function<void()> fire);
  bool KillTimer(const void* owner, uint32_t id);
  void KillTimers(const void* owner);
  bool HasTimer(const void* owner, uint32_t id) const;

  // --- running
  int RunMain();
  // One nested level (modal windows); returns when QuitLoop ended it.
  void RunNested();
  void QuitInnermost();
  bool QuitRequested() const;
  bool Ended() const;
  void Reset();
  bool IsWindowThread() const { return std::this_thread::get_id() == windowThread_.load(); }
  // Whether a backend is attached (a loop exists that other threads could race with).
  bool HasLoop() const { return hasLoop_.load(); }
  uint64_t Now() const;

  // ILoopSink
  void Pump() override;

 private:
  struct SendState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    LResult result = 0;
  };
  struct Item {
    WindowHandle window = kNullWindow;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::function<void()> task;
    std::shared_ptr<SendState> send;
    bool quit = false;
  };
  struct Timer {
    uint32_t period = 0;
    uint64_t due = 0;
    uint64_t serial = 0;  // changes on every Set, so a fire of an old setting is recognised
    std::function<void()> fire;
  };
  struct WindowEntry {
    CWindowWnd* window = nullptr;
    WindowHandle parent = kNullWindow;
    bool topLevel = true;
    bool popup = false;
    bool destroying = false;
    uint64_t order = 0;
  };

  LoopCore() = default;
  static void Finish(const std::shared_ptr<SendState>& send, LResult result);
  // Under mutex_: releases every pending send (to `window`, or all when kNullWindow).
  void ReleaseSendsLocked(WindowHandle window);
  void RunDueTimers();
  void UpdateWakeTimeLocked();
  // Live windows passing `keep`, in creation order.
  std::vector<CWindowWnd*> Windows(bool (*keep)(const WindowEntry&)) const;

  IBackend* backend_ = nullptr;
  // Read by any thread (sends, posts, thread checks); written on attach and reset.
  std::atomic<std::thread::id> windowThread_{};
  std::atomic<bool> hasLoop_{false};
  mutable std::mutex mutex_;
  std::deque<Item> queue_;
  std::map<WindowHandle, WindowEntry> windows_;
  WindowHandle nextHandle_ = 1;
  uint64_t nextOrder_ = 1;
  std::map<std::string, uint32_t, std::less<>> registered_;
  uint32_t nextRegistered_ = kFirstRegisteredMessage;
  std::map<std::pair<const void*, uint32_t>, Timer> timers_;
  uint64_t timerSerial_ = 0;
  int depth_ = 0;
  bool quitRequested_ = false;
  bool ended_ = false;
  int exitCode_ = 0;
};

}  // namespace ui
