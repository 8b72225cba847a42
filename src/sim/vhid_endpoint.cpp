/*
 * Publishes one virtual HID interface on a bus folder as a listening Unix stream socket plus a
 * JSON identity file, and serves every host that connects. Plug binds the socket and then writes
 * the identity atomically; Unplug removes both and drops all connections. The event loop calls
 * AppendPollFds before poll() and HandlePoll after it with the same slice: the listener first,
 * then one entry per connection in connections_ order. Receive cuts incoming bytes into
 * length-prefixed messages and passes output reports to the handler, while Send and Flush queue
 * and drain outgoing bytes. A failing connection is only marked closing and is removed at the end
 * of the round by CloseMarked; plugGeneration_ changes on every plug and unplug.
 */
#include "sim/vhid_endpoint.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <json/value.h>
#include <json/writer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sim {
namespace {

// Two lowercase hex digits per byte, high nibble first: {0x0A, 0xFF} gives "0aff", and an empty
// vector gives an empty string.
std::string HexText(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : bytes) {
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0x0F]);
  }
  return text;
}

// Temporary file, then rename: a host never reads a half-written identity. The bus is a runtime
// folder, so no flush to disk is needed.
bool WriteReplacing(const std::string& path, const std::string& temp, const std::string& text) {
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // A short write (n == 0, or an error other than EINTR) leaves done below the size, so the
  // temporary file is removed and any existing target stays untouched.
  bool ok = close(fd) == 0 && done == text.size();
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

// The name becomes a file name in the bus folder, so '/' and every character outside the set make
// it invalid; a leading '.' is refused too, which keeps names apart from the hidden
// ".NAME.json.tmp" files Plug writes.
bool IsValidBusName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() > 64) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

VhidEndpoint::VhidEndpoint(std::string busFolder, VhidIdentity identity)
    : folder_(std::move(busFolder)), identity_(std::move(identity)) {
  // Only one trailing slash is removed, so paths join as "folder/NAME..." without a doubled slash;
  // "/" alone becomes empty, which puts the files at the root.
  if (!folder_.empty() && folder_.back() == '/') folder_.pop_back();
}

VhidEndpoint::~VhidEndpoint() { Unplug(); }

std::string VhidEndpoint::JsonPath() const { return folder_ + "/" + identity_.name + ".json"; }
std::string VhidEndpoint::SocketPath() const { return folder_ + "/" + identity_.name + ".sock"; }

std::string VhidEndpoint::IdentityJson() const {
  Json::Value value(Json::objectValue);
  value["vid"] = identity_.vendorId;
  value["pid"] = identity_.productId;
  value["version"] = identity_.version;
  value["interface"] = identity_.interfaceNumber;
  value["name"] = identity_.name;
  value["descriptor"] = HexText(identity_.descriptor);
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

bool VhidEndpoint::Plug(std::string* error) {
  if (plugged()) return true;
  auto fail = [error](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  if (!IsValidBusName(identity_.name)) return fail("bad device name");
  const std::string socketPath = SocketPath();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must hold the path and its terminating zero, so a path of exactly sizeof(sun_path)
  // characters is already too long.
  if (socketPath.size() >= sizeof(address.sun_path)) return fail("bus path too long");
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);

  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
  unlink(socketPath.c_str());  // left over by a process that did not unplug
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(fd, 16) != 0) {
    // errno is saved before close() can overwrite it.
    const int saved = errno;
    close(fd);
    return fail(std::string("cannot listen on ") + socketPath + ": " + std::strerror(saved));
  }
  // The temporary file sits in the same folder, so rename() replaces NAME.json in one step.
  const std::string temp = folder_ + "/." + identity_.name + ".json.tmp";
  if (!WriteReplacing(JsonPath(), temp, IdentityJson())) {
    close(fd);
    unlink(socketPath.c_str());
    return fail("cannot write " + JsonPath());
  }
  // listenFd_ is set only after both steps succeed, so plugged() stays false after any failure.
  listenFd_ = fd;
  ++plugGeneration_;
  return true;
}

void VhidEndpoint::Unplug() {
  if (!plugged()) return;
  // The identity file goes first, so a host scanning the folder stops finding the device before
  // its socket disappears.
  unlink(JsonPath().c_str());
  unlink(SocketPath().c_str());
  close(listenFd_);
  listenFd_ = -1;
  for (Connection& connection : connections_) close(connection.fd);
  connections_.clear();
  ++plugGeneration_;
}

// HandlePoll relies on this layout: the listener, then the connections in vector order. POLLOUT is
// asked for only while a connection has queued output; otherwise a writable socket would wake poll
// on every round.
void VhidEndpoint::AppendPollFds(std::vector<pollfd>& fds) const {
  if (!plugged()) return;
  fds.push_back({listenFd_, POLLIN, 0});
  for (const Connection& connection : connections_) {
    short events = POLLIN;
    if (!connection.out.empty()) events |= POLLOUT;
    fds.push_back({connection.fd, events, 0});
  }
}

void VhidEndpoint::HandlePoll(const pollfd* fds, size_t count, const OutputHandler& onOutput) {
  if (!plugged() || count == 0 || fds[0].fd != listenFd_) return;
  const uint64_t generation = plugGeneration_;
  // Connections accepted after the slice was built are not in it.
  const size_t known = std::min(count - 1, connections_.size());
  for (size_t i = 0; i < known; ++i) {
    const pollfd& entry = fds[i + 1];
    Connection& connection = connections_[i];
    // An fd mismatch means the vector changed since the slice was built, so that entry is skipped
    // rather than applied to the wrong connection.
    if (entry.fd != connection.fd || entry.revents == 0) continue;
    if (entry.revents & POLLOUT) Flush(connection);
    if (entry.revents & (POLLIN | POLLHUP | POLLERR)) {
      Receive(connection, onOutput);
      if (plugGeneration_ != generation) return;  // the handler unplugged the device
    }
  }
  // Accept runs after the loop, so new connections pushed onto the end of connections_ are never
  // matched against this round's slice; CloseMarked then removes every connection marked during
  // the round, including one whose hello failed.
  if (fds[0].revents & POLLIN) Accept();
  CloseMarked();
}

void VhidEndpoint::Accept() {
  for (;;) {
    // Takes every pending connection in one round, until accept4 fails; each gets the identity
    // JSON as its first message.
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;  // EAGAIN, or a connection that went away before we took it
    }
    connections_.push_back(Connection{fd, {}, {}, false});
    const std::string hello = IdentityJson();
    Send(connections_.back(), vhid::kMsgHello, reinterpret_cast<const uint8_t*>(hello.data()),
         hello.size());
  }
}

// Reads until the socket would block, ends or fails, then parses whole messages from
// connection.in. A read shorter than the buffer means the socket is drained, which saves a recv
// that would only return EAGAIN.
void VhidEndpoint::Receive(Connection& connection, const OutputHandler& onOutput) {
  const uint64_t generation = plugGeneration_;
  char buffer[16384];
  for (;;) {
    ssize_t n = recv(connection.fd, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // n == 0 is end of stream; both it and hard errors mark the connection for CloseMarked, yet
    // bytes already buffered are still parsed below.
    if (n <= 0) {
      connection.closing = true;
      break;
    }
    connection.in.append(buffer, static_cast<size_t>(n));
    if (static_cast<size_t>(n) < sizeof(buffer)) break;
  }
  // Whole messages: 4-byte little-endian length, then type and payload.
  size_t position = 0;
  while (connection.in.size() - position >= 4) {
    const auto* head = reinterpret_cast<const uint8_t*>(connection.in.data() + position);
    // Example: bytes 05 00 00 00 give length 5, one type byte and four payload bytes. head[3] is
    // widened first so that shifting it by 24 stays within uint32_t.
    const uint32_t length = head[0] | (head[1] << 8) | (head[2] << 16) | (uint32_t{head[3]} << 24);
    // An oversized length ruins the framing, so the buffer is dropped and the connection closed
    // instead of waiting for that many bytes.
    if (length > vhid::kMaxMessage) {
      connection.closing = true;
      connection.in.clear();
      return;
    }
    // An incomplete message stays buffered for the next read.
    if (connection.in.size() - position - 4 < length) break;
    const uint8_t* body = head + 4;
    position += 4 + length;
    // Zero-length messages and every type other than output are consumed and ignored.
    if (length >= 1 && body[0] == vhid::kMsgOutput) {
      // The handler may send on this connection or unplug everything: copy the report first.
      std::vector<uint8_t> report(body + 1, body + length);
      onOutput(report.data(), report.size());
      // After an unplug connections_ has been cleared, so `connection` no longer exists and must
      // not be touched, not even to erase its buffer.
      if (plugGeneration_ != generation) return;
    }
  }
  connection.in.erase(0, position);
}

void VhidEndpoint::Send(Connection& connection, uint8_t type, const uint8_t* payload,
                        size_t length) {
  if (connection.closing) return;
  // The length prefix counts the type byte: a 3-byte payload gives total 4, written as 04 00 00
  // 00, followed by the type.
  const uint32_t total = static_cast<uint32_t>(length + 1);
  std::string message;
  message.reserve(4 + total);
  for (int i = 0; i < 4; ++i) message.push_back(static_cast<char>((total >> (8 * i)) & 0xFF));
  message.push_back(static_cast<char>(type));
  message.append(reinterpret_cast<const char*>(payload), length);
  // Queued bytes must go out first to keep message order, so the new message is appended whole, or
  // dropped whole when the queue would pass kMaxQueuedOutput; it is never split.
  if (!connection.out.empty()) {
    if (connection.out.size() + message.size() <= vhid::kMaxQueuedOutput) connection.out += message;
    return;
  }
  size_t done = 0;
  while (done < message.size()) {
    ssize_t n = send(connection.fd, message.data() + done, message.size() - done,
                     MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    // The socket would block: the unsent rest is queued, and the next AppendPollFds asks for
    // POLLOUT.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      connection.closing = true;
      return;
    }
    done += static_cast<size_t>(n);
  }
  if (done < message.size()) connection.out.assign(message, done, std::string::npos);
}

void VhidEndpoint::Flush(Connection& connection) {
  // Drains until the queue is empty or the socket would block; a failed send discards the queue
  // and marks the connection closing.
  while (!connection.out.empty()) {
    ssize_t n = send(connection.fd, connection.out.data(), connection.out.size(),
                     MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      connection.closing = true;
      connection.out.clear();
      return;
    }
    connection.out.erase(0, static_cast<size_t>(n));
  }
}

void VhidEndpoint::SendInput(const uint8_t* report, size_t length) {
  // Connections already marked closing are skipped inside Send.
  for (Connection& connection : connections_) Send(connection, vhid::kMsgInput, report, length);
}

void VhidEndpoint::CloseMarked() {
  // The index advances only when nothing was erased, because erase moves the next connection into
  // slot i.
  for (size_t i = 0; i < connections_.size();) {
    if (connections_[i].closing) {
      close(connections_[i].fd);
      connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace sim
