// The lighting-sync worker: while some attached device has synchronised lighting on, it computes
// one colour for the chosen effect at the pace of the speed level and writes it into every LED
// of every device, sleeping until the next step is due; otherwise it sleeps until woken (Wake:
// synchronised lighting switched on, a device attached). The effect settings are set by the
// main-window commands.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "lighting/sync_effect.h"
#include "plat/worker.h"

namespace devices {
class CTarvolenUSBDevice;
}

namespace app {

using lighting::SyncColor;
using lighting::SyncSettings;

// The lighting synchronisation command ("deng_same_mode"): the current device's mode gives the
// shared type; the type and the current device's brightness, speed, direction and colours become
// the synchronised settings; then every open device of the lists (keyboards, mice, mousepads,
// headsets, in this order) takes its kind's mode for the type with the current device's other
// parameters, has its synchronised-lighting flag set, shows, stores, applies and writes them.
// False, changing nothing, when the current mode has no shared type.
class LightingSync;
using DeviceLists = std::vector<const std::vector<devices::CTarvolenUSBDevice*>*>;
bool SynchroniseLighting(devices::CTarvolenUSBDevice& current, const DeviceLists& listsInOrder,
                         LightingSync& sync, int32_t screenWidth, int32_t screenHeight);

class LightingSync {
 public:
  using DeviceSnapshot = std::function<std::vector<devices::CTarvolenUSBDevice*>()>;

  void SetSettings(const SyncSettings& settings);
  SyncSettings Settings() const;
  // Some device's synchronised lighting may have become active: an idle worker looks again.
  // Any thread.
  void Wake() { wake_.Set(); }
  // The worker routine; `devices` gives the current device objects (any thread).
  void Run(plat::Worker::StartBlock& block, const DeviceSnapshot& devices);
  uint64_t StepsWritten() const { return steps_.load(); }
  // How often the worker has looked for an active device (tests: an idle worker looks once).
  uint64_t Checks() const { return checks_.load(); }

 private:
  std::atomic<uint64_t> packed_{0};
  std::atomic<bool> settingsSet_{false};
  std::atomic<uint64_t> steps_{0};
  std::atomic<uint64_t> checks_{0};
  plat::Event wake_{plat::Event::Reset::kAuto};
};

}  // namespace app
