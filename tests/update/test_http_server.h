// A small HTTP server on 127.0.0.1 for the client's tests: one thread, one connection at a time,
// every request recorded byte for byte. Stopping wakes every wait through an eventfd, so a test
// never hangs on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace update_test {

struct ReceivedRequest {
  std::string head;  // request line and header lines up to and including the empty line
  std::string body;  // the bytes after the head, as many as Content-Length said
};

class TestHttpServer {
 public:
  // Returns the raw bytes to answer with, or nothing to never answer (the connection is then held
  // until the client closes it or the server stops).
  using Handler = std::function<std::optional<std::string>(const ReceivedRequest&)>;

  explicit TestHttpServer(Handler handler);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  uint16_t Port() const { return port_; }
  // "http://127.0.0.1:PORT" followed by path.
  std::string Url(std::string_view path) const;
  std::vector<ReceivedRequest> Requests() const;

  // A complete answer with Content-Length and "Connection: close".
  static std::string Response(int status, std::string_view body,
                              std::string_view contentType = "application/json");

 private:
  void Run();
  void Serve(int connection);
  // Waits until fd is ready for `events`; false when the server is stopping or the wait failed.
  bool WaitFor(int fd, short events);
  bool SendAll(int connection, std::string_view bytes);

  Handler handler_;
  int listener_ = -1;
  int wake_ = -1;
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 that refuses connections: bound, never listening, held while this lives.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

using ScopedEnv = testing_support::ScopedEnv;

// Clears every proxy variable while it lives, so requests go where the test says.
class NoProxyVariables {
 public:
  NoProxyVariables();

 private:
  std::vector<std::unique_ptr<ScopedEnv>> cleared_;
};

}  // namespace update_test
