/*
 * Plays a profile's per-LED records. Init copies at most kMaxLedEntries records and derives each
 * entry's blink half-period and colour-cycle threshold from its speed. Step then advances each
 * entry's breathing, cycling and blink state, and paints entry i onto LED i when that LED exists.
 * TurnsToNextChange reads the same state to tell the caller how many turns it may skip.
 */
#include "lighting/led_entries.h"

#include <algorithm>

#include "lighting/custom_player.h"

namespace lighting {

namespace {

constexpr int kBreathLimit = static_cast<int>(kBreathSteps);
constexpr int kBreathSpeedBase = 4;
// A breathing entry's wheel position stops at the end of the table: past 192 it goes back to 191.
constexpr int kBreathWheelLast = 192;
constexpr int kWheelLast = 191;
constexpr int kBlinkWheelStep = 14;

// Past last the value is replaced by restart; it is not wrapped by the overshoot.
uint8_t WrapAbove(int value, int last, int restart) {
  return static_cast<uint8_t>(value > last ? restart : value);
}

}  // namespace

void LedEntries::Init(const std::vector<LedEffectRecord>& records) {
  entries_.clear();
  const size_t count = std::min(records.size(), kMaxLedEntries);
  entries_.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    Entry entry;
    entry.record = records[i];
    entry.blinkIntervalMs = BlinkHalfPeriodMs(entry.record.LEDSpeed);
    if (entry.record.present) {
      entry.cycleThreshold = kRunThresholds[entry.record.LEDSpeed > 4 ? 4 : entry.record.LEDSpeed];
    }
    entries_.push_back(entry);
  }
  shown_ = false;
}

void LedEntries::Step(uint32_t nowMs, LedSpan leds) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    const LedEffectRecord& r = e.record;
    Led* led = i < leds.size() ? &leds[i] : nullptr;
    const Rgb own{r.red, r.green, r.blue};
    const int level = BrightnessOf(r.LEDBrightness);
    if (r.LEDREGMode == kStepBreathing && r.present) {
      // Speed 0 adds 4 per turn, so one breath of 128 steps takes 32 turns; speed 4 adds 8 and
      // takes 16.
      int phase = e.phase + r.LEDSpeed + kBreathSpeedBase;
      if (phase >= kBreathLimit) {
        phase = 0;
        e.wheel = WrapAbove(e.wheel + 1, kBreathWheelLast, kWheelLast);
      }
      e.phase = static_cast<uint8_t>(phase);
      if (led) *led = Lit(r.LEDMultiColor ? kColorWheel[e.wheel] : own, level * kBreathing[e.phase] / 256);
    }
    if (r.LEDREGMode == kStepSteady && led) *led = Lit(own, level);
    if (r.LEDREGMode == kStepKeep && r.present) {
      if (++e.cycleCounter >= e.cycleThreshold) {
        e.cycleCounter = 0;
        e.cycleWheel = WrapAbove(e.cycleWheel + 1, kWheelLast, 0);
      }
      if (led) *led = Lit(kColorWheel[e.cycleWheel], level);
    }
    // This runs for every entry, whatever its mode, and the unsigned difference stays right when
    // nowMs wraps. Each toggle moves the blink colour 14 wheel places, so 182 goes to 0.
    if (nowMs - e.lastToggleMs >= e.blinkIntervalMs) {
      e.blinkOn = e.blinkOn ? 0 : 1;
      e.lastToggleMs = nowMs;
      e.blinkWheel = WrapAbove(e.blinkWheel + kBlinkWheelStep, kWheelLast, 0);
    }
    if (r.LEDREGMode == kStepBlink && led) {
      *led = e.blinkOn ? Lit(r.LEDMultiColor ? kColorWheel[e.blinkWheel] : own, level) : Led{};
    }
    if (r.LEDREGMode == kStepWave && led) *led = Led{};
  }
  shown_ = true;
}

std::optional<uint32_t> LedEntries::TurnsToNextChange(uint32_t lastTurnMs, uint32_t turnMs) const {
  if (entries_.empty()) return std::nullopt;
  // Before the first Step, the steady and dark entries still have to paint.
  if (!shown_) return 1;
  std::optional<uint32_t> best;
  auto consider = [&best](uint32_t turns) { best = best ? std::min(*best, turns) : turns; };
  for (const Entry& e : entries_) {
    const LedEffectRecord& r = e.record;
    if (r.LEDREGMode == kStepBreathing && r.present) return 1;
    if (r.LEDREGMode == kStepKeep && r.present) {
      // A threshold of 4 with a counter of 1 changes colour in 3 turns.
      consider(e.cycleCounter + 1u >= e.cycleThreshold ? 1u : e.cycleThreshold - e.cycleCounter);
    }
    if (r.LEDREGMode == kStepBlink) {
      const uint32_t since = lastTurnMs - e.lastToggleMs;
      // Rounds the remaining time up to whole turns: an interval of 800, 300 ms elapsed and 100 ms
      // turns give (500 + 99) / 100 = 5.
      consider(since >= e.blinkIntervalMs
                   ? 1u
                   : std::max(1u, (e.blinkIntervalMs - since + turnMs - 1) / turnMs));
    }
  }
  return best;
}

}  // namespace lighting
