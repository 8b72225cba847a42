#include "device/device_io.h"

#include "plat/debug_log.h"

namespace device {

DeviceIo::DeviceIo(DeviceChannel& channel) : channel_(channel) {}

DeviceIo::~DeviceIo() { Stop(); }

void DeviceIo::SetPoster(Poster poster) {
  std::lock_guard<std::mutex> hold(lock_);
  poster_ = std::move(poster);
}

void DeviceIo::Start() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopped_ = false;
  }
  EnsureThread();
}

void DeviceIo::EnsureThread() {
  // Frames may come from the preview thread while the window thread queues commands: the thread
  // is started once, by whichever comes first, and never again once stopped.
  std::lock_guard<std::mutex> starting(startLock_);
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (stopped_) return;
  }
  if (!worker_.Running()) {
    worker_.Start([this](plat::Worker::StartBlock& block) { Run(block); }, this);
  }
}

void DeviceIo::Stop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
  }
  std::lock_guard<std::mutex> starting(startLock_);
  if (worker_.Running()) {
    // The transaction in progress ends at once; the loop then sees the stop event.
    channel_.Interrupt();
    worker_.Stop(plat::kInfinite);
    channel_.Resume();
  }
  DropQueued(IoStatus::kGone);
  std::lock_guard<std::mutex> hold(lock_);
  if (haveFrame_) framesDropped_.fetch_add(1);
  haveFrame_ = false;
  frame_ = {};
}

bool DeviceIo::Idle() const {
  std::lock_guard<std::mutex> hold(lock_);
  return queue_.empty() && !running_ && !haveFrame_ && !sendingFrame_;
}

void DeviceIo::Deliver(std::function<void()> task) {
  Poster poster;
  {
    std::lock_guard<std::mutex> hold(lock_);
    poster = poster_;
  }
  if (poster) {
    poster(std::move(task));
  } else {
    task();
  }
}

void DeviceIo::Enqueue(Job job) {
  bool refuse = false;
  Job replaced;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (stopped_) {
      refuse = true;
    } else {
      bool merged = false;
      if (job.key != kNoRecord) {
        for (Job& queued : queue_) {
          if (queued.key != job.key) continue;
          // The newer value takes the older one's place: one pending write per record.
          replaced = std::move(queued);
          queued = std::move(job);
          merged = true;
          break;
        }
      }
      if (!merged) {
        queue_.push_back(std::move(job));
        pending_.fetch_add(1);
      }
      // A frame waiting for its turn would go out after a command began: frames give way.
      if (haveFrame_) {
        haveFrame_ = false;
        frame_ = {};
        framesDropped_.fetch_add(1);
      }
    }
  }
  if (refuse) {
    job.drop(IoStatus::kGone);
    return;
  }
  if (replaced.drop) replaced.drop(IoStatus::kWoken);
  EnsureThread();
  work_.Set();
}

void DeviceIo::SubmitFrame(std::function<CmdResult(DeviceChannel&)> send,
                           std::function<void(CmdResult)> done) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (stopped_) return;
    if (running_ || !queue_.empty()) {
      // A frame never waits for a command.
      plat::DebugLog("%s\n", "放弃灯光数据");
      framesDropped_.fetch_add(1);
      return;
    }
    if (haveFrame_) framesDropped_.fetch_add(1);  // replaced before it went out
    frame_ = {std::move(send), std::move(done)};
    haveFrame_ = true;
  }
  EnsureThread();
  work_.Set();
}

void DeviceIo::DropQueued(IoStatus status) {
  std::deque<Job> dropped;
  {
    std::lock_guard<std::mutex> hold(lock_);
    dropped.swap(queue_);
    pending_.fetch_sub(static_cast<int>(dropped.size()));
  }
  for (Job& job : dropped) job.drop(status);
}

uint32_t DeviceIo::Next(Job* job, Frame* frame) {
  std::lock_guard<std::mutex> hold(lock_);
  // Stopping: nothing more is taken; what is queued completes as gone once the thread is joined.
  if (stopped_) return plat::kInfinite;
  if (!queue_.empty()) {
    *job = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    return 0;
  }
  if (!haveFrame_) return plat::kInfinite;
  const Clock::time_point now = Clock::now();
  if (now < framesResume_) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(framesResume_ - now).count();
    return static_cast<uint32_t>(std::max<int64_t>(1, left));
  }
  *frame = std::move(frame_);
  frame_ = {};
  haveFrame_ = false;
  sendingFrame_ = true;
  return 0;
}

void DeviceIo::Run(plat::Worker::StartBlock& block) {
  for (;;) {
    if (block.stop.IsSet()) return;
    Job job;
    Frame frame;
    const uint32_t wait = Next(&job, &frame);
    if (job.run) {
      std::function<void()> completion = job.run(channel_);
      {
        std::lock_guard<std::mutex> hold(lock_);
        running_ = false;
      }
      pending_.fetch_sub(1);
      // Delivered after the worker is free: what the completion hands in next (a frame) is not
      // turned away as if the command were still running.
      if (completion) Deliver(std::move(completion));
      continue;
    }
    if (frame.send) {
      const CmdResult result = frame.send(channel_);
      framesSent_.fetch_add(1);
      {
        std::lock_guard<std::mutex> hold(lock_);
        sendingFrame_ = false;
        if (!result.Ok()) framesResume_ = Clock::now() + std::chrono::milliseconds(kFramePauseMs);
      }
      if (frame.done) Deliver([done = std::move(frame.done), result] { done(result); });
      continue;
    }
    plat::WaitAny({&block.stop, &work_}, wait);
  }
}

}  // namespace device
