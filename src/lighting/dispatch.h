// Which effect a device kind runs for its effect mode, and after how many counted ticks.
#pragma once

#include <array>
#include <cstdint>

#include "lighting/led.h"

namespace lighting {

enum class EffectId : uint8_t {
  kCustom,   // the custom effect player (every turn)
  kKeyboard,  // one of the keyboard's own effects (keyboard_effects.h)
  kWave,
  kWheelCycle,
  kBreathWheel,
  kSteady,
  kBlinkWheel,
  kGroupComet,
  kReactiveFade,
  kLedComet,
  kBreathPalette,
  kBlinkPalette,
  kOff,
};

// The keyboard's fixed-colour choice sits in the top byte of the third parameter word.
inline constexpr int kLedModeShift = 24;

struct Dispatch {
  EffectId effect = EffectId::kCustom;
  std::array<uint8_t, 5> thresholds{};  // counted ticks before a run, by speed level 0..4
  uint8_t ThresholdFor(uint8_t speed) const { return thresholds[speed > 4 ? 4 : speed]; }
};

// The effect of `mode` on a device of `kind`; modes without an entry play the custom effect.
Dispatch DispatchOf(DeviceKind kind, uint8_t mode);
// The keyboard's table (keyboard_modes.cpp).
Dispatch KeyboardDispatchOf(uint8_t mode);

// Effects whose frame depends only on the parameters: once run, further runs change nothing.
bool IsStill(EffectId effect);

// Whether a device of `kind` takes the host's frames in `mode` (where its link carries them): the
// keyboard only in its two streamed modes, the other kinds always.
bool TakesHostFrames(DeviceKind kind, uint8_t mode);

// The mode numbers the mousepad and the mouse give their reactive fade and comets (the fade
// rule of the key-effect buffer depends on the mode).
inline constexpr uint8_t kMouseReactiveMode = 6;

}  // namespace lighting
