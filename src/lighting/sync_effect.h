// Synchronised lighting: one effect shared by every device, computed as a single colour that is
// written into every LED, and the table that maps each kind's effect modes to the shared types.
#pragma once

#include <cstdint>
#include <optional>

#include "lighting/effects.h"
#include "lighting/led.h"

namespace lighting {

enum class SyncEffect : uint8_t {
  kBreathing = 0,
  kSteady = 1,
  kBlinking = 2,
  kColorCycle = 3,
  kOff = 4
};
inline constexpr int kSyncTypeCount = 5;

struct SyncSettings {
  uint8_t effect = 0;      // SyncEffect
  uint8_t speed = 0;       // 0..4
  uint8_t brightness = 4;  // 0..4
  uint8_t direction = 1;
  uint8_t colorful = 1;
  uint8_t red = 255;
  uint8_t green = 255;
  uint8_t blue = 255;
  bool operator==(const SyncSettings&) const = default;
};

// One computed colour: 0x00RRGGBB and a brightness 0..255.
struct SyncColor {
  uint32_t color = 0;
  uint32_t brightness = 0;
  bool operator==(const SyncColor&) const = default;
};

// Step length (ms) by speed level 0..4: 28, 23, 18, 13, 7.
uint32_t SyncStepMs(uint8_t speed);

// The shared effect's state; Step computes the colour of the next step at time nowMs. The
// effects are the devices' base effects on a single LED, with the synchronised lighting's own
// variant: the wheel moves 14 places per blink, the plain breathing colour keeps the wheel
// still, and the colour cycle always runs upwards.
class SyncStepper {
 public:
  SyncColor Step(const SyncSettings& settings, uint32_t nowMs);

 private:
  EffectState state_;
  bool started_ = false;
};

// The shared type (0..4) a kind's effect mode stands for, or nothing when the mode has none.
std::optional<uint8_t> SyncTypeOf(DeviceKind kind, uint8_t mode);
// The effect mode that stands for shared type `type` (0..4) on a device of `kind`.
uint8_t SyncModeOf(DeviceKind kind, uint8_t type);

}  // namespace lighting
