// The custom effect player over small step lists, and the per-LED entries over an effect.
#include <gtest/gtest.h>

#include <vector>

#include "lighting/custom_player.h"
#include "lighting/led_entries.h"

namespace {

using lighting::EffectStepRecord;
using lighting::Led;
using lighting::LedEffectRecord;

EffectStepRecord Step(uint8_t mode, uint8_t r, uint8_t g, uint8_t b, int32_t timeMs,
                      uint8_t speed = 4, uint8_t multi = 0) {
  EffectStepRecord step;
  step.LEDREGMode = mode;
  step.LEDBrightness = 4;
  step.LEDSpeed = speed;
  step.LEDMultiColor = multi;
  step.red = r;
  step.green = g;
  step.blue = b;
  step.Time = timeMs;
  return step;
}

// Plays one turn per millisecond from t = 1 and records LED 0 at the given times.
std::vector<Led> Play(lighting::CustomPlayer& player, const std::vector<uint32_t>& at,
                      uint32_t until) {
  std::vector<Led> leds(4), seen;
  size_t next = 0;
  for (uint32_t t = 1; t <= until; ++t) {
    player.Turn({}, t, leds);
    if (next < at.size() && at[next] == t) {
      seen.push_back(leds[0]);
      ++next;
    }
  }
  return seen;
}

TEST(CustomPlayer, TwoStepsRepeatEachForJustOverItsTime) {
  lighting::CustomPlayer player;
  player.SetSteps({Step(1, 255, 0, 0, 1000), Step(1, 0, 0, 255, 500)});
  const Led red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  // Step 0 starts at the first turn (t = 1) and ends on the first turn more than 1000 ms later.
  EXPECT_EQ(Play(player, {1, 1002, 1003, 1503, 1504, 2504, 2505}, 2505),
            (std::vector<Led>{red, red, blue, blue, red, red, blue}));
}

TEST(CustomPlayer, StepKindsAndEdges) {
  // A step with Time 0 lasts one turn; a kept step (mode 3) leaves the previous frame.
  lighting::CustomPlayer player;
  player.SetSteps({Step(1, 9, 9, 9, 0), Step(3, 1, 2, 3, 50)});
  std::vector<Led> leds(2);
  player.Turn({}, 1, leds);
  player.Turn({}, 2, leds);
  EXPECT_EQ(player.StepIndex(), 1u);
  for (uint32_t t = 3; t < 40; ++t) player.Turn({}, t, leds);
  EXPECT_EQ(leds[1], (Led{9, 9, 9, 255}));

  // An empty list shows every LED off.
  lighting::CustomPlayer empty;
  leds.assign(2, Led{1, 1, 1, 1});
  empty.Turn({}, 1, leds);
  EXPECT_EQ(leds[0], Led{});

  // Breathing at speed 0 moves one curve step per 8 turns; a colourful one breathes wheel[0].
  lighting::CustomPlayer breath;
  breath.SetSteps({Step(0, 0, 0, 0, 100000, 0, 1)});
  for (uint32_t t = 1; t <= 8 * 40; ++t) breath.Turn({}, t, leds);
  EXPECT_EQ(leds[0], (Led{255, 1, 0, static_cast<uint8_t>(255 * lighting::kBreathing[40] / 256)}));

  // Wave, plain, direction 0: LED j takes wave index d + 12 (j + 1) of the step counter.
  lighting::CustomPlayer wave;
  wave.SetSteps({Step(4, 100, 0, 0, 100000)});
  wave.Turn({}, 1, leds);  // speed 4: the counter moves every turn, to 1; d = 2
  EXPECT_EQ(leds[0].brightness, 255 * lighting::kWave[14] / 256);
  EXPECT_EQ(leds[1].brightness, 255 * lighting::kWave[26] / 256);
}

TEST(CustomPlayer, BlinkUsesTheDevicesSpeedForItsHalfPeriod) {
  lighting::CustomPlayer player;
  player.SetSteps({Step(2, 0, 200, 0, 100000)});
  lighting::Params params;
  params.speed = 4;  // 200 ms
  std::vector<Led> leds(1);
  std::vector<uint8_t> seen;
  for (uint32_t t = 10000; t <= 10600; t += 1) {
    player.Turn(params, t, leds);
    if (t % 200 == 100) seen.push_back(leds[0].brightness);
  }
  EXPECT_EQ(seen, (std::vector<uint8_t>{255, 0, 255}));
}

LedEffectRecord Entry(uint8_t mode, uint8_t r, uint8_t g, uint8_t b, uint8_t speed = 0) {
  LedEffectRecord e;
  e.LEDREGMode = mode;
  e.LEDBrightness = 4;
  e.LEDSpeed = speed;
  e.red = r;
  e.green = g;
  e.blue = b;
  e.present = 1;
  return e;
}

TEST(LedEntries, EntriesOverrideSingleLeds) {
  lighting::LedEntries entries;
  LedEffectRecord absent;  // a null element: no effect of its own
  entries.Init({absent, Entry(4, 0, 0, 0), Entry(1, 1, 2, 3), Entry(3, 0, 0, 0, 4)});
  std::vector<Led> leds(5, Led{50, 50, 50, 200});
  entries.Step(100000, leds);
  EXPECT_EQ(leds[0], (Led{50, 50, 50, 200}));  // the effect's frame stays
  EXPECT_EQ(leds[1], Led{});                   // dark whatever the effect
  EXPECT_EQ(leds[2], (Led{1, 2, 3, 255}));     // steady in its own colour
  EXPECT_EQ(leds[3], (Led{255, 3, 0, 255}));   // wheel cycle at speed 4: one place per turn
  EXPECT_EQ(leds[4], (Led{50, 50, 50, 200}));  // no entry
  // More entries than the key-effect range: the rest are ignored.
  entries.Init(std::vector<LedEffectRecord>(400, Entry(1, 1, 1, 1)));
  EXPECT_EQ(entries.Count(), lighting::kMaxLedEntries);
}

TEST(LedEntries, BreathingWheelStopsAtTheEndOfTheTable) {
  lighting::LedEntries entries;
  LedEffectRecord breath = Entry(0, 0, 0, 0, 4);
  breath.LEDMultiColor = 1;
  entries.Init({breath});
  std::vector<Led> leds(1);
  // Speed 4: the phase moves 8 per turn, one breath every 16 turns.
  std::vector<Led> ends;
  for (int turn = 1; turn <= 16 * 195; ++turn) {
    entries.Step(turn, leds);
    if (turn % 16 == 0 && turn / 16 >= 192) ends.push_back(leds[0]);
  }
  // Wheel positions at the breaths' ends: 192, then 191 and 192 by turns.
  const lighting::Rgb w192 = lighting::kColorWheel[192], w191 = lighting::kColorWheel[191];
  ASSERT_EQ(ends.size(), 4u);
  EXPECT_EQ((lighting::Rgb{ends[0].red, ends[0].green, ends[0].blue}), w192);
  EXPECT_EQ((lighting::Rgb{ends[1].red, ends[1].green, ends[1].blue}), w191);
  EXPECT_EQ((lighting::Rgb{ends[2].red, ends[2].green, ends[2].blue}), w192);
}

}  // namespace
