// The device's lighting preview loop on its own thread: it computes the frame into the LED state,
// sleeps until the next change is due, pauses while synchronised lighting is on and while the
// page is off screen without host frames, and is woken and joined on stop.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"
#include "plat/debug_log.h"

namespace {

using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Collects the debug lines for the test's lifetime.
class LogCapture {
 public:
  LogCapture() {
    plat::SetDebugSink([this](std::string_view line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() { plat::SetDebugSink(nullptr); }
  bool Contains(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& line : lines_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

void SetMode(devices::CTarvolenUSBDevice& device, uint8_t mode, uint8_t speed,
             uint8_t colorful = 1, uint8_t red = 0) {
  device.CTarvolenUSBDevice::SetEffectParams(
      mode | 4u << 8 | uint32_t{speed} << 16 | 1u << 24, colorful | uint32_t{red} << 8, 0, 0);
}

class PreviewLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mouse_.SetLedCount(15);
    mouse_.CommandChannel().SetOpen(true);
  }
  void TearDown() override { mouse_.StopPreview(); }

  // Wakes the loop and waits until it has looked twice, so that a pass it would make shows.
  void WakeTwiceAndWait() {
    for (int i = 0; i < 2; ++i) {
      const uint64_t seen = mouse_.PreviewWakeups();
      SetMode(mouse_, 0, 4, 1, static_cast<uint8_t>(i));
      ASSERT_TRUE(WaitFor([&] { return mouse_.PreviewWakeups() > seen; }));
    }
  }
  // After a change the loop acts on: the passes once the loop has looked again.
  uint64_t SettledPasses() {
    const uint64_t seen = mouse_.PreviewWakeups();
    EXPECT_TRUE(WaitFor([&] { return mouse_.PreviewWakeups() > seen; }));
    return mouse_.PreviewPasses();
  }

  devices::CTarvolenMouseDevice mouse_;
};

TEST_F(PreviewLoopTest, ComputesTheFrameAndEndsWhenStopped) {
  LogCapture log;
  SetMode(mouse_, 0, 4);  // wave, a run every 2 ms
  mouse_.StartPreview();
  ASSERT_TRUE(WaitFor([&] { return mouse_.PreviewPasses() >= 20; }));
  EXPECT_EQ(mouse_.GetLedEntry(0).brightness, 255);
  const auto before = Clock::now();
  mouse_.StopPreview();
  EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(500));  // woken, not timed out
  EXPECT_FALSE(mouse_.PreviewRunning());
  EXPECT_TRUE(log.Contains("MS灯光线程设定退出"));

  // The keyboard's loop ends with its own text, also while idle (channel closed).
  devices::CTarvolenKeyboardDevice keyboard;
  keyboard.StartPreview();
  keyboard.StopPreview();
  EXPECT_TRUE(log.Contains("KB灯光线程设定退出"));
}

TEST_F(PreviewLoopTest, SleepsUntilTheNextRunInsteadOfEveryMillisecond) {
  SetMode(mouse_, 0, 0);  // wave at speed 0: one run every 16 ms
  mouse_.StartPreview();
  ASSERT_TRUE(WaitFor([&] { return mouse_.PreviewPasses() >= 2; }));
  const uint64_t wakeups = mouse_.PreviewWakeups();
  const auto start = Clock::now();
  ASSERT_TRUE(WaitFor([&] { return mouse_.PreviewWakeups() >= wakeups + 30; }));
  // Thirty wake-ups take at least thirty runs' time: the loop does not wake between runs.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(29 * 16 - 5));
  // A change of mode is taken at once.
  SetMode(mouse_, 3, 0, 0, 7);
  EXPECT_TRUE(WaitFor([&] { return mouse_.GetLedEntry(0) == devices::LedState{7, 0, 0, 255}; }));
}

TEST_F(PreviewLoopTest, PausesWhileSynchronisedLightingIsOn) {
  SetMode(mouse_, 0, 4);
  mouse_.StartPreview();
  ASSERT_TRUE(WaitFor([&] { return mouse_.PreviewPasses() >= 5; }));
  mouse_.SetSyncLighting(true);
  const uint64_t paused = SettledPasses();
  WakeTwiceAndWait();
  EXPECT_EQ(mouse_.PreviewPasses(), paused);
  mouse_.SetSyncLighting(false);
  EXPECT_TRUE(WaitFor([&] { return mouse_.PreviewPasses() > paused + 5; }));
}

TEST_F(PreviewLoopTest, ComputesNothingOffScreenUnlessTheDeviceTakesHostFrames) {
  SetMode(mouse_, 0, 4);
  mouse_.SetHostLighting(0);  // the mouse takes no host frames now
  mouse_.StartPreview();
  ASSERT_TRUE(WaitFor([&] { return mouse_.PreviewPasses() >= 5; }));
  mouse_.SetPageShown(false);
  const uint64_t hidden = SettledPasses();
  WakeTwiceAndWait();
  EXPECT_EQ(mouse_.PreviewPasses(), hidden);
  // Frames go to the device again: the loop computes while the page stays hidden, one frame per
  // off-screen frame interval although the wave moves every 2 ms.
  mouse_.SetHostLighting(1);
  ASSERT_TRUE(WaitFor([&] { return mouse_.PreviewPasses() > hidden + 1; }));
  const uint64_t first = mouse_.PreviewPasses();
  const auto start = Clock::now();
  ASSERT_TRUE(WaitFor([&] { return mouse_.PreviewPasses() >= first + 8; }));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(8 * (devices::kOffScreenFrameMs - 1)));
}

TEST_F(PreviewLoopTest, MouseTriggerFlashesTheReactiveMode) {
  SetMode(mouse_, 6, 4);
  mouse_.StartPreview();
  ASSERT_TRUE(WaitFor([&] { return mouse_.PreviewPasses() >= 2; }));
  EXPECT_EQ(mouse_.GetLedEntry(3).brightness, 0);
  mouse_.RestartReactiveFade();
  EXPECT_TRUE(WaitFor([&] { return mouse_.GetLedEntry(3).brightness > 200; }));
  EXPECT_TRUE(WaitFor([&] { return mouse_.GetLedEntry(3).brightness == 0; }));
}

}  // namespace
