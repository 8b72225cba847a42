/*
 * Implements the loopback HTTP server and the port and environment helpers declared in the header.
 * The constructor binds a listener to a kernel-chosen port and starts one thread running Run. Run
 * accepts a connection and hands it to Serve, which reads one request, records it under the mutex,
 * asks the handler, sends or withholds the answer, and then closes the connection. Every blocking
 * step goes through WaitFor, which also polls the eventfd. The destructor writes to that eventfd
 * and nothing ever reads it, so from then on every current and later wait returns false and the
 * thread unwinds to join.
 */
#include "update/test_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace update_test {

namespace {

constexpr size_t kMaxHeadBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 4 * 1024 * 1024;

uint16_t BoundPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

int LoopbackSocket() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  return fd;
}

// Matches the name case-insensitively only right after a CRLF, so the request line never matches,
// then converts the following characters; for "\r\nContent-Length: 44\r\n" strtoul skips the space
// and yields 44. No such header means an empty body.
size_t ContentLength(std::string_view head) {
  static constexpr std::string_view kName = "\r\ncontent-length:";
  for (size_t at = 0; at + kName.size() <= head.size(); ++at) {
    if (strncasecmp(head.data() + at, kName.data(), kName.size()) == 0) {
      return std::strtoul(std::string(head.substr(at + kName.size(), 20)).c_str(), nullptr, 10);
    }
  }
  return 0;
}

}  // namespace

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = LoopbackSocket();
  listen(listener_, 8);
  port_ = BoundPort(listener_);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  thread_ = std::thread([this] { Run(); });
}

// The wake must come before join, and both descriptors close only after join, because the thread
// may still be polling them.
TestHttpServer::~TestHttpServer() {
  uint64_t one = 1;
  (void)!write(wake_, &one, sizeof(one));
  thread_.join();
  close(listener_);
  close(wake_);
}

std::string TestHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<ReceivedRequest> TestHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::string TestHttpServer::Response(int status, std::string_view body,
                                     std::string_view contentType) {
  return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: " +
         std::string(contentType) + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + std::string(body);
}

bool TestHttpServer::WaitFor(int fd, short events) {
  // With an infinite timeout, only readiness of fd or of the wake eventfd ends the wait; an
  // interrupted poll simply runs again.
  pollfd fds[2] = {{fd, events, 0}, {wake_, POLLIN, 0}};
  while (true) {
    int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || fds[1].revents != 0) return false;
    return fds[0].revents != 0;
  }
}

bool TestHttpServer::SendAll(int connection, std::string_view bytes) {
  while (!bytes.empty()) {
    if (!WaitFor(connection, POLLOUT)) return false;
    // MSG_NOSIGNAL makes writing to a client that already closed an error instead of a SIGPIPE
    // that would kill the test process.
    ssize_t written = send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

void TestHttpServer::Run() {
  while (WaitFor(listener_, POLLIN)) {
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) continue;
    Serve(connection);
    close(connection);
  }
}

void TestHttpServer::Serve(int connection) {
  std::string received;
  size_t headEnd = std::string::npos;
  // Until the blank line is seen, reading stops at 64 KiB. After that the goal becomes head plus
  // body, capped at 4 MiB of body: a 120-byte head with Content-Length 44 gives wanted 164.
  size_t wanted = kMaxHeadBytes;
  char chunk[16384];
  while (received.size() < wanted) {
    if (!WaitFor(connection, POLLIN)) return;
    ssize_t count = recv(connection, chunk, sizeof(chunk), MSG_DONTWAIT);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // A closed or failed connection ends reading; what arrived is still used if the head was
    // complete.
    if (count <= 0) break;
    received.append(chunk, static_cast<size_t>(count));
    // Anything but a request line (a TLS greeting, say) is refused at once.
    if (received[0] < 'A' || received[0] > 'Z') return;
    if (headEnd == std::string::npos) {
      size_t end = received.find("\r\n\r\n");
      if (end != std::string::npos) {
        headEnd = end + 4;
        wanted = headEnd + std::min(ContentLength(received.substr(0, headEnd)), kMaxBodyBytes);
      }
    }
  }
  // A request whose head never completed is neither recorded nor passed to the handler.
  if (headEnd == std::string::npos) return;
  ReceivedRequest request{received.substr(0, headEnd), received.substr(headEnd)};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
  }
  std::optional<std::string> answer = handler_(request);
  if (answer) {
    SendAll(connection, *answer);
    return;
  }
  // Never answer: hold the connection until the client gives up or the server stops.
  while (WaitFor(connection, POLLIN)) {
    ssize_t count = recv(connection, chunk, sizeof(chunk), MSG_DONTWAIT);
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) return;
  }
}

// The socket is bound but never listening, so connections are refused, and holding it keeps the
// port from being bound to anything else meanwhile.
ClosedPort::ClosedPort() : fd_(LoopbackSocket()), port_(BoundPort(fd_)) {}

ClosedPort::~ClosedPort() { close(fd_); }

NoProxyVariables::NoProxyVariables() {
  // Both spellings of each name are cleared, since the proxy lookup reads lower- and upper-case
  // variables.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    cleared_.push_back(std::make_unique<ScopedEnv>(name, nullptr));
  }
}

}  // namespace update_test
