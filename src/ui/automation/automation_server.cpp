/*
 * Serves automation requests over a UNIX stream socket. An accept thread takes connections from
 * the same user, and each client gets a thread that splits its input into lines and writes one
 * compact JSON answer per line. Commands are posted to the window thread, and the client thread
 * blocks until they finish or stop_ is set. Stop clears alive_, sets stop_, joins the accept
 * thread, then shuts down and joins every client before closing and unlinking the socket.
 */
#include "ui/automation/automation_server.h"

#include <json/writer.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "plat/debug_log.h"
#include "plat/json_file.h"
#include "ui/automation/automation_commands.h"

namespace ui::automation {

// Owned by clients_; its thread holds a raw pointer, which stays valid because reaping joins the
// thread before the Client is freed. The thread sets finished as its last step.
struct AutomationServer::Client {
  int fd = -1;
  std::thread thread;
  std::atomic<bool> finished{false};
};

namespace {

// An empty indentation writes the value on one line, which the one-answer-per-line protocol needs;
// newlines inside strings are escaped by JSON.
std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

// The zeroed struct supplies the terminating null, so the path must be shorter than sun_path; an
// empty path is refused.
bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.data(), path.size());
  return true;
}

// True when a socket file at the path has nobody listening on it (left by an ended run).
bool IsStaleSocket(const std::string& path) {
  struct stat info;
  // lstat keeps a symlink from counting as a socket. Only a refused connect counts as stale; a
  // successful connect or any other error leaves the file in place, and bind then fails.
  if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  sockaddr_un address;
  if (!FillAddress(path, &address)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool refused = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                       errno == ECONNREFUSED;
  close(fd);
  return refused;
}

bool SameUser(int fd) {
  ucred peer;
  socklen_t length = sizeof peer;
  // SO_PEERCRED gives the peer's credentials from connect time; a failed query rejects the peer.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
  return peer.uid == geteuid();
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  plat::DebugLog("automation: %s\n", error ? error->c_str() : text.c_str());
}

}  // namespace

AutomationServer::AutomationServer(AutomationTarget* target, PostToWindowThread post)
    : target_(target), post_(std::move(post)) {}

AutomationServer::~AutomationServer() { Stop(); }

bool AutomationServer::Start(const std::string& socketPath, std::string* error) {
  Stop();
  sockaddr_un address;
  if (!FillAddress(socketPath, &address)) {
    SetError(error, "socket path empty or too long: " + socketPath);
    return false;
  }
  if (IsStaleSocket(socketPath)) unlink(socketPath.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    SetError(error, std::string("socket: ") + strerror(errno));
    return false;
  }
  // The socket file takes the socket's own mode (less the umask) at bind time, so it is never
  // reachable by others, not even for a moment; chmod afterwards covers odd file systems.
  fchmod(fd, 0600);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    SetError(error, "bind " + socketPath + ": " + strerror(errno));
    close(fd);
    return false;
  }
  chmod(socketPath.c_str(), 0600);
  if (listen(fd, 8) != 0) {
    SetError(error, std::string("listen: ") + strerror(errno));
    close(fd);
    // bind has already created the socket file, so a failed listen removes it again.
    unlink(socketPath.c_str());
    return false;
  }
  listenFd_ = fd;
  path_ = socketPath;
  stop_.Reset();
  // Each start gets a fresh flag, so tasks queued by an earlier run keep their own flag, which
  // that run's Stop set to false.
  alive_ = std::make_shared<std::atomic<bool>>(true);
  acceptor_.Start([this](plat::Worker::StartBlock& block) { AcceptLoop(block); }, this);
  return true;
}

void AutomationServer::Stop() {
  // listenFd_ below zero marks a stopped server, so a second Stop returns at once.
  if (listenFd_ < 0) return;
  // Cleared first so that commands still queued on the window thread skip the target from now on.
  if (alive_) alive_->store(false);
  stop_.Set();
  // The accept thread is joined before the clients are reaped, so no client can be added after the
  // final sweep.
  acceptor_.Stop(plat::kInfinite);
  ReapClients(true);
  close(listenFd_);
  listenFd_ = -1;
  unlink(path_.c_str());
}

size_t AutomationServer::ClientCount() const {
  std::lock_guard lock(clientsMutex_);
  size_t count = 0;
  for (const auto& client : clients_) count += client->finished ? 0 : 1;
  return count;
}

void AutomationServer::ReapClients(bool all) {
  std::list<std::unique_ptr<Client>> ended;
  {
    std::lock_guard lock(clientsMutex_);
    for (auto it = clients_.begin(); it != clients_.end();) {
      if (all || (*it)->finished) {
        // With all, shutdown wakes a thread blocked on the socket; finished clients have already
        // shut theirs down.
        if (all) shutdown((*it)->fd, SHUT_RDWR);
        ended.push_back(std::move(*it));
        it = clients_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Joins and closes happen after the lock is released, so the accept loop and ClientCount are not
  // held up by a thread still finishing. Each descriptor is closed only after its thread has
  // joined, so no thread uses a closed number.
  for (auto& client : ended) {
    if (client->thread.joinable()) client->thread.join();
    close(client->fd);
  }
}

void AutomationServer::AcceptLoop(plat::Worker::StartBlock& block) {
  for (;;) {
    pollfd fds[2] = {{block.stop.fd(), POLLIN, 0}, {listenFd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (block.stop.IsSet() || stop_.IsSet()) break;
    // Finished clients are joined here, on each wake-up of this loop, not at the moment they end.
    ReapClients(false);
    if (!(fds[1].revents & POLLIN)) continue;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    if (!SameUser(fd)) {
      close(fd);
      continue;
    }
    auto client = std::make_unique<Client>();
    client->fd = fd;
    Client* raw = client.get();
    // The thread is created while the lock is held, so ReapClients never sees this entry before
    // its thread member is set.
    std::lock_guard lock(clientsMutex_);
    clients_.push_back(std::move(client));
    raw->thread = std::thread([this, raw] { ServeClient(raw); });
  }
}

bool AutomationServer::WriteLine(int fd, const std::string& text) {
  std::string line = text + "\n";
  size_t sent = 0;
  while (sent < line.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE failure instead of a SIGPIPE.
    ssize_t n = send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The socket is non-blocking, so when its buffer is full this waits for room or for Stop,
    // whichever comes first.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd fds[2] = {{stop_.fd(), POLLIN, 0}, {fd, POLLOUT, 0}};
      if (poll(fds, 2, -1) < 0 && errno != EINTR) return false;
      if (stop_.IsSet()) return false;
      continue;
    }
    return false;
  }
  return true;
}

void AutomationServer::ServeClient(Client* client) {
  std::string buffer;
  char chunk[4096];
  bool open = true;
  while (open && !stop_.IsSet()) {
    // Answer every complete line already read, in order.
    size_t newline;
    while ((newline = buffer.find('\n')) != std::string::npos) {
      // A newline found after more than kMaxLineBytes bytes leaves the line in the buffer for the
      // size check below to refuse; a line of exactly 1048576 bytes is still accepted.
      if (newline > kMaxLineBytes) break;  // refused below
      std::string line = buffer.substr(0, newline);
      buffer.erase(0, newline + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      bool quitAfter = false;
      Json::Value answer = Answer(line, &quitAfter);
      // A null answer means Stop interrupted the command, so nothing is written.
      if (stop_.IsSet() && answer.isNull()) break;
      if (!WriteLine(client->fd, CompactJson(answer))) {
        open = false;
        break;
      }
      // Quit is posted only after the answer was written, so the client gets it before the program
      // ends; alive keeps a Quit that runs after Stop from reaching the target.
      if (quitAfter) {
        AutomationTarget* target = target_;
        auto alive = alive_;
        post_([target, alive] {
          if (alive->load()) target->Quit();
        });
      }
    }
    if (!open || stop_.IsSet()) break;
    const size_t pending = buffer.find('\n');
    // Example: 2 MiB with no newline, or with the first newline past byte 1048576, is refused and
    // the client is disconnected; shorter input keeps being read.
    if (buffer.size() > kMaxLineBytes && (pending == std::string::npos || pending > kMaxLineBytes)) {
      WriteLine(client->fd, CompactJson(ErrorAnswer(Status::kBadRequest, "request line too long")));
      break;
    }
    pollfd fds[2] = {{stop_.fd(), POLLIN, 0}, {client->fd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (stop_.IsSet()) break;
    // POLLHUP and POLLERR also lead to recv, whose 0 or error result then ends the loop.
    if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t n = recv(client->fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      buffer.append(chunk, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      open = false;  // the client went away; the program goes on
    }
  }
  // The client sees the end at once (a refused line, a failed write); the descriptor itself is
  // closed when the finished client is reaped.
  shutdown(client->fd, SHUT_RDWR);
  client->finished = true;
}

bool AutomationServer::OnWindowThread(std::function<void(AutomationTarget&)> fn, bool* nested) {
  struct State {
    plat::Event done{plat::Event::Reset::kManual};
    plat::Event nested{plat::Event::Reset::kManual};
    std::atomic<int> phase{0};  // 1 while the command runs, 2 after
  };
  auto state = std::make_shared<State>();
  AutomationTarget* target = target_;
  auto alive = alive_;
  // alive is read when the task runs, so fn is skipped once Stop has begun, but done is still set
  // and the waiter wakes.
  const bool posted = post_([target, alive, state, fn = std::move(fn)] {
    state->phase = 1;
    if (alive->load()) fn(*target);
    state->phase = 2;
    state->done.Set();
  });
  if (!posted) return false;
  if (nested) {
    // Tasks run in posting order, so this one runs before the command has returned only when
    // the command runs a nested loop (a modal window it opened): the command has then done what
    // it does at once, and the client may go on (and close that window).
    *nested = false;
    post_([state] {
      if (state->phase == 1) state->nested.Set();
    });
    // A wake-up by done or nested counts as success; one by stop_ returns false while the command
    // may still be queued or running.
    const int woken = plat::WaitAny({&state->done, &state->nested, &stop_}, plat::kInfinite);
    *nested = woken == 1;
    return woken == 0 || woken == 1;
  }
  return plat::WaitAny({&state->done, &stop_}, plat::kInfinite) == 0;
}

Json::Value AutomationServer::Answer(const std::string& line, bool* quitAfter) {
  Json::Value request = plat::ParseJson(line);
  // A line that is not a JSON object gets no "id", since there is none to copy.
  if (!request.isObject()) return ErrorAnswer(Status::kBadRequest, "not a JSON object");
  Json::Value answer;
  const Json::Value& op = request["op"];
  if (op.isString() && op.asString() == "wait") {
    answer = RunWait(request);
  } else if (op.isString() && op.asString() == "quit") {
    answer = Json::Value(Json::objectValue);
    answer["ok"] = true;
    *quitAfter = true;
  } else {
    // The answer is filled on the window thread; shared so a late task never writes freed memory.
    auto result = std::make_shared<Json::Value>();
    bool nested = false;
    if (!OnWindowThread([request, result](AutomationTarget& target) { *result = RunCommand(target, request); },
                        &nested)) {
      // When stopped, an empty value tells ServeClient to write nothing; otherwise post_ refused
      // the task.
      if (stop_.IsSet()) return {};
      return ErrorAnswer(Status::kNoWindow, "the window thread is not running");
    }
    if (nested) {
      // The action opened a modal window; it was checked and started, and is still running.
      answer = Json::Value(Json::objectValue);
      answer["ok"] = true;
    } else {
      answer = *result;
    }
  }
  // "id" is copied back as it came, of any JSON type, so a client can match answers to requests.
  if (request.isMember("id")) answer["id"] = request["id"];
  return answer;
}

Json::Value AutomationServer::RunWait(const Json::Value& request) {
  int64_t timeoutMs = kDefaultWaitMs;
  Json::Value error;
  if (!ReadWaitTimeout(request, &timeoutMs, &error)) return error;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    auto result = std::make_shared<Json::Value>();
    auto met = std::make_shared<bool>(false);
    if (!OnWindowThread([request, result, met](AutomationTarget& target) {
          *met = WaitConditionMet(target, request, result.get());
        })) {
      if (stop_.IsSet()) return {};
      return ErrorAnswer(Status::kNoWindow, "the window thread is not running");
    }
    if (*met) return *result;
    // A malformed request or an attribute the control does not have never comes right; a
    // missing window or control may still appear, so those keep waiting.
    const std::string error = (*result)["error"].asString();
    // Every other failure, and a mismatch (an answer with no "error"), keeps polling until the
    // deadline.
    if (error.rfind("bad-request", 0) == 0 || error.rfind("not-applicable", 0) == 0) return *result;
    const auto now = std::chrono::steady_clock::now();
    // With timeout_ms 0 the condition is checked once, and the timeout follows at once if it is
    // not met.
    if (now >= deadline) {
      std::string detail = "\"" + plat::JsonString(request["attr"]) + "\" of \"" + plat::JsonString(request["name"]) + "\"";
      detail += error.empty() ? " did not reach the value" : " (" + error + ")";
      return ErrorAnswer(Status::kTimeout, detail);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    // Sleeps at most kWaitPollMs (20 ms), less near the deadline; a set stop_ ends the wait with a
    // null answer.
    if (stop_.Wait(static_cast<uint32_t>(std::min<int64_t>(left, kWaitPollMs)))) return {};
  }
}

std::string AutomationSocketFromArgs(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    std::string arg = argv[i];
    if (arg == "--automation" && i + 1 < argc && argv[i + 1]) return argv[i + 1];
    // 13 is the length of "--automation="; an empty value there returns empty, as if the option
    // were absent.
    if (arg.rfind("--automation=", 0) == 0) return arg.substr(13);
  }
  return {};
}

}  // namespace ui::automation
