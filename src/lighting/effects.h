// Effect steps: each call computes one frame of an effect into an LED array from the animation
// state, the effect parameters and (for the timed effects) the time of the step. No effect
// allocates, blocks or touches a device.
#pragma once

#include <array>
#include <cstdint>

#include "lighting/led.h"
#include "lighting/lighting_tables.h"

namespace lighting {

// Key indices the key-effect buffer covers, and the positions of its ring.
inline constexpr int kKeyEffectCount = 170;
inline constexpr int kRingSize = 23;

// The animation state one device's effects move.
struct EffectState {
  uint8_t phase = 0;
  uint8_t colorIndex = 0;  // wheel or palette position
  uint8_t blinkOn = 0;
  uint32_t lastBlinkMs = 0;
  // Key-effect buffer: one intensity per key index (the comets' positions), and the ring.
  std::array<uint8_t, kKeyEffectCount> intensity{};
  std::array<uint8_t, kRingSize> ring{};
  // Reactive fade (mouse): per-LED fade state (0 idle, 1 rising, 2 falling) and wheel index.
  std::array<uint8_t, kKeyEffectCount> fadeState{};
  std::array<uint8_t, kKeyEffectCount> fadeWheel{};
  // The mousepad's and headset's comets act on their ring every second run.
  uint8_t cometRuns = 0;
};

// Where the effects of different callers deliberately part ways. The device effects use the
// defaults; the synchronised lighting's single colour differs as noted.
struct EffectVariant {
  // Wheel positions one blink toggle moves on (synchronised lighting: 14).
  uint8_t blinkWheelStep = 16;
  // Whether breathing moves the wheel at the end of a breath only when colourful (synchronised
  // lighting) or always (devices).
  bool breathWheelOnlyWhenColorful = false;
};

// One step of `value` by `amount` under `limit`: upwards it wraps to 0 on reaching the limit,
// downwards a step below 0 continues from limit - amount. A value left at or above the limit by
// another effect starts again inside the range.
uint8_t StepUnder(uint8_t value, int amount, int limit, bool upwards);

// Colour scaled for one LED.
inline Led Lit(const Rgb& color, int brightness) {
  return {color.red, color.green, color.blue, static_cast<uint8_t>(brightness)};
}
inline Rgb ColorOf(const Params& p) { return {p.red, p.green, p.blue}; }
void Fill(LedSpan leds, const Led& led);

// Base effects of every device.
void BreathWheel(EffectState& s, const Params& p, LedSpan leds, const EffectVariant& v = {});
void BreathPalette(EffectState& s, const Params& p, LedSpan leds);
void Steady(const Params& p, LedSpan leds);
void WheelCycle(EffectState& s, const Params& p, LedSpan leds);
void BlinkWheel(EffectState& s, const Params& p, uint32_t nowMs, LedSpan leds,
                const EffectVariant& v = {});
void BlinkPalette(EffectState& s, const Params& p, uint32_t nowMs, LedSpan leds);
void Off(LedSpan leds);

// Key-effect buffer operations.
// Decays the intensity of key `key` by one step of the fade rule of `mode`.
void KeyFadeStep(EffectState& s, int key, int mode);
// For ring positions 0-8 that are non-zero, key 0-8 gets intensity 255.
void KeyFlashFromRing(EffectState& s);
// Rotates the first `count` ring bytes by one: towards the end (last to the front) when
// `towardsEnd`, else towards the front (first to the end).
void RotateRing(EffectState& s, bool towardsEnd, int count = kRingSize);
void ClearKeyEffects(EffectState& s);

// Effects of the mouse, mousepad and headset.
void Wave(DeviceKind kind, EffectState& s, const Params& p, LedSpan leds);
void GroupComet(DeviceKind kind, EffectState& s, const Params& p, LedSpan leds);
void LedComet(EffectState& s, const Params& p, LedSpan leds);
void ReactiveFade(EffectState& s, const Params& p, LedSpan leds);
// The mouse's lighting trigger: every LED flashes to full in a colour drawn from `random`.
template <typename Random>
void RestartReactiveFade(EffectState& s, int ledCount, Random& random) {
  for (int i = 0; i < ledCount && i < kKeyEffectCount; ++i) {
    s.fadeState[i] = 1;
    s.intensity[i] = 255;
    s.fadeWheel[i] = static_cast<uint8_t>(random() % kWheelTurn);
  }
}
// Whether the reactive fade still moves (some LED rising or not yet dark).
bool ReactiveFadeMoving(const EffectState& s, int ledCount);

}  // namespace lighting
