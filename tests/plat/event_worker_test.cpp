/*
 * Checks plat::Event's manual and automatic reset, polling and infinite waits, WaitAny's list
 * order, and how both behave when no descriptor can be made. Also checks plat::Worker's start,
 * stop and restart. A Worker hands its routine a StartBlock carrying the owner pointer and a stop
 * event. Stop sets that event and waits up to its time-out; in both outcomes tested it logs one
 * line through the debug sink and joins the thread rather than killing it. Cross-thread tests
 * first wait until the other thread is really blocked, so no signal arrives before the wait it is
 * meant for.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "plat/debug_log.h"
#include "plat/event.h"
#include "plat/worker.h"
#include "support/thread_state.h"

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(EventTest, ManualResetStaysSetAutoResetReleasesOneWaiter) {
  Event manual(Event::Reset::kManual);
  // A zero time-out only polls.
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
  // The first wait consumed the single signal.
  EXPECT_FALSE(automatic.Wait(0));
}

TEST(EventTest, WaitAnyReturnsFirstSignalledInListOrderOrTimesOut) {
  Event cancel(Event::Reset::kAuto), transfer(Event::Reset::kAuto);
  auto start = Clock::now();
  EXPECT_EQ(WaitAny({&cancel, &transfer}, 50), kWaitTimeout);
  // Allows 5 ms below the 50 ms asked for.
  EXPECT_GE(ElapsedMs(start), 45);

  transfer.Set();
  cancel.Set();
  // Both are set; only the first in the list is returned and consumed.
  EXPECT_EQ(WaitAny({&cancel, &transfer}, 0), 0) << "the first in the list wins";
  EXPECT_EQ(WaitAny({&cancel, &transfer}, 0), 1) << "the other signal is still there";
  EXPECT_EQ(WaitAny({&cancel, &transfer}, 0), kWaitTimeout);
}

TEST(EventTest, SetFromAnotherThreadWakesAnInfiniteWait) {
  Event event(Event::Reset::kAuto);
  // The waiter's kernel thread ID, taken on the waiting thread itself, lets the setter check that
  // thread's state.
  const pid_t waiter = gettid();
  std::thread setter([&] {
    // The set goes to a wait that has really begun.
    EXPECT_TRUE(testing_support::WaitUntilBlocked(waiter));
    event.Set();
  });
  EXPECT_TRUE(event.Wait(kInfinite));
  setter.join();
}

TEST(EventTest, AutoResetSignalGoesToExactlyOneOfManyWaiters) {
  Event event(Event::Reset::kAuto);
  std::atomic<int> woken{0};
  std::atomic<int> returned{0};
  std::vector<pid_t> ids(4, 0);
  std::atomic<int> started{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&, i] {
      ids[i] = gettid();
      ++started;
      // Each waiter gives up after 500 ms, so the joins below are bounded even for threads no
      // signal reaches.
      if (event.Wait(500)) ++woken;
      ++returned;
    });
  }
  ASSERT_TRUE(testing_support::WaitFor([&] { return started == 4; }));
  // The set must come only after all four waits have begun.
  for (pid_t id : ids) EXPECT_TRUE(testing_support::WaitUntilBlocked(id));
  event.Set();
  // The others wake only at their time-out; a second wake-up would show before that.
  ASSERT_TRUE(testing_support::WaitFor([&] { return woken > 0; }));
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken.load(), 1);
  EXPECT_EQ(returned.load(), 4);
}

// Runs `body` while no new descriptor can be opened.
template <typename Body>
void WithDescriptorsExhausted(Body body) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Opened before the limit drops, so one descriptor is always there to duplicate.
  const int base = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(base, 0);
  std::vector<int> held;
  rlimit low = saved;
  // Only the soft limit is lowered, to 64. If that many are already open, the first duplicate
  // fails at once and the table is still full.
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  // Each duplicate takes the lowest free number, until none is left under the limit.
  for (int fd; (fd = fcntl(base, F_DUPFD_CLOEXEC, 0)) >= 0;) held.push_back(fd);
  body();
  for (int fd : held) close(fd);
  close(base);
  // The held descriptors are closed before the limit is raised back.
  setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(EventTest, AnEventWithoutDescriptorIsInvalidAndNeverWaits) {
  WithDescriptorsExhausted([] {
    Event broken(Event::Reset::kAuto);
    EXPECT_FALSE(broken.IsValid());
    // Set and Reset on it do nothing, and its waits return false at once.
    EXPECT_EQ(broken.fd(), -1);
    broken.Set();
    broken.Reset();
    EXPECT_FALSE(broken.IsSet());
    EXPECT_FALSE(broken.Wait(kInfinite)) << "an infinite wait on it returns at once";
    Event* list[] = {&broken};
    // WaitAny over an invalid event returns kWaitFailed, not a time-out.
    EXPECT_EQ(WaitAny(list, 1, kInfinite), kWaitFailed);
    // A worker whose stop event cannot be made is not started: it could never be stopped.
    Worker worker;
    std::atomic<bool> ran{false};
    EXPECT_FALSE(worker.Start([&](Worker::StartBlock&) { ran = true; }));
    EXPECT_FALSE(worker.Running());
    EXPECT_EQ(worker.StopEvent(), nullptr);
    EXPECT_EQ(worker.Stop(0), Worker::StopResult::kNotRunning);
    EXPECT_FALSE(ran.load());
  });
  // With the limit restored, a default-constructed event gets its descriptor again.
  Event fine;
  EXPECT_TRUE(fine.IsValid());
}

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Collects every debug line; TearDown removes the sink so it cannot reach log_ after the
    // fixture ends.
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
        // The owner pointer passed to Start arrives in the block unchanged.
        seenOwner = block.owner;
        while (!block.stop.Wait(1)) ++ticks;
      },
      &owner);
  ASSERT_TRUE(testing_support::WaitFor([&] { return ticks > 0; }));
  EXPECT_EQ(worker.Stop(kInfinite), Worker::StopResult::kEnded);
  EXPECT_FALSE(worker.Running());
  EXPECT_GT(ticks.load(), 0);
  EXPECT_EQ(seenOwner.load(), &owner);
  // The exact line Stop logs when the worker ended within its time-out.
  EXPECT_EQ(log_, "线程退出：：对象处于激发状态\n");
  // A second Stop finds nothing to stop.
  EXPECT_EQ(worker.Stop(1000), Worker::StopResult::kNotRunning);
}

TEST_F(WorkerTest, WorkerThatIgnoresItsStopEventIsLoggedAndJoinedNotKilled) {
  // The routine never looks at its stop event; it ends only when the test releases it, which
  // happens once Stop has given up waiting and logged so.
  std::atomic<bool> timeOutLogged{false};
  // Replaces the fixture's sink so it also flags the time-out line.
  SetDebugSink([&](std::string_view line) {
    log_ += std::string(line);
    timeOutLogged = true;
  });
  Event release(Event::Reset::kManual);
  std::thread releaser([&] {
    ASSERT_TRUE(testing_support::WaitFor([&] { return timeOutLogged.load(); }));
    release.Set();
  });
  Worker worker;
  std::atomic<bool> finishedItsWork{false};
  worker.Start([&](Worker::StartBlock&) {
    release.Wait(kInfinite);
    finishedItsWork = true;
  });
  // Stop gives up after 20 ms and logs, which lets the releaser end the routine. finishedItsWork
  // is true right after Stop returns, which shows Stop then joined the thread.
  EXPECT_EQ(worker.Stop(20), Worker::StopResult::kTimedOut);
  EXPECT_TRUE(finishedItsWork.load()) << "the routine ran to its end: it was joined, not killed";
  releaser.join();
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
  // Starting while a run is active stops that run first; it can end because its routine waits on
  // the stop event.
  worker.Start(routine);
  EXPECT_EQ(worker.StopEvent(), firstStop);
  EXPECT_FALSE(firstStop->IsSet()) << "the stop event is cleared for the new run";
  EXPECT_EQ(worker.Stop(kInfinite), Worker::StopResult::kEnded);
  EXPECT_EQ(runs.load(), 2);
}

}  // namespace
}  // namespace plat
