#include "plat/worker.h"

#include "plat/debug_log.h"

namespace plat {

Worker::~Worker() { Stop(kInfinite); }

bool Worker::Start(Routine routine, void* owner) {
  if (Running()) Stop(1000);
  if (!block_) block_ = std::make_unique<StartBlock>();  // allocated once, reused
  block_->stop.Reset();
  block_->owner = owner;
  finished_ = std::make_unique<Event>(Event::Reset::kManual);
  if (!block_->stop.IsValid() || !finished_->IsValid()) {
    // A routine whose stop event cannot be signalled could never be woken, so none is started.
    DebugLog("worker: no event for the start block; not started\n");
    block_.reset();
    finished_.reset();
    return false;
  }
  StartBlock* block = block_.get();
  Event* finished = finished_.get();
  thread_ = std::thread([routine = std::move(routine), block, finished] {
    routine(*block);
    finished->Set();
  });
  return true;
}

Worker::StopResult Worker::Stop(uint32_t waitMs) {
  if (!Running()) return StopResult::kNotRunning;
  block_->stop.Set();
  StopResult result = StopResult::kEnded;
  if (finished_->Wait(waitMs)) {
    DebugLogText("线程退出：：对象处于激发状态\n");
  } else {
    DebugLogText("线程退出：：对象处于非激发状态，超时\n");
    result = StopResult::kTimedOut;
  }
  // Never killed: a routine that overran the wait is joined when it returns.
  thread_.join();
  finished_.reset();
  return result;
}

}  // namespace plat
