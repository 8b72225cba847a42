// Host-side effect steps and the key-effect buffer of the device object base.
#include <gtest/gtest.h>

#include <vector>

#include "devices/device_object.h"
#include "lighting/lighting_tables.h"

namespace {

using devices::LedState;

// Exposes the animation state the effects move.
class EffectDevice : public devices::CTarvolenUSBDevice {
 public:
  EffectDevice() {
    SetLedCount(3);
    SetTickSource([this] { return now; });
  }
  int Phase() { return EnginePreview().State().phase; }
  int ColorIndex() { return EnginePreview().State().colorIndex; }
  void SetParams(uint8_t mode, uint8_t level, uint8_t speed, uint8_t direction, uint8_t colorful,
                 uint8_t r = 0, uint8_t g = 0, uint8_t b = 0) {
    SetEffectParams(mode | level << 8 | speed << 16 | uint32_t{direction} << 24,
                    colorful | r << 8 | g << 16 | uint32_t{b} << 24, 7, 9);
  }
  uint32_t now = 100000;
};

LedState Led(const lighting::Rgb& c, int brightness) {
  return {c.red, c.green, c.blue, static_cast<uint8_t>(brightness)};
}

TEST(EffectParams, WordsUnpackInFieldOrder) {
  EffectDevice d;
  d.SetParams(5, 3, 2, 1, 1, 10, 20, 30);
  devices::EffectParams p = d.GetEffectParams();
  EXPECT_EQ(p.mode, 5);
  EXPECT_EQ(p.brightness, 3);
  EXPECT_EQ(p.speed, 2);
  EXPECT_EQ(p.direction, 1);
  EXPECT_EQ(p.colorful, 1);
  EXPECT_EQ(p.red, 10);
  EXPECT_EQ(p.green, 20);
  EXPECT_EQ(p.blue, 30);
  EXPECT_EQ(p.extra1, 7u);
  EXPECT_EQ(p.extra2, 9u);
}

TEST(BreathWheel, UpwardPhaseRunsAWholeBreathThenAdvancesTheWheelBySixteen) {
  EffectDevice d;
  d.SetParams(0, 4, 0, 1, 1);
  std::vector<int> indexAtBreathStart;
  for (int breath = 0; breath < 14; ++breath) {
    for (int step = 1; step <= 128; ++step) {
      d.EffectBreathWheel();
      ASSERT_EQ(d.Phase(), step % 128);
    }
    indexAtBreathStart.push_back(d.ColorIndex());
  }
  // 192 reads the colour of entry 0, so that colour lasts two breaths before the wrap.
  EXPECT_EQ(indexAtBreathStart, (std::vector<int>{16, 32, 48, 64, 80, 96, 112, 128, 144, 160,
                                                  176, 192, 0, 16}));
  // Every LED: the wheel colour at the index, breathing brightness scaled by level 4.
  d.EffectBreathWheel();
  LedState expected = Led(lighting::kColorWheel[16], lighting::kBreathing[1] * 255 / 256);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.GetLedEntry(i), expected);
}

TEST(BreathWheel, DownwardPhaseWrapsBelowZeroToTheTopOfTheCurve) {
  EffectDevice d;
  d.SetParams(0, 2, 0, 0, 0, 1, 2, 3);
  std::vector<int> phases;
  for (int i = 0; i < 4; ++i) {
    d.EffectBreathWheel();
    phases.push_back(d.Phase());
  }
  EXPECT_EQ(phases, (std::vector<int>{127, 126, 125, 124}));
  // Not colourful: the parameter colour, breathing[124] at level 2.
  EXPECT_EQ(d.GetLedEntry(0), (LedState{1, 2, 3, static_cast<uint8_t>(
                                            lighting::kBreathing[124] * 135 / 256)}));
  for (int i = 0; i < 124; ++i) d.EffectBreathWheel();
  EXPECT_EQ(d.Phase(), 0);
  EXPECT_EQ(d.ColorIndex(), 16);
}

TEST(BreathPalette, PaletteIndexAdvancesPerBreathAndWrapsAfterThree) {
  EffectDevice d;
  d.SetParams(0, 4, 0, 1, 0);
  std::vector<int> indices;
  for (int breath = 0; breath < 5; ++breath) {
    for (int step = 0; step < 128; ++step) d.EffectBreathPalette();
    indices.push_back(d.ColorIndex());
  }
  EXPECT_EQ(indices, (std::vector<int>{1, 2, 3, 0, 1}));
  EXPECT_EQ(d.GetLedEntry(2), Led(lighting::kPalette[1], 0));
}

TEST(SteadyCycleOff, FillEveryLed) {
  EffectDevice d;
  d.SetParams(0, 1, 0, 1, 0, 200, 100, 50);
  d.EffectSteady();
  EXPECT_EQ(d.GetLedEntry(1), (LedState{200, 100, 50, 80}));
  d.EffectWheelCycle();
  d.EffectWheelCycle();
  EXPECT_EQ(d.GetLedEntry(0), Led(lighting::kColorWheel[2], 80));
  d.EffectOff();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.GetLedEntry(i), LedState{});
  // A brightness level beyond the table counts as the top level.
  d.SetParams(0, 9, 0, 1, 0, 1, 1, 1);
  d.EffectSteady();
  EXPECT_EQ(d.GetLedEntry(0).brightness, 255);
}

TEST(BlinkWheel, TogglesAfterTheSpeedsHalfPeriodAndStepsTheWheel) {
  EffectDevice d;
  d.SetParams(0, 4, 2, 1, 1);  // speed 2: 4 x 200 ms
  d.EffectBlinkWheel();        // long after the last toggle: on, phase 16
  EXPECT_EQ(d.GetLedEntry(0), Led(lighting::kColorWheel[16], 255));
  d.now += 799;
  d.EffectBlinkWheel();
  EXPECT_EQ(d.GetLedEntry(0), Led(lighting::kColorWheel[16], 255));
  d.now += 1;
  d.EffectBlinkWheel();  // off: all four bytes 0
  EXPECT_EQ(d.GetLedEntry(0), LedState{});
  d.now += 800;
  d.EffectBlinkWheel();
  EXPECT_EQ(d.GetLedEntry(0), Led(lighting::kColorWheel[48], 255));
  // The phase wraps to 0 at 192.
  for (int i = 0; i < 9; ++i) {
    d.now += 800;
    d.EffectBlinkWheel();
  }
  EXPECT_EQ(d.Phase(), 0);
}

TEST(BlinkPalette, PaletteIndexPerToggle) {
  EffectDevice d;
  d.SetParams(0, 3, 4, 0, 0);  // speed 4: 200 ms
  std::vector<LedState> seen;
  for (int i = 0; i < 4; ++i) {
    d.EffectBlinkPalette();
    seen.push_back(d.GetLedEntry(0));
    d.now += 200;
  }
  EXPECT_EQ(seen, (std::vector<LedState>{Led(lighting::kPalette[1], 195), LedState{},
                                         Led(lighting::kPalette[3], 195), LedState{}}));
}

TEST(LedEntries, StoreOnlyInsideTheLedCount) {
  EffectDevice d;
  d.SetLedEntry(2, 0x112233, 0x1FF);
  EXPECT_EQ(d.GetLedEntry(2), (LedState{0x11, 0x22, 0x33, 0xFF}));
  d.SetLedEntry(3, 0xFFFFFF, 255);
  d.SetLedEntry(-1, 0xFFFFFF, 255);
  EXPECT_EQ(d.GetLedEntry(3), LedState{});
  EXPECT_EQ(d.GetLedEntry(-1), LedState{});
  // A device without LEDs has nothing to fill.
  devices::CTarvolenUSBDevice none;
  none.EffectSteady();
  EXPECT_EQ(none.GetLedEntry(0), LedState{});
}

// Intensities a key passes through from `start` until it is dark.
std::vector<int> FadeSequence(int mode, uint8_t start) {
  EffectDevice d;
  d.SetKeyIntensity(42, start);
  std::vector<int> out{start};
  while (d.KeyIntensity(42) != 0 && out.size() < 300) {
    d.KeyFadeStep(42, mode);
    out.push_back(d.KeyIntensity(42));
  }
  return out;
}

TEST(KeyFadeStep, DecaySequencesByMode) {
  std::vector<int> mode0{255, 215, 175, 135, 95, 65, 35, 20, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                         1, 0};
  EXPECT_EQ(FadeSequence(0, 255), mode0);
  // Other modes take 10 instead of 15 while bit 5 is the highest bit set.
  std::vector<int> mode13{255, 215, 175, 135, 95, 65, 35, 25, 17, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  EXPECT_EQ(FadeSequence(13, 255), mode13);
  // Mode 29: bit 7 or bit 4 -> 45 (bit 4 is tested before bit 6), bit 6 or 5 -> 35.
  EXPECT_EQ(FadeSequence(29, 0x50), (std::vector<int>{0x50, 0x23, 0}));
  EXPECT_EQ(FadeSequence(29, 200), (std::vector<int>{200, 155, 110, 75, 40, 5, 4, 3, 2, 1, 0}));
  // A small value with bit 4 set goes dark rather than wrapping round to a bright one.
  EXPECT_EQ(FadeSequence(29, 30), (std::vector<int>{30, 0}));
  // Intensity 0 stays 0; out-of-range keys are ignored.
  EXPECT_EQ(FadeSequence(0, 0), (std::vector<int>{0}));
  EffectDevice d;
  d.KeyFadeStep(170, 0);
  d.KeyFadeStep(-1, 0);
}

TEST(KeyRing, RotateFlashAndClear) {
  EffectDevice d;
  d.SetRingByte(0, 1);
  d.SetRingByte(22, 2);
  d.RotateRing(1);  // towards the end, last byte to the front
  EXPECT_EQ(d.RingByte(0), 2);
  EXPECT_EQ(d.RingByte(1), 1);
  EXPECT_EQ(d.RingByte(22), 0);
  d.RotateRing(0);  // back towards the front
  d.RotateRing(0);
  EXPECT_EQ(d.RingByte(0), 0);
  EXPECT_EQ(d.RingByte(21), 2);
  EXPECT_EQ(d.RingByte(22), 1);

  d.ClearKeyEffects();
  d.SetRingByte(3, 7);
  d.SetRingByte(8, 1);
  d.SetRingByte(9, 1);  // beyond position 8: no key lit
  d.KeyFlashFromRing();
  std::vector<int> lit;
  for (int k = 0; k < devices::kKeyEffectCount; ++k) {
    if (d.KeyIntensity(k)) lit.push_back(k);
  }
  EXPECT_EQ(lit, (std::vector<int>{3, 8}));
  EXPECT_EQ(d.KeyIntensity(3), 255);
  d.ClearKeyEffects();
  EXPECT_EQ(d.KeyIntensity(3), 0);
  EXPECT_EQ(d.RingByte(8), 0);
}

}  // namespace
