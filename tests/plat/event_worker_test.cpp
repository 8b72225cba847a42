#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "plat/debug_log.h"
#include "plat/event.h"
#include "plat/worker.h"

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(EventTest, ManualResetStaysSetAutoResetReleasesOneWaiter) {
  Event manual(Event::Reset::kManual);
  EXPECT_FALSE(manual.Wait(0));
  manual.Set();
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0)) << "a manual-reset event stays set";
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));

  Event automatic(Event::Reset::kAuto);
  automatic.Set();
  automatic.Set();  // two sets before a wait are one signal, as with the system events
  EXPECT_TRUE(automatic.IsSet());
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0));
}

TEST(EventTest, WaitAnyReturnsFirstSignalledInListOrderOrTimesOut) {
  Event cancel(Event::Reset::kAuto), transfer(Event::Reset::kAuto);
  auto start = Clock::now();
  EXPECT_EQ(WaitAny({&cancel, &transfer}, 50), kWaitTimeout);
  EXPECT_GE(ElapsedMs(start), 45);

  transfer.Set();
  cancel.Set();
  EXPECT_EQ(WaitAny({&cancel, &transfer}, 0), 0) << "the first in the list wins";
  EXPECT_EQ(WaitAny({&cancel, &transfer}, 0), 1) << "the other signal is still there";
  EXPECT_EQ(WaitAny({&cancel, &transfer}, 0), kWaitTimeout);
}

TEST(EventTest, SetFromAnotherThreadWakesAnInfiniteWait) {
  Event event(Event::Reset::kAuto);
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.Set();
  });
  EXPECT_TRUE(event.Wait(kInfinite));
  setter.join();
}

TEST(EventTest, AutoResetSignalGoesToExactlyOneOfManyWaiters) {
  Event event(Event::Reset::kAuto);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      if (event.Wait(200)) ++woken;
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  event.Set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken.load(), 1);
}

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDebugSink([this](std::string_view line) { log_ += std::string(line); });
  }
  void TearDown() override { SetDebugSink(nullptr); }
  std::string log_;
};

TEST_F(WorkerTest, StopSignalsTheStopEventAndJoinsAPollingWorker) {
  Worker worker;
  std::atomic<int> ticks{0};
  int owner = 7;
  std::atomic<void*> seenOwner{nullptr};
  worker.Start(
      [&](Worker::StartBlock& block) {
        seenOwner = block.owner;
        while (!block.stop.Wait(1)) ++ticks;
      },
      &owner);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(worker.Stop(1000), Worker::StopResult::kEnded);
  EXPECT_FALSE(worker.Running());
  EXPECT_GT(ticks.load(), 0);
  EXPECT_EQ(seenOwner.load(), &owner);
  EXPECT_EQ(log_, "线程退出：：对象处于激发状态\n");
  EXPECT_EQ(worker.Stop(1000), Worker::StopResult::kNotRunning);
}

TEST_F(WorkerTest, WorkerThatIgnoresItsStopEventIsLoggedAndJoinedNotKilled) {
  Worker worker;
  std::atomic<bool> finishedItsWork{false};
  worker.Start([&](Worker::StartBlock&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // never looks at the event
    finishedItsWork = true;
  });
  auto start = Clock::now();
  EXPECT_EQ(worker.Stop(20), Worker::StopResult::kTimedOut);
  EXPECT_TRUE(finishedItsWork.load()) << "the routine ran to its end: it was joined, not killed";
  EXPECT_GE(ElapsedMs(start), 100);
  EXPECT_EQ(log_, "线程退出：：对象处于非激发状态，超时\n");
}

TEST_F(WorkerTest, StartingAgainStopsTheRunningWorkerAndReusesTheBlock) {
  Worker worker;
  std::atomic<int> runs{0};
  auto routine = [&](Worker::StartBlock& block) {
    ++runs;
    block.stop.Wait(kInfinite);
  };
  worker.Start(routine);
  Event* firstStop = worker.StopEvent();
  worker.Start(routine);
  EXPECT_EQ(worker.StopEvent(), firstStop);
  EXPECT_FALSE(firstStop->IsSet()) << "the stop event is cleared for the new run";
  EXPECT_EQ(worker.Stop(1000), Worker::StopResult::kEnded);
  EXPECT_EQ(runs.load(), 2);
}

}  // namespace
}  // namespace plat
