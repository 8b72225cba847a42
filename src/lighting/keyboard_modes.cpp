// The keyboard's mode table. The keyboard's own effects (ripples, shows, the audio visualiser
// and the rest of modes 1-45) join this table and the effect switch of the preview as they are
// added; until then their modes are pending and the preview leaves the LEDs as they are. The
// modes that run a base effect already work.
#include "lighting/dispatch.h"

namespace lighting {

namespace {

constexpr std::array<uint8_t, 5> kKeyboardThresholds = {10, 8, 5, 3, 1};
constexpr std::array<uint8_t, 5> kRipple = {3, 3, 3, 3, 3};
constexpr std::array<uint8_t, 5> kAudioColor = {1, 0, 0, 0, 0};
// Runs whenever the tick count exceeds 1.
constexpr std::array<uint8_t, 5> kAudioVisualiser = {2, 2, 2, 2, 2};
constexpr std::array<uint8_t, 5> kNone = {};

}  // namespace

Dispatch KeyboardDispatchOf(uint8_t mode) {
  switch (mode) {
    case 23: return {EffectId::kBlinkWheel, kKeyboardThresholds};
    case 26: return {EffectId::kBreathPalette, kKeyboardThresholds};
    case 27: return {EffectId::kBlinkPalette, kKeyboardThresholds};
    case 28: return {EffectId::kOff, kKeyboardThresholds};
    // Keyboard effects still to come, with the thresholds they will run at.
    case 16:
    case 18: return {EffectId::kPending, kRipple};
    case 29: return {EffectId::kPending, kAudioVisualiser};
    case 30: return {EffectId::kPending, kAudioColor};
    case 40: case 41: case 42: case 43: case 44: case 45:
      return {EffectId::kPending, kNone};
    default:
      if ((mode >= 1 && mode <= 10) || (mode >= 13 && mode <= 24) || (mode >= 26 && mode <= 28)) {
        return {EffectId::kPending, kKeyboardThresholds};
      }
      return {EffectId::kCustom, {}};
  }
}

}  // namespace lighting
