#include "app/slot_list.h"

namespace app {

void SlotList::Reset(std::vector<device::DeviceSlot> slots) {
  std::lock_guard<std::mutex> lock(mutex_);
  slots_ = std::move(slots);
}

size_t SlotList::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return slots_.size();
}

bool SlotList::Get(size_t index, device::DeviceSlot* out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index >= slots_.size()) return false;
  *out = slots_[index];
  return true;
}

bool SlotList::IsConnected(size_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index < slots_.size() && slots_[index].connected != 0 && !slots_[index].path.empty();
}

std::vector<device::DeviceSlot> SlotList::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return slots_;
}

bool SlotList::AnyFree(bool realIdsOnly) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& slot : slots_) {
    if (slot.connected != 0 || !slot.path.empty()) continue;
    if (realIdsOnly && slot.vendorId == 0 && slot.productId == 0) continue;
    return true;
  }
  return false;
}

int SlotList::Claim(const std::string& path, const std::vector<device::DeviceSlot>& catalogue,
                    const device::ProbeFunction& probe) {
  // The probe may take a moment (a virtual device answers its first message); the window thread
  // must not wait for it, so the matching runs on a copy. Only this thread changes slots, so the
  // copy is still current when the claim is written back.
  std::vector<device::DeviceSlot> copy = Snapshot();
  const int claimed = device::MatchInterface(path, catalogue, copy, probe);
  if (claimed < 0) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  if (static_cast<size_t>(claimed) >= slots_.size()) return -1;
  auto& slot = slots_[static_cast<size_t>(claimed)];
  if (slot.connected != 0 || !slot.path.empty()) return -1;
  slot.connected = 1;
  slot.path = path;
  return claimed;
}

std::vector<std::pair<size_t, std::string>> SlotList::ConnectedPaths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::pair<size_t, std::string>> out;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].connected != 0 && !slots_[i].path.empty()) out.emplace_back(i, slots_[i].path);
  }
  return out;
}

bool SlotList::Release(size_t index, const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index >= slots_.size() || slots_[index].path != path) return false;
  slots_[index].connected = 0;
  slots_[index].path.clear();
  return true;
}

}  // namespace app
