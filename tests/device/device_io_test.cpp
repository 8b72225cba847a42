// The device I/O worker against the simulated keyboard: command order and typed completions,
// coalescing of one record's writes, the frame slot, and stopping or unplugging while the
// device is silent.
#include "device/device_io.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "device/sim_bus_fixture.h"

namespace device {
namespace {

// Stands in for the window thread: completions are queued here and run by the test thread.
class TaskQueue {
 public:
  DeviceIo::Poster Poster() {
    return [this](std::function<void()> task) {
      std::lock_guard<std::mutex> hold(lock_);
      tasks_.push_back(std::move(task));
      ready_.notify_all();
      return true;
    };
  }
  // Runs posted tasks until `done` holds or 10 s pass; false on time-out.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      std::deque<std::function<void()>> batch;
      {
        std::unique_lock<std::mutex> hold(lock_);
        if (tasks_.empty()) {
          if (done()) return true;
          if (ready_.wait_until(hold, deadline) == std::cv_status::timeout && tasks_.empty()) {
            return done();
          }
        }
        batch.swap(tasks_);
      }
      for (auto& task : batch) task();
    }
  }

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

class DeviceIoTest : public devtest::SimBusTest {
 protected:
  void SetUp() override {
    devtest::SimBusTest::SetUp();
    ASSERT_TRUE(OpenChannel(channel_, devtest::KeyboardCommandPath(), kLinkCable));
    io_.SetPoster(window_.Poster());
    simulator_->WithFirmware("keyboard", [](sim::Firmware& f) { f.memory().commands.clear(); });
  }
  void TearDown() override {
    io_.Stop();
    devtest::SimBusTest::TearDown();
  }
  void SetFault(sim::Fault::Mode mode, uint32_t lateMs = 0) {
    sim::Fault fault;
    fault.mode = mode;
    fault.lateMs = lateMs;
    ASSERT_EQ(simulator_->SetFault("keyboard", fault), "");
  }
  std::vector<int> Commands() {
    std::vector<int> seen;
    for (uint8_t c : Memory("keyboard").commands) seen.push_back(c);
    return seen;
  }
  // A settings write of one byte value into record 0, as a Begin/Write/End group.
  void SubmitSetting(uint8_t value, std::vector<CmdResult>* results) {
    io_.Submit<CmdResult>(
        [value](DeviceChannel& channel) {
          uint8_t record[26] = {value};
          channel.CmdBegin();
          const CmdResult result = channel.CmdWriteBlock(record, sizeof record, 0);
          channel.CmdEnd();
          return result;
        },
        [results](CmdResult result) { results->push_back(result); }, /*key=*/1);
  }

  DeviceChannel channel_{ChannelTiming{1000, 5000, 1}};
  DeviceIo io_{channel_};
  TaskQueue window_;
};

struct InfoRead {
  CmdResult result;
  std::array<uint8_t, kInfoBlockSize> info{};
};

TEST_F(DeviceIoTest, CommandsRunInOrderAndCarryTypedResults) {
  std::vector<std::string> order;
  InfoRead read;
  io_.Submit<CmdResult>([](DeviceChannel& c) { return c.CmdBegin(); },
                        [&](CmdResult r) { order.push_back("begin " + std::to_string(r.code)); });
  io_.Submit<InfoRead>(
      [](DeviceChannel& c) {
        InfoRead out;
        out.result = c.CmdReadInfo(out.info.data());
        return out;
      },
      [&](InfoRead r) {
        read = r;
        order.push_back("info");
      });
  io_.Submit<CmdResult>([](DeviceChannel& c) { return c.CmdEnd(); },
                        [&](CmdResult) { order.push_back("end"); });
  ASSERT_TRUE(window_.RunUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"begin 1", "info", "end"}));
  EXPECT_EQ(read.result.status, IoStatus::kDone);
  EXPECT_EQ(read.info[5], 170);
  EXPECT_EQ(Commands(), (std::vector<int>{0x01, 0x03, 0x02}));
  EXPECT_EQ(io_.Pending(), 0);
}

TEST_F(DeviceIoTest, WritesOfOneRecordCoalesceAndTheLastValueLands) {
  // The device is slow, so edits pile up behind the write in flight.
  SetFault(sim::Fault::Mode::kLate, 30);
  std::vector<CmdResult> results;
  SubmitSetting(1, &results);
  while (!channel_.IsBusy()) std::this_thread::yield();
  for (int value = 2; value <= 40; ++value) SubmitSetting(static_cast<uint8_t>(value), &results);
  ASSERT_TRUE(window_.RunUntil([&] { return results.size() == 40; }));
  EXPECT_EQ(Memory("keyboard").settings[0], 40);
  int written = 0;
  int replaced = 0;
  for (const CmdResult& r : results) {
    written += r.status == IoStatus::kDone;
    replaced += r.status == IoStatus::kWoken;
  }
  // One in flight when the edits began, one pending that kept being replaced.
  EXPECT_EQ(written, 2);
  EXPECT_EQ(replaced, 38);
  EXPECT_EQ(results.back().status, IoStatus::kDone);
  int groups = 0;
  for (int c : Commands()) groups += c == kCmdBegin;
  EXPECT_EQ(groups, 2);
}

TEST_F(DeviceIoTest, FramesGiveWayToCommandsAndTheLatestWins) {
  SetFault(sim::Fault::Mode::kLate, 100);
  std::vector<CmdResult> results;
  SubmitSetting(7, &results);
  // While the group runs every frame is dropped.
  std::vector<CmdResult> frames;
  auto frame = [&](uint8_t level) {
    io_.SubmitFrame(
        [level](DeviceChannel& c) {
          uint8_t data[30];
          std::fill(std::begin(data), std::end(data), level);
          return c.CmdLightFrame(data, sizeof data);
        },
        [&](CmdResult r) { frames.push_back(r); });
  };
  for (uint8_t level = 1; level <= 5; ++level) frame(level);
  ASSERT_TRUE(window_.RunUntil([&] { return results.size() == 1; }));
  EXPECT_EQ(io_.FramesDropped(), 5u);
  EXPECT_EQ(Memory("keyboard").lightFrameReports, 0u);
  // Idle again: frames go out, and of several handed in before the worker takes one, the newest.
  SetFault(sim::Fault::Mode::kNone);
  frame(9);
  ASSERT_TRUE(window_.RunUntil([&] { return frames.size() == 1; }));
  EXPECT_EQ(frames[0].status, IoStatus::kDone);
  EXPECT_EQ(Memory("keyboard").lightFrame, std::vector<uint8_t>(30, 9));
  EXPECT_EQ(io_.FramesSent(), 1u);
}

TEST_F(DeviceIoTest, StopOrUnplugEndsASilentDeviceAtOnce) {
  struct Case {
    const char* name;
    bool unplug;
    IoStatus running;
  };
  for (const Case& c : {Case{"stop", false, IoStatus::kWoken}, Case{"unplug", true, IoStatus::kGone}}) {
    SCOPED_TRACE(c.name);
    // Waits of a minute: only the wake can end the commands within the bounded wait.
    channel_.SetTiming({60000, 60000, 1});
    SetFault(sim::Fault::Mode::kNoReply);
    std::map<int, CmdResult> results;
    auto submit = [&](int id) {
      io_.Submit<CmdResult>(
          [](DeviceChannel& ch) {
            uint8_t record[26] = {};
            ch.CmdBegin();
            const CmdResult r = ch.CmdWriteBlock(record, sizeof record, 0);
            ch.CmdEnd();
            return r;
          },
          [&results, id](CmdResult r) { results[id] = r; }, /*key=*/1);
    };
    submit(0);
    while (!channel_.IsBusy()) std::this_thread::yield();
    submit(1);
    submit(2);  // replaces 1
    io_.Submit<CmdResult>([](DeviceChannel& ch) { return ch.CmdHostLighting(); },
                          [&](CmdResult r) { results[3] = r; });
    if (c.unplug) {
      io_.DropQueued(IoStatus::kGone);
      channel_.CloseInterfaces();
    } else {
      io_.Stop();
    }
    ASSERT_TRUE(window_.RunUntil([&] { return results.size() == 4; }));
    EXPECT_EQ(results[0].status, c.running) << IoStatusName(results[0].status);
    EXPECT_EQ(results[1].status, IoStatus::kWoken);
    EXPECT_EQ(results[2].status, IoStatus::kGone);
    EXPECT_EQ(results[3].status, IoStatus::kGone);
    EXPECT_EQ(io_.Pending(), 0);
    // After a stop nothing more is taken; after an unplug the worker serves the next attach.
    SetFault(sim::Fault::Mode::kNone);
    channel_.SetTiming({});
    ASSERT_TRUE(OpenChannel(channel_, devtest::KeyboardCommandPath(), kLinkCable));
    std::vector<CmdResult> later;
    io_.Submit<CmdResult>([](DeviceChannel& ch) { return ch.CmdBegin(); },
                          [&](CmdResult r) { later.push_back(r); });
    ASSERT_TRUE(window_.RunUntil([&] { return later.size() == 1; }));
    EXPECT_EQ(later[0].status, c.unplug ? IoStatus::kDone : IoStatus::kGone);
    io_.Start();
  }
}

}  // namespace
}  // namespace device
