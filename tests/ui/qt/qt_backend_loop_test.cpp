// The backend's loop: Pump driven by Wake from any thread and by the wake time, nested loops.
#include <gtest/gtest.h>

#include <thread>

#include "ui/qt/qt_backend.h"

namespace {

class CountingSink : public ui::ILoopSink {
 public:
  std::function<void()> onPump;
  int pumps = 0;
  bool offThread = false;
  std::thread::id thread = std::this_thread::get_id();
  void Pump() override {
    ++pumps;
    if (std::this_thread::get_id() != thread) offThread = true;
    if (onPump) onPump();
  }
};

TEST(QtBackendLoopTest, WakeFromOtherThreadsAndWakeTimeDrivePumpOnTheWindowThread) {
  ui::qt::QtBackend backend;
  CountingSink sink;
  backend.SetLoopSink(&sink);
  uint64_t wokeAt = 0, armedAt = 0;
  sink.onPump = [&] {
    if (sink.pumps == 1) {
      // Woken by the other thread: arm a wake time 30 ms ahead from another thread too.
      armedAt = backend.NowMs();
      std::thread([&] { backend.SetWakeTime(armedAt + 30); }).join();
    } else if (sink.pumps == 2) {
      wokeAt = backend.NowMs();
      backend.QuitLoop();
    }
  };
  std::thread waker([&] {
    for (int i = 0; i < 50; ++i) backend.Wake();  // coalesced into one pump
  });
  waker.join();
  backend.RunLoop();
  EXPECT_FALSE(sink.offThread);
  EXPECT_GE(wokeAt, armedAt + 29);
}

TEST(QtBackendLoopTest, NestedLoopsEndInnermostFirstAndAnEarlyQuitIsKept) {
  ui::qt::QtBackend backend;
  CountingSink sink;
  backend.SetLoopSink(&sink);
  std::vector<int> order;
  sink.onPump = [&] {
    if (sink.pumps == 1) {
      backend.Wake();        // a pump inside the nested loop ends it
      backend.RunLoop();     // modal
      order.push_back(2);
      backend.QuitLoop();    // then the outer one
    } else if (sink.pumps == 2) {
      order.push_back(1);
      backend.QuitLoop();
    }
  };
  backend.Wake();
  backend.RunLoop();
  order.push_back(3);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  // A quit asked before the loop runs makes the next loop return at once.
  backend.QuitLoop();
  backend.RunLoop();
  SUCCEED();
}

}  // namespace
