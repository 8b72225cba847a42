/*
 * Wrappers over UNIX-domain SOCK_SEQPACKET sockets, where each send is one record that the
 * receiver gets whole. ConnectRecordSocket builds its address with FillUnixAddress. ReceiveRecord
 * never blocks and sorts every outcome into a RecordResult. SendRecord keeps polling for room
 * until one shared deadline runs out.
 */
#include "plat/ipc/socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plat/hid/poll_wait.h"
#include "plat/ipc/block.h"

namespace plat::ipc {

bool FillUnixAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  // Zeroing first and keeping the size below sun_path's leaves room for the copied terminating
  // NUL; an empty path is refused.
  if (path.empty() || path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

int ConnectRecordSocket(const std::string& path) {
  sockaddr_un address;
  if (!FillUnixAddress(path, &address)) return -1;
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // On failure the descriptor is closed so it does not leak, and the caller sees only -1.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool PeerCredentials(int fd, uid_t* uid, pid_t* pid) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  // A failed or short read of the peer's ucred is refused; pid may be null when only the uid is
  // wanted.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      length != sizeof credentials) {
    return false;
  }
  *uid = credentials.uid;
  if (pid) *pid = credentials.pid;
  return true;
}

RecordResult ReceiveRecord(int fd, std::vector<uint8_t>* record, size_t* oversizeLength) {
  // One byte of room beyond the largest record; MSG_TRUNC makes recv report the true length of
  // a longer one, whose rest the kernel discards.
  record->resize(kMaxRecord + 1);
  ssize_t length;
  do {
    length = recv(fd, record->data(), record->size(), MSG_DONTWAIT | MSG_TRUNC);
  } while (length < 0 && errno == EINTR);
  if (length < 0) {
    record->clear();
    if (errno == EAGAIN || errno == EWOULDBLOCK) return RecordResult::kNothing;
    return errno == ECONNRESET ? RecordResult::kClosed : RecordResult::kFailed;
  }
  // A zero return is taken as the peer having ended the connection.
  if (length == 0) {
    record->clear();
    return RecordResult::kClosed;
  }
  if (static_cast<size_t>(length) > kMaxRecord) {
    record->clear();
    if (oversizeLength) *oversizeLength = static_cast<size_t>(length);
    return RecordResult::kOversize;
  }
  record->resize(static_cast<size_t>(length));
  return RecordResult::kRecord;
}

bool SendRecord(int fd, const std::vector<uint8_t>& record, uint32_t timeoutMs) {
  // One deadline covers the whole call, so repeated waits together stay within timeoutMs.
  hid::Deadline deadline(timeoutMs);
  for (;;) {
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE signal.
    ssize_t sent = send(fd, record.data(), record.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(record.size())) return true;
    if (sent >= 0) return false;  // a record socket never sends part of a record
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (hid::WaitForDescriptor(fd, POLLOUT, deadline, nullptr, 0) != hid::WaitResult::kReady) {
      return false;
    }
  }
}

}  // namespace plat::ipc
