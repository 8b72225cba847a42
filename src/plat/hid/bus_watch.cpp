/*
 * Collects node watches from each transport and waits on them together with a wake descriptor
 * supplied by the caller. Slot 0 of the poll set is the wake descriptor and slot i holds
 * watches_[i - 1]. Wait ends only when a drained watch reports a change, the wake descriptor
 * fires, time runs out or a descriptor fails.
 */
#include "plat/hid/bus_watch.h"

#include <poll.h>

#include <cerrno>

#include "plat/hid/poll_wait.h"

namespace plat::hid {

BusWatch::BusWatch() : BusWatch(ActiveTransports()) {}

BusWatch::BusWatch(const std::vector<Transport*>& transports) {
  for (Transport* transport : transports) {
    if (!transport->Watch(&watches_)) complete_ = false;
  }
}

bool BusWatch::Drain() {
  bool changed = false;
  // Drain is called before the ||, so every watch is emptied even after an earlier one has
  // reported a change.
  for (auto& watch : watches_) changed = watch->Drain() || changed;
  return changed;
}

BusWatch::Outcome BusWatch::Wait(int wakeFd, uint32_t timeoutMs) {
  const Deadline deadline(timeoutMs);
  std::vector<pollfd> fds;
  fds.push_back(pollfd{wakeFd, POLLIN, 0});
  for (auto& watch : watches_) fds.push_back(pollfd{watch->fd(), POLLIN, 0});
  for (;;) {
    for (pollfd& entry : fds) entry.revents = 0;
    const int rc = poll(fds.data(), fds.size(), deadline.RemainingMs());
    if (rc < 0) {
      if (errno == EINTR) continue;
      return Outcome::kFailed;
    }
    if (fds[0].revents != 0) return Outcome::kWoken;
    if (rc == 0) {
      if (deadline.RemainingMs() != 0) continue;  // woke a little early
      return Outcome::kTimeout;
    }
    bool changed = false;
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents & (POLLERR | POLLNVAL)) return Outcome::kFailed;
      if (fds[i].revents != 0) changed = watches_[i - 1]->Drain() || changed;
    }
    if (changed) return Outcome::kChanged;
  }
}

}  // namespace plat::hid
