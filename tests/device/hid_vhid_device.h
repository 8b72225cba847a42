// A tiny vhid device for tests: listens on BUS/NAME.sock, publishes BUS/NAME.json, greets every
// connection with HELLO, records the output reports it receives and sends input reports to every
// open connection. One server thread; everything it does is woken by an eventfd, so it stops at once.
#pragma once

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plat/file_util.h"
#include "plat/hid/vhid.h"

namespace hidtest {

// Reference descriptors (the simulator's keyboard and headset).
inline const std::vector<uint8_t> kKeyboardDescriptor = {
    0x05, 0x01, 0x09, 0x80, 0xa1, 0x01, 0x85, 0x01, 0x19, 0x81, 0x29, 0x83, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x95, 0x05, 0x81, 0x01, 0xc0,
    0x05, 0x01, 0x09, 0x06, 0xa1, 0x01, 0x85, 0x02, 0x05, 0x07, 0x19, 0xe0, 0x29, 0xe7, 0x15, 0x00,
    0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x26, 0xff,
    0x00, 0x19, 0x00, 0x2a, 0xff, 0x00, 0x81, 0x00, 0xc0,
    0x05, 0x0c, 0x09, 0x01, 0xa1, 0x01, 0x85, 0x03, 0x15, 0x00, 0x26, 0xff, 0x7f, 0x19, 0x00, 0x2a,
    0xff, 0x7f, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xc0,
    0x06, 0x1c, 0xff, 0x09, 0x92, 0xa1, 0x01, 0x85, 0x04, 0x09, 0x01, 0x15, 0x00, 0x26, 0xff, 0x00,
    0x75, 0x08, 0x95, 0x3f, 0x81, 0x02, 0x09, 0x02, 0x95, 0x3f, 0x91, 0x02, 0xc0};

inline const std::vector<uint8_t> kHeadsetDescriptor = {
    0x05, 0x0c, 0x09, 0x01, 0xa1, 0x01,
    0x85, 0x01, 0x15, 0x00, 0x25, 0x01, 0x09, 0xe9, 0x09, 0xea, 0x09, 0xe2, 0x75, 0x01, 0x95, 0x03,
    0x81, 0x02, 0x95, 0x05, 0x81, 0x01,
    0x85, 0x04, 0x06, 0x1c, 0xff, 0x09, 0x01, 0x15, 0x00, 0x26, 0xff, 0x00, 0x75, 0x08, 0x95, 0x3f,
    0x81, 0x02, 0x09, 0x02, 0x95, 0x3f, 0x91, 0x02,
    0x85, 0xff, 0x09, 0x03, 0x95, 0x10, 0x91, 0x02,
    0xc0};

class VhidDevice {
 public:
  struct Options {
    bool sendHello = true;
    // When false, Serve never polls client sockets, so ReadClient never runs. Sent bytes pile up
    // in the socket buffer, and a client that hangs up is never removed from clients_.
    bool readOutputs = true;  // false: a stalled device that never takes what the host sends
  };

  VhidDevice(std::string bus, std::string name, plat::hid::NodeInfo info)
      : VhidDevice(std::move(bus), std::move(name), std::move(info), Options()) {}
  VhidDevice(std::string bus, std::string name, plat::hid::NodeInfo info, Options options)
      : bus_(std::move(bus)), name_(std::move(name)), info_(std::move(info)), options_(options) {
    // Serve's poll waits on this eventfd at index 0, so any write of a nonzero count makes poll
    // return.
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", SocketPath().c_str());
    // bind fails if a socket file from an earlier run is still at this path, so the old file is
    // removed first.
    unlink(SocketPath().c_str());
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 16);
    // The identity is written only after listen, so a host that sees the JSON can connect at once.
    // Its connection waits in the backlog of 16 until Serve accepts it.
    plat::WriteFileAtomic(JsonPath(), plat::hid::VhidIdentityJson(info_, name_));
    // The thread starts last, once every member it touches has been set up.
    thread_ = std::thread([this] { Serve(); });
  }

  ~VhidDevice() {
    Unplug();
    // Unplug has already written to wake_; this second write only raises the eventfd counter, so
    // poll still returns if Serve has not yet drained it.
    uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
    thread_.join();
    // wake_ is closed only after join, because Serve reads it until it returns.
    close(wake_);
  }

  std::string SocketPath() const { return bus_ + "/" + name_ + ".sock"; }
  std::string JsonPath() const { return bus_ + "/" + name_ + ".json"; }

  // Sends an input report to every open connection.
  void SendInput(const std::vector<uint8_t>& report) {
    // The frame is built before taking the lock, so the lock is held only while sending.
    std::string frame = plat::hid::VhidFrame(plat::hid::kVhidInput, report.data(), report.size());
    std::lock_guard<std::mutex> hold(lock_);
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end the
    // test process.
    for (int fd : clients_) (void)!send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
  }

  // Removes the identity, then the socket, then drops every connection.
  void Unplug() {
    std::lock_guard<std::mutex> hold(lock_);
    // The flag makes repeated calls do nothing; the destructor relies on this after an explicit
    // Unplug.
    if (unplugged_) return;
    unplugged_ = true;
    unlink(JsonPath().c_str());
    unlink(SocketPath().c_str());
    for (int fd : clients_) {
      // shutdown makes the peer see end of stream before the descriptor is closed.
      shutdown(fd, SHUT_RDWR);
      close(fd);
    }
    clients_.clear();
    close(listener_);
    // Serve checks listener_ >= 0 before polling it, so it stops being watched.
    listener_ = -1;
    uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
  }

  // Waits until at least count output reports arrived; a copy of all of them.
  std::vector<std::vector<uint8_t>> WaitForOutputs(size_t count, int timeoutMs = 2000) {
    std::unique_lock<std::mutex> hold(lock_);
    // On timeout this returns whatever has arrived, possibly fewer than count, so callers must
    // check the size.
    changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return outputs_.size() >= count; });
    return outputs_;
  }

  // Waits until the number of open connections is exactly count.
  bool WaitForClients(size_t count, int timeoutMs = 2000) {
    std::unique_lock<std::mutex> hold(lock_);
    // The match is exact, so this also waits for disconnects to bring the count down. It returns
    // false on timeout.
    return changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return clients_.size() == count; });
  }

 private:
  void Serve() {
    for (;;) {
      // The poll set is rebuilt on every pass because clients_ changes; wake_ always sits at index
      // 0.
      std::vector<pollfd> fds;
      {
        std::lock_guard<std::mutex> hold(lock_);
        fds.push_back(pollfd{wake_, POLLIN, 0});
        if (listener_ >= 0) fds.push_back(pollfd{listener_, POLLIN, 0});
        if (options_.readOutputs) {
          for (int fd : clients_) fds.push_back(pollfd{fd, POLLIN, 0});
        }
      }
      // A failed poll, for example one interrupted by a signal, simply retries.
      if (poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents & POLLIN) {
        uint64_t value = 0;
        (void)!read(wake_, &value, sizeof value);
        std::lock_guard<std::mutex> hold(lock_);
        if (unplugged_) {
          changed_.notify_all();
          return;
        }
        continue;
      }
      std::lock_guard<std::mutex> hold(lock_);
      // Unplug may have run between poll returning and the lock being taken; in that case the
      // descriptors in fds may already be closed.
      if (unplugged_) return;
      for (size_t i = 1; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        if (fds[i].fd == listener_) {
          int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
          if (client < 0) continue;
          if (options_.sendHello) {
            std::string hello = plat::hid::VhidIdentityJson(info_, name_);
            std::string frame = plat::hid::VhidFrame(plat::hid::kVhidHello,
                                                     reinterpret_cast<const uint8_t*>(hello.data()), hello.size());
            (void)!send(client, frame.data(), frame.size(), MSG_NOSIGNAL);
          }
          // The hello is sent while lock_ is held and before the client joins clients_, so no
          // SendInput frame can reach that client ahead of it.
          clients_.push_back(client);
          // Each connection keeps its own reader, so a frame split across several recv calls is
          // put back together.
          readers_.emplace_back(client, plat::hid::VhidMessageReader());
          changed_.notify_all();
          continue;
        }
        ReadClient(fds[i].fd);
      }
    }
  }

  // Called with lock_ held.
  void ReadClient(int fd) {
    uint8_t chunk[4096];
    // MSG_DONTWAIT keeps the read from blocking while lock_ is held, even if poll's readiness is
    // stale.
    ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    plat::hid::VhidMessageReader* reader = nullptr;
    for (auto& entry : readers_) {
      if (entry.first == fd) reader = &entry.second;
    }
    // n == 0 means the peer closed. Any other error, or a descriptor with no reader, drops the
    // connection and signals WaitForClients.
    if (n <= 0 || reader == nullptr) {
      if (n < 0 && errno == EAGAIN) return;
      close(fd);
      std::erase(clients_, fd);
      std::erase_if(readers_, [fd](const auto& entry) { return entry.first == fd; });
      changed_.notify_all();
      return;
    }
    reader->Append(chunk, static_cast<size_t>(n));
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    // Every complete message is drained in turn; a partial tail stays buffered in the reader, and
    // message types other than output are discarded.
    while (reader->Next(&type, &payload)) {
      if (type == plat::hid::kVhidOutput) outputs_.push_back(payload);
    }
    changed_.notify_all();
  }

  std::string bus_;
  std::string name_;
  plat::hid::NodeInfo info_;
  Options options_;
  int wake_ = -1;
  int listener_ = -1;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<int> clients_;
  // Entries are keyed by socket descriptor and found by a linear scan.
  std::vector<std::pair<int, plat::hid::VhidMessageReader>> readers_;
  std::vector<std::vector<uint8_t>> outputs_;
  bool unplugged_ = false;
};

inline plat::hid::NodeInfo MakeInfo(uint16_t vid, uint16_t pid, int interfaceNumber,
                                    std::vector<uint8_t> descriptor, uint16_t version = 0x0100) {
  plat::hid::NodeInfo info;
  info.vendorId = vid;
  info.productId = pid;
  info.version = version;
  info.interfaceNumber = interfaceNumber;
  info.descriptor = std::move(descriptor);
  return info;
}

}  // namespace hidtest
