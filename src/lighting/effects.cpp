#include "lighting/effects.h"

#include <algorithm>

namespace lighting {

namespace {

constexpr int kBreathLimit = static_cast<int>(kBreathSteps);  // 128
constexpr int kWheelLimit = static_cast<int>(kWheelTurn);     // 192
constexpr int kWaveLimit = static_cast<int>(kWaveSteps);      // 96
constexpr int kBreathWheelStep = 16;
constexpr int kBreathColorLimit = 192;  // the breathing colour index passes 192 before it wraps
constexpr int kPaletteLast = static_cast<int>(kPalette.size()) - 1;
constexpr int kCometColorStep = 12;
// Ring positions the mouse's comet flashes from, and the part of the ring the pad's rotates.
constexpr int kFlashPositions = 9;
constexpr int kPairRingBytes = 8;
constexpr int kMouseHeadPosition = 6;

int Scaled(int level, int factor) { return level * factor / 256; }

bool Toggled(EffectState& s, const Params& p, uint32_t nowMs) {
  if (nowMs - s.lastBlinkMs < BlinkHalfPeriodMs(p.speed)) return false;
  s.blinkOn = s.blinkOn ? 0 : 1;
  s.lastBlinkMs = nowMs;
  return true;
}

void SetLed(LedSpan leds, int index, const Led& led) {
  if (index >= 0 && static_cast<size_t>(index) < leds.size()) leds[index] = led;
}

const std::array<LedGroup, kGroupCount>& GroupsOf(DeviceKind kind) {
  return kind == DeviceKind::kMouse ? kMouseGroups : kPadPairs;
}

// A comet position's colour: the plain colour, or the next wheel colour unless the head of the
// ring is lit, while which the position keeps the colour its first LED already shows.
Rgb CometColor(EffectState& s, const Params& p, LedSpan leds, int firstLed, bool headLit) {
  if (!p.colorful) return ColorOf(p);
  if (headLit && firstLed >= 0 && static_cast<size_t>(firstLed) < leds.size()) {
    const Led& led = leds[firstLed];
    return {led.red, led.green, led.blue};
  }
  s.phase = static_cast<uint8_t>((s.phase % kWheelLimit + kCometColorStep) % kWheelLimit);
  return kColorWheel[s.phase];
}

// Step 2 of the mousepad's and headset's comets: every second run, positions whose ring byte is
// set flash, and the ring turns.
void PadRingStep(EffectState& s, int ledCount, int ringBytes, bool towardsEnd) {
  if (++s.cometRuns <= 1) return;
  s.cometRuns = 0;
  for (int i = 0; i < ledCount && i < kRingSize; ++i) {
    if (s.ring[i] != 0) s.intensity[i] = 255;
  }
  RotateRing(s, towardsEnd, ringBytes);
}

}  // namespace

uint8_t StepUnder(uint8_t value, int amount, int limit, bool upwards) {
  int v = value % limit;
  if (upwards) {
    v += amount;
    return static_cast<uint8_t>(v >= limit ? 0 : v);
  }
  v -= amount;
  return static_cast<uint8_t>(v < 0 ? limit - amount : v);
}

void Fill(LedSpan leds, const Led& led) { std::fill(leds.begin(), leds.end(), led); }

// ---------------------------------------------------------------------------------------------
// Base effects

void BreathWheel(EffectState& s, const Params& p, LedSpan leds, const EffectVariant& v) {
  s.phase = StepUnder(s.phase, 1, kBreathLimit, p.direction != 0);
  if (s.phase == 0 && (p.colorful || !v.breathWheelOnlyWhenColorful)) {
    int next = s.colorIndex + kBreathWheelStep;
    s.colorIndex = static_cast<uint8_t>(next > kBreathColorLimit ? 0 : next);
  }
  const Rgb color = p.colorful ? kColorWheel[s.colorIndex] : ColorOf(p);
  Fill(leds, Lit(color, Scaled(kBreathing[s.phase], BrightnessOf(p.brightness))));
}

void BreathPalette(EffectState& s, const Params& p, LedSpan leds) {
  if (s.colorIndex > kPaletteLast) s.colorIndex = 0;  // left over from a wheel effect
  s.phase = StepUnder(s.phase, 1, kBreathLimit, p.direction != 0);
  if (s.phase == 0) s.colorIndex = static_cast<uint8_t>(s.colorIndex >= kPaletteLast ? 0 : s.colorIndex + 1);
  Fill(leds, Lit(kPalette[s.colorIndex], Scaled(kBreathing[s.phase], BrightnessOf(p.brightness))));
}

void Steady(const Params& p, LedSpan leds) { Fill(leds, Lit(ColorOf(p), BrightnessOf(p.brightness))); }

void WheelCycle(EffectState& s, const Params& p, LedSpan leds) {
  s.phase = StepUnder(s.phase, 1, kWheelLimit, p.direction != 0);
  Fill(leds, Lit(kColorWheel[s.phase], BrightnessOf(p.brightness)));
}

void BlinkWheel(EffectState& s, const Params& p, uint32_t nowMs, LedSpan leds,
                const EffectVariant& v) {
  if (Toggled(s, p, nowMs)) {
    int next = s.phase + v.blinkWheelStep;
    s.phase = static_cast<uint8_t>(next >= kWheelLimit ? 0 : next);
  }
  if (!s.blinkOn) return Off(leds);
  const Rgb color = p.colorful ? kColorWheel[s.phase] : ColorOf(p);
  Fill(leds, Lit(color, BrightnessOf(p.brightness)));
}

void BlinkPalette(EffectState& s, const Params& p, uint32_t nowMs, LedSpan leds) {
  if (s.colorIndex > kPaletteLast) s.colorIndex = 0;
  if (Toggled(s, p, nowMs)) {
    s.colorIndex = static_cast<uint8_t>(s.colorIndex >= kPaletteLast ? 0 : s.colorIndex + 1);
  }
  if (!s.blinkOn) return Off(leds);
  Fill(leds, Lit(kPalette[s.colorIndex], BrightnessOf(p.brightness)));
}

void Off(LedSpan leds) { Fill(leds, Led{}); }

// ---------------------------------------------------------------------------------------------
// Key-effect buffer

void KeyFadeStep(EffectState& s, int key, int mode) {
  if (key < 0 || key >= kKeyEffectCount) return;
  const int v = s.intensity[key];
  int amount = 0;
  if (mode == 29) {
    if (v & 0x90) {
      amount = 45;
    } else if (v & 0x60) {
      amount = 35;
    } else if (v > 0) {
      amount = 1;
    }
  } else {
    const int thirdStep = mode == 0 ? 15 : 10;
    if (v & 0x80) {
      amount = 40;
    } else if (v & 0x40) {
      amount = 30;
    } else if (v & 0x20) {
      amount = thirdStep;
    } else if (v > 16) {
      amount = 8;
    } else if (v > 0) {
      amount = 1;
    }
  }
  // Mode 29 can take more than a small value holds (16 - 45): the key goes dark instead of
  // wrapping round to a bright value.
  s.intensity[key] = static_cast<uint8_t>(std::max(0, v - amount));
}

void KeyFlashFromRing(EffectState& s) {
  for (int i = 0; i < kFlashPositions; ++i) {
    if (s.ring[i] != 0) s.intensity[i] = 255;
  }
}

void RotateRing(EffectState& s, bool towardsEnd, int count) {
  count = std::clamp(count, 0, kRingSize);
  if (count < 2) return;
  auto first = s.ring.begin();
  if (towardsEnd) {
    std::rotate(first, first + (count - 1), first + count);  // last byte to the front
  } else {
    std::rotate(first, first + 1, first + count);  // first byte to the end
  }
}

void ClearKeyEffects(EffectState& s) {
  s.intensity.fill(0);
  s.ring.fill(0);
}

// ---------------------------------------------------------------------------------------------
// Mouse, mousepad and headset effects

void Wave(DeviceKind kind, EffectState& s, const Params& p, LedSpan leds) {
  const bool headset = kind == DeviceKind::kHeadset;
  const bool mouse = kind == DeviceKind::kMouse;
  const int level = BrightnessOf(p.brightness);
  const int positions = mouse ? static_cast<int>(kGroupCount) : static_cast<int>(leds.size());
  auto paint = [&](int position, const Led& led) {
    if (!mouse) return SetLed(leds, position, led);
    const LedGroup& group = kMouseGroups[position];
    for (int i = 0; i < group.count; ++i) SetLed(leds, group.leds[i], led);
  };
  if (p.colorful) {
    s.phase = StepUnder(s.phase, 1, kWheelLimit, p.direction != 0);
    const int spread = headset ? 16 : 7;
    for (int pos = 0; pos < positions; ++pos) {
      paint(pos, Lit(kColorWheel[(s.phase + 1 + spread * pos) % kWheelLimit], level));
    }
    return;
  }
  s.phase = StepUnder(s.phase, headset ? 3 : 1, kWaveLimit, p.direction != 0);
  const int spread = headset ? 10 : 7;
  const int offset = headset ? 0 : 1;
  for (int pos = 0; pos < positions; ++pos) {
    paint(pos, Lit(ColorOf(p), Scaled(level, kWave[(s.phase + offset + spread * pos) % kWaveLimit])));
  }
}

void GroupComet(DeviceKind kind, EffectState& s, const Params& p, LedSpan leds) {
  const bool mouse = kind == DeviceKind::kMouse;
  const int ledCount = static_cast<int>(leds.size());
  s.phase = StepUnder(s.phase, 1, kWheelLimit, p.direction != 0);
  if (mouse) {
    KeyFlashFromRing(s);
    RotateRing(s, p.direction != 0);
  } else {
    PadRingStep(s, ledCount, kPairRingBytes, p.direction == 0);
  }
  const int headPosition = mouse ? kMouseHeadPosition : ledCount - 1;
  const bool headLit = p.direction == 0
                           ? headPosition >= 0 && headPosition < kKeyEffectCount && s.intensity[headPosition] != 0
                           : s.intensity[0] != 0;
  const int level = BrightnessOf(p.brightness);
  const auto& groups = GroupsOf(kind);
  for (int g = 0; g < static_cast<int>(kGroupCount); ++g) {
    KeyFadeStep(s, g, p.mode);
    const LedGroup& group = groups[g];
    const Rgb color = CometColor(s, p, leds, group.leds[0], headLit);
    const Led led = Lit(color, Scaled(level, s.intensity[g]));
    for (int i = 0; i < group.count; ++i) SetLed(leds, group.leds[i], led);
  }
}

void LedComet(EffectState& s, const Params& p, LedSpan leds) {
  const int ledCount = std::min(static_cast<int>(leds.size()), kKeyEffectCount);
  s.phase = StepUnder(s.phase, 1, kWheelLimit, p.direction != 0);
  PadRingStep(s, ledCount, kRingSize, p.direction != 0);
  const bool headLit = p.direction == 0 ? ledCount > 0 && s.intensity[ledCount - 1] != 0
                                        : s.intensity[0] != 0;
  const int level = BrightnessOf(p.brightness);
  for (int i = 0; i < ledCount; ++i) {
    KeyFadeStep(s, i, p.mode);
    const Rgb color = CometColor(s, p, leds, i, headLit);
    leds[i] = Lit(color, Scaled(level, s.intensity[i]));
  }
}

void ReactiveFade(EffectState& s, const Params& p, LedSpan leds) {
  const int ledCount = std::min(static_cast<int>(leds.size()), kKeyEffectCount);
  const int level = BrightnessOf(p.brightness);
  for (int i = 0; i < ledCount; ++i) {
    if (s.fadeState[i] == 1) {
      s.intensity[i] = static_cast<uint8_t>(std::min(255, s.intensity[i] + 15));
      if (s.intensity[i] == 255) s.fadeState[i] = 2;
    } else if (s.fadeState[i] == 2) {
      s.intensity[i] = static_cast<uint8_t>(std::max(0, s.intensity[i] - 15));
    }
    const Rgb color = p.colorful ? kColorWheel[s.fadeWheel[i]] : ColorOf(p);
    leds[i] = Lit(color, Scaled(level, s.intensity[i]));
  }
}

bool ReactiveFadeMoving(const EffectState& s, int ledCount) {
  for (int i = 0; i < ledCount && i < kKeyEffectCount; ++i) {
    if (s.fadeState[i] == 1 || (s.fadeState[i] == 2 && s.intensity[i] != 0)) return true;
  }
  return false;
}

}  // namespace lighting
