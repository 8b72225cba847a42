/*
 * Computes the synchronised lighting's colour one step at a time. Each step runs one of the
 * devices' base effects on a single LED with the shared variant, and the stepper keeps the effect
 * state between calls. One table translates between each device kind's mode numbers and the five
 * shared types, in both directions.
 */
#include "lighting/sync_effect.h"

#include <array>

namespace lighting {

namespace {

constexpr std::array<uint32_t, 5> kStepMs = {28, 23, 18, 13, 7};
constexpr EffectVariant kSyncVariant{14, true};

// Effect mode of each shared type, by kind: keyboard, mouse, mousepad, headset.
constexpr std::array<std::array<uint8_t, 4>, kSyncTypeCount> kSyncModes = {{
    {6, 2, 2, 2},
    {5, 3, 3, 3},
    {23, 4, 4, 4},
    {40, 1, 1, 1},
    {28, 9, 8, 8},
}};

uint32_t Pack(const Led& led) {
  // Example: red 255, green 128 and blue 1 pack as 0x00FF8001.
  return uint32_t{led.red} << 16 | uint32_t{led.green} << 8 | led.blue;
}

}  // namespace

// Speeds above 4 use the fastest step, so speed 9 gives 7 ms.
uint32_t SyncStepMs(uint8_t speed) { return kStepMs[speed > 4 ? 4 : speed]; }

SyncColor SyncStepper::Step(const SyncSettings& s, uint32_t nowMs) {
  const Params p{0, s.brightness, s.speed, s.direction, s.colorful, s.red, s.green, s.blue};
  Led led;
  LedSpan one(&led, 1);
  switch (static_cast<SyncEffect>(s.effect)) {
    case SyncEffect::kBreathing:
      BreathWheel(state_, p, one, kSyncVariant);
      break;
    case SyncEffect::kSteady:
      Steady(p, one);
      break;
    case SyncEffect::kBlinking:
      // The first step always turns the light on.
      if (!started_) state_.lastBlinkMs = nowMs - BlinkHalfPeriodMs(s.speed);
      BlinkWheel(state_, p, nowMs, one, kSyncVariant);
      break;
    case SyncEffect::kColorCycle: {
      // The direction is forced upwards on a copy, so the caller's settings are not touched.
      Params upwards = p;
      upwards.direction = 1;
      WheelCycle(state_, upwards, one);
      break;
    }
    case SyncEffect::kOff:
    default:
      Off(one);
      break;
  }
  started_ = true;
  return {Pack(led), led.brightness};
}

std::optional<uint8_t> SyncTypeOf(DeviceKind kind, uint8_t mode) {
  const size_t column = static_cast<size_t>(kind);
  for (size_t type = 0; type < kSyncModes.size(); ++type) {
    // The first type whose column holds the mode wins; a mode found in no row gives nothing.
    if (kSyncModes[type][column] == mode) return static_cast<uint8_t>(type);
  }
  return std::nullopt;
}

uint8_t SyncModeOf(DeviceKind kind, uint8_t type) {
  // A type past the table falls back to the last row, so type 9 maps like type 4.
  return kSyncModes[type < kSyncTypeCount ? type : kSyncTypeCount - 1][static_cast<size_t>(kind)];
}

}  // namespace lighting
