/*
 * Connects to a server socket, checks that it runs as the same user, and sends the hello first so
 * the server can name this connection. After that, Send and Receive exchange whole blocks on the
 * one descriptor, and Close resets it to -1, which makes Send fail and Receive report kClosed.
 */
#include "plat/ipc/client.h"

#include <unistd.h>

#include "plat/debug_log.h"
#include "plat/ipc/socket.h"

namespace plat::ipc {
namespace {
constexpr uint32_t kHelloTimeoutMs = 1000;
}  // namespace

Client::~Client() { Close(); }

bool Client::Connect(const std::string& path, const PeerName& name) {
  Close();
  int fd = ConnectRecordSocket(path);
  if (fd < 0) return false;
  uid_t uid = 0;
  // A listener owned by another user is refused even when its socket file is reachable.
  if (!PeerCredentials(fd, &uid, nullptr) || uid != geteuid()) {
    DebugLog("ipc: %s belongs to another user (uid %u); not connecting\n", path.c_str(),
             static_cast<unsigned>(uid));
    close(fd);
    return false;
  }
  // fd_ must be set before Send, which refuses to run while fd_ is negative.
  fd_ = fd;
  if (!Send(MakeHello(name), kHelloTimeoutMs)) {
    Close();
    return false;
  }
  return true;
}

void Client::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool Client::Send(const Block& block, uint32_t timeoutMs) {
  if (fd_ < 0 || block.payload.size() > kMaxPayload) return false;
  return SendRecord(fd_, EncodeBlock(block), timeoutMs);
}

bool Client::SendData(uint32_t type, const void* data, size_t size, uint32_t timeoutMs) {
  return Send(MakeData(type, data, size), timeoutMs);
}

Client::ReceiveResult Client::Receive(Block* block) {
  if (fd_ < 0) return ReceiveResult::kClosed;
  std::vector<uint8_t> record;
  size_t oversize = 0;
  switch (ReceiveRecord(fd_, &record, &oversize)) {
    case RecordResult::kNothing:
      return ReceiveResult::kNothing;
    case RecordResult::kOversize:
      DebugLog("ipc: dropped a block of %zu bytes: too large\n", oversize);
      return ReceiveResult::kDropped;
    case RecordResult::kClosed:
    case RecordResult::kFailed:
      Close();
      return ReceiveResult::kClosed;
    case RecordResult::kRecord:
      break;
  }
  ParseError error = ParseBlock(record.data(), record.size(), block);
  // A malformed block is skipped but the connection stays open, so the caller can keep reading.
  if (error != ParseError::kNone) {
    DebugLog("ipc: dropped a block of %zu bytes: %s\n", record.size(), ParseErrorText(error));
    return ReceiveResult::kDropped;
  }
  return ReceiveResult::kBlock;
}

}  // namespace plat::ipc
