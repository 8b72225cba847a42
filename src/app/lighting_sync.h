// The lighting-sync worker: while some attached device has synchronised lighting on, it computes
// one colour for the chosen effect at the pace of the speed level and writes it into every LED
// of every device; otherwise it sleeps a second at a time. The effect settings are set by the
// main-window commands.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "plat/worker.h"

namespace devices {
class CTarvolenUSBDevice;
}

namespace app {

enum class SyncEffect : uint8_t {
  kBreathing = 0,
  kSteady = 1,
  kBlinking = 2,
  kColorCycle = 3,
  kOff = 4
};

struct SyncSettings {
  uint8_t effect = 0;
  uint8_t speed = 0;       // 0..4
  uint8_t brightness = 4;  // 0..4
  uint8_t direction = 1;
  uint8_t colorful = 1;
  uint8_t red = 255;
  uint8_t green = 255;
  uint8_t blue = 255;
};

// One computed colour: 0x00RRGGBB and a brightness 0..255.
struct SyncColor {
  uint32_t color = 0;
  uint32_t brightness = 0;
  bool operator==(const SyncColor&) const = default;
};

// Step length (ms) by speed level 0..4: 28, 23, 18, 13, 7.
uint32_t SyncStepMs(uint8_t speed);

// The effect state; Step computes the colour of the next step at time nowMs.
class SyncStepper {
 public:
  SyncColor Step(const SyncSettings& settings, uint64_t nowMs);

 private:
  uint8_t phase_ = 0;
  uint8_t wheel_ = 0;
  bool blinkOn_ = false;
  uint64_t lastToggle_ = 0;
  bool started_ = false;
};

class LightingSync {
 public:
  using DeviceSnapshot = std::function<std::vector<devices::CTarvolenUSBDevice*>()>;

  void SetSettings(const SyncSettings& settings);
  SyncSettings Settings() const;
  // The worker routine; `devices` gives the current device objects (any thread).
  void Run(plat::Worker::StartBlock& block, const DeviceSnapshot& devices);
  uint64_t StepsWritten() const { return steps_.load(); }

 private:
  std::atomic<uint64_t> packed_{0};
  std::atomic<bool> settingsSet_{false};
  std::atomic<uint64_t> steps_{0};
};

}  // namespace app
