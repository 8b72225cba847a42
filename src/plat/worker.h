// The worker-thread pattern: a start block, a manual-reset stop event the worker polls, a bounded
// wait for the end, then a join. Workers are never killed: one that overruns the wait is logged
// and joined when it ends, so every blocking call a worker makes must be wakeable.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "plat/event.h"

namespace plat {

class Worker {
 public:
  // What the worker routine receives: the stop event to poll (Wait(1) or in WaitAny/poll).
  struct StartBlock {
    Event stop{Event::Reset::kManual};
    void* owner = nullptr;
  };
  using Routine = std::function<void(StartBlock&)>;

  enum class StopResult { kNotRunning, kEnded, kTimedOut };

  Worker() = default;
  ~Worker();  // stops with an unbounded wait
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Starts the routine on a new thread; a running worker is stopped first (1000 ms wait). False,
  // with nothing started, when the system gives no event to stop it with.
  bool Start(Routine routine, void* owner = nullptr);
  // Signals the stop event and waits up to waitMs for the routine to return, logging the outcome
  // as the device code expects; a routine still running after the wait is joined when it ends.
  StopResult Stop(uint32_t waitMs);
  bool Running() const { return thread_.joinable(); }
  // The stop event of the running worker, or nullptr.
  Event* StopEvent() const { return block_ ? &block_->stop : nullptr; }

 private:
  std::unique_ptr<StartBlock> block_;
  std::unique_ptr<Event> finished_;
  std::thread thread_;
};

}  // namespace plat
