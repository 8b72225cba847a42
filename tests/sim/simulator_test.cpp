// The simulator's serving side, seen from raw vhid connections.
#include "sim/simulator.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sim {
namespace {

class RawClient {
 public:
  // snprintf cuts a path longer than sun_path and always ends it with a NUL. Whether connect
  // succeeded is kept for connected(), and the constructor itself never throws.
  explicit RawClient(const std::string& socketPath) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { close(fd_); }
  bool connected() const { return connected_; }

  // Next message within timeoutMs: type and payload; type 0 on time-out or end of stream.
  std::pair<uint8_t, std::vector<uint8_t>> Next(int timeoutMs = 1000) {
    // Reads exactly count bytes. Each poll waits up to timeoutMs, so a message that arrives in
    // pieces can take several time-outs in total. The read fails on a time-out, a recv error or
    // the peer closing the stream (recv returns 0).
    auto take = [&](uint8_t* into, size_t count) {
      size_t done = 0;
      while (done < count) {
        pollfd fd{fd_, POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0) return false;
        ssize_t n = recv(fd_, into + done, count - done, 0);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
      }
      return true;
    };
    uint8_t head[4];
    if (!take(head, 4)) return {0, {}};
    // The frame starts with a 4-byte little-endian length that counts the type byte plus the
    // payload. For example, {65, 0, 0, 0} announces a type byte and a 64-byte report.
    const uint32_t length = head[0] | (head[1] << 8) | (head[2] << 16) | (uint32_t(head[3]) << 24);
    std::vector<uint8_t> body(length);
    // A zero length has no type byte, so it is reported like a time-out. Otherwise byte 0 of the
    // body is the type and the rest is the payload.
    if (length == 0 || !take(body.data(), length)) return {0, {}};
    return {body[0], std::vector<uint8_t>(body.begin() + 1, body.end())};
  }

  void SendOutput(const std::vector<uint8_t>& report) {
    // The length counts the type byte 1 (output) ahead of the report, so a 64-byte report is
    // framed as {65, 0, 0, 0, 1}. Only the two low length bytes are computed, so this framing
    // holds for reports shorter than 65535 bytes.
    const uint32_t length = static_cast<uint32_t>(report.size() + 1);
    std::vector<uint8_t> message = {uint8_t(length), uint8_t(length >> 8), 0, 0, 1};
    message.insert(message.end(), report.begin(), report.end());
    size_t done = 0;
    // The loop is needed because a stream send may write only part of the buffer. It stops quietly
    // on an error, and MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    while (done < message.size()) {
      ssize_t n = send(fd_, message.data() + done, message.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  // A single send with no framing, for bytes that are not meant to form a valid message.
  void SendRaw(const std::vector<uint8_t>& bytes) {
    send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// Builds a 64-byte output report with ID 4. The command goes in byte 3, the length in byte 4 and
// the offset, little-endian, in bytes 5–6. The 16-bit sum of bytes 3–63 goes, little-endian, in
// bytes 1–2. Example: CommandReport(0x1A, 6, 0) sums to 32, so byte 1 is 0x20 and byte 2 is 0.
std::vector<uint8_t> CommandReport(uint8_t command, uint8_t length = 0, uint16_t offset = 0) {
  std::vector<uint8_t> report(64, 0);
  report[0] = 4;
  report[3] = command;
  report[4] = length;
  report[5] = uint8_t(offset);
  report[6] = uint8_t(offset >> 8);
  unsigned sum = 0;
  for (size_t i = 3; i < 64; ++i) sum += report[i];
  report[1] = uint8_t(sum);
  report[2] = uint8_t(sum >> 8);
  return report;
}

class SimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so each test gets a fresh bus folder, which TearDown
    // removes.
    char pattern[] = "/tmp/pelka-sim-test-XXXXXX";
    bus_ = mkdtemp(pattern);
    // Every test starts with one keyboard that is already plugged, served at <bus>/keyboard.sock.
    simulator_ = std::make_unique<Simulator>(bus_, 1);
    ASSERT_EQ(simulator_->AddDevice({DeviceKind::kKeyboard, 0, 0, ""}), "keyboard");
    ASSERT_TRUE(simulator_->Start());
    ASSERT_EQ(simulator_->PlugAll(), "");
  }
  void TearDown() override {
    simulator_->Stop();
    std::filesystem::remove_all(bus_);
  }
  std::string Socket() const { return bus_ + "/keyboard.sock"; }

  std::string bus_;
  std::unique_ptr<Simulator> simulator_;
};

TEST_F(SimulatorTest, EveryConnectionGetsHelloAndInputReports) {
  RawClient a(Socket()), b(Socket());
  ASSERT_TRUE(a.connected() && b.connected());
  // Type 3 is the first message each connection receives, before any report.
  EXPECT_EQ(a.Next().first, 3);
  EXPECT_EQ(b.Next().first, 3);
  // Type 2 carries an input report, and the test expects it on every open connection.
  ASSERT_EQ(simulator_->SendEvent("keyboard", 0x0401), "");
  for (RawClient* client : {&a, &b}) {
    auto [type, report] = client->Next();
    EXPECT_EQ(type, 2);
    EXPECT_EQ(report, (std::vector<uint8_t>{0x03, 0x01, 0x04}));
  }
  // A reply to one connection's command reaches the other too, as on a real interface.
  a.SendOutput(CommandReport(0x01));
  // Byte 3 of the reply echoes the command byte 0x01 of the request.
  EXPECT_EQ(b.Next().second.at(3), 0x01);
}

TEST_F(SimulatorTest, OversizedMessageClosesOnlyThatConnection) {
  RawClient bad(Socket()), good(Socket());
  bad.Next();
  good.Next();
  bad.SendRaw({0x01, 0x00, 0x01, 0x00, 0x01});  // announces 65537 bytes
  // Type 0 here means the stream ended: the server dropped the connection that announced too much.
  EXPECT_EQ(bad.Next().first, 0);
  good.SendOutput({0x09, 1, 2, 3});  // unknown report ID: ignored
  good.SendOutput(CommandReport(0x01));
  // The good connection keeps working after its neighbour was dropped and after its own unknown
  // report.
  EXPECT_EQ(good.Next().second.at(3), 0x01);
}

TEST_F(SimulatorTest, AHostThatStopsReadingDoesNotStallTheDevice) {
  RawClient stalled(Socket()), good(Socket());
  stalled.Next();
  good.Next();
  // Flood: every reply goes to both connections; the stalled one never reads its share.
  std::thread flood([&] {
    // Each request makes two replies, one per connection, so the stalled socket's buffer fills
    // while good keeps draining.
    for (int i = 0; i < 20000; ++i) stalled.SendOutput(CommandReport(0x01));
  });
  size_t drained = 0;
  while (drained < 20000 && good.Next(2000).first == 2) ++drained;
  flood.join();
  EXPECT_EQ(drained, 20000u);
  const auto start = std::chrono::steady_clock::now();
  good.SendOutput(CommandReport(0x1A, 6, 0));
  auto [type, report] = good.Next();
  EXPECT_EQ(type, 2);
  EXPECT_EQ(report.at(3), 0x1A);
  // The 500 ms bound shows that the stalled connection's backlog does not hold up the device's
  // answer to good.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(SimulatorTest, LateRepliesDieWithTheirPlug) {
  RawClient first(Socket());
  first.Next();
  // With this fault, replies are held back 200 ms, so the 100 ms wait below sees nothing yet.
  ASSERT_EQ(simulator_->SetFault("keyboard", {Fault::Mode::kLate, 200}), "");
  first.SendOutput(CommandReport(0x01));
  EXPECT_EQ(first.Next(100).first, 0) << "not yet";
  ASSERT_EQ(simulator_->Unplug("keyboard"), "");
  EXPECT_FALSE(std::filesystem::exists(bus_ + "/keyboard.json"));
  ASSERT_EQ(simulator_->Plug("keyboard"), "");
  RawClient second(Socket());
  second.Next();
  // 400 ms is well past the 200 ms delay, so a reply queued before the unplug would have arrived
  // by now.
  EXPECT_EQ(second.Next(400).first, 0) << "the reply of the old plug is never sent";
  second.SendOutput(CommandReport(0x02));
  auto [type, report] = second.Next(1000);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(report.at(3), 0x02);
}

TEST_F(SimulatorTest, NamesAndErrors) {
  // The methods report failure by returning an empty name or a non-empty error text. A second
  // device of a kind that is already present gets the "-2" suffix.
  EXPECT_EQ(simulator_->AddDevice({DeviceKind::kKeyboard, 0, 0, ""}), "keyboard-2");
  EXPECT_EQ(simulator_->AddDevice({DeviceKind::kMouse, 1, 2, ""}), "mouse");
  std::string error;
  EXPECT_EQ(simulator_->AddDevice({DeviceKind::kMouse, 1, 2, "mouse"}, &error), "");
  EXPECT_FALSE(error.empty());
  // A name with a path component is refused just as the duplicate name above is.
  EXPECT_EQ(simulator_->AddDevice({DeviceKind::kMouse, 1, 2, "../x"}, &error), "");
  EXPECT_NE(simulator_->Plug("nobody"), "");
  EXPECT_NE(simulator_->SetWireless("keyboard", false), "");
  EXPECT_NE(simulator_->SendEvent("mouse", 0x401), "") << "not plugged yet";
  EXPECT_TRUE(simulator_->Dump("nobody").isNull());
  EXPECT_EQ(simulator_->Dump("mouse")["vid"].asInt(), 1);
}

}  // namespace
}  // namespace sim
