// The hidraw transport's node handling, with the node-level calls served by a stand-in (the
// enumeration through libudev is tested under umockdev in tests/hidraw/).
#include "plat/hid/hidraw.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <thread>

#include "device/hid_fake_hidraw.h"
#include "device/hid_vhid_device.h"
#include "plat/hid/transport.h"
#include "support/thread_state.h"

namespace plat::hid {
namespace {

using namespace std::chrono_literals;

// One collection, no report IDs: 8 vendor bytes each way.
const std::vector<uint8_t> kNoIdsDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x01,
                                               0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x08,
                                               0x81, 0x02, 0x09, 0x02, 0x91, 0x02, 0xC0};

class HidrawTest : public ::testing::Test {
 protected:
  HidrawTest() {
    // Node 3 fails its open with EACCES and node 4 fails its descriptor request with ENODEV. Nodes
    // 1 and 2 open, node 2 with a descriptor that uses no report IDs.
    fake_.Add("/dev/hidraw1", {0, 0, hidtest::kKeyboardDescriptor, 0x320F, 0x5055, 0x0105});
    fake_.Add("/dev/hidraw2", {0, 0, kNoIdsDescriptor, 0x1234, 0x0001, 0});
    fake_.Add("/dev/hidraw3", {EACCES, 0, hidtest::kKeyboardDescriptor, 1, 2, 0});
    fake_.Add("/dev/hidraw4", {0, ENODEV, hidtest::kKeyboardDescriptor, 1, 2, 0});
  }

  // Always opens for reading; write access is optional.
  std::unique_ptr<Connection> Open(const std::string& node, int* error, bool write = true) {
    OpenMode mode;
    mode.read = true;
    mode.write = write;
    return HidrawTransport()->Open(node, mode, error);
  }

  hidtest::FakeHidraw fake_;
};

// Identity and descriptor come from the node, and reports pass through unchanged in both
// directions.
TEST_F(HidrawTest, OpenTakesDescriptorAndIdentityFromTheNode) {
  int error = -1;
  auto connection = Open("/dev/hidraw1", &error);
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(connection->Info().vendorId, 0x320F);
  EXPECT_EQ(connection->Info().productId, 0x5055);
  EXPECT_EQ(connection->Info().version, 0x0105);
  EXPECT_EQ(connection->Info().descriptor, hidtest::kKeyboardDescriptor);

  const std::vector<uint8_t> command = {0x04, 0x00, 0x00, 0x01};
  // The command reaches the node byte for byte, first byte included.
  ASSERT_EQ(connection->Write(command.data(), command.size(), 1000, nullptr, 0), IoResult::kDone);
  EXPECT_EQ(fake_.TakeOutput("/dev/hidraw1"), command);

  fake_.SendInput("/dev/hidraw1", {0x04, 0xAA});
  std::vector<uint8_t> report;
  ASSERT_EQ(connection->Read(&report, 1000, nullptr, 0), IoResult::kDone);
  EXPECT_EQ(report, (std::vector<uint8_t>{0x04, 0xAA}));
}

TEST_F(HidrawTest, ReportsOfANodeWithoutIdsGetAZeroInFront) {
  int error = 0;
  auto connection = Open("/dev/hidraw2", &error);
  ASSERT_NE(connection, nullptr);
  fake_.SendInput("/dev/hidraw2", {1, 2, 3, 4, 5, 6, 7, 8});
  std::vector<uint8_t> report;
  ASSERT_EQ(connection->Read(&report, 1000, nullptr, 0), IoResult::kDone);
  // Eight bytes in, nine out: the zero takes the report-ID place, so callers always find the ID at
  // byte 0.
  EXPECT_EQ(report, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(HidrawTest, OpenFailuresCarryTheirErrno) {
  struct Case {
    const char* node;
    int error;
  };
  // The last two rows are refused with EINVAL: a relative name, and an absolute path that climbs
  // out with "..".
  const Case cases[] = {
      {"/dev/hidraw3", EACCES},   // the user may not open the node
      {"/dev/hidraw4", ENODEV},   // gone between open and the descriptor request
      {"/dev/hidraw9", ENOENT},   // never there
      {"hidraw1", EINVAL},        // not an absolute node path
      {"/dev/../etc/passwd", EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    int error = 0;
    EXPECT_EQ(Open(c.node, &error), nullptr);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(HidrawTest, ReadsEndOnTimeoutWakeAndVanish) {
  int error = 0;
  auto connection = Open("/dev/hidraw1", &error);
  ASSERT_NE(connection, nullptr);
  std::vector<uint8_t> report;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(connection->Read(&report, 100, nullptr, 0), IoResult::kTimeout);
  // The time-out is waited in full.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);

  // Each wake goes to a read that is really blocked.
  std::atomic<pid_t> readerThread{0};
  // Waits for the reader to publish its thread ID, then for that thread to block.
  auto blockedReader = [&] {
    return testing_support::WaitFor([&] { return readerThread != 0; }) &&
           testing_support::WaitUntilBlocked(readerThread);
  };
  int wake = eventfd(0, EFD_CLOEXEC);
  auto reader = std::async(std::launch::async, [&] {
    readerThread = gettid();
    std::vector<uint8_t> r;
    // The largest time-out, with the eventfd as the only wake descriptor.
    return connection->Read(&r, 0xFFFFFFFFu, &wake, 1);
  });
  ASSERT_TRUE(blockedReader());
  uint64_t one = 1;
  // Adding 1 to the eventfd's counter makes it readable, which wakes the read.
  ASSERT_EQ(write(wake, &one, sizeof one), 8);
  // A bounded wait, so a read that never wakes fails the test instead of hanging it.
  ASSERT_EQ(reader.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(reader.get(), IoResult::kWoken);
  close(wake);

  readerThread = 0;
  auto vanished = std::async(std::launch::async, [&] {
    readerThread = gettid();
    std::vector<uint8_t> r;
    return connection->Read(&r, 0xFFFFFFFFu, nullptr, 0);
  });
  ASSERT_TRUE(blockedReader());
  // The node disappears under a blocked read.
  fake_.Vanish("/dev/hidraw1");
  ASSERT_EQ(vanished.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(vanished.get(), IoResult::kFailed);
  // After the vanish every later read and write fails, and a new open reports ENODEV.
  EXPECT_EQ(connection->Read(&report, 1000, nullptr, 0), IoResult::kFailed);
  const uint8_t command[] = {0x04, 0x01};
  EXPECT_EQ(connection->Write(command, sizeof command, 1000, nullptr, 0), IoResult::kFailed);
  EXPECT_EQ(Open("/dev/hidraw1", &error), nullptr);
  EXPECT_EQ(error, ENODEV);
}

}  // namespace
}  // namespace plat::hid
