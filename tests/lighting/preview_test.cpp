// The preview's timing: run thresholds per kind and mode, and frames computed from the elapsed
// time, waking only when a change is due, against the same preview stepped every millisecond.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lighting/preview.h"

namespace {

using lighting::DeviceKind;
using lighting::Led;
using lighting::Params;
using lighting::Preview;

Params Mode(uint8_t mode, uint8_t speed, uint8_t colorful = 1, uint8_t direction = 1) {
  return {mode, 4, speed, direction, colorful, 200, 100, 50};
}

TEST(Preview, RunThresholdsByKindAndSpeed) {
  struct Case {
    DeviceKind kind;
    uint8_t mode;
    uint8_t speed;
    uint32_t firstRunMs;
  };
  // Keyboard and mouse count a tick every 2 ms, mousepad and headset every 2 ms turn.
  const Case cases[] = {
      {DeviceKind::kMouse, 5, 0, 32},    {DeviceKind::kMouse, 5, 4, 4},
      {DeviceKind::kMouse, 0, 0, 16},    {DeviceKind::kMouse, 8, 2, 8},
      {DeviceKind::kMousePad, 0, 0, 16}, {DeviceKind::kHeadset, 7, 4, 2},
      {DeviceKind::kKeyboard, 23, 0, 20}, {DeviceKind::kKeyboard, 27, 4, 2},
  };
  for (const Case& c : cases) {
    Preview preview;
    preview.Configure(c.kind, 15);
    preview.Start(1000);
    preview.Advance(1000, Mode(c.mode, c.speed));
    ASSERT_TRUE(preview.NextDueMs().has_value());
    EXPECT_EQ(*preview.NextDueMs() - 1000, c.firstRunMs)
        << "kind " << int(c.kind) << " mode " << int(c.mode) << " speed " << int(c.speed);
  }
}

TEST(Preview, StillFramesAreNotDueUntilSomethingChanges) {
  Preview preview;
  preview.Configure(DeviceKind::kMouse, 15);
  preview.Start(0);
  preview.Advance(0, Mode(3, 0));  // steady
  preview.Advance(*preview.NextDueMs(), Mode(3, 0));
  EXPECT_EQ(preview.Leds()[5], (Led{200, 100, 50, 255}));
  EXPECT_FALSE(preview.NextDueMs().has_value());
  // A new colour is due at the next run; so are new entries or steps.
  Params blue = Mode(3, 0);
  blue.blue = 255;
  preview.Advance(100, blue);
  ASSERT_TRUE(preview.NextDueMs().has_value());
  preview.Advance(*preview.NextDueMs(), blue);
  EXPECT_EQ(preview.Leds()[5].blue, 255);
  preview.SetCustomSteps({});
  EXPECT_TRUE(preview.NextDueMs().has_value());
  // A still keyboard mode (the fixed wheel colour) is not due again once shown; a moving one is.
  Preview keyboard;
  keyboard.Configure(DeviceKind::kKeyboard, 170);
  keyboard.Start(0);
  keyboard.Advance(0, Mode(45, 0));
  keyboard.Advance(*keyboard.NextDueMs(), Mode(45, 0));
  EXPECT_FALSE(keyboard.NextDueMs().has_value());
  keyboard.Advance(keyboard.LastTurnMs(), Mode(1, 0));
  EXPECT_TRUE(keyboard.NextDueMs().has_value());
}

// One scenario for the equivalence check.
struct Scenario {
  std::string name;
  DeviceKind kind;
  int ledCount;
  Params params;
  std::vector<lighting::EffectStepRecord> steps;
  std::vector<lighting::LedEffectRecord> entries;
  Params later;  // parameters from the middle of the run on
};

lighting::EffectStepRecord StepOf(uint8_t mode, int32_t timeMs, uint8_t speed, uint8_t multi) {
  lighting::EffectStepRecord s;
  s.LEDREGMode = mode;
  s.LEDBrightness = 3;
  s.LEDSpeed = speed;
  s.LEDMultiColor = multi;
  s.red = 10;
  s.green = 250;
  s.blue = 40;
  s.Time = timeMs;
  return s;
}

lighting::LedEffectRecord EntryOf(uint8_t mode, uint8_t speed) {
  lighting::LedEffectRecord e;
  e.LEDREGMode = mode;
  e.LEDBrightness = 4;
  e.LEDSpeed = speed;
  e.LEDMultiColor = 1;
  e.red = 1;
  e.present = 1;
  return e;
}

std::vector<Scenario> Scenarios() {
  const std::vector<lighting::EffectStepRecord> allSteps = {
      StepOf(0, 300, 1, 0), StepOf(1, 200, 3, 0), StepOf(2, 700, 2, 1), StepOf(3, 100, 0, 0),
      StepOf(4, 400, 0, 1), StepOf(4, 300, 4, 0), StepOf(5, 250, 2, 0), StepOf(1, 0, 0, 0)};
  const std::vector<lighting::LedEffectRecord> someEntries = {
      EntryOf(1, 0), EntryOf(2, 3), EntryOf(3, 1), EntryOf(4, 0), {}, EntryOf(2, 0)};
  std::vector<Scenario> out;
  for (DeviceKind kind : {DeviceKind::kMouse, DeviceKind::kMousePad, DeviceKind::kHeadset}) {
    for (uint8_t mode = 0; mode <= 10; ++mode) {
      for (uint8_t speed : {0, 4}) {
        Params p = Mode(mode, speed, mode % 2, speed == 0 ? 1 : 0);
        Params later = p;
        later.colorful = !p.colorful;
        later.speed = 2;
        out.push_back({"kind" + std::to_string(int(kind)) + "_mode" + std::to_string(mode) +
                           "_speed" + std::to_string(speed),
                       kind, 15, p, allSteps, kind == DeviceKind::kMouse ? decltype(someEntries){} : someEntries,
                       later});
      }
    }
  }
  for (uint8_t mode : {0, 23, 26, 27, 28}) {
    std::vector<lighting::LedEffectRecord> entries = someEntries;
    if (mode == 0) entries.push_back(EntryOf(0, 2));  // a breathing entry changes every turn
    out.push_back({"keyboard_mode" + std::to_string(mode), DeviceKind::kKeyboard, 170,
                   Mode(mode, 1), allSteps, entries, Mode(mode, 3, 0)});
  }
  return out;
}

// The millisecond loop (`stepped`, advanced every ms) and the loop that sleeps until NextDueMs
// (`sleeper`) show the same frame at every millisecond; the sleeper wakes far less often except
// where the frame really changes every turn.
TEST(Preview, ElapsedTimeFramesEqualTheMillisecondLoop) {
  constexpr uint32_t kStart = 50000;
  constexpr uint32_t kRunMs = 6000;
  for (const Scenario& sc : Scenarios()) {
    SCOPED_TRACE(sc.name);
    Preview stepped, sleeper;
    for (Preview* p : {&stepped, &sleeper}) {
      p->Configure(sc.kind, sc.ledCount);
      p->SeedRandom(3);
      p->SetCustomSteps(sc.steps);
      p->SetLedEntries(sc.entries);
      p->Start(kStart);
    }
    Params params = sc.params;
    stepped.Advance(kStart, params);
    sleeper.Advance(kStart, params);
    int wakes = 0;
    bool equal = true;
    for (uint32_t t = kStart + 1; t <= kStart + kRunMs && equal; ++t) {
      // Inputs reach both at the same moment; they wake the sleeper.
      bool wake = false;
      if (t == kStart + kRunMs / 2) {
        params = sc.later;
        wake = true;
      }
      if (t == kStart + 1000 || t == kStart + 4000) {
        stepped.TriggerReactive();
        sleeper.TriggerReactive();
        wake = true;
      }
      stepped.Advance(t, params);
      std::optional<uint32_t> due = sleeper.NextDueMs();
      if (wake || (due && static_cast<int32_t>(t - *due) >= 0)) {
        sleeper.Advance(t, params);
        ++wakes;
      }
      if (!std::equal(stepped.Leds().begin(), stepped.Leds().end(), sleeper.Leds().begin())) {
        ADD_FAILURE() << "frames differ at " << t - kStart << " ms";
        equal = false;
      }
    }
    // Only the keyboard's breathing entry changes its LED on every turn.
    if (sc.name != "keyboard_mode0") {
      EXPECT_LT(wakes, static_cast<int>(kRunMs) * 2 / 3);
    }
  }
}

TEST(Preview, LongStallStartsCountingAfresh) {
  Preview preview;
  preview.Configure(DeviceKind::kMouse, 15);
  preview.Start(0);
  preview.Advance(0, Mode(1, 4));
  // Far behind: the missed turns are not replayed one by one.
  EXPECT_FALSE(preview.Advance(10'000'000, Mode(1, 4)));
  EXPECT_TRUE(preview.Advance(10'000'004, Mode(1, 4)));
  EXPECT_EQ(preview.State().phase, 2);  // runs on turns 2 and 4 only
}

}  // namespace
