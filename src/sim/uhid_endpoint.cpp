#include "sim/uhid_endpoint.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "plat/debug_log.h"

namespace sim {
namespace {

constexpr size_t kTypeSize = sizeof(uint32_t);
constexpr size_t kPayloadOffset = offsetof(uhid_event, u);
// Events read per poll round, so one busy device cannot starve the others.
constexpr int kMaxEventsPerRound = 64;
constexpr uint16_t kBusUsb = 0x03;  // BUS_USB

// Copies text into a fixed field, always leaving a terminating zero.
void CopyName(__u8* field, size_t fieldSize, const std::string& text) {
  const size_t length = std::min(text.size(), fieldSize - 1);
  std::memcpy(field, text.data(), length);
  field[length] = 0;
}

// Bytes of the event up to and including the end of a payload member.
constexpr size_t EventBytesThrough(size_t payloadOffset, size_t memberSize) {
  return kPayloadOffset + payloadOffset + memberSize;
}

}  // namespace

UhidEndpoint::UhidEndpoint(int fd, VhidIdentity identity)
    : fd_(fd),
      identity_(std::move(identity)),
      in_(std::make_unique<uhid_event>()),
      out_(std::make_unique<uhid_event>()) {
  if (fd_ >= 0) {
    const int flags = fcntl(fd_, F_GETFL);
    if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  }
}

UhidEndpoint::~UhidEndpoint() {
  Unplug();
  if (fd_ >= 0) close(fd_);
}

bool UhidEndpoint::WriteEvent(uint32_t type, size_t payloadLength) {
  out_->type = type;
  const size_t total = kPayloadOffset + payloadLength;
  for (;;) {
    const ssize_t n = write(fd_, out_.get(), total);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(total);
  }
}

bool UhidEndpoint::Plug(std::string* error) {
  if (created_) return true;
  auto fail = [error](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  if (fd_ < 0) return fail("no uhid descriptor");
  if (identity_.descriptor.size() > sizeof(out_->u.create2.rd_data)) {
    return fail("report descriptor too long for uhid");
  }
  std::memset(out_.get(), 0, sizeof(uhid_event));
  uhid_create2_req& create = out_->u.create2;
  CopyName(create.name, sizeof(create.name), identity_.name);
  // Ends in "/inputN" like a USB path, so the host can tell the interface number without a USB
  // parent above the node.
  CopyName(create.phys, sizeof(create.phys),
           "pelka-devsim/" + identity_.name + "/input" + std::to_string(identity_.interfaceNumber));
  CopyName(create.uniq, sizeof(create.uniq), identity_.name);
  create.rd_size = static_cast<__u16>(identity_.descriptor.size());
  create.bus = kBusUsb;
  create.vendor = identity_.vendorId;
  create.product = identity_.productId;
  create.version = identity_.version;
  create.country = 0;
  std::copy(identity_.descriptor.begin(), identity_.descriptor.end(), create.rd_data);
  if (!WriteEvent(UHID_CREATE2, sizeof(uhid_create2_req))) {
    return fail(std::string("uhid create: ") + std::strerror(errno));
  }
  created_ = true;
  started_ = false;
  opened_ = false;
  ++plugGeneration_;
  return true;
}

void UhidEndpoint::Unplug() {
  if (!created_) return;
  std::memset(out_.get(), 0, kPayloadOffset);
  if (!WriteEvent(UHID_DESTROY, 0)) {
    plat::DebugLog("uhid %s: destroy failed: %s\n", identity_.name.c_str(), std::strerror(errno));
  }
  created_ = false;
  started_ = false;
  opened_ = false;
  ++plugGeneration_;
}

void UhidEndpoint::Hangup() {
  // The other side went away: nothing more can be sent or received on this descriptor.
  plat::DebugLog("uhid %s: descriptor closed\n", identity_.name.c_str());
  created_ = false;
  started_ = false;
  opened_ = false;
  ++plugGeneration_;
}

void UhidEndpoint::AppendPollFds(std::vector<pollfd>& fds) const {
  if (!created_) return;
  fds.push_back({fd_, POLLIN, 0});
}

void UhidEndpoint::HandlePoll(const pollfd* fds, size_t count, const OutputHandler& onOutput) {
  if (!created_ || count == 0 || fds[0].fd != fd_) return;
  if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return;
  const uint64_t generation = plugGeneration_;
  for (int i = 0; i < kMaxEventsPerRound; ++i) {
    // Short events are extended with zeros, as the uhid interface asks of its readers.
    std::memset(in_.get(), 0, sizeof(uhid_event));
    const ssize_t n = read(fd_, in_.get(), sizeof(uhid_event));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      Hangup();
      return;
    }
    HandleEvent(static_cast<size_t>(n), onOutput);
    if (plugGeneration_ != generation) return;  // the handler unplugged the device
  }
}

void UhidEndpoint::HandleEvent(size_t length, const OutputHandler& onOutput) {
  if (length < kTypeSize) return;
  const char* name = identity_.name.c_str();
  switch (in_->type) {
    case UHID_START:
      started_ = true;
      plat::DebugLog("uhid %s: start\n", name);
      return;
    case UHID_STOP:
      started_ = false;
      opened_ = false;
      plat::DebugLog("uhid %s: stop\n", name);
      return;
    case UHID_OPEN:
      opened_ = true;
      plat::DebugLog("uhid %s: open\n", name);
      return;
    case UHID_CLOSE:
      opened_ = false;
      plat::DebugLog("uhid %s: close\n", name);
      return;
    case UHID_OUTPUT: {
      const uhid_output_req& output = in_->u.output;
      if (length < EventBytesThrough(offsetof(uhid_output_req, rtype), sizeof(output.rtype)))
        return;
      const size_t size = output.size;
      if (size == 0 || size > sizeof(output.data) || output.rtype != UHID_OUTPUT_REPORT) return;
      // The handler may send or unplug, which reuses no read buffer, but copy as vhid does.
      std::vector<uint8_t> report(output.data, output.data + size);
      onOutput(report.data(), report.size());
      return;
    }
    case UHID_GET_REPORT:
      if (length < EventBytesThrough(0, sizeof(uhid_get_report_req))) return;
      AnswerGetReport();
      return;
    case UHID_SET_REPORT:
      AnswerSetReport(length, onOutput);
      return;
    default:
      plat::DebugLog("uhid %s: event %u ignored\n", name, static_cast<unsigned>(in_->type));
      return;
  }
}

void UhidEndpoint::AnswerGetReport() {
  // The firmware keeps no feature reports and answers nothing on request.
  const uint32_t id = in_->u.get_report.id;
  std::memset(out_.get(), 0, EventBytesThrough(0, offsetof(uhid_get_report_reply_req, data)));
  out_->u.get_report_reply.id = id;
  out_->u.get_report_reply.err = EIO;
  out_->u.get_report_reply.size = 0;
  WriteEvent(UHID_GET_REPORT_REPLY, offsetof(uhid_get_report_reply_req, data));
}

void UhidEndpoint::AnswerSetReport(size_t length, const OutputHandler& onOutput) {
  const uhid_set_report_req& request = in_->u.set_report;
  if (length < EventBytesThrough(0, offsetof(uhid_set_report_req, data))) return;
  const uint32_t id = request.id;
  const size_t size = request.size;
  uint16_t err = EIO;
  std::vector<uint8_t> report;
  // An output report set this way reaches the firmware as a written one; the data starts with
  // the report number. Feature and input reports do not exist on these devices.
  if (request.rtype == UHID_OUTPUT_REPORT && size >= 1 && size <= sizeof(request.data) &&
      length >= EventBytesThrough(offsetof(uhid_set_report_req, data), size)) {
    report.assign(request.data, request.data + size);
    err = 0;
  }
  std::memset(out_.get(), 0, EventBytesThrough(0, sizeof(uhid_set_report_reply_req)));
  out_->u.set_report_reply.id = id;
  out_->u.set_report_reply.err = err;
  WriteEvent(UHID_SET_REPORT_REPLY, sizeof(uhid_set_report_reply_req));
  if (!report.empty()) onOutput(report.data(), report.size());
}

void UhidEndpoint::SendInput(const uint8_t* report, size_t length) {
  if (!created_ || length == 0 || length > sizeof(out_->u.input2.data)) return;
  out_->u.input2.size = static_cast<__u16>(length);
  std::memcpy(out_->u.input2.data, report, length);
  // A host that does not read loses the report, as a HID device drops reports nobody collects.
  if (!WriteEvent(UHID_INPUT2, offsetof(uhid_input2_req, data) + length)) {
    plat::DebugLog("uhid %s: input report dropped: %s\n", identity_.name.c_str(),
                   std::strerror(errno));
  }
}

}  // namespace sim
