// The keyboard's mode table: which effect each mode runs and after how many counted ticks.
// Modes 40 to 45 run at the thresholds of the other animated modes.
#include "lighting/dispatch.h"
#include "lighting/keyboard_effects.h"

namespace lighting {

namespace {

constexpr std::array<uint8_t, 5> kKeyboardThresholds = {10, 8, 5, 3, 1};
constexpr std::array<uint8_t, 5> kRipple = {3, 3, 3, 3, 3};
constexpr std::array<uint8_t, 5> kAudioColor = {1, 0, 0, 0, 0};
// Runs whenever the tick count exceeds 1.
constexpr std::array<uint8_t, 5> kAudioVisualiser = {2, 2, 2, 2, 2};

}  // namespace

Dispatch KeyboardDispatchOf(uint8_t mode) {
  if (!IsKeyboardMode(mode)) return {EffectId::kCustom, {}};
  switch (mode) {
    case 16:
    case 18: return {EffectId::kKeyboard, kRipple};
    case 29: return {EffectId::kKeyboard, kAudioVisualiser};
    case 30: return {EffectId::kKeyboard, kAudioColor};
    default: return {EffectId::kKeyboard, kKeyboardThresholds};
  }
}

}  // namespace lighting
