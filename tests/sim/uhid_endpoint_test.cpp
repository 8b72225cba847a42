// The uhid side of the simulator, with a SOCK_SEQPACKET socket pair standing in for /dev/uhid:
// one struct uhid_event per packet, as the character device delivers them.
#include "sim/uhid_endpoint.h"

#include <gtest/gtest.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sim/sim_descriptors.h"
#include "sim/simulator.h"
#include "support/temp_folder.h"

namespace sim {
namespace {

// The bytes of uhid_event ahead of its union, which are the 32-bit type field. Sending kHead bytes
// sends a bare type, and kHead + n adds the first n bytes of the payload.
constexpr size_t kHead = offsetof(uhid_event, u);

// The kernel's side of the pair.
class FakeKernel {
 public:
  // SEQPACKET keeps message boundaries, so each send is read as exactly one event. If socketpair
  // fails, both ends stay -1.
  FakeKernel() {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) == 0) {
      fd_ = pair[0];
      deviceFd_ = pair[1];
    }
  }
  ~FakeKernel() {
    if (fd_ >= 0) close(fd_);
    if (deviceFd_ >= 0) close(deviceFd_);
  }
  // The device's end, handed over once.
  int TakeDeviceFd() {
    const int fd = deviceFd_;
    deviceFd_ = -1;
    return fd;
  }
  // Closing the kernel's end lets the device side see the end of the stream, as when the real
  // device file goes away.
  void Close() {
    close(fd_);
    fd_ = -1;
  }

  // The next event from the device, zero-extended; type 0 on time-out.
  uhid_event Next(int timeoutMs = 1000) {
    uhid_event event{};
    pollfd entry{fd_, POLLIN, 0};
    if (poll(&entry, 1, timeoutMs) <= 0) return event;
    // The event starts zeroed, so a short packet comes back zero-extended. A packet shorter than
    // the type field reads as type 0, the same as a time-out.
    if (recv(fd_, &event, sizeof event, 0) < static_cast<ssize_t>(sizeof(uint32_t))) event = {};
    return event;
  }
  // Sends the first `length` bytes of an event (the whole event when 0).
  void Send(const uhid_event& event, size_t length = 0) {
    // A length of 0 sends the whole struct. A smaller length sends a deliberately cut event;
    // SEQPACKET delivers it as one short packet.
    send(fd_, &event, length ? length : sizeof event, MSG_NOSIGNAL);
  }
  void SendType(uint32_t type) {
    uhid_event event{};
    event.type = type;
    // Events such as START, OPEN and CLOSE carry no payload, so only the type is sent.
    Send(event, kHead);
  }
  void SendOutput(const std::vector<uint8_t>& report, size_t length = 0) {
    uhid_event event{};
    event.type = UHID_OUTPUT;
    // The report is copied into the start of the data array. The size field tells the receiver how
    // much of it counts, and `length` can cut the event before the data or the size field.
    std::memcpy(event.u.output.data, report.data(), report.size());
    event.u.output.size = static_cast<uint16_t>(report.size());
    event.u.output.rtype = UHID_OUTPUT_REPORT;
    Send(event, length);
  }
  // The payload of the next INPUT2 event; empty on time-out or another event.
  std::vector<uint8_t> NextInput(int timeoutMs = 1000) {
    const uhid_event event = Next(timeoutMs);
    if (event.type != UHID_INPUT2) return {};
    // Only the first size bytes of data are payload; the rest of the data array is ignored.
    return {event.u.input2.data, event.u.input2.data + event.u.input2.size};
  }

 private:
  int fd_ = -1;
  int deviceFd_ = -1;
};

// A vhid host connection: the reference the uhid path must match.
class VhidHost {
 public:
  explicit VhidHost(const std::string& socketPath) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // Connects only after the device is plugged, because the socket file exists only then.
    connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~VhidHost() { close(fd_); }

  // The next input report; empty on time-out. Skips the identity message.
  std::vector<uint8_t> NextInput(int timeoutMs = 1000) {
    for (;;) {
      std::vector<uint8_t> head(4), body;
      if (!Take(head, timeoutMs)) return {};
      // Body length from the little-endian header; for example, {65, 0, 0, 0} reads a 65-byte
      // body.
      body.resize(head[0] | (head[1] << 8) | (head[2] << 16));
      if (body.empty() || !Take(body, timeoutMs)) return {};
      // Type 2 is an input report. Any other message, such as the identity message sent first, is
      // read and dropped, and the loop goes on.
      if (body[0] == 2) return {body.begin() + 1, body.end()};
    }
  }
  // Framed as RawClient does it: the length counts the type byte 1 plus the report. The frame goes
  // out in one send, which suits the short reports of these tests.
  void SendOutput(const std::vector<uint8_t>& report) {
    const uint32_t length = static_cast<uint32_t>(report.size() + 1);
    std::vector<uint8_t> message = {uint8_t(length), uint8_t(length >> 8), 0, 0, 1};
    message.insert(message.end(), report.begin(), report.end());
    send(fd_, message.data(), message.size(), MSG_NOSIGNAL);
  }

 private:
  // Fills the whole buffer or fails on the first time-out, recv error or end of stream.
  bool Take(std::vector<uint8_t>& into, int timeoutMs) {
    size_t done = 0;
    while (done < into.size()) {
      pollfd entry{fd_, POLLIN, 0};
      if (poll(&entry, 1, timeoutMs) <= 0) return false;
      const ssize_t n = recv(fd_, into.data() + done, into.size() - done, 0);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  int fd_ = -1;
};

// Same layout as the simulator test's command reports. With goodChecksum false the sum starts at
// 1, so the stored checksum is one more than the true sum. For example, bytes 3–63 that sum to
// 0x20 are stored as 0x21.
std::vector<uint8_t> Request(uint8_t command, uint8_t length = 0, uint16_t offset = 0,
                             bool goodChecksum = true) {
  std::vector<uint8_t> report(64, 0);
  report[0] = 0x04;
  report[3] = command;
  report[4] = length;
  report[5] = uint8_t(offset);
  report[6] = uint8_t(offset >> 8);
  unsigned sum = goodChecksum ? 0 : 1;
  for (size_t i = 3; i < 64; ++i) sum += report[i];
  report[1] = uint8_t(sum);
  report[2] = uint8_t(sum >> 8);
  return report;
}

// The identity whose fields the CREATE2 test compares field by field with what the endpoint
// writes.
VhidIdentity KeyboardIdentity() {
  VhidIdentity identity;
  identity.vendorId = kKeyboardVendorId;
  identity.productId = kKeyboardProductId;
  identity.version = 0x0100;
  identity.interfaceNumber = 1;
  identity.name = "keyboard";
  identity.descriptor = PeripheralDescriptor();
  return identity;
}

// Reads a fixed-size character field of the CREATE2 request: up to the first NUL, or all size
// bytes when there is none.
std::string Field(const __u8* bytes, size_t size) {
  return std::string(reinterpret_cast<const char*>(bytes),
                     strnlen(reinterpret_cast<const char*>(bytes), size));
}

TEST(UhidEndpointTest, CreateCarriesTheIdentityAndDestroyEndsIt) {
  FakeKernel kernel;
  UhidEndpoint endpoint(kernel.TakeDeviceFd(), KeyboardIdentity());
  std::vector<pollfd> fds;
  endpoint.AppendPollFds(fds);
  // Before Plug the endpoint adds no fd, so a poll loop never waits on a device that does not
  // exist yet.
  EXPECT_TRUE(fds.empty()) << "nothing to wait for before the device exists";

  for (int round = 0; round < 2; ++round) {  // a device created again after its destruction
    SCOPED_TRACE(round);
    // Plug writes CREATE2 at once, so the next kernel read sees it without any further step.
    ASSERT_TRUE(endpoint.Plug(nullptr));
    const uhid_event create = kernel.Next();
    ASSERT_EQ(create.type, UHID_CREATE2);
    const uhid_create2_req& req = create.u.create2;
    EXPECT_EQ(Field(req.name, sizeof req.name), "keyboard");
    EXPECT_EQ(Field(req.phys, sizeof req.phys), "pelka-devsim/keyboard/input1");
    EXPECT_EQ(Field(req.uniq, sizeof req.uniq), "keyboard");
    EXPECT_EQ(req.bus, 0x03);
    EXPECT_EQ(req.vendor, 0x320Fu);
    EXPECT_EQ(req.product, 0x5055u);
    EXPECT_EQ(req.version, 0x0100u);
    EXPECT_EQ(req.country, 0u);
    ASSERT_EQ(req.rd_size, PeripheralDescriptor().size());
    EXPECT_EQ(std::vector<uint8_t>(req.rd_data, req.rd_data + req.rd_size), PeripheralDescriptor());
    endpoint.Unplug();
    // Unplug writes DESTROY, and plugged() turns false, so the next round can create the device
    // again on the same fd.
    EXPECT_EQ(kernel.Next().type, UHID_DESTROY);
    EXPECT_FALSE(endpoint.plugged());
  }
  endpoint.Unplug();
  // A second Unplug on a device that was already destroyed writes nothing.
  EXPECT_EQ(kernel.Next(50).type, 0u) << "no second destroy";

  VhidIdentity huge = KeyboardIdentity();
  // One byte more than the largest descriptor the uhid interface accepts.
  huge.descriptor.assign(HID_MAX_DESCRIPTOR_SIZE + 1, 0x05);
  FakeKernel other;
  UhidEndpoint tooLong(other.TakeDeviceFd(), huge);
  std::string error;
  EXPECT_FALSE(tooLong.Plug(&error));
  EXPECT_FALSE(error.empty());
  // The refused Plug reports an error and writes no CREATE2.
  EXPECT_EQ(other.Next(50).type, 0u);
}

// Two simulators with the same seed, one keyboard each: one served on vhid, one on uhid.
class BothTransportsTest : public ::testing::Test {
 protected:
  // Both simulators get seed 7, so their device memories and counters can be compared with Dump at
  // the end of a test.
  void SetUp() override {
    vhidSim_ = std::make_unique<Simulator>(busA_.path(), 7);
    uhidSim_ = std::make_unique<Simulator>(busB_.path(), 7);
    ASSERT_EQ(vhidSim_->AddDevice({DeviceKind::kKeyboard, 0, 0, ""}), "keyboard");
    ASSERT_EQ(uhidSim_->AddDevice({DeviceKind::kKeyboard, 0, 0, ""}), "keyboard");
    // The uhid fd is handed over before Start and PlugAll. PlugAll then writes CREATE2, which the
    // fake kernel reads and answers with START, as the kernel would.
    ASSERT_EQ(uhidSim_->ServeOnUhid("keyboard", kernel_.TakeDeviceFd()), "");
    ASSERT_TRUE(vhidSim_->Start());
    ASSERT_TRUE(uhidSim_->Start());
    ASSERT_EQ(vhidSim_->PlugAll(), "");
    ASSERT_EQ(uhidSim_->PlugAll(), "");
    ASSERT_EQ(kernel_.Next().type, UHID_CREATE2);
    kernel_.SendType(UHID_START);
    // The vhid socket exists only once the device is plugged, so the host connects after PlugAll.
    vhid_ = std::make_unique<VhidHost>(busA_ / "keyboard.sock");
  }
  void TearDown() override {
    uhidSim_->Stop();
    vhidSim_->Stop();
  }

  testing_support::TempFolder busA_, busB_;
  FakeKernel kernel_;
  // Members are destroyed in reverse order, so the simulators go before kernel_ and the temp
  // folders they use.
  std::unique_ptr<Simulator> vhidSim_, uhidSim_;
  std::unique_ptr<VhidHost> vhid_;
};

TEST_F(BothTransportsTest, SameRequestsGetTheSameAnswers) {
  struct Case {
    const char* what;
    std::vector<uint8_t> request;
    Fault fault;
    bool answered;
  };
  // An empty Fault {} is the case without a fault. The unknown report ID and the no-reply fault
  // are the cases with no answer.
  const Case cases[] = {
      {"begin", Request(kCmdBegin), {}, true},
      {"device info", Request(kCmdReadInfo, 24), {}, true},
      {"key table chunk", Request(kCmdReadKeys, 56, 112), {}, true},
      {"bad checksum", Request(kCmdBegin, 0, 0, false), {}, true},
      {"unknown command", Request(0x42), {}, true},
      {"unknown report id", {0x09, 1, 2, 3}, {}, false},
      {"status fault", Request(kCmdBegin), {Fault::Mode::kStatus, 0, 0xFE}, true},
      {"wrong echo fault", Request(kCmdReadInfo, 8), {Fault::Mode::kWrongEcho}, true},
      {"late fault", Request(kCmdBegin), {Fault::Mode::kLate, 30}, true},
      {"no reply fault", Request(kCmdBegin), {Fault::Mode::kNoReply}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets its own fault on both simulators, replacing the one left by the case before,
    // so faults never carry over.
    ASSERT_EQ(vhidSim_->SetFault("keyboard", c.fault), "");
    ASSERT_EQ(uhidSim_->SetFault("keyboard", c.fault), "");
    vhid_->SendOutput(c.request);
    kernel_.SendOutput(c.request);
    // Unanswered cases wait only 100 ms, since their empty result is the expected one.
    const int wait = c.answered ? 1000 : 100;
    const std::vector<uint8_t> overVhid = vhid_->NextInput(wait);
    const std::vector<uint8_t> overUhid = kernel_.NextInput(wait);
    EXPECT_EQ(overUhid, overVhid);
    EXPECT_EQ(overUhid.empty(), !c.answered);
  }
  // The memories and counters match too; only the host count differs by transport.
  Json::Value a = vhidSim_->Dump("keyboard"), b = uhidSim_->Dump("keyboard");
  // Every one of the 10 requests is counted, including the unknown report ID and the unanswered
  // one.
  EXPECT_EQ(a["reports_received"].asUInt(), std::size(cases));
  // Connection counts differ by transport, so they are removed before the two dumps are compared.
  a.removeMember("connections");
  b.removeMember("connections");
  EXPECT_EQ(a, b);

  ASSERT_EQ(uhidSim_->SendEvent("keyboard", 0x0401), "");
  // The simulator's own events also reach the kernel side, as INPUT2 events.
  EXPECT_EQ(kernel_.NextInput(), (std::vector<uint8_t>{0x03, 0x01, 0x04}));
}

TEST_F(BothTransportsTest, ReportRequestsAreAnswered) {
  uhid_event get{};
  get.type = UHID_GET_REPORT;
  // The fields are request id, report number and report type.
  get.u.get_report = {0x1234, 0x04, UHID_FEATURE_REPORT};
  kernel_.Send(get);
  uhid_event reply = kernel_.Next();
  ASSERT_EQ(reply.type, UHID_GET_REPORT_REPLY);
  EXPECT_EQ(reply.u.get_report_reply.id, 0x1234u);
  EXPECT_EQ(reply.u.get_report_reply.err, EIO);
  // A GET_REPORT is refused with EIO and no data, under the request's id so the kernel can match
  // the reply.
  EXPECT_EQ(reply.u.get_report_reply.size, 0);

  uhid_event set{};
  set.type = UHID_SET_REPORT;
  set.u.set_report.id = 77;
  set.u.set_report.rnum = 4;
  set.u.set_report.rtype = UHID_FEATURE_REPORT;
  set.u.set_report.size = 64;
  kernel_.Send(set);
  reply = kernel_.Next();
  ASSERT_EQ(reply.type, UHID_SET_REPORT_REPLY);
  EXPECT_EQ(reply.u.set_report_reply.id, 77u);
  EXPECT_EQ(reply.u.set_report_reply.err, EIO);
  // The feature SET_REPORT gets only its reply and no input report.
  EXPECT_EQ(kernel_.Next(50).type, 0u);

  // An output report set this way is a command like a written one.
  const std::vector<uint8_t> begin = Request(kCmdBegin);
  // Size is still 64 from the request above, which matches the 64 bytes of the begin request
  // copied in next.
  set.u.set_report.id = 78;
  set.u.set_report.rtype = UHID_OUTPUT_REPORT;
  std::memcpy(set.u.set_report.data, begin.data(), begin.size());
  kernel_.Send(set);
  reply = kernel_.Next();
  ASSERT_EQ(reply.type, UHID_SET_REPORT_REPLY);
  EXPECT_EQ(reply.u.set_report_reply.id, 78u);
  // The output report is taken as a command and acknowledged with err 0. It then produces the same
  // input report as the begin request sent over vhid.
  EXPECT_EQ(reply.u.set_report_reply.err, 0);
  vhid_->SendOutput(begin);
  EXPECT_EQ(kernel_.NextInput(), vhid_->NextInput());
}

TEST_F(BothTransportsTest, MalformedEventsAreIgnored) {
  const std::vector<uint8_t> begin = Request(kCmdBegin);
  uhid_event event{};
  event.type = UHID_OUTPUT;
  // Two bytes is shorter than the 4-byte type field.
  kernel_.Send(event, 2);                 // not even a type
  // kHead + 64 is 68 bytes: the report bytes arrive, but the size field after the data array does
  // not.
  kernel_.SendOutput(begin, kHead + 64);  // cut before its size field
  // A size of UHID_DATA_MAX + 1 claims more than the data array can hold.
  event.u.output.size = UHID_DATA_MAX + 1;
  event.u.output.rtype = UHID_OUTPUT_REPORT;
  kernel_.Send(event);  // longer than its data
  event.u.output.size = 0;
  kernel_.Send(event);  // empty
  event.u.output.size = 64;
  event.u.output.rtype = UHID_FEATURE_REPORT;
  kernel_.Send(event);  // not an output report
  event = {};
  event.type = UHID_GET_REPORT;
  // kHead + 3 carries only 3 of the 4 bytes of the 32-bit request id.
  kernel_.Send(event, kHead + 3);  // cut inside its id
  event.type = UHID_SET_REPORT;
  event.u.set_report.rtype = UHID_OUTPUT_REPORT;
  event.u.set_report.size = 64;
  // set_report has 8 header bytes, so kHead + 20 carries 12 of the 64 data bytes the size
  // announces.
  kernel_.Send(event, kHead + 20);  // announces more data than it carries
  // The event keeps its SET_REPORT fields, but 99 is not a uhid event type.
  event.type = 99;
  kernel_.Send(event);
  // The one answer is the SET_REPORT_REPLY for the cut SET_REPORT. The bad outputs, the cut
  // GET_REPORT and type 99 get nothing.
  EXPECT_EQ(kernel_.Next().type, UHID_SET_REPORT_REPLY);
  EXPECT_EQ(kernel_.Next(100).type, 0u) << "nothing else answered";
  // None of the malformed events is counted as a received report.
  EXPECT_EQ(uhidSim_->Dump("keyboard")["reports_received"].asUInt(), 0u);

  kernel_.SendOutput(begin);
  vhid_->SendOutput(begin);
  // After all the bad input, a well-formed request is still answered exactly as over vhid.
  EXPECT_EQ(kernel_.NextInput(), vhid_->NextInput());
}

TEST_F(BothTransportsTest, PlugUnplugAndOpenStateFollowTheKernel) {
  // On uhid, connections counts the kernel's OPEN events, not sockets.
  EXPECT_EQ(uhidSim_->Dump("keyboard")["connections"].asUInt(), 0u);
  kernel_.SendType(UHID_OPEN);
  // Events are handled in order, so the answer to this request shows that the OPEN before it was
  // already seen.
  kernel_.SendOutput(Request(kCmdBegin));  // the reply proves OPEN was handled
  EXPECT_FALSE(kernel_.NextInput().empty());
  EXPECT_EQ(uhidSim_->Dump("keyboard")["connections"].asUInt(), 1u);
  kernel_.SendType(UHID_CLOSE);
  kernel_.SendOutput(Request(kCmdBegin));
  EXPECT_FALSE(kernel_.NextInput().empty());
  EXPECT_EQ(uhidSim_->Dump("keyboard")["connections"].asUInt(), 0u);

  ASSERT_EQ(uhidSim_->Unplug("keyboard"), "");
  EXPECT_EQ(kernel_.Next().type, UHID_DESTROY);
  EXPECT_FALSE(uhidSim_->IsPlugged("keyboard"));
  EXPECT_NE(uhidSim_->SendEvent("keyboard", 0x0401), "");
  EXPECT_NE(uhidSim_->ServeOnUhid("nobody", -1), "");
  ASSERT_EQ(uhidSim_->Plug("keyboard"), "");
  EXPECT_EQ(kernel_.Next().type, UHID_CREATE2);
  EXPECT_TRUE(uhidSim_->IsPlugged("keyboard"));
  EXPECT_NE(uhidSim_->ServeOnUhid("keyboard", -1), "") << "refused while plugged";

  // The firmware's unplug fault works the same here: the device is destroyed unanswered.
  ASSERT_EQ(uhidSim_->SetUnplugAfter("keyboard", 0), "");
  kernel_.SendOutput(Request(kCmdBegin));
  EXPECT_EQ(kernel_.Next().type, UHID_DESTROY);
  EXPECT_FALSE(uhidSim_->IsPlugged("keyboard"));
  ASSERT_EQ(uhidSim_->Plug("keyboard"), "");
  EXPECT_EQ(kernel_.Next().type, UHID_CREATE2);

  // The other end going away leaves the device unplugged, not a loop spinning on a dead socket.
  kernel_.Close();
  // Polls up to 100 × 5 ms = 0.5 s for the simulator to notice that the kernel's end is closed.
  for (int i = 0; i < 100 && uhidSim_->IsPlugged("keyboard"); ++i) usleep(5000);
  EXPECT_FALSE(uhidSim_->IsPlugged("keyboard"));
  // The simulator served on vhid is not touched by the other one's lost kernel.
  EXPECT_EQ(vhidSim_->Dump("keyboard")["plugged"].asBool(), true);
}

}  // namespace
}  // namespace sim
