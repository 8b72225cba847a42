// The lighting tables every effect shares: colour wheel, palette, breathing and wave curves,
// brightness steps, blink half-periods and the LED groups of the mouse, mousepad and headset.
// Constant data, checked at compile time where a reader would otherwise have to count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lighting {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  constexpr bool operator==(const Rgb&) const = default;
};

// The two 32-step ramps the colour wheel is made of.
inline constexpr std::array<uint8_t, 32> kRisingRamp = {
    1,   3,   5,   7,   10,  14,  18,  22,  26,  32,  38,  44,  50,  57,  65,  73,
    81,  89,  99,  109, 119, 129, 140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
inline constexpr std::array<uint8_t, 32> kFallingRamp = {
    248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124, 114, 104, 94, 85, 77,
    69,  61,  53,  47,  41,  35,  29,  24,  20,  16,  12,  8,   6,   4,  2,  0};

// Colours of one turn of the wheel.
inline constexpr size_t kWheelTurn = 192;
// The table is a whole turn followed by the first entries again, so an index of 192 (used by the
// breathing effect) reads entry 0 and any byte index stays inside the table.
inline constexpr size_t kWheelSize = 256;

constexpr std::array<Rgb, kWheelSize> BuildWheel() {
  std::array<Rgb, kWheelSize> wheel{};
  for (size_t i = 0; i < 32; ++i) {
    uint8_t up = kRisingRamp[i];
    uint8_t down = kFallingRamp[i];
    wheel[i] = {255, up, 0};          // red, green rising
    wheel[32 + i] = {down, 255, 0};   // red falling
    wheel[64 + i] = {0, 255, up};     // blue rising
    wheel[96 + i] = {0, down, 255};   // green falling
    wheel[128 + i] = {up, 0, 255};    // red rising
    wheel[160 + i] = {255, 0, down};  // blue falling
  }
  for (size_t i = kWheelTurn; i < kWheelSize; ++i) wheel[i] = wheel[i - kWheelTurn];
  return wheel;
}
inline constexpr std::array<Rgb, kWheelSize> kColorWheel = BuildWheel();

inline constexpr std::array<Rgb, 4> kPalette = {
    Rgb{0, 255, 180}, Rgb{0, 255, 0}, Rgb{255, 255, 255}, Rgb{255, 0, 0}};

// Rising half of the breathing curve; the second half is the same values in reverse order.
inline constexpr std::array<uint8_t, 64> kBreathRise = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};
inline constexpr size_t kBreathSteps = 128;

constexpr std::array<uint8_t, kBreathSteps> BuildBreathing() {
  std::array<uint8_t, kBreathSteps> curve{};
  for (size_t i = 0; i < 64; ++i) {
    curve[i] = kBreathRise[i];
    curve[127 - i] = kBreathRise[i];
  }
  return curve;
}
inline constexpr std::array<uint8_t, kBreathSteps> kBreathing = BuildBreathing();

// Brightness by level 0..4.
inline constexpr std::array<uint8_t, 5> kBrightnessByLevel = {0, 80, 135, 195, 255};
// Blink half-period by speed level 0..4, in units of 200 ms (1600 ms down to 200 ms).
inline constexpr std::array<uint8_t, 5> kBlinkPeriodBySpeed = {8, 6, 4, 2, 1};
inline constexpr uint32_t kBlinkUnitMs = 200;

// Level and speed bytes come from profiles and the device; anything above 4 counts as 4.
constexpr uint8_t BrightnessOf(uint8_t level) { return kBrightnessByLevel[level > 4 ? 4 : level]; }
constexpr uint32_t BlinkHalfPeriodMs(uint8_t speed) {
  return kBlinkPeriodBySpeed[speed > 4 ? 4 : speed] * kBlinkUnitMs;
}

static_assert(kColorWheel[0] == Rgb{255, 1, 0});
static_assert(kColorWheel[31] == Rgb{255, 255, 0});
static_assert(kColorWheel[63] == Rgb{0, 255, 0});
static_assert(kColorWheel[127] == Rgb{0, 0, 255});
static_assert(kColorWheel[191] == Rgb{255, 0, 0});
static_assert(kColorWheel[192] == kColorWheel[0]);
static_assert(kBreathing[63] == 255 && kBreathing[64] == 255 && kBreathing[127] == 0);

// Wave curve: 48 rising values, then the same values falling.
inline constexpr std::array<uint8_t, 48> kWaveRise = {
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};
inline constexpr size_t kWaveSteps = 96;

constexpr std::array<uint8_t, kWaveSteps> BuildWave() {
  std::array<uint8_t, kWaveSteps> curve{};
  for (size_t i = 0; i < 48; ++i) {
    curve[i] = kWaveRise[i];
    curve[95 - i] = kWaveRise[i];
  }
  return curve;
}
inline constexpr std::array<uint8_t, kWaveSteps> kWave = BuildWave();

// Run thresholds (counted ticks by speed level 0..4) of the base and custom effects.
inline constexpr std::array<uint8_t, 5> kRunThresholds = {8, 6, 4, 2, 1};

// The mouse's LEDs in 7 groups that light alike (the last group has three LEDs).
struct LedGroup {
  uint8_t count;
  std::array<uint8_t, 3> leds;
};
inline constexpr size_t kGroupCount = 7;
inline constexpr std::array<LedGroup, kGroupCount> kMouseGroups = {
    LedGroup{2, {0, 13, 0}}, LedGroup{2, {1, 12, 0}}, LedGroup{2, {2, 11, 0}},
    LedGroup{2, {3, 10, 0}}, LedGroup{2, {4, 9, 0}},  LedGroup{2, {5, 8, 0}},
    LedGroup{3, {6, 14, 7}}};
// The mousepad's and the headset's LEDs in 7 pairs.
inline constexpr std::array<LedGroup, kGroupCount> kPadPairs = {
    LedGroup{2, {1, 14, 0}}, LedGroup{2, {2, 13, 0}}, LedGroup{2, {3, 12, 0}},
    LedGroup{2, {4, 11, 0}}, LedGroup{2, {5, 10, 0}}, LedGroup{2, {6, 9, 0}},
    LedGroup{2, {7, 8, 0}}};

static_assert(kWave[0] == 22 && kWave[47] == 255 && kWave[48] == 255 && kWave[95] == 22);

}  // namespace lighting
