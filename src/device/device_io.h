// DeviceIo: the I/O worker of one device object. It owns the only thread that talks to the
// device's command channel in the program, so the window thread never waits on a device.
//
// The window thread hands it work in two ways:
//   - commands, in a FIFO: one transaction or a command group (start, writes, finish) written
//     as a function of the channel that returns a typed result. A command may carry a record key:
//     a newer command for a record that is still queued replaces the queued one in its place, so
//     for each record at most one write is in flight and one waits, and the last value lands.
//   - lighting frames, in a latest-frame-wins slot: a newer frame replaces one not yet sent. A
//     frame goes out only while no command is queued or running; a frame handed in while a
//     command runs is dropped, as the channel drops frames during a command exchange. After a
//     frame the device did not take, frames pause for a while (commands do not).
//
// Every command completes exactly once: its completion runs on the window thread (through the
// poster, normally ui::PostTask) with the command's result, or with a result whose status is
// IoStatus::kGone when the command never ran (device gone, worker stopped) and kWoken when a
// newer command for the same record replaced it. Completions capture what they touch and check
// that it still exists: the page guards them with its own liveness token.
//
// Stop wakes the transaction in progress at once (DeviceChannel::Interrupt), completes every
// queued command with kGone and joins the thread; nothing waits longer than one channel
// time-out, and normally not at all.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "device/device_channel.h"
#include "plat/event.h"
#include "plat/worker.h"

namespace device {

// Results carried back to the window thread either are a CmdResult or hold one in `result`.
inline CmdResult& ResultOf(CmdResult& result) { return result; }
template <typename R>
CmdResult& ResultOf(R& value) {
  return value.result;
}

// A record key: commands with the same non-zero key coalesce.
using RecordKey = uint32_t;
constexpr RecordKey kNoRecord = 0;

// Pause of the frame stream after a frame the device did not take.
constexpr uint32_t kFramePauseMs = 200;

class DeviceIo {
 public:
  // Runs a completion on the window thread; false when it cannot (the loop has ended).
  using Poster = std::function<bool(std::function<void()>)>;

  explicit DeviceIo(DeviceChannel& channel);
  ~DeviceIo();  // Stop()
  DeviceIo(const DeviceIo&) = delete;
  DeviceIo& operator=(const DeviceIo&) = delete;

  // How completions reach the window thread. Without a poster they run on the worker (tests).
  void SetPoster(Poster poster);
  // Starts the thread (once; the first command or frame starts it as well). After Stop, only
  // Start starts it again.
  void Start();
  // Wakes, drains (queued commands complete with kGone) and joins. Later submissions complete
  // with kGone at once. Restart with Start.
  void Stop();

  // Queues `work` (worker thread) and runs `done` with its result on the window thread.
  template <typename R>
  void Submit(std::function<R(DeviceChannel&)> work, std::function<void(R)> done = {},
              RecordKey key = kNoRecord) {
    static_assert(std::is_default_constructible_v<R>);
    auto slot = std::make_shared<R>();
    Job job;
    job.key = key;
    job.run = [work = std::move(work), done, slot](DeviceChannel& channel) {
      *slot = work(channel);
      return done ? std::function<void()>([done, slot] { done(*slot); }) : std::function<void()>();
    };
    job.drop = [this, done](IoStatus status) {
      if (!done) return;
      R result{};
      ResultOf(result) = CmdResult{kResultNoReply, status};
      Deliver([done, result] { done(result); });
    };
    Enqueue(std::move(job));
  }

  // Hands in a lighting frame (see the class comment), from any thread. `done` gets the frame's
  // result on the window thread; a frame replaced or dropped reports nothing.
  void SubmitFrame(std::function<CmdResult(DeviceChannel&)> send,
                   std::function<void(CmdResult)> done = {});

  // Completes every queued command with `status` without running it (the device went away).
  // The command in progress is not touched: closing the interfaces wakes it.
  void DropQueued(IoStatus status = IoStatus::kGone);

  // Commands queued or running (any thread).
  int Pending() const { return pending_.load(); }
  // Nothing queued, running or waiting in the frame slot (any thread).
  bool Idle() const;
  bool Running() const { return worker_.Running(); }
  // Frames sent, and frames dropped or replaced before they went out (for tests and benchmarks).
  uint64_t FramesSent() const { return framesSent_.load(); }
  uint64_t FramesDropped() const { return framesDropped_.load(); }

 private:
  struct Job {
    RecordKey key = kNoRecord;
    // Runs the command; returns its completion (delivered once the worker is free again).
    std::function<std::function<void()>(DeviceChannel&)> run;
    std::function<void(IoStatus)> drop;
  };
  struct Frame {
    std::function<CmdResult(DeviceChannel&)> send;
    std::function<void(CmdResult)> done;
  };
  using Clock = std::chrono::steady_clock;

  void Enqueue(Job job);
  void EnsureThread();
  void Deliver(std::function<void()> task);
  void Run(plat::Worker::StartBlock& block);
  // Takes the next thing to do: a command, else a frame when one is due. Returns how long to
  // wait when there is nothing (kInfinite: until woken).
  uint32_t Next(Job* job, Frame* frame);

  DeviceChannel& channel_;
  Poster poster_;
  std::mutex startLock_;  // starting and stopping the thread
  plat::Worker worker_;
  plat::Event work_{plat::Event::Reset::kAuto};

  mutable std::mutex lock_;
  std::deque<Job> queue_;
  bool running_ = false;  // a command is on the worker now
  bool stopped_ = false;
  bool haveFrame_ = false;
  bool sendingFrame_ = false;
  Frame frame_;
  Clock::time_point framesResume_{};
  std::atomic<int> pending_{0};
  std::atomic<uint64_t> framesSent_{0};
  std::atomic<uint64_t> framesDropped_{0};
};

}  // namespace device
