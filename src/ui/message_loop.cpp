/*
 * Runs the toolkit's message loop through one LoopCore singleton that every free function at the
 * end forwards to. It holds a registry of windows by handle, one queue of posted messages, sent
 * messages, tasks and quit requests, and timers keyed by owner and id, all guarded by mutex_. A
 * backend attached with AttachBackend runs the native loop and is woken whenever work is queued.
 * Pump drains the queue and fires due timers on the window thread. Sends from other threads wait
 * on a SendState until Pump answers them, or until the window or the loop goes away and they are
 * released with 0. RunMain needs a backend attached first.
 */
#include "ui/message_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "plat/debug_log.h"
#include "ui/message_loop_core.h"
#include "ui/thread_check.h"
#include "ui/window.h"

namespace ui {

LoopCore& LoopCore::Instance() {
  // Never destroyed, so calls made during static destruction still reach a valid core.
  static LoopCore* core = new LoopCore();  // lives to the end of the process
  return *core;
}

void LoopCore::AttachBackend(IBackend* backend) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    backend_ = backend;
    // The calling thread becomes the window thread, which IsWindowThread and MayTouchToolkit
    // compare against.
    windowThread_ = std::this_thread::get_id();
    hasLoop_ = backend != nullptr;
  }
  if (backend) {
    backend->SetLoopSink(this);
    std::lock_guard<std::mutex> lock(mutex_);
    // Timers set before the backend was attached get their wake time here.
    UpdateWakeTimeLocked();
  }
}

uint64_t LoopCore::Now() const {
  IBackend* backend = backend_;
  // Without a backend, steady_clock milliseconds are used.
  if (backend) return backend->NowMs();
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// --- windows

WindowHandle LoopCore::RegisterWindow(CWindowWnd* window, WindowHandle parent, bool popup) {
  std::lock_guard<std::mutex> lock(mutex_);
  WindowHandle handle = nextHandle_++;
  // Only parentless non-popup windows count as top-level; `order` keeps registration order for the
  // window lists.
  const bool topLevel = parent == kNullWindow && !popup;
  windows_[handle] = WindowEntry{window, parent, topLevel, popup, false, nextOrder_++};
  return handle;
}

void LoopCore::MarkDestroying(WindowHandle window) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  it->second.destroying = true;
  // Pending sends to a dying window are answered with 0, so other threads stop waiting.
  ReleaseSendsLocked(window);
}

void LoopCore::UnregisterWindow(WindowHandle window) {
  std::lock_guard<std::mutex> lock(mutex_);
  windows_.erase(window);
  ReleaseSendsLocked(window);
  // Posted messages and window timers of the window go with it.
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                              [window](const Item& item) {
                                // Only window messages go; tasks and quit items carry no window
                                // and stay queued.
                                return !item.task && !item.quit && item.window == window;
                              }),
               queue_.end());
  for (auto it = timers_.begin(); it != timers_.end();) {
    // Window timers use the handle cast to a pointer as owner, matching SetWindowTimer.
    if (it->first.first == reinterpret_cast<const void*>(window)) {
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

CWindowWnd* LoopCore::Lookup(WindowHandle window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.window;
}

bool LoopCore::IsLive(WindowHandle window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(window);
  return it != windows_.end() && !it->second.destroying;
}

std::vector<CWindowWnd*> LoopCore::TopLevel() const {
  return Windows([](const WindowEntry& entry) { return entry.topLevel; });
}

std::vector<CWindowWnd*> LoopCore::NonPopup() const {
  return Windows([](const WindowEntry& entry) { return !entry.popup; });
}

std::vector<CWindowWnd*> LoopCore::Windows(bool (*keep)(const WindowEntry&)) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::pair<uint64_t, CWindowWnd*>> found;
  for (const auto& [handle, entry] : windows_) {
    if (keep(entry) && !entry.destroying) found.emplace_back(entry.order, entry.window);
  }
  // Orders are unique, so sorting by the pair returns windows in registration order.
  std::sort(found.begin(), found.end());
  std::vector<CWindowWnd*> out;
  for (auto& [order, window] : found) out.push_back(window);
  return out;
}

// --- messages

uint32_t LoopCore::Register(std::string_view name) {
  // An empty name, or a new name after the id space is past 0xFFFF, yields 0. A known name always
  // yields its first id.
  if (name.empty()) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = registered_.find(name);
  if (it != registered_.end()) return it->second;
  if (nextRegistered_ > 0xFFFF) return 0;
  uint32_t id = nextRegistered_++;
  registered_.emplace(std::string(name), id);
  return id;
}

bool LoopCore::Post(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  IBackend* backend = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return false;
    auto it = windows_.find(window);
    // Unknown or dying windows get nothing; the backend is woken only after mutex_ is released.
    if (it == windows_.end() || it->second.destroying) return false;
    Item item;
    item.window = window;
    item.message = message;
    item.wParam = wParam;
    item.lParam = lParam;
    queue_.push_back(std::move(item));
    backend = backend_;
  }
  if (backend) backend->Wake();
  return true;
}

LResult LoopCore::Send(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  // On the window thread a send runs at once, re-entrantly and ahead of anything already queued.
  if (IsWindowThread()) {
    CWindowWnd* target = Lookup(window);
    if (!target) return 0;
    return target->DispatchMessage(message, wParam, lParam);
  }
  // Shared between the queued item and this waiter, so the state survives whichever side finishes
  // first.
  auto send = std::make_shared<SendState>();
  IBackend* backend = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return 0;
    auto it = windows_.find(window);
    if (it == windows_.end() || it->second.destroying) return 0;
    Item item;
    item.window = window;
    item.message = message;
    item.wParam = wParam;
    item.lParam = lParam;
    item.send = send;
    queue_.push_back(std::move(item));
    backend = backend_;
  }
  if (backend) backend->Wake();
  std::unique_lock<std::mutex> lock(send->mutex);
  // Wakes when Pump dispatches the item, or when ReleaseSendsLocked answers it with 0.
  send->done.wait(lock, [&] { return send->finished; });
  return send->result;
}

void LoopCore::Broadcast(uint32_t message, WParam wParam, LParam lParam) {
  std::vector<WindowHandle> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [handle, entry] : windows_) {
      if (entry.topLevel && !entry.destroying) targets.push_back(handle);
    }
  }
  // Posting happens after the lock is released because Post locks the non-recursive mutex_ itself.
  for (WindowHandle handle : targets) Post(handle, message, wParam, lParam);
}

bool LoopCore::PostTask(std::function<void()> task) {
  IBackend* backend = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return false;
    Item item;
    item.task = std::move(task);
    queue_.push_back(std::move(item));
    backend = backend_;
  }
  if (backend) backend->Wake();
  return true;
}

void LoopCore::PostQuit(int code) {
  IBackend* backend = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return;
    Item item;
    item.quit = true;
    item.wParam = static_cast<WParam>(code);
    // Queued like messages, so the quit takes effect after everything posted before it; the exit
    // code rides in wParam.
    queue_.push_back(std::move(item));
    backend = backend_;
  }
  if (backend) backend->Wake();
}

void LoopCore::Finish(const std::shared_ptr<SendState>& send, LResult result) {
  // The send's own mutex, not mutex_, pairs with the waiter's condition-variable wait.
  std::lock_guard<std::mutex> lock(send->mutex);
  send->finished = true;
  send->result = result;
  send->done.notify_all();
}

void LoopCore::ReleaseSendsLocked(WindowHandle window) {
  for (auto it = queue_.begin(); it != queue_.end();) {
    // kNullWindow releases every pending send; posted messages stay. Callers hold mutex_.
    if (it->send && (window == kNullWindow || it->window == window)) {
      Finish(it->send, 0);
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
}

// --- timers

bool LoopCore::SetTimer(const void* owner, uint32_t id, uint32_t elapseMs,
                        std::function<void()> fire) {
  if (!fire) return false;
  uint64_t now = Now();
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_) return false;
  // The same owner and id replace an existing timer, restarting its schedule.
  Timer& timer = timers_[{owner, id}];
  // A period of 0 becomes 1 ms, so the first due time is always after now.
  timer.period = std::max<uint32_t>(elapseMs, 1);
  timer.due = now + timer.period;
  timer.serial = ++timerSerial_;
  timer.fire = std::move(fire);
  UpdateWakeTimeLocked();
  return true;
}

bool LoopCore::KillTimer(const void* owner, uint32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  bool found = timers_.erase({owner, id}) > 0;
  if (found) UpdateWakeTimeLocked();
  return found;
}

void LoopCore::KillTimers(const void* owner) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The map is ordered by (owner, id), so one owner's timers are contiguous from id 0.
  auto it = timers_.lower_bound({owner, 0});
  while (it != timers_.end() && it->first.first == owner) it = timers_.erase(it);
  UpdateWakeTimeLocked();
}

bool LoopCore::HasTimer(const void* owner, uint32_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timers_.count({owner, id}) > 0;
}

void LoopCore::UpdateWakeTimeLocked() {
  if (!backend_) return;
  uint64_t earliest = UINT64_MAX;
  // UINT64_MAX tells the backend there is nothing to wake for.
  for (const auto& [key, timer] : timers_) earliest = std::min(earliest, timer.due);
  backend_->SetWakeTime(earliest);
}

void LoopCore::RunDueTimers() {
  // Fires each due timer once per pump, earliest first; a timer re-armed or killed by a handler
  // is skipped or rescheduled by its new setting.
  uint64_t now = Now();
  while (true) {
    std::pair<const void*, uint32_t> key{};
    uint64_t serial = 0;
    std::function<void()> fire;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto best = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        // The earliest due time wins; equal times go to the first key in map order.
        if (it->second.due <= now && (best == timers_.end() || it->second.due < best->second.due)) {
          best = it;
        }
      }
      if (best == timers_.end()) {
        UpdateWakeTimeLocked();
        return;
      }
      key = best->first;
      Timer& timer = best->second;
      serial = timer.serial;
      // Periodic: the next due time follows the schedule, but never falls behind now.
      timer.due = std::max(timer.due + timer.period, now + 1);
      // The callback is copied so it runs without mutex_, since handlers may set or kill timers.
      fire = timer.fire;
    }
    (void)key;
    (void)serial;
    fire();
  }
}

// --- running

void LoopCore::Pump() {
  // Only what is queued when the pump starts is processed here; work queued meanwhile wakes the
  // backend again, so a handler that keeps posting cannot starve the backend's own events.
  size_t budget;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Items beyond this count are left for the next pump.
    budget = queue_.size();
  }
  while (budget-- > 0) {
    Item item;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The queue may have shrunk meanwhile through Reset or UnregisterWindow.
      if (queue_.empty()) break;
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    if (item.quit) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        quitRequested_ = true;
        exitCode_ = static_cast<int>(item.wParam);
      }
      // Leaves only the innermost running loop; RunNested carries the quit outward level by level.
      if (backend_ && depth_ > 0) backend_->QuitLoop();
      continue;
    }
    if (item.task) {
      item.task();
      continue;
    }
    CWindowWnd* target = Lookup(item.window);
    LResult result = 0;
    // A send to a window being destroyed is answered with 0 without dispatch; posts still reach
    // it.
    if (target && !(item.send && target->IsBeingDestroyed())) {
      result = target->DispatchMessage(item.message, item.wParam, item.lParam);
    }
    // Always answered, even when the target is gone, so the sending thread never stays blocked on
    // it.
    if (item.send) Finish(item.send, result);
  }
  RunDueTimers();
  std::lock_guard<std::mutex> lock(mutex_);
  // Re-wakes the backend for items queued during the pump or left over the budget.
  if (!queue_.empty() && backend_) backend_->Wake();
}

int LoopCore::RunMain() {
  if (!backend_) {
    plat::DebugLog("ui: message loop started without a backend\n");
    return -1;
  }
  RunNested();
  std::lock_guard<std::mutex> lock(mutex_);
  // After the outermost loop, posts and tasks are refused, waiting senders get 0 and timers are
  // dropped until Reset.
  ended_ = true;
  ReleaseSendsLocked(kNullWindow);
  timers_.clear();
  return exitCode_;
}

void LoopCore::RunNested() {
  if (!backend_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A loop entered after a quit returns at once, so modal loops cannot start once quitting has
    // begun.
    if (quitRequested_) return;
  }
  ++depth_;
  backend_->RunLoop();
  --depth_;
  // A quit ends every level: pass it on to the enclosing loop.
  if (QuitRequested() && depth_ > 0) backend_->QuitLoop();
}

void LoopCore::QuitInnermost() {
  // Ends only the current level and sets no quit flag, so enclosing loops keep running.
  if (backend_ && depth_ > 0) backend_->QuitLoop();
}

bool LoopCore::QuitRequested() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return quitRequested_;
}

bool LoopCore::Ended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_;
}

void LoopCore::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Re-opens the core after RunMain ended it and makes the calling thread the window thread;
  // registered windows are kept.
  ReleaseSendsLocked(kNullWindow);
  queue_.clear();
  timers_.clear();
  quitRequested_ = false;
  ended_ = false;
  exitCode_ = 0;
  windowThread_ = std::this_thread::get_id();
  UpdateWakeTimeLocked();
}

// --- public functions

uint32_t RegisterWindowMessage(std::string_view name) { return LoopCore::Instance().Register(name); }

bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  return LoopCore::Instance().Post(window, message, wParam, lParam);
}

LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  return LoopCore::Instance().Send(window, message, wParam, lParam);
}

void BroadcastMessage(uint32_t message, WParam wParam, LParam lParam) {
  LoopCore::Instance().Broadcast(message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { LoopCore::Instance().PostQuit(exitCode); }

bool PostTask(std::function<void()> task) { return LoopCore::Instance().PostTask(std::move(task)); }

bool IsWindowThread() { return LoopCore::Instance().IsWindowThread(); }

bool MayTouchToolkit() {
  const LoopCore& core = LoopCore::Instance();
  // True before any backend is attached, and afterwards only on the window thread.
  return !core.HasLoop() || core.IsWindowThread();
}

#ifndef NDEBUG
void AssertWindowThread(const char* file, int line, const char* function) {
  if (MayTouchToolkit()) return;
  std::fprintf(stderr, "%s:%d: %s: toolkit used outside the window thread\n", file, line, function);
  std::abort();
}
#endif

bool IsWindow(WindowHandle window) { return LoopCore::Instance().IsLive(window); }

bool SetWindowTimer(WindowHandle window, uint32_t id, uint32_t elapseMs) {
  LoopCore& core = LoopCore::Instance();
  // Unknown and dying windows cannot get timers.
  if (!core.IsLive(window)) return false;
  return core.SetTimer(reinterpret_cast<const void*>(window), id, elapseMs, [window, id] {
    // The window is looked up when the timer fires, so a timer outliving its window only finds
    // nothing.
    CWindowWnd* target = LoopCore::Instance().Lookup(window);
    if (target) target->DispatchMessage(kWmTimer, id, 0);
  });
}

bool KillWindowTimer(WindowHandle window, uint32_t id) {
  return LoopCore::Instance().KillTimer(reinterpret_cast<const void*>(window), id);
}

bool HasWindowTimer(WindowHandle window, uint32_t id) {
  return LoopCore::Instance().HasTimer(reinterpret_cast<const void*>(window), id);
}

int RunMessageLoop() { return LoopCore::Instance().RunMain(); }

void PumpPendingMessages() { LoopCore::Instance().Pump(); }

uint64_t LoopNow() { return LoopCore::Instance().Now(); }

CWindowWnd* WindowFromHandle(WindowHandle window) { return LoopCore::Instance().Lookup(window); }

std::vector<CWindowWnd*> TopLevelWindows() { return LoopCore::Instance().TopLevel(); }

std::vector<CWindowWnd*> ProgramWindows() { return LoopCore::Instance().NonPopup(); }

void ResetMessageLoop() { LoopCore::Instance().Reset(); }

}  // namespace ui
