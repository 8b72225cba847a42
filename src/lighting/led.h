// What the lighting engine works on: one LED's colour and brightness, the effect parameters of a
// device, and the two records of the stored lighting data it plays (the steps of a user effect
// and the per-LED entries of a profile).
#pragma once

#include <cstdint>
#include <span>

namespace lighting {

// One LED: colour and brightness (0..255).
struct Led {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t brightness = 0;
  bool operator==(const Led&) const = default;
};

using LedSpan = std::span<Led>;

// The device kinds whose effects differ.
enum class DeviceKind : uint8_t { kKeyboard, kMouse, kMousePad, kHeadset };

// The effect parameters an effect step reads.
struct Params {
  uint8_t mode = 0;        // position in the device's mode list
  uint8_t brightness = 0;  // level 0..4
  uint8_t speed = 0;       // level 0..4
  uint8_t direction = 0;   // 1 = upwards / first direction, 0 = the other
  uint8_t colorful = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t ledMode = 0;  // the keyboard's fixed-colour choice ("ZZCCLedMode")
  bool operator==(const Params&) const = default;
};

// One per-LED entry of a profile ("LightList").
struct LedEffectRecord {
  uint8_t LEDREGMode = 0, LEDBrightness = 0, LEDSpeed = 0, LEDDirection = 0, LEDMultiColor = 0;
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t present = 0;  // 1 when the element existed, 0 when it was null
  bool operator==(const LedEffectRecord&) const = default;
};

// One step of a user-defined effect (".light" file).
struct EffectStepRecord {
  uint8_t LEDREGMode = 0, LEDBrightness = 0, LEDSpeed = 0, LEDDirection = 0, LEDMultiColor = 0;
  uint8_t red = 0, green = 0, blue = 0;
  int32_t Time = 0;  // ms the step lasts
  int32_t Cyle = 0;  // stored, not played
  bool operator==(const EffectStepRecord&) const = default;
};

}  // namespace lighting
