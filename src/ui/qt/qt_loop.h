// The message loop on Qt: the window thread runs QApplication's event loop; any thread may post
// a task to it (a custom QEvent to a receiver living on the window thread), wake it, or ask it
// to end. Toolkit timers are one QTimer each.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QObject;
class QTimer;
class QEventLoop;

namespace ui::qt {

// Creates the QApplication when none exists yet (on the calling thread, which becomes the
// window thread). QT_QPA_PLATFORM decides the platform ("offscreen" for tests). Idempotent.
void EnsureApplication();
// True when the program's windows are X11 windows (the "xcb" platform), so that input capture on
// the X server sees what reaches them. After EnsureApplication().
bool WindowsAreX11();

class QtLoop {
 public:
  using Task = std::function<void()>;

  // Construct on the window thread after EnsureApplication().
  QtLoop();
  ~QtLoop();  // tasks still queued are dropped unrun
  QtLoop(const QtLoop&) = delete;
  QtLoop& operator=(const QtLoop&) = delete;

  // Any thread. The task runs on the window thread, in posting order, between two events.
  // False when the loop is gone (the task is dropped).
  bool Post(Task task);
  // Any thread: makes a waiting loop return to its dispatcher (for work noticed outside Qt).
  void Wake();
  // Any thread: makes Run return `code` (nested modal loops end first).
  void Quit(int code);

  // Window thread: runs until Quit. Returns Quit's code.
  int Run();
  // Window thread: runs a nested loop until EndNested(code) is called for it (modal windows).
  // Returns that code, or -1 when the whole loop was asked to quit meanwhile.
  int RunNested(int nestedId);
  void EndNested(int nestedId, int code);
  // Window thread: handles pending events without waiting (tests).
  void ProcessPending();

  // Window thread: a repeating timer calling `fire` every `intervalMs` (0 = as soon as idle).
  // Returns its id (> 0). KillTimer is safe from inside `fire`.
  int SetTimer(uint32_t intervalMs, Task fire);
  bool KillTimer(int timerId);
  size_t TimerCount() const { return timers_.size(); }

  // Monotonic milliseconds.
  static int64_t NowMs();

  bool IsWindowThread() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::map<int, QTimer*> timers_;
  std::map<int, QEventLoop*> nested_;
  int nextTimerId_ = 1;
  bool quitting_ = false;
  int quitCode_ = 0;
};

}  // namespace ui::qt
