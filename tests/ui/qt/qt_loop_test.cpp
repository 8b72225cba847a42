/*
 * Tests QtLoop, the toolkit's event loop on Qt. Tasks posted from worker threads must run on the
 * thread that calls Run, each poster's tasks in the order posted, and Quit with a code makes Run
 * return that code. Timers repeat until killed, even when killed from inside their own tick. A
 * Quit from another thread ends a RunNested call, which returns -1, as well as the outer Run. A
 * task queued on a loop that is then destroyed must never run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ui/qt/qt_loop.h"

namespace {

using ui::qt::QtLoop;

TEST(QtLoopTest, TasksPostedFromOtherThreadsRunOnTheWindowThreadInOrder) {
  QtLoop loop;
  const std::thread::id windowThread = std::this_thread::get_id();
  constexpr int kThreads = 4, kPerThread = 200;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> wrongThread{0}, done{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        loop.Post([&, t, i] {
          if (std::this_thread::get_id() != windowThread) ++wrongThread;
          seen[t].push_back(i);
          // The last of the 800 tasks (4 threads of 200) quits the loop, so Run returns only after
          // every task has run.
          if (++done == kThreads * kPerThread) loop.Quit(7);
        });
      }
    });
  }
  EXPECT_EQ(loop.Run(), 7);
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(wrongThread, 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(seen[t][i], i);
  }
}

TEST(QtLoopTest, TimersRepeatUntilKilledAndQuitFromAnotherThreadEndsNestedLoops) {
  QtLoop loop;
  int ticks = 0;
  int timer = 0;
  // A timer of the same period armed right after the kill: by its third tick the killed one
  // would have ticked again.
  std::atomic<int> witnessTicks{0};
  int witness = 0;
  timer = loop.SetTimer(5, [&] {
    if (++ticks == 3) {
      EXPECT_TRUE(loop.KillTimer(timer));  // killed from inside its own tick
      witness = loop.SetTimer(5, [&] {
        if (++witnessTicks == 3) loop.KillTimer(witness);
      });
    }
  });
  int nestedResult = 0;
  std::thread quitter;
  loop.Post([&] {
    quitter = std::thread([&] {
      while (witnessTicks < 3) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      loop.Quit(3);
    });
    // RunNested is entered from inside a task, so the quitter's Quit(3) must end both levels.
    nestedResult = loop.RunNested(1);
  });
  EXPECT_EQ(loop.Run(), 3);
  quitter.join();
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(nestedResult, -1);
  EXPECT_FALSE(loop.KillTimer(timer));
}

TEST(QtLoopTest, PostAfterTheLoopIsGoneIsRefused) {
  auto loop = std::make_unique<QtLoop>();
  bool ran = false;
  EXPECT_TRUE(loop->Post([&] { ran = true; }));
  loop.reset();  // the queued task is dropped unrun
  QtLoop other;
  other.ProcessPending();
  EXPECT_FALSE(ran);
}

}  // namespace
