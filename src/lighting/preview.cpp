/*
 * Drives one device's lighting preview in turns. Advance turns the elapsed milliseconds into a
 * turn count and runs each missing turn through RunTurn. RunTurn counts ticks, then either steps
 * the custom player on every turn or runs the mode's effect through RunEffect once the tick count
 * reaches the dispatch threshold, and then steps the per-LED entries. Inputs from other threads
 * wait in lock-guarded pending fields flagged by atomics, and TakeInputs applies them after the
 * due turns have run. NextDueMs uses the tick count, the blink timer and the stillShown_ flag to
 * predict the earliest turn that could alter the frame.
 */
#include "lighting/preview.h"

#include <algorithm>

namespace lighting {

namespace {

// A loop that falls further behind than this (a stalled thread) starts counting afresh instead
// of replaying every missed turn.
constexpr uint64_t kMaxCatchUpTurns = 4096;
// Value written into the mouse's state_.ring[0] at configuration and on every mode change.
constexpr uint8_t kCometHead = 1;

// Earliest of two optional turn counts: an absent one means no change from that source, so only
// two absent values give nothing. Example: Earlier(nullopt, 5) is 5 and Earlier(3, 5) is 3.
std::optional<uint32_t> Earlier(std::optional<uint32_t> a, std::optional<uint32_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

// Runs Configure with no LEDs, so the default kind's state, including the mouse comet head, is set
// up just as a reconfiguration would set it.
Preview::Preview() { Configure(kind_, 0); }

void Preview::Configure(DeviceKind kind, int ledCount) {
  kind_ = kind;
  // A negative count gives an empty array rather than a huge size_t, and every LED starts as a
  // default Led.
  leds_.assign(static_cast<size_t>(std::max(0, ledCount)), Led{});
  state_ = EffectState{};
  keyboard_ = KeyboardState{};
  // The mouse's comet starts with its head in place.
  if (kind_ == DeviceKind::kMouse) state_.ring[0] = kCometHead;
  // No frame has been shown for this configuration yet, so NextDueMs will not treat a still effect
  // as finished.
  stillShown_ = false;
}

// Together with TurnsPerTick this gives one tick every 2 ms on every kind: 1 ms × 2 turns on the
// keyboard and mouse, 2 ms × 1 turn on the others.
uint32_t Preview::TurnMs() const {
  return kind_ == DeviceKind::kKeyboard || kind_ == DeviceKind::kMouse ? 1 : 2;
}

uint32_t Preview::TurnsPerTick() const {
  return kind_ == DeviceKind::kKeyboard || kind_ == DeviceKind::kMouse ? 2 : 1;
}

// ---------------------------------------------------------------------------------------------
// Inputs

void Preview::SetCustomSteps(std::vector<EffectStepRecord> steps) {
  // The vector is moved in and the flag raised while the lock is held, so the loop, once it sees
  // the flag, always finds the list already in place.
  std::lock_guard<std::mutex> lock(inputLock_);
  pendingSteps_ = std::move(steps);
  stepsPending_.store(true);
}

void Preview::SetLedEntries(std::vector<LedEffectRecord> records) {
  std::lock_guard<std::mutex> lock(inputLock_);
  pendingEntries_ = std::move(records);
  entriesPending_.store(true);
}

// Only a flag: the keyboard takes its new mode from the parameters of the Advance that picks the
// request up.
void Preview::RequestModeChange() { modeChangePending_.store(true); }

void Preview::TriggerReactive() { reactivePending_.store(true); }

void Preview::SetAudioStyle(const AudioStyleParams& style) {
  std::lock_guard<std::mutex> lock(inputLock_);
  pendingAudio_ = style;
  // audioPending_ is a plain bool guarded by the lock, while keyboardPending_ is the atomic the
  // loop polls without locking.
  audioPending_ = true;
  keyboardPending_.store(true);
}

void Preview::FeedAudioSpectrum(const int32_t* values, int count, bool ripples) {
  std::array<int32_t, kAudioBands> bands{};
  // Copies at most kAudioBands values and leaves the rest at zero; a null pointer or a count of
  // zero or less gives all zeros.
  for (int i = 0; values && i < count && i < kAudioBands; ++i) bands[i] = values[i];
  std::lock_guard<std::mutex> lock(inputLock_);
  pendingBands_ = bands;
  bandsPending_ = true;
  // AudioRippleStep folds these bands into the running rippleTotal_. When it reports a step, a
  // ripple seed is queued, and several seeds before the loop runs collapse into one.
  if (ripples && AudioRippleStep(rippleTotal_, bands)) rippleSeedPending_ = true;
  keyboardPending_.store(true);
}

void Preview::FeedAudioLevels(const int32_t* values, int count) {
  std::array<int32_t, kAudioLevels> levels{};
  for (int i = 0; values && i < count && i < kAudioLevels; ++i) levels[i] = values[i];
  std::lock_guard<std::mutex> lock(inputLock_);
  pendingLevels_ = levels;
  levelsPending_ = true;
  keyboardPending_.store(true);
}

void Preview::KeyEvent(int key, bool down) {
  // Key codes outside the effect table are dropped before the lock is taken.
  if (key < 0 || key >= kKeyEffectCount) return;
  std::lock_guard<std::mutex> lock(inputLock_);
  // Keys beyond what the loop can take before its next pass are dropped.
  if (pendingKeyCount_ >= kMaxPendingKeys) return;
  pendingKeys_[pendingKeyCount_++] = {static_cast<uint8_t>(key), down};
  keyboardPending_.store(true);
}

// Copies every keyboard input under the lock and applies them after releasing it, so the key
// handlers never run with inputLock_ held.
void Preview::TakeKeyboardInputs(const Params& next) {
  std::array<PendingKey, kMaxPendingKeys> keys;
  size_t keyCount = 0;
  bool seed = false;
  {
    std::lock_guard<std::mutex> lock(inputLock_);
    // Only the newest style, bands and levels handed in since the last pass reach the keyboard
    // state, because later feeds overwrite earlier ones.
    if (audioPending_) keyboard_.audio = pendingAudio_;
    if (bandsPending_) keyboard_.bands = pendingBands_;
    if (levelsPending_) keyboard_.levels = pendingLevels_;
    audioPending_ = bandsPending_ = levelsPending_ = false;
    keys = pendingKeys_;
    keyCount = pendingKeyCount_;
    pendingKeyCount_ = 0;
    seed = rippleSeedPending_;
    rippleSeedPending_ = false;
  }
  // The ripple is seeded before the queued keys are replayed. The keys replay in arrival order
  // with the parameters about to take effect.
  if (seed) SeedPlanes(keyboard_, kRippleKey, 1);
  KeyboardContext ctx{state_, keyboard_, next, random_};
  for (size_t i = 0; i < keyCount; ++i) KeyboardKeyEvent(ctx, keys[i].key, keys[i].down);
  // Any keyboard input can change a still frame, so NextDueMs must no longer treat it as finished.
  stillShown_ = false;
}

// Each exchange(false) reads and clears a flag in one step. An input handed in while this runs
// raises the flag again, so it is taken next time and not lost.
void Preview::TakeInputs(const Params& next) {
  if (stepsPending_.exchange(false)) {
    std::vector<EffectStepRecord> steps;
    {
      std::lock_guard<std::mutex> lock(inputLock_);
      // The swap leaves the pending list empty and lets SetSteps run without holding the lock.
      steps.swap(pendingSteps_);
    }
    player_.SetSteps(std::move(steps));
  }
  if (entriesPending_.exchange(false)) {
    std::vector<LedEffectRecord> records;
    {
      std::lock_guard<std::mutex> lock(inputLock_);
      records.swap(pendingEntries_);
    }
    entries_.Init(records);
  }
  if (modeChangePending_.exchange(false)) {
    // On the mouse, a mode change drops the key effects and puts the comet head back at the ring's
    // first place. The keyboard gets the incoming mode from next.
    if (kind_ == DeviceKind::kMouse) {
      ClearKeyEffects(state_);
      state_.ring[0] = kCometHead;
    }
    if (kind_ == DeviceKind::kKeyboard) KeyboardModeChange(state_, keyboard_, next.mode);
    stillShown_ = false;
  }
  if (keyboardPending_.exchange(false)) TakeKeyboardInputs(next);
  // The trigger is consumed even when it is ignored. It acts only on the mouse while the mode in
  // force is the reactive fade, so a trigger in any other mode is lost.
  if (reactivePending_.exchange(false) && kind_ == DeviceKind::kMouse &&
      params_.mode == kMouseReactiveMode) {
    RestartReactiveFade(state_, LedCount(), random_);
  }
}

// ---------------------------------------------------------------------------------------------
// Turns

void Preview::Start(uint32_t nowMs) {
  ticks_ = 0;
  Resume(nowMs);
}

void Preview::Resume(uint32_t nowMs) {
  startMs_ = nowMs;
  turnsDone_ = 0;
}

bool Preview::Advance(uint32_t nowMs, const Params& params) {
  // The first call has no parameters yet, so its due turns use these. Later calls run the due
  // turns with the previous parameters and adopt the new ones only afterwards.
  if (!paramsSet_) {
    params_ = params;
    paramsSet_ = true;
  }
  // Example: on the mousepad (2 ms turns) with startMs_ 1000 and nowMs 1007, target is 3, so turns
  // 1 to 3 run at 1002, 1004 and 1006. The subtraction is unsigned, so a millisecond clock that
  // wraps still gives the right span.
  const uint64_t target = (nowMs - startMs_) / TurnMs();
  bool ran = false;
  // When the loop is too far behind, the count restarts from now and no turn runs on this call.
  if (target > turnsDone_ + kMaxCatchUpTurns) {
    Resume(nowMs);
  } else {
    while (turnsDone_ < target) {
      RunTurn(++turnsDone_, params_);
      ran = true;
    }
  }
  // Inputs are taken after the due turns, so they act only on turns still to come, as in the
  // millisecond loop.
  TakeInputs(params);
  if (params != params_) {
    params_ = params;
    stillShown_ = false;
  }
  return ran;
}

// Unlike Advance, this takes the inputs and new parameters before the turn runs. The turn number
// simply follows the last one, without looking at any clock.
void Preview::Turn(const Params& params) {
  TakeInputs(params);
  if (!paramsSet_ || params != params_) {
    params_ = params;
    paramsSet_ = true;
    stillShown_ = false;
  }
  RunTurn(++turnsDone_, params_);
}

void Preview::RunTurn(uint64_t turn, const Params& params) {
  const uint32_t nowMs = TurnTimeMs(turn);
  // A tick is counted on each turn whose number is a multiple of TurnsPerTick. On the keyboard,
  // turns 2, 4 and 6 tick; on the headset, every turn does.
  if (turn % TurnsPerTick() == 0) ++ticks_;
  const Dispatch dispatch = DispatchOf(kind_, params.mode);
  // The custom player runs on every turn and ignores ticks. The listed effects run only once the
  // tick count reaches the speed's threshold, and the count then restarts from zero.
  if (dispatch.effect == EffectId::kCustom) {
    player_.Turn(params, nowMs, leds_);
  } else if (ticks_ >= dispatch.ThresholdFor(params.speed)) {
    ticks_ = 0;
    RunEffect(dispatch.effect, params, nowMs);
  }
  // The mouse takes its entries but does not play them.
  if (kind_ != DeviceKind::kMouse) entries_.Step(nowMs, leds_);
}

// Sets stillShown_ after any effect, which lets NextDueMs treat a still effect as finished until
// some change clears the flag.
void Preview::RunEffect(EffectId effect, const Params& p, uint32_t nowMs) {
  switch (effect) {
    case EffectId::kWave: Wave(kind_, state_, p, leds_); break;
    case EffectId::kWheelCycle: WheelCycle(state_, p, leds_); break;
    case EffectId::kBreathWheel: BreathWheel(state_, p, leds_); break;
    case EffectId::kSteady: Steady(p, leds_); break;
    case EffectId::kBlinkWheel: BlinkWheel(state_, p, nowMs, leds_); break;
    case EffectId::kGroupComet: GroupComet(kind_, state_, p, leds_); break;
    case EffectId::kReactiveFade: ReactiveFade(state_, p, leds_); break;
    case EffectId::kLedComet: LedComet(state_, p, leds_); break;
    case EffectId::kBreathPalette: BreathPalette(state_, p, leds_); break;
    case EffectId::kBlinkPalette: BlinkPalette(state_, p, nowMs, leds_); break;
    case EffectId::kOff: Off(leds_); break;
    case EffectId::kKeyboard: {
      KeyboardContext ctx{state_, keyboard_, p, random_, nowMs};
      RunKeyboardEffect(ctx, leds_);
      break;
    }
    case EffectId::kCustom: break;
  }
  stillShown_ = true;
}

// ---------------------------------------------------------------------------------------------
// When the next change is due

std::optional<uint32_t> Preview::TurnsToNextRun(const Dispatch& dispatch) const {
  // Counts the turns until ticks_ reaches the threshold. Example: keyboard (2 turns per tick),
  // turnsDone_ 5, ticks_ 1, threshold 3. The next tick comes 1 turn ahead at turn 6 and one more 2
  // turns later, so the result is 1 + 1 × 2 = 3 turns, which is turn 8.
  const uint32_t threshold = dispatch.ThresholdFor(params_.speed);
  if (ticks_ >= threshold) return 1;
  const uint32_t perTick = TurnsPerTick();
  const uint32_t firstTick = perTick - static_cast<uint32_t>(turnsDone_ % perTick);
  return firstTick + (threshold - ticks_ - 1) * perTick;
}

std::optional<uint32_t> Preview::TurnsToNextEffectChange() const {
  const Dispatch dispatch = DispatchOf(kind_, params_.mode);
  switch (dispatch.effect) {
    case EffectId::kCustom:
      // The custom player works out its own next change from the time of the last turn and the
      // turn length.
      return player_.TurnsToNextChange(params_, LastTurnMs(), TurnMs());
    case EffectId::kKeyboard:
      // A still keyboard mode that has drawn once waits for an input or a parameter change.
      if (IsStillKeyboardMode(params_.mode) && stillShown_) return std::nullopt;
      return TurnsToNextRun(dispatch);
    case EffectId::kReactiveFade:
      // A fade that has drawn stays due only while ReactiveFadeMoving reports movement.
      if (stillShown_ && !ReactiveFadeMoving(state_, LedCount())) return std::nullopt;
      return TurnsToNextRun(dispatch);
    case EffectId::kBlinkWheel:
    case EffectId::kBlinkPalette: {
      // TurnsToNextRun always holds a value here.
      const uint32_t first = *TurnsToNextRun(dispatch);
      if (!stillShown_) return first;
      // Runs between toggles repeat the frame: skip to the first run at or after the toggle.
      const uint32_t spacing = std::max<uint32_t>(1, dispatch.ThresholdFor(params_.speed) * TurnsPerTick());
      const uint32_t firstMs = TurnTimeMs(turnsDone_ + first);
      const uint32_t since = firstMs - state_.lastBlinkMs;
      const uint32_t period = BlinkHalfPeriodMs(params_.speed);
      if (since >= period) return first;
      const uint32_t stepMs = spacing * TurnMs();
      // Example: spacing 6 turns of 1 ms, a half period of 20 ms and 8 ms since the last toggle at
      // the first run give (12 + 5) / 6 = 2 spacings. That is first + 12 turns, when the full 20
      // ms have passed.
      return first + (period - since + stepMs - 1) / stepMs * spacing;
    }
    default:
      // Other still effects that have drawn need no further turn.
      if (IsStill(dispatch.effect) && stillShown_) return std::nullopt;
      return TurnsToNextRun(dispatch);
  }
}

std::optional<uint32_t> Preview::NextDueMs() const {
  // Combines the effect's next change with the entries' next change. The mouse's entries are
  // skipped, matching RunTurn, which never steps them there.
  std::optional<uint32_t> turns = TurnsToNextEffectChange();
  if (kind_ != DeviceKind::kMouse) {
    turns = Earlier(turns, entries_.TurnsToNextChange(LastTurnMs(), TurnMs()));
  }
  // Inputs handed in since the last Advance are taken by the next one.
  if (stepsPending_.load() || entriesPending_.load() || modeChangePending_.load() ||
      reactivePending_.load() || keyboardPending_.load()) {
    // Zero turns gives the time of the last turn, which has already passed, so the caller wakes at
    // once.
    turns = Earlier(turns, 0u);
  }
  if (!turns) return std::nullopt;
  return TurnTimeMs(turnsDone_ + *turns);
}

}  // namespace lighting
