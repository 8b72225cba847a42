// The player of user-defined effects: a list of steps, each with its own mode, colour,
// brightness, speed and duration, played one turn at a time and moved on by time.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lighting/effects.h"
#include "lighting/led.h"

namespace lighting {

// Modes of a custom step (and of a per-LED entry, which shares 0-4).
enum StepMode : uint8_t {
  kStepBreathing = 0,
  kStepSteady = 1,
  kStepBlink = 2,
  kStepKeep = 3,  // leaves the LEDs as they are (per-LED entries: wheel cycle)
  kStepWave = 4,  // per-LED entries: dark
  kStepWheelCycle = 5,
};

class CustomPlayer {
 public:
  // Replaces the step list; playing starts again at step 0 (the counters run on).
  void SetSteps(std::vector<EffectStepRecord> steps);
  size_t StepCount() const { return steps_.size(); }
  size_t StepIndex() const { return index_; }

  // One turn at time nowMs. `params` gives the blink half-period (the device's speed level).
  void Turn(const Params& params, uint32_t nowMs, LedSpan leds);

  // How many turns after the last one (at lastTurnMs; turns come every turnMs) the first turn
  // that can change the LEDs comes; nothing when no later turn changes them. Conservative: it may
  // name a turn that changes nothing.
  std::optional<uint32_t> TurnsToNextChange(const Params& params, uint32_t lastTurnMs,
                                            uint32_t turnMs) const;

 private:
  std::vector<EffectStepRecord> steps_;
  size_t index_ = 0;
  bool started_ = false;
  bool stepFresh_ = true;    // the current step has not shown itself yet
  bool emptyShown_ = false;  // the empty list's dark frame is out
  uint8_t runCounter_ = 0;
  uint8_t stepCounter_ = 0;
  uint32_t stepStartMs_ = 0;
  uint8_t blinkOn_ = 0;
  uint32_t lastToggleMs_ = 0;
  uint8_t blinkWheel_ = 0;
};

// Run thresholds of a step's speed level; the wheel-cycle step has its own.
uint8_t StepThreshold(const EffectStepRecord& step);

}  // namespace lighting
