/*
 * Implements the line-based automation client over a Unix stream socket. Connect opens the socket,
 * SendLine writes one newline-ended request, and ReadLine collects received bytes in buffer_ and
 * hands back one line at a time. Bytes after the first newline stay in buffer_ for the next
 * ReadLine; Close and Connect discard them. Call chains a send and a read and parses the answer as
 * JSON, so a request and its answer must each fit on one line.
 */
#include "automation_client.h"

#include <json/writer.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "plat/json_file.h"

namespace uitest {

AutomationClient::~AutomationClient() { Close(); }

bool AutomationClient::Connect(const std::string& path) {
  Close();
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zero-filled and at most size-1 bytes are copied, so the path stays terminated;
  // a longer path is cut short.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    Close();
    return false;
  }
  return true;
}

void AutomationClient::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  buffer_.clear();
}

bool AutomationClient::SendLine(const std::string& line) {
  std::string text = line + "\n";
  // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE; a partial send
  // counts as failure.
  return send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

std::string AutomationClient::ReadLine(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      std::string line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // A line already buffered is returned above even when time is up or the socket is closed.
    if (left <= 0 || fd_ < 0) return {};
    pollfd p{fd_, POLLIN, 0};
    // A timeout or interrupted poll loops back and recomputes the time left.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[4096];
    ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    // recv returning 0 is an orderly close by the server.
    if (n == 0) closedByServer_ = true;
    if (n <= 0) return {};
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

Json::Value AutomationClient::Call(const Json::Value& request, int timeoutMs) {
  Json::StreamWriterBuilder builder;
  // Empty indentation keeps the JSON on one line, which the newline-framed protocol needs.
  builder["indentation"] = "";
  return Call(Json::writeString(builder, request), timeoutMs);
}

Json::Value AutomationClient::Call(const std::string& requestText, int timeoutMs) {
  if (!SendLine(requestText)) return {};
  std::string line = ReadLine(timeoutMs);
  // An empty line, from a timeout or a close, yields a null value.
  if (line.empty()) return {};
  return plat::ParseJson(line);
}

}  // namespace uitest
