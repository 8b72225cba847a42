#include "plat/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "plat/debug_log.h"
#include "plat/ipc/socket.h"
#include "plat/paths.h"

namespace plat {
namespace {

constexpr char kActivateRequest[] = "activate\n";

}  // namespace

SingleInstance::SingleInstance(std::string folder, std::string name)
    : folder_(folder.empty() ? RuntimeFolder() : std::move(folder)),
      name_(name.empty() ? kAppKeyName : std::move(name)) {
  if (folder_.back() != '/') folder_.push_back('/');
}

SingleInstance::~SingleInstance() { Release(); }

std::string SingleInstance::LockPath() const { return folder_ + name_ + ".lock"; }
std::string SingleInstance::SocketPath() const { return folder_ + name_ + ".sock"; }

SingleInstance::Outcome SingleInstance::Claim(std::function<void()> onActivate) {
  Release();
  lockFd_ = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) {
    DebugLog("single instance: cannot open %s (errno %d)\n", LockPath().c_str(), errno);
    return Outcome::kFailed;
  }
  // The kernel drops the lock with its process, so a crashed run leaves nothing that blocks.
  if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    close(lockFd_);
    lockFd_ = -1;
    // The owner may still be setting up its socket: try for a short while.
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (NotifyOwner()) return Outcome::kOtherNotified;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Outcome::kFailed;
  }
  onActivate_ = std::move(onActivate);
  if (!Listen()) return Outcome::kFirst;  // still the only instance, just not reachable
  return Outcome::kFirst;
}

bool SingleInstance::NotifyOwner() const {
  sockaddr_un address;
  if (!ipc::FillUnixAddress(SocketPath(), &address)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              send(fd, kActivateRequest, sizeof kActivateRequest - 1, MSG_NOSIGNAL) ==
                  static_cast<ssize_t>(sizeof kActivateRequest - 1);
  close(fd);
  return sent;
}

bool SingleInstance::Listen() {
  sockaddr_un address;
  if (!ipc::FillUnixAddress(SocketPath(), &address)) return false;
  unlink(SocketPath().c_str());  // left by a crashed run; we hold the lock, so it is stale
  listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0) return false;
  mode_t old = umask(0077);
  int bound = bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  umask(old);
  if (bound != 0 || listen(listenFd_, 8) != 0) {
    DebugLog("single instance: cannot listen on %s (errno %d)\n", SocketPath().c_str(), errno);
    close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  int listenFd = listenFd_;
  listener_.Start([this, listenFd](Worker::StartBlock& block) {
    pollfd fds[2] = {{block.stop.fd(), POLLIN, 0}, {listenFd, POLLIN, 0}};
    for (;;) {
      if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (fds[0].revents & POLLIN) return;
      if (!(fds[1].revents & POLLIN)) continue;
      int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // Any connection from a later start is a request to come to the front; wait briefly for
      // its line so a client that only probes does not count.
      pollfd in{client, POLLIN, 0};
      char buffer[32];
      if (poll(&in, 1, 500) == 1 && recv(client, buffer, sizeof buffer, 0) > 0 && onActivate_) {
        onActivate_();
      }
      close(client);
    }
  });
  return true;
}

void SingleInstance::Release() {
  listener_.Stop(kInfinite);
  if (listenFd_ >= 0) {
    close(listenFd_);
    listenFd_ = -1;
    unlink(SocketPath().c_str());
  }
  if (lockFd_ >= 0) {
    close(lockFd_);  // releases the lock
    lockFd_ = -1;
  }
}

}  // namespace plat
