// Effect steps against frames worked out from the lighting tables: the base effects' deliberate
// variants, the mouse's, mousepad's and headset's waves and comets, and the reactive fade.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "lighting/effects.h"

namespace {

using lighting::DeviceKind;
using lighting::EffectState;
using lighting::kColorWheel;
using lighting::kWave;
using lighting::Led;
using lighting::Params;

Led At(const lighting::Rgb& c, int brightness) {
  return {c.red, c.green, c.blue, static_cast<uint8_t>(brightness)};
}

Params Make(uint8_t mode, uint8_t level, uint8_t direction, uint8_t colorful, uint8_t r = 0,
            uint8_t g = 0, uint8_t b = 0) {
  return {mode, level, 0, direction, colorful, r, g, b};
}

TEST(Wave, MouseGroupsTakeTheWheelSevenApart) {
  EffectState s;
  s.phase = 191;
  std::vector<Led> leds(15);
  lighting::Wave(DeviceKind::kMouse, s, Make(0, 4, 1, 1), leds);
  EXPECT_EQ(s.phase, 0);
  // Groups {0,13}, {1,12} ... {6,14,7} get wheel[1], wheel[8], ... wheel[43].
  const int groups[7][3] = {{0, 13, -1}, {1, 12, -1}, {2, 11, -1}, {3, 10, -1},
                            {4, 9, -1},  {5, 8, -1},  {6, 14, 7}};
  for (int g = 0; g < 7; ++g) {
    for (int led : groups[g]) {
      if (led < 0) continue;
      EXPECT_EQ(leds[led], At(kColorWheel[1 + 7 * g], 255)) << "LED " << led;
    }
  }
}

TEST(Wave, PlainWavesByKind) {
  // Headset: LED i = level x wave[(phase + 10 i) mod 96], the phase moving by 3 per run.
  EffectState headset;
  std::vector<Led> leds(15);
  lighting::Wave(DeviceKind::kHeadset, headset, Make(0, 2, 1, 0, 9, 8, 7), leds);
  lighting::Wave(DeviceKind::kHeadset, headset, Make(0, 2, 1, 0, 9, 8, 7), leds);
  EXPECT_EQ(headset.phase, 6);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(leds[i], (Led{9, 8, 7, static_cast<uint8_t>(135 * kWave[(6 + 10 * i) % 96] / 256)}));
  }
  // Mousepad: every LED in index order, wave[(phase + 1 + 7 i) mod 96]; downwards from 0 the phase
  // continues at 95.
  EffectState pad;
  lighting::Wave(DeviceKind::kMousePad, pad, Make(0, 4, 0, 0, 1, 1, 1), leds);
  EXPECT_EQ(pad.phase, 95);
  EXPECT_EQ(leds[3].brightness, 255 * kWave[(95 + 1 + 21) % 96] / 256);
  // Headset, colourful: sixteen wheel places apart.
  lighting::Wave(DeviceKind::kHeadset, headset, Make(0, 4, 1, 1), leds);
  EXPECT_EQ(leds[2], At(kColorWheel[headset.phase + 1 + 32], 255));
}

TEST(GroupComet, MouseHeadRunsAlongTheGroupsAndFades) {
  EffectState s;
  s.ring[0] = 1;  // seeded as the mouse does at a mode change
  std::vector<Led> leds(15);
  const Params p = Make(5, 4, 1, 0, 10, 20, 30);
  lighting::GroupComet(DeviceKind::kMouse, s, p, leds);
  // Run 1: key 0 flashes from the ring and fades once (255 -> 215); the ring moves on.
  EXPECT_EQ(leds[0], (Led{10, 20, 30, 255 * 215 / 256}));
  EXPECT_EQ(leds[13], leds[0]);
  EXPECT_EQ(leds[1].brightness, 0);
  EXPECT_EQ(s.ring[1], 1);
  lighting::GroupComet(DeviceKind::kMouse, s, p, leds);
  EXPECT_EQ(leds[0].brightness, 255 * 175 / 256);
  EXPECT_EQ(leds[12].brightness, 255 * 215 / 256);
}

TEST(GroupComet, PadCometsStayDarkWithoutASeed) {
  for (bool perLed : {false, true}) {
    EffectState s;
    std::vector<Led> leds(15);
    for (int run = 0; run < 40; ++run) {
      if (perLed) {
        lighting::LedComet(s, Make(6, 4, 1, 1), leds);
      } else {
        lighting::GroupComet(DeviceKind::kMousePad, s, Make(7, 4, 1, 1), leds);
      }
    }
    for (const Led& led : leds) EXPECT_EQ(led.brightness, 0);
  }
  // Seeded, the pad's comet flashes every second run and its ring turns over 8 bytes only.
  EffectState s;
  s.ring[0] = 1;
  std::vector<Led> leds(15);
  lighting::GroupComet(DeviceKind::kMousePad, s, Make(7, 4, 0, 0, 1, 1, 1), leds);
  EXPECT_EQ(s.intensity[0], 0);
  lighting::GroupComet(DeviceKind::kMousePad, s, Make(7, 4, 0, 0, 1, 1, 1), leds);
  EXPECT_EQ(leds[1].brightness, 255 * 215 / 256);  // pair {1, 14} is group 0
  EXPECT_EQ(s.ring[1], 1);                         // direction 0 rotates towards the end
}

TEST(ReactiveFade, TriggerFlashesEveryLedWhichIsDarkAgainAfterTheFade) {
  EffectState s;
  std::minstd_rand random(7);
  std::vector<Led> leds(15);
  const Params p = Make(6, 4, 1, 1);
  lighting::ReactiveFade(s, p, leds);
  EXPECT_FALSE(lighting::ReactiveFadeMoving(s, 15));
  lighting::RestartReactiveFade(s, 15, random);
  lighting::ReactiveFade(s, p, leds);
  EXPECT_EQ(leds[4], At(kColorWheel[s.fadeWheel[4]], 255 * 255 / 256));
  int runs = 1;
  while (lighting::ReactiveFadeMoving(s, 15) && runs < 100) {
    lighting::ReactiveFade(s, p, leds);
    ++runs;
  }
  EXPECT_EQ(runs, 18);  // one run at the top, then 17 steps of 15 down to 0
  for (const Led& led : leds) EXPECT_EQ(led.brightness, 0);
}

TEST(EffectVariant, SynchronisedBlinkAndBreathingDifferFromTheDevices) {
  std::vector<Led> device(1), sync(1);
  EffectState a, b;
  const lighting::EffectVariant syncVariant{14, true};
  Params p = Make(0, 4, 1, 1);
  p.speed = 4;
  lighting::BlinkWheel(a, p, 10000, device);
  lighting::BlinkWheel(b, p, 10000, sync, syncVariant);
  EXPECT_EQ(device[0], At(kColorWheel[16], 255));
  EXPECT_EQ(sync[0], At(kColorWheel[14], 255));
  // A plain breath: the devices move their wheel index all the same, the synchronised one not.
  p.colorful = 0;
  EffectState c, d;
  for (int i = 0; i < 128; ++i) {
    lighting::BreathWheel(c, p, device);
    lighting::BreathWheel(d, p, sync, syncVariant);
  }
  EXPECT_EQ(c.colorIndex, 16);
  EXPECT_EQ(d.colorIndex, 0);
}

}  // namespace
