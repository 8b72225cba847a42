#include "ui/qt/qt_loop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace ui::qt {
namespace {

const QEvent::Type kTaskEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Posted tasks wait in a queue of our own, under our own mutex; each carries one bare event through
// Qt's queue that tells the window thread to run the oldest. The task never travels inside a Qt
// event, and the event is made and first read under the same mutex: Qt's hand-off between threads
// is invisible to race checkers, ours is not.
struct TaskQueue {
  std::mutex mutex;
  std::deque<QtLoop::Task> tasks;

  // Queues the task; returns the event that runs it.
  QEvent* Push(QtLoop::Task task) {
    std::lock_guard lock(mutex);
    tasks.push_back(std::move(task));
    return new QEvent(kTaskEvent);
  }
  // Whether `e` is a task event; if so, the oldest task is moved to `task`.
  bool TakeFor(const QEvent* e, QtLoop::Task* task) {
    std::lock_guard lock(mutex);
    if (e->type() != kTaskEvent) return false;
    if (!tasks.empty()) {
      *task = std::move(tasks.front());
      tasks.pop_front();
    }
    return true;
  }
};

// Lives on the window thread and runs posted tasks, one per task event.
class TaskReceiver : public QObject {
 public:
  explicit TaskReceiver(TaskQueue* queue) : queue_(queue) {}
  bool event(QEvent* e) override {
    QtLoop::Task task;
    if (!queue_->TakeFor(e, &task)) return QObject::event(e);
    if (task) task();
    return true;
  }

 private:
  TaskQueue* queue_;
};

}  // namespace

bool WindowsAreX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "pelka-device";
  static char* argv[] = {name, nullptr};
  // The toolkit scales layouts by its own DPI and draws in device pixels; Qt must not scale again.
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
  new QApplication(argc, argv);  // lives for the process
  QApplication::setQuitOnLastWindowClosed(false);
}

struct QtLoop::Shared {
  std::mutex mutex;
  TaskReceiver* receiver = nullptr;  // null once the loop is gone
  QThread* thread = nullptr;
  TaskQueue queue;
};

QtLoop::QtLoop() : shared_(std::make_shared<Shared>()) {
  shared_->receiver = new TaskReceiver(&shared_->queue);
  shared_->thread = QThread::currentThread();
}

QtLoop::~QtLoop() {
  for (auto& [id, timer] : timers_) delete timer;
  timers_.clear();
  std::lock_guard lock(shared_->mutex);
  delete shared_->receiver;  // removes its pending task events
  shared_->receiver = nullptr;
  std::lock_guard queueLock(shared_->queue.mutex);
  shared_->queue.tasks.clear();  // their tasks are never run
}

bool QtLoop::Post(Task task) {
  std::lock_guard lock(shared_->mutex);
  if (!shared_->receiver) return false;
  QCoreApplication::postEvent(shared_->receiver, shared_->queue.Push(std::move(task)));
  return true;
}

void QtLoop::Wake() {
  std::lock_guard lock(shared_->mutex);
  if (!shared_->thread) return;
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(shared_->thread)) {
    dispatcher->wakeUp();
  }
}

void QtLoop::Quit(int code) {
  Post([this, code] {
    quitting_ = true;
    quitCode_ = code;
    for (auto& [id, loop] : nested_) loop->exit(-1);
    QCoreApplication::exit(code);
  });
}

int QtLoop::Run() {
  if (quitting_) return quitCode_;
  return QCoreApplication::exec();
}

int QtLoop::RunNested(int nestedId) {
  if (quitting_) return -1;
  QEventLoop loop;
  nested_[nestedId] = &loop;
  const int code = loop.exec();
  nested_.erase(nestedId);
  if (quitting_) {
    // The outer loop was asked to end while this one ran; pass the request on.
    QCoreApplication::exit(quitCode_);
    return -1;
  }
  return code;
}

void QtLoop::EndNested(int nestedId, int code) {
  auto it = nested_.find(nestedId);
  if (it != nested_.end()) it->second->exit(code);
}

void QtLoop::ProcessPending() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int QtLoop::SetTimer(uint32_t intervalMs, Task fire) {
  const int id = nextTimerId_++;
  auto* timer = new QTimer;
  timer->setInterval(static_cast<int>(std::min<uint32_t>(intervalMs, 0x7FFFFFFF)));
  timer->setTimerType(intervalMs < 50 ? Qt::PreciseTimer : Qt::CoarseTimer);
  QObject::connect(timer, &QTimer::timeout, [this, id, fire = std::move(fire)] {
    // The callback may kill this timer (and so delete the QTimer): keep a copy of the function.
    Task call = fire;
    if (timers_.count(id)) call();
  });
  timers_[id] = timer;
  timer->start();
  return id;
}

bool QtLoop::KillTimer(int timerId) {
  auto it = timers_.find(timerId);
  if (it == timers_.end()) return false;
  it->second->stop();
  it->second->deleteLater();  // may be inside its own timeout signal
  timers_.erase(it);
  return true;
}

int64_t QtLoop::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool QtLoop::IsWindowThread() const { return QThread::currentThread() == shared_->thread; }

}  // namespace ui::qt
