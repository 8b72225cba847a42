/*
 * Blocks on one descriptor alongside up to seven wake descriptors until one of them is ready, the
 * descriptor hangs up, or a Deadline passes. Deadline fixes its end on the steady clock when built
 * and hands poll() the milliseconds left on each pass, so retries after EINTR or an early return
 * keep the original limit.
 */
#include "plat/hid/poll_wait.h"

#include <poll.h>

#include <cerrno>

namespace plat::hid {

namespace {
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;
constexpr int kMaxWakeFds = 7;
}  // namespace

// With no limit the end point is never read, so it is left at the current time.
Deadline::Deadline(uint32_t timeoutMs)
    : infinite_(timeoutMs == kNoLimit),
      end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(infinite_ ? 0 : timeoutMs)) {}

int Deadline::RemainingMs() const {
  if (infinite_) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
  // Round up so a wait never ends a fraction of a millisecond early.
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(end_ - std::chrono::steady_clock::now());
  if (micros.count() <= 0) return 0;
  // Example: 2.3 ms left gives left 2 and micros 2300; the remainder 300 adds one, returning 3.
  return static_cast<int>(left.count() + ((micros.count() % 1000) != 0 ? 1 : 0));
}

WaitResult WaitForDescriptor(int fd, short events, const Deadline& deadline, const int* wakeFds,
                             int wakeCount) {
  // Wake descriptors past the seventh are not polled.
  if (wakeCount > kMaxWakeFds) wakeCount = kMaxWakeFds;
  pollfd fds[kMaxWakeFds + 1];
  int count = 0;
  for (int i = 0; i < wakeCount; ++i) {
    // Negative entries are skipped, so wakeUsed counts only the descriptors actually placed before
    // fd.
    if (wakeFds[i] < 0) continue;
    fds[count++] = pollfd{wakeFds[i], POLLIN, 0};
  }
  const int wakeUsed = count;
  fds[count++] = pollfd{fd, events, 0};
  for (;;) {
    int rc = poll(fds, static_cast<nfds_t>(count), deadline.RemainingMs());
    if (rc < 0) {
      if (errno == EINTR) continue;
      return WaitResult::kFailed;
    }
    if (rc == 0) {
      // poll() can return a timeout while RemainingMs still reports time; only a deadline of
      // exactly zero ends the wait.
      if (deadline.RemainingMs() != 0) continue;  // woke a little early
      return WaitResult::kTimeout;
    }
    for (int i = 0; i < wakeUsed; ++i) {
      if (fds[i].revents != 0) return WaitResult::kWoken;
    }
    const short got = fds[wakeUsed].revents;
    if (got & events) return WaitResult::kReady;
    // Other revents bits on fd leave the loop running with the same deadline.
    if (got & (POLLHUP | POLLERR | POLLNVAL)) return WaitResult::kHangup;
  }
}

}  // namespace plat::hid
