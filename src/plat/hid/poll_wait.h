// Waiting on one descriptor next to wake descriptors, bounded by a time-out in milliseconds.
#pragma once

#include <chrono>
#include <cstdint>

namespace plat::hid {

enum class WaitResult { kReady, kTimeout, kWoken, kHangup, kFailed };

// A deadline that "no limit" (0xFFFFFFFF) never reaches.
class Deadline {
 public:
  explicit Deadline(uint32_t timeoutMs);
  // Milliseconds left for poll(): -1 for no limit, 0 once passed.
  int RemainingMs() const;
  bool Infinite() const { return infinite_; }

 private:
  bool infinite_;
  std::chrono::steady_clock::time_point end_;
};

// Polls fd for events (POLLIN or POLLOUT) and each wake descriptor for POLLIN. Wake descriptors
// win over a ready fd. POLLHUP / POLLERR on fd give kHangup. EINTR is retried.
WaitResult WaitForDescriptor(int fd, short events, const Deadline& deadline, const int* wakeFds,
                             int wakeCount);

}  // namespace plat::hid
