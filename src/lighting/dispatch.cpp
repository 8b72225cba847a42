#include "lighting/dispatch.h"

#include "lighting/lighting_tables.h"

namespace lighting {

namespace {

constexpr std::array<uint8_t, 5> kBase = kRunThresholds;
constexpr std::array<uint8_t, 5> kSlowComet = {16, 12, 8, 4, 2};

Dispatch MouseDispatchOf(uint8_t mode) {
  switch (mode) {
    case 0: return {EffectId::kWave, kBase};
    case 1: return {EffectId::kWheelCycle, kBase};
    case 2: return {EffectId::kBreathWheel, kBase};
    case 3: return {EffectId::kSteady, kBase};
    case 4: return {EffectId::kBlinkWheel, kBase};
    case 5: return {EffectId::kGroupComet, kSlowComet};
    case 6: return {EffectId::kReactiveFade, kBase};
    case 7: return {EffectId::kBreathPalette, kBase};  // thresholds of mode 2's row
    case 8: return {EffectId::kBlinkPalette, kBase};   // thresholds of mode 4's row
    case 9: return {EffectId::kOff, kBase};
    default: return {EffectId::kCustom, {}};
  }
}

// Mousepad and headset.
Dispatch PadDispatchOf(uint8_t mode) {
  switch (mode) {
    case 0: return {EffectId::kWave, kBase};
    case 1: return {EffectId::kWheelCycle, kBase};
    case 2: return {EffectId::kBreathWheel, kBase};
    case 3: return {EffectId::kSteady, kBase};
    case 4: return {EffectId::kBlinkWheel, kBase};
    case 6: return {EffectId::kLedComet, kBase};
    case 7: return {EffectId::kGroupComet, kBase};
    case 8: return {EffectId::kOff, kBase};
    default: return {EffectId::kCustom, {}};
  }
}

}  // namespace

Dispatch DispatchOf(DeviceKind kind, uint8_t mode) {
  switch (kind) {
    case DeviceKind::kKeyboard: return KeyboardDispatchOf(mode);
    case DeviceKind::kMouse: return MouseDispatchOf(mode);
    case DeviceKind::kMousePad:
    case DeviceKind::kHeadset: return PadDispatchOf(mode);
  }
  return {};
}

bool TakesHostFrames(DeviceKind kind, uint8_t mode) {
  constexpr uint8_t kStreamedModeA = 29;
  constexpr uint8_t kStreamedModeB = 30;
  return kind != DeviceKind::kKeyboard || mode == kStreamedModeA || mode == kStreamedModeB;
}

bool IsStill(EffectId effect) {
  return effect == EffectId::kSteady || effect == EffectId::kOff;
}

}  // namespace lighting
