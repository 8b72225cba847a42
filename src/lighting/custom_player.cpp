#include "lighting/custom_player.h"

#include <algorithm>

namespace lighting {

namespace {

constexpr std::array<uint8_t, 5> kWheelCycleThresholds = {10, 8, 5, 3, 1};
constexpr int kBreathCounterLast = 127;
constexpr int kWheelCounterLast = 191;
constexpr int kRunCounterWrap = 255;
constexpr int kBlinkWheelOffset = 14;
constexpr int kWaveSpread = 12;
constexpr int kWheelLimit = static_cast<int>(kWheelTurn);
constexpr int kWaveLimit = static_cast<int>(kWaveSteps);

uint8_t Next(uint8_t counter, int last) { return static_cast<uint8_t>(counter >= last ? 0 : counter + 1); }

int SpeedIndex(uint8_t speed) { return speed > 4 ? 4 : speed; }

// A step's Time as a duration; a negative time counts as 0.
uint32_t StepDurationMs(const EffectStepRecord& step) {
  return static_cast<uint32_t>(std::max<int32_t>(0, step.Time));
}

void PaintWave(const EffectStepRecord& step, uint8_t stepCounter, LedSpan leds) {
  const int level = BrightnessOf(step.LEDBrightness);
  int d = step.LEDDirection == 1 ? std::min(kWheelLimit - stepCounter, kWheelLimit - 1)
                                 : (stepCounter + 1) % kWheelLimit;
  const Rgb own{step.red, step.green, step.blue};
  for (Led& led : leds) {
    if (step.LEDMultiColor) {
      led = Lit(kColorWheel[d], level);
      d = (d + kWaveSpread) % kWheelLimit;
    } else {
      const int x = (d + kWaveSpread) % kWaveLimit;
      led = Lit(own, level * kWave[x] / 256);
      d = x;
    }
  }
}

}  // namespace

uint8_t StepThreshold(const EffectStepRecord& step) {
  const int speed = SpeedIndex(step.LEDSpeed);
  return step.LEDREGMode == kStepWheelCycle ? kWheelCycleThresholds[speed] : kRunThresholds[speed];
}

void CustomPlayer::SetSteps(std::vector<EffectStepRecord> steps) {
  steps_ = std::move(steps);
  index_ = 0;
  stepFresh_ = true;
  emptyShown_ = false;
}

void CustomPlayer::Turn(const Params& params, uint32_t nowMs, LedSpan leds) {
  if (!started_) {
    started_ = true;
    stepStartMs_ = nowMs;
  }
  if (index_ >= steps_.size()) index_ = 0;
  if (steps_.empty()) {
    Off(leds);
    emptyShown_ = true;
    return;
  }
  const EffectStepRecord step = steps_[index_];
  const Rgb own{step.red, step.green, step.blue};
  const int level = BrightnessOf(step.LEDBrightness);
  const bool due = ++runCounter_ >= StepThreshold(step);
  switch (step.LEDREGMode) {
    case kStepBreathing:
      if (!due) break;
      runCounter_ = 0;
      stepCounter_ = Next(stepCounter_, kBreathCounterLast);
      // The player never moves its wheel position: a colourful breathing step breathes in the
      // wheel's first colour.
      Fill(leds, Lit(step.LEDMultiColor ? kColorWheel[0] : own, level * kBreathing[stepCounter_] / 256));
      break;
    case kStepSteady:
      if (!due) break;
      runCounter_ = 0;
      Fill(leds, Lit(own, level));
      break;
    case kStepBlink:
      stepCounter_ = Next(stepCounter_, kBreathCounterLast);
      if (due) runCounter_ = 0;
      if (nowMs - lastToggleMs_ >= BlinkHalfPeriodMs(params.speed)) {
        blinkOn_ = blinkOn_ ? 0 : 1;
        lastToggleMs_ = nowMs;
        blinkWheel_ = static_cast<uint8_t>(stepCounter_ + kBlinkWheelOffset);
      }
      if (!blinkOn_) {
        Off(leds);
      } else {
        Fill(leds, Lit(step.LEDMultiColor ? kColorWheel[blinkWheel_] : own, level));
      }
      break;
    case kStepWave:
      if (due) {
        runCounter_ = 0;
        stepCounter_ = Next(stepCounter_, kWheelCounterLast);
      }
      PaintWave(step, stepCounter_, leds);
      break;
    case kStepWheelCycle:
      if (!due) break;
      runCounter_ = 0;
      stepCounter_ = Next(stepCounter_, kWheelCounterLast);
      Fill(leds, Lit(kColorWheel[stepCounter_], level));
      break;
    default:  // kStepKeep and unknown modes leave the LEDs as they are
      break;
  }
  if (runCounter_ >= kRunCounterWrap) runCounter_ = 0;
  // A steady step has shown itself once it has painted; every other step after its first turn.
  if (step.LEDREGMode != kStepSteady || runCounter_ == 0) stepFresh_ = false;
  if (nowMs - stepStartMs_ > StepDurationMs(step)) {
    index_ = index_ + 1 >= steps_.size() ? 0 : index_ + 1;
    stepStartMs_ = nowMs;
    stepFresh_ = true;
  }
}

std::optional<uint32_t> CustomPlayer::TurnsToNextChange(const Params& params, uint32_t lastTurnMs,
                                                        uint32_t turnMs) const {
  if (!started_ || index_ >= steps_.size()) return 1;
  if (steps_.empty()) return emptyShown_ ? std::nullopt : std::optional<uint32_t>(1);
  const EffectStepRecord& step = steps_[index_];
  const uint8_t threshold = StepThreshold(step);
  const uint32_t turnsToRun = runCounter_ + 1u >= threshold ? 1u : threshold - runCounter_;
  // The step ends on the first turn more than its time after its start.
  const uint32_t elapsed = lastTurnMs - stepStartMs_;
  const uint32_t duration = StepDurationMs(step);
  uint32_t best = elapsed > duration ? 1u : (duration - elapsed) / turnMs + 1;
  if (stepFresh_) return step.LEDREGMode == kStepSteady ? std::min(best, turnsToRun) : 1u;
  switch (step.LEDREGMode) {
    case kStepBreathing:
    case kStepWave:
    case kStepWheelCycle:
      best = std::min(best, turnsToRun);
      break;
    case kStepBlink: {
      const uint32_t sinceToggle = lastTurnMs - lastToggleMs_;
      const uint32_t period = BlinkHalfPeriodMs(params.speed);
      const uint32_t turns = sinceToggle >= period ? 1u : (period - sinceToggle + turnMs - 1) / turnMs;
      best = std::min(best, std::max(1u, turns));
      break;
    }
    default:  // steady and kept steps change nothing until the step ends
      break;
  }
  return best;
}

}  // namespace lighting
