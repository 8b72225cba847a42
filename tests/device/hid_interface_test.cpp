/*
 * Tests HidInterface against simulated vhid devices on a temporary bus directory made for each
 * test, with VhidDevice objects serving identities, descriptors and reports over it. The tests
 * cover parsing of path tokens, enumeration of every collection, opening and the errno of each
 * failed open, and report reads and writes with time-outs. They also cover a cancel event or a
 * close from another thread ending a waiting read, routing of reports to the handles of their
 * collection, exclusive opens, and unplugging. The remaining tests unpack input reports into
 * buttons and values. The fixture releases the devices before it removes the bus directory.
 */
#include "device/hid_interface.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device/hid_vhid_device.h"
#include "plat/file_util.h"
#include "support/transport_env.h"

namespace device {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using hidtest::VhidDevice;

using testing_support::ScopedTransportEnv;

// A private vhid bus with the transports limited to it.
class HidInterfaceTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so bus_ is created before busEnv_ is built from
  // it; onlyVhid_ limits the transports to "vhid".
  HidInterfaceTest()
      : bus_(MakeBus()), busEnv_("PELKA_VHID_DIR", bus_), onlyVhid_("PELKA_HID_TRANSPORTS", "vhid") {}
  // The simulated devices are released first, so no device still uses the directory when
  // remove_all deletes it.
  ~HidInterfaceTest() override {
    devices_.clear();
    std::filesystem::remove_all(bus_);
  }

  // mkdtemp needs a writable, null-terminated buffer whose trailing XXXXXX it replaces while it
  // creates the directory. The returned pointer into that buffer is copied into the std::string
  // before the buffer is freed.
  static std::string MakeBus() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/hid-bus-XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    return mkdtemp(text.data());
  }

  VhidDevice& Plug(const std::string& name, plat::hid::NodeInfo info) {
    return Plug(name, std::move(info), VhidDevice::Options());
  }
  // devices_ holds unique_ptrs, so the returned reference stays valid as the vector grows.
  VhidDevice& Plug(const std::string& name, plat::hid::NodeInfo info, VhidDevice::Options options) {
    devices_.push_back(std::make_unique<VhidDevice>(bus_, name, std::move(info), options));
    return *devices_.back();
  }
  // The keyboard is interface 1, and its descriptor gives the four collections that paths address
  // as col01 to col04.
  VhidDevice& PlugKeyboard(const std::string& name = "keyboard-1") {
    return Plug(name, hidtest::MakeInfo(0x320F, 0x5055, 1, hidtest::kKeyboardDescriptor));
  }
  // The headset is interface 3 with a single collection.
  VhidDevice& PlugHeadset(const std::string& name = "headset-1") {
    return Plug(name, hidtest::MakeInfo(0x0C76, 0x1630, 3, hidtest::kHeadsetDescriptor));
  }

  // Builds a 64-byte report with ID 0x04 in byte 0 and the command at index 3, the shape read and
  // written on the command collection.
  static std::vector<uint8_t> CommandReport(uint8_t command) {
    std::vector<uint8_t> report(64, 0);
    report[0] = 0x04;
    report[3] = command;
    return report;
  }

  std::string bus_;
  ScopedTransportEnv busEnv_;
  ScopedTransportEnv onlyVhid_;
  std::vector<std::unique_ptr<VhidDevice>> devices_;
};

// Absent or empty tokens, and tokens without hex digits, give 0, and mixed-case forms such as VID_
// or Col0A read like lower case. An over-long value such as vid_123456 keeps its low 16 bits,
// 0x3456.
TEST(HidPathNumberTest, ReadsHexAfterPrefixCaseInsensitively) {
  struct Case {
    const char* path;
    uint16_t vid, pid, mi, col;
  };
  const Case cases[] = {
      {"hidraw:/dev/hidraw3#vid_320f&pid_5055&mi_01&col04", 0x320F, 0x5055, 1, 4},
      {"vhid:keyboard-1#VID_0C76&PID_1630&MI_03", 0x0C76, 0x1630, 3, 0},
      {"vhid:x#vid_0c76&pid_1630&Col0A", 0x0C76, 0x1630, 0, 0x0A},
      {"vhid:x#pid_1630", 0, 0x1630, 0, 0},
      {"no tokens at all", 0, 0, 0, 0},
      {"vhid:x#vid_&pid_zz", 0, 0, 0, 0},
      // A node name holding a token-like text does not count: tokens follow the '#'.
      {"vhid:my-vid_9999#vid_0001&pid_0002", 0x0001, 0x0002, 0, 0},
      {"vhid:x#vid_123456", 0x3456, 0, 0, 0},
  };
  // SCOPED_TRACE tags any failure with the path of its case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ParsePathVendorId(c.path), c.vid);
    EXPECT_EQ(ParsePathProductId(c.path), c.pid);
    EXPECT_EQ(ParsePathInterfaceNumber(c.path), c.mi);
    EXPECT_EQ(ParsePathCollectionNumber(c.path), c.col);
  }
}

// Four keyboards with four collections each, plus one headset with one collection, give 17 paths.
// The capacity ends at 32, the first power of two above 17.
TEST_F(HidInterfaceTest, EnumerationListsEveryCollectionAndGrowsByDoubling) {
  for (int i = 0; i < 4; ++i) PlugKeyboard("keyboard-" + std::to_string(i));  // 4 x 4 collections
  PlugHeadset();
  // An identity without a listening socket is a device that is gone.
  ASSERT_TRUE(plat::WriteFileAtomic(bus_ + "/stale.json", plat::hid::VhidIdentityJson(
                                                             hidtest::MakeInfo(1, 2, 0, hidtest::kHeadsetDescriptor), "stale")));
  // The stale identity and this truncated JSON add no path, as the count of 17 confirms.
  ASSERT_TRUE(plat::WriteFileAtomic(bus_ + "/broken.json", "{\"vid\": 1"));

  HidInterface hid;
  ASSERT_TRUE(hid.EnumerateInterfaces());
  EXPECT_EQ(hid.PathCount(), 17);
  EXPECT_EQ(hid.PathCapacity(), 32u);
  std::vector<std::string> paths;
  while (const char* path = hid.NextPath()) paths.push_back(path);
  ASSERT_EQ(paths.size(), 17u);
  EXPECT_EQ(hid.NextPath(), nullptr);
  // Paths come back in device-name order with lower-case hex ids, and the headset's path carries
  // no col token.
  EXPECT_EQ(paths[0], "vhid:headset-1#vid_0c76&pid_1630&mi_03");
  EXPECT_EQ(paths[1], "vhid:keyboard-0#vid_320f&pid_5055&mi_01&col01");
  EXPECT_EQ(paths[4], "vhid:keyboard-0#vid_320f&pid_5055&mi_01&col04");

  // A new enumeration starts the cursor again; FreePathList empties the list.
  ASSERT_TRUE(hid.EnumerateInterfaces());
  // The cursor restarted, so the first path comes back again.
  EXPECT_STREQ(hid.NextPath(), paths[0].c_str());
  hid.FreePathList();
  // After FreePathList both the count and the cursor are empty.
  EXPECT_EQ(hid.PathCount(), 0);
  EXPECT_EQ(hid.NextPath(), nullptr);
}

// The fourth keyboard collection is the command collection: vendor usage page 0xFF1C, 64-byte
// input and output reports, and no feature reports.
TEST_F(HidInterfaceTest, OpenReadsIdentityCapsAndItemsOfTheCollection) {
  PlugKeyboard();
  HidInterface hid;
  ASSERT_TRUE(hid.OpenInterface("vhid:keyboard-1#vid_320f&pid_5055&mi_01&col04", true, true, true, false));
  EXPECT_TRUE(hid.IsOpen());
  EXPECT_EQ(hid.Attributes().vendorId, 0x320F);
  EXPECT_EQ(hid.Attributes().productId, 0x5055);
  EXPECT_EQ(hid.Attributes().versionNumber, 0x0100);
  EXPECT_EQ(hid.Caps().usagePage, 0xFF1C);
  EXPECT_EQ(hid.Caps().usage, 0x92);
  EXPECT_EQ(hid.Caps().inputReportByteLength, 64);
  EXPECT_EQ(hid.Caps().outputReportByteLength, 64);
  EXPECT_EQ(hid.Caps().featureReportByteLength, 0);
  EXPECT_EQ(hid.InterfaceNumber(), 1u);
  EXPECT_EQ(hid.CollectionNumber(), 4u);
  EXPECT_EQ(hid.InputReportLength(), 64u);
  ASSERT_EQ(hid.InputItems().size(), 1u);  // one value element, usage 1, report 4
  EXPECT_FALSE(hid.InputItems()[0].isButton);
  EXPECT_EQ(hid.InputItems()[0].usage, 1);
  EXPECT_EQ(hid.InputItems()[0].reportId, 4u);
  EXPECT_TRUE(hid.Items(HidReportKind::kFeature).empty());  // no feature capabilities: still opens

  // Close clears the items but keeps the path, so Path() still reports the last one opened.
  hid.CloseInterface();
  EXPECT_FALSE(hid.IsOpen());
  EXPECT_TRUE(hid.InputItems().empty());
  EXPECT_EQ(hid.Path(), "vhid:keyboard-1#vid_320f&pid_5055&mi_01&col04");
}

// A name with no device or collection gives ENODEV, a path leaving the bus or with another scheme
// gives EINVAL, and an over-long path gives ENAMETOOLONG. A device that never greets gives
// ETIMEDOUT. The same record is reused across all cases.
TEST_F(HidInterfaceTest, OpenFailuresLeaveTheRecordClosedWithThePathStored) {
  PlugKeyboard();
  // With sendHello false the device never sends HELLO, so an open of it waits until it times out.
  Plug("mute", hidtest::MakeInfo(1, 2, 0, hidtest::kHeadsetDescriptor), VhidDevice::Options{.sendHello = false});
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {"vhid:absent#vid_0001&pid_0002", ENODEV},
      {"vhid:../etc#vid_0001", EINVAL},
      {"usb:keyboard-1#vid_320f", EINVAL},
      {"vhid:keyboard-1#vid_320f&pid_5055&mi_01&col05", ENODEV},  // no such collection
      {"vhid:keyboard-1#vid_320f&pid_5055&" + std::string(260, 'x'), ENAMETOOLONG},
      {"vhid:mute#vid_0001&pid_0002", ETIMEDOUT},  // never says HELLO
  };
  HidInterface hid;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(hid.OpenInterface(c.path, true, true, true, false));
    EXPECT_FALSE(hid.IsOpen());
    EXPECT_EQ(hid.Path(), c.path);
    EXPECT_EQ(hid.LastOpenError(), c.error);
    // got starts at 99 to show that a read on a closed record sets the count to 0 and does not
    // leave it unchanged.
    uint32_t got = 99;
    uint8_t buffer[64];
    EXPECT_EQ(hid.ReadReport(buffer, sizeof buffer, &got, 10), 0);
    EXPECT_EQ(got, 0u);
  }
}

TEST_F(HidInterfaceTest, WriteReachesTheDeviceAndTheReplyIsRead) {
  VhidDevice& device = PlugKeyboard();
  HidInterface hid;
  ASSERT_TRUE(hid.OpenInterface("vhid:keyboard-1#vid_320f&pid_5055&mi_01&col04", true, true, true, false));
  std::vector<uint8_t> request = CommandReport(0x01);
  uint32_t written = 0;
  ASSERT_EQ(hid.WriteReport(request.data(), 64, &written, 1000), 1);
  EXPECT_EQ(written, 64u);
  // WaitForOutputs returns the outputs the device has received, here the request alone.
  auto outputs = device.WaitForOutputs(1);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0], request);

  std::vector<uint8_t> reply = CommandReport(0x01);
  reply[8] = 0x5A;
  device.SendInput(reply);
  uint8_t buffer[64] = {};
  uint32_t got = 0;
  ASSERT_EQ(hid.ReadReport(buffer, sizeof buffer, &got, 1000), 1);
  EXPECT_EQ(got, 64u);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 64), reply);
  // After a completed write and read, no transfer remains outstanding on the handle.
  EXPECT_FALSE(hid.ReadPending());
  EXPECT_FALSE(hid.WritePending());

  // The headset's 17-byte LED report goes out as it is.
  std::vector<uint8_t> led(17, 0);
  led[0] = 0xFF;
  led[1] = 0x22;
  // SetOutputReport sends a 17-byte report even though this collection's output reports are 64
  // bytes.
  ASSERT_TRUE(hid.SetOutputReport(led.data(), 17));
  outputs = device.WaitForOutputs(2);
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[1], led);
}

// With the second access flag false, WriteReport fails and sets written from 7 to 0,
// SetOutputReport fails too, and the device receives nothing within 100 ms.
TEST_F(HidInterfaceTest, AccessFlagsGateTransfers) {
  VhidDevice& device = PlugKeyboard();
  HidInterface probe;
  ASSERT_TRUE(probe.OpenInterface("vhid:keyboard-1#vid_320f&pid_5055&mi_01&col04", true, false, true, false));
  uint8_t request[64] = {4};
  uint32_t written = 7;
  EXPECT_EQ(probe.WriteReport(request, 64, &written, 100), 0);
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(probe.SetOutputReport(request, 17));
  EXPECT_TRUE(device.WaitForOutputs(1, 100).empty());
}

// With readOutputs false the device never drains its socket, so writes succeed until the buffer
// fills. The loop stops at the first failed write, which must have waited its full 50 ms. The
// 200000 cap ends the test if the buffer never fills.
TEST_F(HidInterfaceTest, WritesToAStalledDeviceTimeOutAndThenFail) {
  VhidDevice::Options stalled;
  stalled.readOutputs = false;
  Plug("stalled", hidtest::MakeInfo(0x320F, 0x5055, 1, hidtest::kKeyboardDescriptor), stalled);
  HidInterface hid;
  ASSERT_TRUE(hid.OpenInterface("vhid:stalled#vid_320f&pid_5055&mi_01&col04", true, true, true, false));
  std::vector<uint8_t> request = CommandReport(0x09);
  uint32_t written = 0;
  int writes = 0;
  Clock::duration failedCall{};
  while (writes < 200000) {
    auto start = Clock::now();
    if (hid.WriteReport(request.data(), 64, &written, 50) == 0) {
      failedCall = Clock::now() - start;
      break;
    }
    ++writes;
  }
  ASSERT_LT(writes, 200000) << "the socket never filled";
  EXPECT_GE(failedCall, 50ms);
  EXPECT_EQ(written, 0u);
  // A timed-out write is not left in progress, so the next call starts on its own.
  EXPECT_FALSE(hid.WritePending());
  // The next write ends by its own time-out too, or at once when the stream was cut mid-report.
  const IoStatus next = hid.Write(request.data(), 64, &written, 50);
  EXPECT_TRUE(next == IoStatus::kNoReply || next == IoStatus::kFailed) << IoStatusName(next);
  EXPECT_FALSE(hid.WritePending());
}

TEST_F(HidInterfaceTest, TimedOutReadLeavesNothingOutstanding) {
  VhidDevice& device = PlugKeyboard();
  HidInterface hid;
  ASSERT_TRUE(hid.OpenInterface("vhid:keyboard-1#vid_320f&pid_5055&mi_01&col04", true, true, true, false));
  uint8_t buffer[64];
  uint32_t got = 5;
  auto start = Clock::now();
  // Read returns kNoReply only after the full 300 ms and sets got from 5 to 0.
  EXPECT_EQ(hid.Read(buffer, sizeof buffer, &got, 300), IoStatus::kNoReply);
  EXPECT_EQ(got, 0u);
  EXPECT_GE(Clock::now() - start, 300ms);
  EXPECT_FALSE(hid.ReadPending());

  // A report that arrives after the time-out goes to the next read, whole.
  std::vector<uint8_t> reply = CommandReport(0x03);
  device.SendInput(reply);
  // The late report is read whole, not split by the earlier time-out.
  ASSERT_EQ(hid.ReadReport(buffer, sizeof buffer, &got, 1000), 1);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + got), reply);
}

TEST_F(HidInterfaceTest, CloseFromAnotherThreadWakesAnInfiniteReadAtOnce) {
  PlugKeyboard();
  HidInterface hid;
  ASSERT_TRUE(hid.OpenInterface("vhid:keyboard-1#vid_320f&pid_5055&mi_01&col03", true, true, true, false));
  auto reader = std::async(std::launch::async, [&] {
    uint8_t buffer[64];
    uint32_t got = 0;
    return hid.Read(buffer, sizeof buffer, &got, kHidInfinite);
  });
  while (!hid.ReadPending()) std::this_thread::sleep_for(1ms);
  hid.CloseInterface();
  // The read has no time-out: only the close can end it.
  ASSERT_EQ(reader.wait_for(10s), std::future_status::ready);
  // The waiting read ends with kGone.
  EXPECT_EQ(reader.get(), IoStatus::kGone);
  EXPECT_FALSE(hid.ReadPending());
}

TEST_F(HidInterfaceTest, CancelEventEndsOneReadAndKeepsTheHandle) {
  VhidDevice& device = PlugKeyboard();
  HidInterface hid;
  ASSERT_TRUE(hid.OpenInterface("vhid:keyboard-1#vid_320f&pid_5055&mi_01&col04", true, true, true, false));
  auto reader = std::async(std::launch::async, [&] {
    uint8_t buffer[64];
    uint32_t got = 0;
    return hid.ReadReport(buffer, sizeof buffer, &got, kHidInfinite);
  });
  while (!hid.ReadPending()) std::this_thread::sleep_for(1ms);
  // Setting the cancel event ends the waiting ReadReport with 0 and leaves the handle open. The
  // next read then succeeds once a report is present.
  hid.CancelEvent().Set();
  ASSERT_EQ(reader.wait_for(1s), std::future_status::ready);
  EXPECT_EQ(reader.get(), 0);
  EXPECT_TRUE(hid.IsOpen());
  device.SendInput(CommandReport(0x05));
  uint8_t buffer[64];
  uint32_t got = 0;
  EXPECT_EQ(hid.ReadReport(buffer, sizeof buffer, &got, 1000), 1);
}

TEST_F(HidInterfaceTest, EveryHandleGetsEveryReportOfItsCollection) {
  VhidDevice& device = PlugKeyboard();
  HidInterface command, secondCommand, events;
  ASSERT_TRUE(command.OpenInterface("vhid:keyboard-1#vid_320f&pid_5055&mi_01&col04", true, true, true, false));
  ASSERT_TRUE(secondCommand.OpenInterface("vhid:keyboard-1#vid_320f&pid_5055&mi_01&col04", true, false, true, false));
  ASSERT_TRUE(events.OpenInterface("vhid:keyboard-1#vid_320f&pid_5055&mi_01&col03", true, true, true, false));
  // Waits until the device has three connected clients, so the reports sent next are offered to
  // every handle.
  ASSERT_TRUE(device.WaitForClients(3));

  device.SendInput({0x03, 0x02, 0x04});     // consumer report: usage 0x402
  device.SendInput(CommandReport(0x07));    // command reply
  uint8_t buffer[64];
  uint32_t got = 0;
  // Both command handles get the same reply, including secondCommand, which was opened with the
  // second flag false and still reads.
  for (HidInterface* hid : {&command, &secondCommand}) {
    ASSERT_EQ(hid->ReadReport(buffer, sizeof buffer, &got, 1000), 1);
    EXPECT_EQ(buffer[0], 0x04);  // the consumer report was not theirs
    EXPECT_EQ(buffer[3], 0x07);
  }
  ASSERT_EQ(events.ReadReport(buffer, sizeof buffer, &got, 1000), 1);
  ASSERT_EQ(got, 3u);
  EXPECT_EQ(buffer[0], 0x03);
  EXPECT_EQ(events.ReadReport(buffer, sizeof buffer, &got, 100), 0);  // the reply was not its

  // The event collection decodes the array usage for the listener.
  ASSERT_TRUE(events.UnpackInputReport(buffer, 3));
  ASSERT_FALSE(events.InputItems().empty());
  const HidDataItem& item = events.InputItems()[0];
  EXPECT_TRUE(item.isButton);
  EXPECT_TRUE(item.isSet);
  EXPECT_EQ(item.usagePage, 0x0C);
  // The array element holds one usage, here 0x402 from the bytes 0x02, 0x04.
  ASSERT_EQ(item.usageCapacity, 1u);
  EXPECT_EQ(item.usages[0], 0x402);
}

// The last argument true asks for an exclusive open. While owner holds it, another open fails with
// EWOULDBLOCK. Once owner closes, other opens, and then owner's exclusive open fails because
// other's handle is still open.
TEST_F(HidInterfaceTest, ExclusiveOpenKeepsOtherHandlesOut) {
  PlugKeyboard();
  const std::string path = "vhid:keyboard-1#vid_320f&pid_5055&mi_01&col04";
  HidInterface owner, other;
  ASSERT_TRUE(owner.OpenInterface(path, true, true, true, true));
  EXPECT_FALSE(other.OpenInterface(path, true, true, true, false));
  EXPECT_EQ(other.LastOpenError(), EWOULDBLOCK);
  owner.CloseInterface();
  EXPECT_TRUE(other.OpenInterface(path, true, true, true, false));
  EXPECT_FALSE(owner.OpenInterface(path, true, true, true, true));
}

TEST_F(HidInterfaceTest, UnplugDuringReadFailsTheReadAndLaterTransfers) {
  VhidDevice& device = PlugKeyboard();
  HidInterface hid;
  ASSERT_TRUE(hid.OpenInterface("vhid:keyboard-1#vid_320f&pid_5055&mi_01&col04", true, true, true, false));
  auto reader = std::async(std::launch::async, [&] {
    uint8_t buffer[64];
    uint32_t got = 0;
    return hid.ReadReport(buffer, sizeof buffer, &got, kHidInfinite);
  });
  while (!hid.ReadPending()) std::this_thread::sleep_for(1ms);
  device.Unplug();
  ASSERT_EQ(reader.wait_for(1s), std::future_status::ready);
  // The unplug ends the infinite read with 0 within a second.
  EXPECT_EQ(reader.get(), 0);

  // A gone device fails at once: with a minute's time-out, a wait would never end in the test.
  uint8_t report[64] = {4};
  uint32_t count = 0;
  EXPECT_EQ(hid.Read(report, 64, &count, 60000), IoStatus::kFailed);
  EXPECT_EQ(hid.Write(report, 64, &count, 60000), IoStatus::kFailed);
  // After the unplug the device is gone from the bus, so a new enumeration finds no path and the
  // path no longer opens.
  HidInterface scan;
  ASSERT_TRUE(scan.EnumerateInterfaces());
  EXPECT_EQ(scan.PathCount(), 0);
  EXPECT_FALSE(scan.OpenInterface("vhid:keyboard-1#vid_320f&pid_5055&mi_01&col04", true, true, true, false));
}

// A listener reads and unpacks while another thread closes and reopens the interface: the
// capability data is never freed under an unpack (the sanitizer builds check it), and a read
// waiting on a closed handle ends.
TEST_F(HidInterfaceTest, ListenerUnpacksWhileTheInterfaceClosesAndReopens) {
  VhidDevice& device = PlugHeadset();
  const std::string path = "vhid:headset-1#vid_0c76&pid_1630&mi_03";
  HidInterface hid;
  ASSERT_TRUE(hid.OpenInterface(path, true, true, true, false));
  std::atomic<bool> stop{false};
  std::atomic<int> unpacked{0};
  std::thread listener([&] {
    uint8_t report[64];
    uint32_t got = 0;
    while (!stop) {
      // The 5 ms time-out keeps the loop checking stop, and reads that fail while the handle is
      // closed are simply retried.
      if (hid.Read(report, sizeof report, &got, 5) != IoStatus::kDone) continue;
      if (hid.UnpackInputReport(report, got)) ++unpacked;
      (void)hid.InputItemsCopy();
    }
  });
  std::thread sender([&] {
    while (!stop) {
      device.SendInput({0x01, 0b001});
      std::this_thread::sleep_for(1ms);
    }
  });
  // Each close and reopen frees and rebuilds the capability data while the listener may be
  // unpacking or copying items.
  for (int i = 0; i < 100; ++i) {
    hid.CloseInterface();
    ASSERT_TRUE(hid.OpenInterface(path, true, true, true, false));
    std::this_thread::yield();
  }
  // Still delivering after all that (bounded wait on the listener's progress).
  const int before = unpacked.load();
  // Waits up to about 5 s for at least one more unpack after the last reopen.
  for (int i = 0; i < 5000 && unpacked.load() == before; ++i) std::this_thread::sleep_for(1ms);
  stop = true;
  listener.join();
  sender.join();
  EXPECT_GT(unpacked.load(), before);
}

TEST_F(HidInterfaceTest, UnpackFillsButtonsOfTheReportAndLeavesOthersAlone) {
  VhidDevice& device = PlugHeadset();
  (void)device;
  HidInterface hid;
  ASSERT_TRUE(hid.OpenInterface("vhid:headset-1#vid_0c76&pid_1630&mi_03", true, true, true, false));
  EXPECT_EQ(hid.Caps().usagePage, 0x0C);
  EXPECT_EQ(hid.Caps().outputReportByteLength, 64);
  // items refers to the interface's own list, so it shows the result of each unpack as it happens.
  const auto& items = hid.InputItems();
  ASSERT_EQ(items.size(), 4u);  // three volume/mute buttons, one vendor value
  // An input report whose ID matches no item: nothing set, still true.
  const uint8_t foreign[] = {0x09, 0xFF};
  // Report ID 0x09 belongs to no item, so the unpack sets nothing and still returns true.
  ASSERT_TRUE(hid.UnpackInputReport(foreign, sizeof foreign));
  for (const HidDataItem& item : items) EXPECT_FALSE(item.isSet);

  const uint8_t volume[] = {0x01, 0b101};  // volume up (0xE9) and mute (0xE2)
  ASSERT_TRUE(hid.UnpackInputReport(volume, sizeof volume));
  std::vector<uint16_t> on;
  for (const HidDataItem& item : items) {
    if (!item.isButton) {
      EXPECT_FALSE(item.isSet);
      continue;
    }
    EXPECT_TRUE(item.isSet);
    EXPECT_EQ(item.status, HidStatus::kSuccess);
    ASSERT_EQ(item.usageCapacity, 3u);
    // Each item keeps its own usage; the rest of its list is cleared after it.
    if (item.usages[0] != 0) on.push_back(item.usages[0]);
    EXPECT_EQ(item.usages[1], 0);
  }
  // Only the two buttons whose bits are set report a usage, in the order of the items.
  EXPECT_EQ(on, (std::vector<uint16_t>{0xE9, 0xE2}));

  // A value element in a report too short to hold it fails the unpack.
  const uint8_t shortCommand[] = {0x04};
  // Report ID 0x04 has a value element, but this one-byte report has no room for its data.
  EXPECT_FALSE(hid.UnpackInputReport(shortCommand, sizeof shortCommand));
}

TEST_F(HidInterfaceTest, ValueRangeMakesOneItemPerUsage) {
  // Vendor collection: usages 3..5, three 8-bit values in report 7, logical -128..127.
  const std::vector<uint8_t> descriptor = {0x06, 0x00, 0xff, 0x09, 0x01, 0xa1, 0x01, 0x85, 0x07,
                                           0x19, 0x03, 0x29, 0x05, 0x15, 0x80, 0x25, 0x7f,
                                           0x75, 0x08, 0x95, 0x03, 0x81, 0x02, 0xc0};
  Plug("ranged", hidtest::MakeInfo(0x1234, 0x5678, 0, descriptor));
  HidInterface hid;
  ASSERT_TRUE(hid.OpenInterface("vhid:ranged#vid_1234&pid_5678&mi_00", true, false, true, false));
  const auto& items = hid.InputItems();
  ASSERT_EQ(items.size(), 3u);
  // After ID 7, the bytes 0x01, 0xFF and 0x80 are kept as raw values and, because the logical
  // minimum is negative, read as signed 8-bit numbers: 1, -1 and -128.
  const uint8_t report[] = {0x07, 0x01, 0xFF, 0x80};
  ASSERT_TRUE(hid.UnpackInputReport(report, sizeof report));
  const int32_t scaled[] = {1, -1, -128};
  const uint32_t raw[] = {0x01, 0xFF, 0x80};
  for (int i = 0; i < 3; ++i) {
    // Each usage of the 3..5 range gets its own item, in order.
    EXPECT_EQ(items[i].usage, 3 + i);
    EXPECT_TRUE(items[i].isSet);
    EXPECT_EQ(items[i].rawValue, raw[i]);
    EXPECT_EQ(items[i].scaledValue, scaled[i]);
  }
}

}  // namespace
}  // namespace device
