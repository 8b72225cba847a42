// A stand-in for the kernel's hidraw nodes: each open gets one end of a SOCK_SEQPACKET pair (one
// packet = one report, pollable like a node), the descriptor and ids come from a table, and a node
// can refuse opens (EACCES) or vanish (ENODEV, open handles see end of file).
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "plat/hid/hidraw.h"

namespace hidtest {

class FakeHidraw : public plat::hid::HidrawSystem {
 public:
  struct Node {
    int openError = 0;        // errno an open fails with
    int descriptorError = 0;  // errno HIDIOCGRDESC fails with
    std::vector<uint8_t> descriptor;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
  };

  FakeHidraw() { plat::hid::SetHidrawSystemForTesting(this); }
  ~FakeHidraw() override {
    plat::hid::SetHidrawSystemForTesting(nullptr);
    for (auto& [fd, open] : opens_) close(open.peer);
  }

  void Add(const std::string& node, Node info) {
    std::lock_guard<std::mutex> hold(lock_);
    nodes_[node] = std::move(info);
  }

  // Sends one input report (as the kernel hands it out) to every open handle of the node.
  void SendInput(const std::string& node, const std::vector<uint8_t>& report) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& [fd, open] : opens_) {
      if (open.node == node) (void)!send(open.peer, report.data(), report.size(), MSG_NOSIGNAL);
    }
  }

  // The next output report written to any handle of the node, or empty.
  std::vector<uint8_t> TakeOutput(const std::string& node) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& [fd, open] : opens_) {
      if (open.node != node) continue;
      uint8_t buffer[4096];
      ssize_t n = recv(open.peer, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) return std::vector<uint8_t>(buffer, buffer + n);
    }
    return {};
  }

  // The device goes away: opens fail with ENODEV, open handles see the end.
  void Vanish(const std::string& node) {
    std::lock_guard<std::mutex> hold(lock_);
    nodes_[node].openError = ENODEV;
    nodes_[node].descriptorError = ENODEV;
    for (auto& [fd, open] : opens_) {
      if (open.node == node && open.peer >= 0) {
        close(open.peer);
        open.peer = -1;
      }
    }
  }

  int OpenNode(const std::string& node, int flags) override {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = nodes_.find(node);
    if (found == nodes_.end()) return -ENOENT;
    if (found->second.openError != 0) return -found->second.openError;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return -errno;
    if (flags & O_NONBLOCK) fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    // The transport closed an earlier handle with this number: its peer is done too.
    auto stale = opens_.find(pair[0]);
    if (stale != opens_.end() && stale->second.peer >= 0) close(stale->second.peer);
    opens_[pair[0]] = Open{node, pair[1]};
    return pair[0];
  }

  int ReadDescriptor(int fd, std::vector<uint8_t>* descriptor) override {
    std::lock_guard<std::mutex> hold(lock_);
    const Node* node = NodeOf(fd);
    if (node == nullptr) return -EBADF;
    if (node->descriptorError != 0) return -node->descriptorError;
    *descriptor = node->descriptor;
    return 0;
  }

  int ReadRawInfo(int fd, uint32_t* bus, uint16_t* vendorId, uint16_t* productId) override {
    std::lock_guard<std::mutex> hold(lock_);
    const Node* node = NodeOf(fd);
    if (node == nullptr) return -EBADF;
    *bus = 3;
    *vendorId = node->vendorId;
    *productId = node->productId;
    return 0;
  }

  uint16_t NodeVersion(int fd) override {
    std::lock_guard<std::mutex> hold(lock_);
    const Node* node = NodeOf(fd);
    return node != nullptr ? node->version : 0;
  }

 private:
  struct Open {
    std::string node;
    int peer = -1;
  };

  const Node* NodeOf(int fd) const {
    auto open = opens_.find(fd);
    if (open == opens_.end()) return nullptr;
    auto node = nodes_.find(open->second.node);
    return node == nodes_.end() ? nullptr : &node->second;
  }

  std::mutex lock_;
  std::map<std::string, Node> nodes_;
  std::map<int, Open> opens_;  // by the descriptor handed out
};

}  // namespace hidtest
