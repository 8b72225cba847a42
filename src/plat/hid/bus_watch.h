// Waits for interfaces of the active transports to come or go, instead of listing them over
// and over: each transport's node watch (a udev monitor for kernel nodes, inotify on the virtual
// bus folder) is polled next to a wake descriptor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "plat/hid/transport.h"

namespace plat::hid {

class BusWatch {
 public:
  enum class Outcome { kChanged, kTimeout, kWoken, kFailed };

  // Watches every active transport (as the transport filter leaves them).
  BusWatch();
  explicit BusWatch(const std::vector<Transport*>& transports);

  // False when some transport could not be watched: its changes show only when it is listed.
  bool Complete() const { return complete_; }
  // Waits at most timeoutMs for a change; wakeFd readable wins over changes (kWoken). Notices
  // that mean nothing (other files in the bus folder) do not end the wait.
  Outcome Wait(int wakeFd, uint32_t timeoutMs);
  // Reads every pending notice; true when one of them may mean a change.
  bool Drain();

 private:
  std::vector<std::unique_ptr<NodeWatch>> watches_;
  bool complete_ = true;
};

}  // namespace plat::hid
