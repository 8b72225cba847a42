// The synchronised lighting's single colour and the table of shared effect types.
#include <gtest/gtest.h>

#include <algorithm>

#include "lighting/sync_effect.h"

namespace {

TEST(SyncEffect, StepLengthsAndEffects) {
  // Speed 0 gives a 28 ms step and speed 4 gives 7 ms; speed 9 gives the same 7 ms as speed 4.
  EXPECT_EQ(lighting::SyncStepMs(0), 28u);
  EXPECT_EQ(lighting::SyncStepMs(4), 7u);
  EXPECT_EQ(lighting::SyncStepMs(9), 7u);

  lighting::SyncStepper steady;
  lighting::SyncSettings settings;
  settings.effect = 1;
  settings.brightness = 2;
  settings.red = 0x12;
  settings.green = 0x34;
  settings.blue = 0x56;
  // Brightness level 2 gives 135, and the colour packs red, green and blue into one value: 0x12,
  // 0x34 and 0x56 give 0x123456.
  EXPECT_EQ(steady.Step(settings, 0), (lighting::SyncColor{0x123456, 135}));

  lighting::SyncStepper off;
  settings.effect = 4;
  EXPECT_EQ(off.Step(settings, 0), (lighting::SyncColor{0, 0}));

  // Blinking: on, then off after the half-period of the speed level (speed 4: 200 ms).
  lighting::SyncStepper blink;
  settings.effect = 2;
  settings.speed = 4;
  settings.colorful = 0;
  // The first step at 1000 ms is on; at 1100 ms only 100 of the 200 ms have passed, so it stays
  // on; at 1200 ms it turns off.
  EXPECT_EQ(blink.Step(settings, 1000).brightness, 135u);
  EXPECT_EQ(blink.Step(settings, 1100).brightness, 135u);
  EXPECT_EQ(blink.Step(settings, 1200), (lighting::SyncColor{0, 0}));

  // Breathing with direction 1 runs through the curve and comes back to black.
  lighting::SyncStepper breathe;
  settings.effect = 0;
  settings.brightness = 4;
  settings.direction = 1;
  uint32_t peak = 0;
  lighting::SyncColor last;
  // 128 steps cover one breath; the peak is 255 x 255 / 256 = 254 and the last step is back at 0.
  for (int i = 0; i < 128; ++i) {
    last = breathe.Step(settings, 0);
    peak = std::max(peak, last.brightness);
  }
  EXPECT_EQ(peak, 255u * 255u / 256u);
  EXPECT_EQ(last.brightness, 0u);
}

TEST(SyncEffect, BlinkMovesTheWheelFourteenPlacesPerToggle) {
  lighting::SyncStepper blink;
  lighting::SyncSettings settings;
  settings.effect = 2;
  settings.speed = 4;
  settings.colorful = 1;
  // Toggles at 5000, 5200 and 5400 ms move the wheel to places 14, 28 and 42; the middle toggle is
  // the dark half.
  EXPECT_EQ(blink.Step(settings, 5000).color, 0xFF0000u | uint32_t{lighting::kColorWheel[14].green} << 8);
  EXPECT_EQ(blink.Step(settings, 5200).brightness, 0u);
  const lighting::Rgb third = lighting::kColorWheel[42];
  EXPECT_EQ(blink.Step(settings, 5400).color,
            uint32_t{third.red} << 16 | uint32_t{third.green} << 8 | third.blue);
}

TEST(SyncEffect, TableMapsEveryKindsModeToItsSharedType) {
  using lighting::DeviceKind;
  struct Case {
    DeviceKind kind;
    uint8_t mode;
    std::optional<uint8_t> type;
  };
  // A nullopt type means the kind's mode has no shared effect type.
  const Case cases[] = {
      {DeviceKind::kKeyboard, 40, 3}, {DeviceKind::kKeyboard, 6, 0},  {DeviceKind::kKeyboard, 28, 4},
      {DeviceKind::kKeyboard, 1, std::nullopt},                       {DeviceKind::kMouse, 9, 4},
      {DeviceKind::kMousePad, 8, 4},  {DeviceKind::kHeadset, 4, 2},   {DeviceKind::kMouse, 5, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lighting::SyncTypeOf(c.kind, c.mode), c.type) << int(c.kind) << " mode " << int(c.mode);
  }
  // Keyboard mode 40 gives mode 1 on every other kind.
  for (DeviceKind kind : {DeviceKind::kMouse, DeviceKind::kMousePad, DeviceKind::kHeadset}) {
    // SyncModeOf turns shared type 3, which keyboard mode 40 maps to, back into each kind's own
    // mode number.
    EXPECT_EQ(lighting::SyncModeOf(kind, 3), 1);
  }
  EXPECT_EQ(lighting::SyncModeOf(DeviceKind::kKeyboard, 3), 40);
}

}  // namespace
