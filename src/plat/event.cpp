/*
 * Builds Event on a nonblocking eventfd whose counter is non-zero while the event is set. Set
 * writes to the counter, Reset and TryConsume read it back to zero, and IsSet only polls it.
 * WaitAny polls the descriptors of all the events and then tries to consume a ready one; if
 * another waiter took it first, polling resumes with the time that is left. The atomic counter
 * supplies the release/acquire pairing described in the header.
 */
#include "plat/event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <vector>

#include "plat/debug_log.h"

namespace plat {
namespace {

// Milliseconds left of a time-out that started at `start`; -1 for an infinite wait.
int RemainingMs(uint32_t timeoutMs, std::chrono::steady_clock::time_point start) {
  if (timeoutMs == kInfinite) return -1;
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
  // Example: a 100 ms time-out gives 70 after 30 ms; after 120 ms it gives 0, which makes poll
  // return at once.
  if (elapsed >= static_cast<int64_t>(timeoutMs)) return 0;
  return static_cast<int>(timeoutMs - elapsed);
}

}  // namespace

Event::Event(enum Reset reset, bool initiallySet) : reset_(reset) {
  // Nonblocking, so Reset and TryConsume get EAGAIN instead of blocking when the counter is
  // already zero.
  fd_ = eventfd(initiallySet ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0) DebugLog("event: eventfd failed (errno %d); the event is invalid\n", errno);
}

Event::~Event() {
  if (fd_ >= 0) close(fd_);
}

void Event::Set() {
  // The counter only needs to be non-zero; repeated sets never block (a counter near its
  // maximum would, so a set event is not written again).
  sets_.fetch_add(1, std::memory_order_release);
  if (fd_ < 0 || (reset_ == Reset::kManual && IsSet())) return;
  uint64_t one = 1;
  while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void Event::Reset() {
  if (fd_ < 0) return;
  uint64_t value;
  while (read(fd_, &value, sizeof value) < 0 && errno == EINTR) {
  }
}

bool Event::IsSet() const {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, 0) != 1 || !(p.revents & POLLIN)) return false;
  Acquired();
  return true;
}

bool Event::TryConsume() {
  if (reset_ == Reset::kManual || fd_ < 0) return IsSet();
  uint64_t value;
  for (;;) {
    // Without EFD_SEMAPHORE one read returns the whole counter and zeroes it, so several Sets
    // before a consume count as a single signal.
    if (read(fd_, &value, sizeof value) == sizeof value) {
      Acquired();
      return true;
    }
    if (errno != EINTR) return false;
  }
}

bool Event::Wait(uint32_t timeoutMs) {
  Event* self = this;
  return WaitAny(&self, 1, timeoutMs) == 0;
}

int WaitAny(std::initializer_list<Event*> events, uint32_t timeoutMs) {
  return WaitAny(events.begin(), static_cast<int>(events.size()), timeoutMs);
}

int WaitAny(Event* const* events, int count, uint32_t timeoutMs) {
  if (count <= 0) return kWaitFailed;
  std::vector<pollfd> fds(count);
  for (int i = 0; i < count; ++i) {
    if (!events[i]->IsValid()) return kWaitFailed;
    fds[i] = pollfd{events[i]->fd(), POLLIN, 0};
  }
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int ready = poll(fds.data(), fds.size(), RemainingMs(timeoutMs, start));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return kWaitFailed;
    }
    if (ready == 0) return kWaitTimeout;
    for (int i = 0; i < count; ++i) {
      // Another waiter may take an auto-reset signal first; then keep waiting.
      if ((fds[i].revents & POLLIN) && events[i]->TryConsume()) return i;
    }
    // When every ready event was taken by other waiters and the time-out is spent, the wait ends
    // here instead of polling once more.
    if (RemainingMs(timeoutMs, start) == 0) return kWaitTimeout;
  }
}

}  // namespace plat
