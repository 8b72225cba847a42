// The main window's live slot list: the catalogue's interface rows whose connected flags and
// paths follow the interfaces present. Only the device scanner changes a slot; the window thread
// reads them. A lock keeps each read and each change whole.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "device/device_catalogue.h"

namespace app {

class SlotList {
 public:
  SlotList() = default;
  explicit SlotList(std::vector<device::DeviceSlot> slots) : slots_(std::move(slots)) {}

  void Reset(std::vector<device::DeviceSlot> slots);
  size_t Size() const;
  // A copy of slot i; false (and *out untouched) outside the list.
  bool Get(size_t index, device::DeviceSlot* out) const;
  // Connected = flag set and a path stored.
  bool IsConnected(size_t index) const;
  std::vector<device::DeviceSlot> Snapshot() const;

  // --- scanner side
  // Some slot is free (flag 0, empty path). With realIdsOnly, only free slots whose vendor or
  // product ID is not 0 count: a row with both IDs 0 matches no interface.
  bool AnyFree(bool realIdsOnly) const;
  // Runs the catalogue matching for one path and claims the slot it finds; the slot index or -1.
  int Claim(const std::string& path, const std::vector<device::DeviceSlot>& catalogue,
            const device::ProbeFunction& probe);
  // (index, path) of every connected slot.
  std::vector<std::pair<size_t, std::string>> ConnectedPaths() const;
  // Frees the slot when it still holds `path`; true when it did.
  bool Release(size_t index, const std::string& path);

 private:
  mutable std::mutex mutex_;
  std::vector<device::DeviceSlot> slots_;
};

}  // namespace app
