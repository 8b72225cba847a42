#include "device/device_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "device/sim_bus_fixture.h"
#include "plat/debug_log.h"

namespace device {
namespace {

using devtest::SecondsSince;
using Clock = std::chrono::steady_clock;

// --- the frame ---------------------------------------------------------------------------------

TEST(CommandFrameTest, BuiltFrames) {
  struct Case {
    uint8_t command, length;
    uint16_t offset;
    std::vector<uint8_t> data;
    std::vector<uint8_t> head;  // expected bytes 0..7
  };
  const Case cases[] = {
      // Start of a group: 04 01 00 01, all else zero (the sum of bytes 3..63 is 1).
      {0x01, 0, 0, {}, {0x04, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
      // Offset little-endian; checksum 0x15 + 3 + 0x2C + 0x01 + 1 + 2 + 3 = 0x4B.
      {0x15, 3, 0x012C, {1, 2, 3}, {0x04, 0x4B, 0x00, 0x15, 0x03, 0x2C, 0x01, 0x00}},
      // A checksum above 255 carries into byte 2.
      {0x09, 56, 0, std::vector<uint8_t>(56, 0xFF), {0x04, 0x09, 0x38, 0x09, 0x38, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.command));
    uint8_t frame[command_frame::kSize];
    std::memset(frame, 0xEE, sizeof frame);
    command_frame::Start(frame, c.command, c.length, c.offset);
    std::copy(c.data.begin(), c.data.end(), frame + command_frame::kData);
    command_frame::Seal(frame);
    EXPECT_EQ(std::vector<uint8_t>(frame, frame + 8), c.head);
    for (size_t i = command_frame::kData + c.data.size(); i < command_frame::kSize; ++i) {
      ASSERT_EQ(frame[i], 0) << i;
    }
  }
}

TEST(DeviceChannelStateTest, SizesModesAndClosedChannel) {
  DeviceChannel channel;
  EXPECT_EQ(channel.BlockSize(), 512);
  EXPECT_EQ(channel.ChunkSize(), 24);
  EXPECT_FALSE(channel.ReceiverMode());
  EXPECT_FALSE(channel.SetBlockSize(513));
  EXPECT_EQ(channel.BlockSize(), 512);
  EXPECT_TRUE(channel.SetBlockSize(510));
  EXPECT_TRUE(channel.SetBlockSize(512));
  channel.SetLinkMode(kLinkReceiver);
  EXPECT_TRUE(channel.ReceiverMode());
  EXPECT_EQ(channel.ChunkSize(), 24);
  channel.SetLinkMode(kLinkCable);
  EXPECT_FALSE(channel.ReceiverMode());
  EXPECT_EQ(channel.ChunkSize(), 56);
  channel.SetLinkMode(0);  // anything but 2 is the cable
  EXPECT_EQ(channel.ChunkSize(), 56);

  // Closed: every operation fails with 0, refused before any I/O.
  uint8_t buffer[512] = {};
  for (const CmdResult result :
       {channel.CmdBegin(), channel.CmdEnd(), channel.CmdReadInfo(buffer),
        channel.CmdWriteKeyTable(buffer, 0), channel.CmdLightFrame(buffer, 30),
        channel.TransactPlain(buffer, 64, buffer, 64, nullptr),
        channel.Transact(buffer, 64, buffer, 64, nullptr)}) {
    EXPECT_EQ(result.code, kResultNoReply);
    EXPECT_EQ(result.status, IoStatus::kGone);
  }
  // Cable mode: the receiver query answers yes without asking anybody.
  EXPECT_TRUE(channel.QueryReceiverLink());
  EXPECT_EQ(channel.CmdWriteKeyTable(buffer, 1), kResultBadBank);
}

// --- against the simulator ---------------------------------------------------------------------

class ChannelTest : public devtest::SimBusTest {
 protected:
  void SetUp() override {
    devtest::SimBusTest::SetUp();
    ASSERT_TRUE(OpenChannel(channel_, devtest::KeyboardCommandPath(), kLinkCable));
  }

  std::vector<sim::RequestRecord> Requests(const std::string& name, uint8_t command) {
    std::vector<sim::RequestRecord> found;
    for (const sim::RequestRecord& record : Memory(name).requests) {
      if (record.command == command) found.push_back(record);
    }
    return found;
  }

  // Short waits for the fault cases: they then cost milliseconds, not seconds.
  static constexpr ChannelTiming kFast{300, 600, 1};

  // Waits (bounded) until the simulator has sent every late reply.
  bool LateRepliesDelivered() {
    for (int i = 0; i < 1000; ++i) {
      if (simulator_->DelayedReplies() == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  void SetFault(const std::string& name, sim::Fault::Mode mode, uint32_t value = 0,
                uint32_t after = 0) {
    sim::Fault fault;
    fault.mode = mode;
    fault.lateMs = value;
    fault.status = static_cast<uint8_t>(value);
    fault.afterReports = after;
    ASSERT_EQ(simulator_->SetFault(name, fault), "");
  }

  DeviceChannel channel_;
};

TEST_F(ChannelTest, CommandOperationsReachDeviceMemory) {
  uint8_t info[kInfoBlockSize] = {};
  ASSERT_EQ(channel_.CmdReadInfo(info), kResultOk);
  const sim::DeviceMemory before = Memory("keyboard");
  EXPECT_EQ(0, std::memcmp(info, before.info.data(), kInfoBlockSize));
  uint8_t head[32];
  uint16_t tail = 0xFFFF;
  ASSERT_EQ(channel_.CmdReadInfo(head, &tail), kResultOk);
  EXPECT_EQ(0, std::memcmp(head, info, 32));
  EXPECT_EQ(tail, info[32] | (info[33] << 8));

  const uint16_t keyBytes = static_cast<uint16_t>(info[5] * 3);
  ASSERT_EQ(keyBytes, 510);
  ASSERT_TRUE(channel_.SetBlockSize(keyBytes));
  std::vector<uint8_t> keys(512, 0);
  ASSERT_EQ(channel_.CmdReadKeyTable(keys.data()), kResultOk);
  EXPECT_EQ(0, std::memcmp(keys.data(), before.keyTable.data(), keyBytes));
  std::vector<uint8_t> extra(170, 0xEE);
  ASSERT_EQ(channel_.CmdReadKeyExtra(extra.data()), kResultOk);
  EXPECT_EQ(extra, before.keyExtra);

  std::vector<uint8_t> newKeys(keyBytes);
  std::iota(newKeys.begin(), newKeys.end(), uint8_t{3});
  uint8_t settings[26];
  std::iota(settings, settings + 26, uint8_t{100});
  uint8_t mask[21];
  std::iota(mask, mask + 21, uint8_t{1});
  std::vector<uint8_t> macros(300);
  std::iota(macros.begin(), macros.end(), uint8_t{7});
  uint8_t frame[170];
  std::iota(frame, frame + 170, uint8_t{9});
  ASSERT_EQ(channel_.CmdBegin(), kResultOk);
  ASSERT_EQ(channel_.CmdWriteKeyTable(newKeys.data(), 0), kResultOk);
  ASSERT_EQ(channel_.CmdWriteBlock(settings, 26, 3 * 25), kResultOk);
  ASSERT_EQ(channel_.CmdWriteKeyEntry(mask, 21, 0), kResultOk);
  ASSERT_EQ(channel_.CmdWriteMacros(macros.data(), 300), kResultOk);
  ASSERT_EQ(channel_.CmdHostLighting(), kResultOk);
  ASSERT_EQ(channel_.CmdLightFrame(frame, 170), kResultOk);
  ASSERT_EQ(channel_.CmdEnd(), kResultOk);

  const sim::DeviceMemory after = Memory("keyboard");
  EXPECT_EQ(0, std::memcmp(after.keyTable.data(), newKeys.data(), keyBytes));
  EXPECT_EQ(0, std::memcmp(after.settings.data() + 75, settings, 26));
  EXPECT_EQ(after.customKeyMask, std::vector<uint8_t>(mask, mask + 21));
  EXPECT_EQ(after.macroBlock, macros);
  EXPECT_TRUE(after.hostLighting);
  EXPECT_EQ(after.lightFrame, std::vector<uint8_t>(frame, frame + 170));
  EXPECT_EQ(after.lightFrameReports, 4u);  // 56 + 56 + 56 + 2

  uint8_t readBack[26] = {};
  ASSERT_EQ(channel_.CmdReadBlock(readBack, 26, 3 * 25), kResultOk);
  EXPECT_EQ(0, std::memcmp(readBack, settings, 26));
  uint8_t power[6] = {};
  ASSERT_EQ(channel_.CmdReadStatus(power, 6, 0), kResultOk);
  EXPECT_EQ(0, std::memcmp(power, after.power.data(), 6));

  // Key table writes went out in 56-byte chunks at rising offsets, the last one short.
  const auto writes = Requests("keyboard", kCmdWriteKeyTable);
  ASSERT_EQ(writes.size(), 10u);
  for (size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].offset, i * 56);
    EXPECT_EQ(writes[i].length, i < 9 ? 56 : 510 - 9 * 56);
  }
}

TEST_F(ChannelTest, InfoBlockChunking) {
  struct Case {
    int linkMode;
    std::vector<std::pair<int, int>> reports;  // length, offset
  };
  const Case cases[] = {{kLinkReceiver, {{24, 0}, {10, 24}}}, {kLinkCable, {{34, 0}}}};
  for (const Case& c : cases) {
    DeviceChannel channel;
    ASSERT_TRUE(OpenChannel(channel, devtest::KeyboardCommandPath(), 0));
    channel.SetLinkMode(c.linkMode);
    // Talk to the cable interface even in receiver mode: only the chunk size matters here.
    if (c.linkMode == kLinkReceiver) {
      ASSERT_TRUE(channel.ReceiverInterface().OpenInterface(devtest::KeyboardCommandPath(), true,
                                                            true, true, false));
    }
    simulator_->WithFirmware("keyboard", [](sim::Firmware& f) { f.memory().requests.clear(); });
    uint8_t info[kInfoBlockSize];
    ASSERT_EQ(channel.CmdReadInfo(info), kResultOk);
    std::vector<std::pair<int, int>> seen;
    for (const auto& r : Requests("keyboard", kCmdReadInfo)) seen.push_back({r.length, r.offset});
    EXPECT_EQ(seen, c.reports);
  }
}

TEST_F(ChannelTest, StatusErrorsEndChunkedTransfersAtTheFailingReport) {
  struct Case {
    uint8_t status;
    int32_t result;
  };
  for (const Case c : {Case{0xFE, kResultStatusFE}, Case{0xFF, kResultStatusFF}}) {
    SCOPED_TRACE(int(c.status));
    simulator_->WithFirmware("keyboard", [](sim::Firmware& f) { f.memory().requests.clear(); });
    SetFault("keyboard", sim::Fault::Mode::kStatus, c.status, /*after=*/3);
    std::vector<uint8_t> keys(510, 0x42);
    ASSERT_TRUE(channel_.SetBlockSize(510));
    EXPECT_EQ(channel_.CmdWriteKeyTable(keys.data(), 0), c.result);
    EXPECT_EQ(Requests("keyboard", kCmdWriteKeyTable).size(), 4u);  // 3 sent, the 4th refused
    // Single reports map the status the same way.
    EXPECT_EQ(channel_.CmdBegin(), c.result);
    SetFault("keyboard", sim::Fault::Mode::kNone);
  }
}

TEST_F(ChannelTest, BadChecksumIsRefusedByTheDevice) {
  uint8_t request[64] = {0x04, 0x00, 0x00, kCmdBegin};  // checksum left 0
  uint8_t reply[64];
  uint32_t transferred = 0;
  ASSERT_EQ(channel_.Transact(request, 4, reply, 64, &transferred), kResultOk);
  EXPECT_EQ(transferred, 64u);
  EXPECT_EQ(reply[3], kCmdBegin);
  EXPECT_EQ(reply[7], 0xFF);
}

TEST_F(ChannelTest, NoReplyCostsTwoReadTimeouts) {
  channel_.SetTiming(kFast);
  SetFault("keyboard", sim::Fault::Mode::kNoReply);
  const auto start = Clock::now();
  const CmdResult result = channel_.CmdBegin();
  EXPECT_EQ(result.code, kResultNoReply);
  EXPECT_EQ(result.status, IoStatus::kNoReply);
  EXPECT_GE(SecondsSince(start), 2 * kFast.cableTimeoutMs / 1000.0 - 0.01);
  EXPECT_FALSE(channel_.IsBusy());
}

TEST_F(ChannelTest, LateRepliesAreWaitedForOrSkipped) {
  channel_.SetTiming(kFast);
  // A reply well within the first read's time-out.
  SetFault("keyboard", sim::Fault::Mode::kLate, 50);
  EXPECT_EQ(channel_.CmdBegin(), kResultOk);
  // A reply that misses the first read lands in the second.
  SetFault("keyboard", sim::Fault::Mode::kLate, 420);
  auto start = Clock::now();
  EXPECT_EQ(channel_.CmdHostLighting(), kResultOk);
  EXPECT_GE(SecondsSince(start), kFast.cableTimeoutMs / 1000.0 - 0.01);
  // A reply that misses both: no reply. It arrives after the exchange has given up, and the
  // next command skips it as the echo of another command.
  SetFault("keyboard", sim::Fault::Mode::kLate, 800);
  const CmdResult missed = channel_.CmdBegin();
  EXPECT_EQ(missed.code, kResultNoReply);
  EXPECT_EQ(missed.status, IoStatus::kNoReply);
  SetFault("keyboard", sim::Fault::Mode::kNone);
  ASSERT_TRUE(LateRepliesDelivered());
  uint8_t power[6] = {};
  const CmdResult status = channel_.CmdReadStatus(power, 6, 0);
  EXPECT_EQ(status.code, kResultOk);
  EXPECT_EQ(status.status, IoStatus::kDone);
  EXPECT_EQ(power[0], 100);
}

TEST_F(ChannelTest, WrongEchoTwiceIsNoReply) {
  channel_.SetTiming(kFast);
  SetFault("keyboard", sim::Fault::Mode::kWrongEcho);
  uint8_t info[kInfoBlockSize];
  std::memset(info, 0xEE, sizeof info);
  const auto start = Clock::now();
  const CmdResult result = channel_.CmdReadInfo(info);
  EXPECT_EQ(result.code, kResultNoReply);
  EXPECT_EQ(result.status, IoStatus::kBadReply) << "an answer came, but not to this command";
  // The foreign reply is skipped; the second read waits out its time-out.
  EXPECT_GE(SecondsSince(start), kFast.cableTimeoutMs / 1000.0 - 0.01);
  EXPECT_EQ(info[0], 0xEE) << "nothing of a foreign reply is kept";

  // Two foreign replies queued up: neither is taken for the answer.
  SetFault("keyboard", sim::Fault::Mode::kNone);
  uint8_t request[64] = {};
  command_frame::Start(request, kCmdBegin, 0, 0);
  command_frame::Seal(request);
  const uint64_t received = Memory("keyboard").reportsReceived;
  ASSERT_EQ(channel_.CableInterface().WriteReport(request, 64, nullptr, 1000), 1);
  ASSERT_EQ(channel_.CableInterface().WriteReport(request, 64, nullptr, 1000), 1);
  // The device answers as it takes each report: once it has taken both, both answers are out.
  for (int i = 0; i < 1000 && Memory("keyboard").reportsReceived < received + 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(Memory("keyboard").reportsReceived, received + 2);
  uint8_t power[6] = {0xEE};
  const CmdResult foreign = channel_.CmdReadStatus(power, 6, 0);
  EXPECT_EQ(foreign.code, kResultNoReply);
  EXPECT_EQ(foreign.status, IoStatus::kBadReply);
  EXPECT_EQ(power[0], 0xEE);
}

TEST_F(ChannelTest, ClosedOrSuspendedChannelSendsNothing) {
  const uint64_t before = Memory("keyboard").reportsReceived;
  channel_.SetSuspended(true);
  EXPECT_EQ(channel_.CmdBegin(), kResultNoReply);
  uint8_t data[64] = {};
  EXPECT_EQ(channel_.CmdLightFrame(data, 64), kResultNoReply);
  channel_.SetSuspended(false);
  channel_.SetOpen(false);
  EXPECT_EQ(channel_.CmdWriteMacros(data, 64), kResultNoReply);
  EXPECT_EQ(channel_.CmdWriteKeyTable(data, 1), kResultBadBank);
  channel_.SetOpen(true);
  EXPECT_EQ(channel_.CmdWriteKeyTable(data, 1), kResultBadBank);
  EXPECT_EQ(Memory("keyboard").reportsReceived, before);
}

TEST_F(ChannelTest, LogsCommandAndReply) {
  std::vector<std::string> lines;
  std::mutex mutex;
  plat::SetDebugSink([&](std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.emplace_back(text);
  });
  EXPECT_EQ(channel_.CmdBegin(), kResultOk);
  uint8_t frame[10] = {};
  EXPECT_EQ(channel_.CmdLightFrame(frame, 10), kResultOk);  // lighting frames are not logged
  plat::SetDebugSink(nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("命令\n04 01 00 01   00 00 00 00   00 00 00 00   00 00 00 00  00 00", 0),
            0u)
      << lines[0];
  EXPECT_EQ(lines[1].rfind("返回\n04 ", 0), 0u) << lines[1];
  EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\n'), 3);
}

TEST_F(ChannelTest, LightingFrameIsDroppedWhileACommandRuns) {
  SetFault("keyboard", sim::Fault::Mode::kLate, 400);
  std::thread command([this] { EXPECT_EQ(channel_.CmdBegin(), kResultOk); });
  while (!channel_.IsBusy()) std::this_thread::yield();
  std::vector<std::string> lines;
  std::mutex mutex;
  plat::SetDebugSink([&](std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.emplace_back(text);
  });
  uint8_t frame[100] = {};
  EXPECT_EQ(channel_.CmdLightFrame(frame, 100), kResultOk);
  EXPECT_TRUE(channel_.IsBusy()) << "a frame never waits for a command";
  plat::SetDebugSink(nullptr);
  command.join();
  EXPECT_EQ(Memory("keyboard").lightFrameReports, 0u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "放弃灯光数据\n"), 2);  // one per chunk
}

TEST_F(ChannelTest, ConcurrentCommandsEachGetTheirOwnReplies) {
  ASSERT_TRUE(channel_.SetBlockSize(510));
  const sim::DeviceMemory memory = Memory("keyboard");
  std::atomic<int> failures{0};
  auto reader = [&] {
    for (int round = 0; round < 10; ++round) {
      std::vector<uint8_t> keys(512, 0);
      uint8_t info[kInfoBlockSize];
      if (channel_.CmdReadKeyTable(keys.data()) != kResultOk ||
          std::memcmp(keys.data(), memory.keyTable.data(), 510) != 0 ||
          channel_.CmdReadInfo(info) != kResultOk ||
          std::memcmp(info, memory.info.data(), kInfoBlockSize) != 0) {
        ++failures;
      }
    }
  };
  std::atomic<bool> stop{false};
  std::thread frames([&] {
    uint8_t frame[170] = {};
    while (!stop) channel_.CmdLightFrame(frame, 170);
  });
  std::thread a(reader), b(reader);
  a.join();
  b.join();
  stop = true;
  frames.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST_F(ChannelTest, UnplugAtEveryReportOfAChunkedWrite) {
  ASSERT_TRUE(channel_.SetBlockSize(510));
  std::vector<uint8_t> keys(510);
  std::iota(keys.begin(), keys.end(), uint8_t{1});
  const sim::DeviceMemory factory = Memory("keyboard");
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(simulator_->SetUnplugAfter("keyboard", n), "");
    const CmdResult result = channel_.CmdWriteKeyTable(keys.data(), 0);
    EXPECT_TRUE(result.code == kResultNoReply || result.code == kResultWriteFailed) << result;
    // A vanished device fails the transfer at once; it never looks like a silent one.
    EXPECT_NE(result.status, IoStatus::kNoReply) << IoStatusName(result.status);
    EXPECT_NE(result.status, IoStatus::kDone);
    EXPECT_FALSE(simulator_->IsPlugged("keyboard"));
    // Reports already taken stay taken; nothing after them arrived.
    const sim::DeviceMemory memory = Memory("keyboard");
    const size_t written = static_cast<size_t>(n) * 56;
    EXPECT_EQ(0, std::memcmp(memory.keyTable.data(), keys.data(), written));
    EXPECT_EQ(0, std::memcmp(memory.keyTable.data() + written, factory.keyTable.data() + written,
                             510 - written));
    // The device comes back with its factory key table; the channel is reopened on it.
    simulator_->WithFirmware("keyboard", [&](sim::Firmware& f) {
      f.memory().keyTable = factory.keyTable;
    });
    ASSERT_EQ(simulator_->Plug("keyboard"), "");
    std::lock_guard<std::recursive_mutex> io(channel_.IoLock());
    ASSERT_TRUE(channel_.CableInterface().OpenInterface(devtest::KeyboardCommandPath(), true, true,
                                                        true, false));
  }
  EXPECT_EQ(channel_.CmdWriteKeyTable(keys.data(), 0), kResultOk);
}

TEST_F(ChannelTest, ReceiverLink) {
  DeviceChannel channel;
  const std::string path =
      devtest::VhidPath("kbreceiver", devtest::kReceiverVid, devtest::kReceiverPid, 1, 4);
  ASSERT_TRUE(OpenChannel(channel, path, kLinkReceiver));
  EXPECT_EQ(channel.ChunkSize(), 24);
  EXPECT_TRUE(channel.QueryReceiverLink());
  EXPECT_EQ(channel.CmdBegin(), kResultOk);

  ASSERT_EQ(simulator_->SetWireless("kbreceiver", false), "");
  EXPECT_FALSE(channel.QueryReceiverLink());
  uint8_t info[kInfoBlockSize];
  // The 0xAA answer ends the transaction at once: a silent receiver would have given 0.
  EXPECT_EQ(channel.CmdReadInfo(info), kResultNoWireless);
  // Lighting frames are not streamed through the receiver at all.
  const uint64_t before = Memory("kbreceiver").reportsReceived;
  uint8_t frame[60] = {};
  EXPECT_EQ(channel.CmdLightFrame(frame, 60), kResultOk);
  EXPECT_EQ(Memory("kbreceiver").reportsReceived, before);

  ASSERT_EQ(simulator_->SetWireless("kbreceiver", true), "");
  EXPECT_EQ(channel.CmdReadInfo(info), kResultOk);
  EXPECT_EQ(info[5], 170);
}

// A transaction waiting on a silent device is woken at once by Interrupt (the I/O worker
// stopping) and by CloseInterfaces (the device going away). The channel waits a minute here, so
// only the wake can end the call within the bounded wait.
TEST_F(ChannelTest, WaitingTransactionsAreWoken) {
  struct Case {
    const char* name;
    std::function<void(DeviceChannel&)> wake;
    IoStatus expected;
  };
  const Case cases[] = {
      {"interrupt", [](DeviceChannel& c) { c.Interrupt(); }, IoStatus::kWoken},
      {"unplug", [](DeviceChannel& c) { c.CloseInterfaces(); }, IoStatus::kGone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceChannel channel(ChannelTiming{60000, 60000, 60000});
    ASSERT_TRUE(OpenChannel(channel, devtest::KeyboardCommandPath(), kLinkCable));
    SetFault("keyboard", sim::Fault::Mode::kNoReply);
    std::promise<CmdResult> ended;
    std::thread command([&] { ended.set_value(channel.CmdBegin()); });
    while (!channel.IsBusy()) std::this_thread::yield();
    c.wake(channel);
    std::future<CmdResult> result = ended.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    command.join();
    EXPECT_EQ(result.get().status, c.expected);
    // Interrupted: later commands end the same way without I/O (the end of a group without its
    // pause), until Resume.
    if (c.expected == IoStatus::kWoken) {
      SetFault("keyboard", sim::Fault::Mode::kNone);
      EXPECT_EQ(channel.CmdEnd().status, IoStatus::kWoken);
      channel.Resume();
      channel.SetTiming({});
      EXPECT_EQ(channel.CmdBegin().status, IoStatus::kDone);
    } else {
      EXPECT_FALSE(channel.IsOpen());
    }
    SetFault("keyboard", sim::Fault::Mode::kNone);
  }
}

TEST_F(ChannelTest, HeadsetKeepsTheInitialChunkSize) {
  DeviceChannel channel;
  ASSERT_TRUE(OpenChannel(channel, devtest::HeadsetCommandPath(), 0));
  uint8_t record[21];
  std::iota(record, record + 21, uint8_t{50});
  ASSERT_EQ(channel.CmdWriteBlock(record, 21, 0), kResultOk);
  uint8_t frame[39] = {};
  ASSERT_EQ(channel.CmdLightFrame(frame, 39), kResultOk);
  // The LED planes go out as 17-byte output reports beside the command reports.
  uint8_t led[17] = {0xFF, 0x22, 0xAA, 0x00, 1, 2, 3, 4, 5, 6, 7};
  ASSERT_TRUE(channel.CableInterface().SetOutputReport(led, sizeof led));
  sim::DeviceMemory memory =
      MemoryWhen("headset", [](const sim::DeviceMemory& m) { return !m.ledReports.empty(); });
  EXPECT_EQ(0, std::memcmp(memory.settings.data(), record, 21));
  EXPECT_EQ(memory.lightFrameReports, 2u);  // 24 + 15
  ASSERT_EQ(memory.ledReports.size(), 1u);
  EXPECT_EQ(memory.ledReports[0], std::vector<uint8_t>(led, led + 17));

  // Through the channel as the headset's I/O worker sends them: a woken channel sends nothing
  // (the report after it is the next one the headset gets), a closed one neither.
  channel.Interrupt();
  const CmdResult woken = channel.CmdOutputReport(led, sizeof led);
  EXPECT_EQ(woken.code, kResultNoReply);
  EXPECT_EQ(woken.status, IoStatus::kWoken);
  channel.Resume();
  led[4] = 99;
  ASSERT_EQ(channel.CmdOutputReport(led, sizeof led).status, IoStatus::kDone);
  memory = MemoryWhen("headset", [](const sim::DeviceMemory& m) { return m.ledReports.size() >= 2; });
  ASSERT_EQ(memory.ledReports.size(), 2u);
  EXPECT_EQ(memory.ledReports[1], std::vector<uint8_t>(led, led + 17));
  channel.CloseInterfaces();
  EXPECT_EQ(channel.CmdOutputReport(led, sizeof led).status, IoStatus::kGone);
}

TEST_F(ChannelTest, MouseRecoilUsesFixedChunksInEveryMode) {
  DeviceChannel channel;
  ASSERT_TRUE(OpenChannel(channel, devtest::VhidPath("mouse", devtest::kMouseVid,
                                                     devtest::kMousePid, 1, 4),
                          kLinkCable));
  channel.SetLinkMode(kLinkReceiver);  // chunk 24 for the rest, but the recoil block stays at 56
  ASSERT_TRUE(channel.ReceiverInterface().OpenInterface(
      devtest::VhidPath("mouse", devtest::kMouseVid, devtest::kMousePid, 1, 4), true, true, true,
      false));
  std::vector<uint8_t> recoil(130);
  std::iota(recoil.begin(), recoil.end(), uint8_t{0});
  ASSERT_EQ(channel.CmdWriteRecoil(recoil.data(), 130), kResultOk);
  EXPECT_EQ(Memory("mouse").recoilBlock, recoil);
  std::vector<int> lengths;
  for (const auto& r : Requests("mouse", kCmdWriteRecoil)) lengths.push_back(r.length);
  EXPECT_EQ(lengths, (std::vector<int>{56, 56, 18}));
}

}  // namespace
}  // namespace device

namespace device {
namespace {

// What the event listeners rely on: a usage sent by the device arrives on the event collection
// and is the first usage of the first input item after decoding.
TEST_F(ChannelTest, EventReportsCarryTheirUsage) {
  HidInterface events;
  ASSERT_TRUE(events.OpenInterface(
      devtest::VhidPath("keyboard", sim::kKeyboardVendorId, sim::kKeyboardProductId, 1, 3), true,
      true, true, false));
  for (uint16_t usage : {0x0401, 0x0402, 0x1123}) {
    SCOPED_TRACE(usage);
    ASSERT_EQ(simulator_->SendEvent("keyboard", usage), "");
    uint8_t report[64] = {};
    uint32_t got = 0;
    ASSERT_EQ(events.ReadReport(report, sizeof report, &got, 1000), 1);
    ASSERT_TRUE(events.UnpackInputReport(report, got));
    ASSERT_FALSE(events.InputItems().empty());
    ASSERT_FALSE(events.InputItems()[0].usages.empty());
    EXPECT_EQ(events.InputItems()[0].usages[0], usage);
  }
  // Command replies on the same node do not reach the event collection.
  EXPECT_EQ(channel_.CmdBegin(), kResultOk);
  uint8_t report[64];
  uint32_t got = 0;
  EXPECT_EQ(events.ReadReport(report, sizeof report, &got, 100), 0);
}

}  // namespace
}  // namespace device
