// The lighting preview of one device: runs the effect of the device's mode at the pace of its
// run thresholds, the custom effect player and the per-LED entries, into the device's LED array.
//
// Time is counted in turns. A turn is one pass of the preview as a loop waking every millisecond
// would make it: on the keyboard and the mouse a turn every 1 ms with a tick counted every second
// turn; on the mousepad and the headset a turn every 2 ms with a tick every turn. A listed mode's
// effect runs on the turn its tick count reaches the threshold; the custom player and the per-LED
// entries act on every turn. Advance(now) runs every turn due up to `now`, each at its own time,
// so the frames are those of the millisecond loop; NextDueMs says when a turn can next change the
// frame, so that the caller sleeps until then instead of waking for every turn.
//
// Threads: one thread (the preview loop) calls Start, Resume, Advance and NextDueMs and owns the
// state; other threads hand in new steps and entries and requests through the Set/Request calls,
// which the loop takes at its next Advance.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "lighting/custom_player.h"
#include "lighting/dispatch.h"
#include "lighting/effects.h"
#include "lighting/keyboard_effects.h"
#include "lighting/led.h"
#include "lighting/led_entries.h"

namespace lighting {

class Preview {
 public:
  Preview();

  // Window thread, before the loop starts: the kind and the number of LEDs.
  void Configure(DeviceKind kind, int ledCount);
  DeviceKind Kind() const { return kind_; }
  int LedCount() const { return static_cast<int>(leds_.size()); }
  uint32_t TurnMs() const;
  uint32_t TurnsPerTick() const;

  // --- inputs from any thread; taken at the next Advance
  void SetCustomSteps(std::vector<EffectStepRecord> steps);
  void SetLedEntries(std::vector<LedEffectRecord> records);
  // The effect mode changed: the mouse clears its key effects and seeds its comet.
  void RequestModeChange();
  // The mouse's lighting trigger (acts only while the mode is the reactive fade).
  void TriggerReactive();
  // Keyboard: the audio-lighting colours of the visualiser.
  void SetAudioStyle(const AudioStyleParams& style);
  // Keyboard: sound data. The first 25 values become the band values; `ripples` says the
  // keyboard shows the ripple style of the visualiser, whose ripples the loudness seeds.
  void FeedAudioSpectrum(const int32_t* values, int count, bool ripples);
  void FeedAudioLevels(const int32_t* values, int count);
  // Keyboard: a key went down or up (the key-triggered modes light from it).
  void KeyEvent(int key, bool down);

  // --- the loop thread
  // A new loop: tick count 0, turns counted from nowMs.
  void Start(uint32_t nowMs);
  // After a pause: turns are counted from nowMs again; the tick count runs on.
  void Resume(uint32_t nowMs);
  // Runs every turn due up to nowMs with the parameters in force, then takes the inputs and
  // `params` for the turns to come. True when some turn ran.
  bool Advance(uint32_t nowMs, const Params& params);
  // One turn after the last one (what the millisecond loop does each time it wakes).
  void Turn(const Params& params);
  // When the next turn that can change the frame is due; nothing while no turn will change it
  // (a still effect, an idle fade) until an input or the parameters change.
  std::optional<uint32_t> NextDueMs() const;
  // Time of the last turn that ran.
  uint32_t LastTurnMs() const { return TurnTimeMs(turnsDone_); }

  // The frame and the state, for the loop thread (and tests).
  std::span<const Led> Leds() const { return leds_; }
  LedSpan MutableLeds() { return leds_; }
  EffectState& State() { return state_; }
  const EffectState& State() const { return state_; }
  const CustomPlayer& Player() const { return player_; }
  KeyboardState& Keyboard() { return keyboard_; }
  const KeyboardState& Keyboard() const { return keyboard_; }

  // Runs one effect once at nowMs (the device objects' effect operations).
  void RunEffect(EffectId effect, const Params& params, uint32_t nowMs);
  void SeedRandom(uint32_t seed) { random_.seed(seed); }

 private:
  uint32_t TurnTimeMs(uint64_t turn) const {
    return startMs_ + static_cast<uint32_t>(turn * TurnMs());
  }
  void RunTurn(uint64_t turn, const Params& params);
  void TakeInputs(const Params& next);
  void TakeKeyboardInputs(const Params& next);
  std::optional<uint32_t> TurnsToNextRun(const Dispatch& dispatch) const;
  std::optional<uint32_t> TurnsToNextEffectChange() const;

  DeviceKind kind_ = DeviceKind::kMouse;
  std::vector<Led> leds_;
  EffectState state_;
  KeyboardState keyboard_;
  CustomPlayer player_;
  LedEntries entries_;
  std::minstd_rand random_;

  uint32_t startMs_ = 0;
  uint64_t turnsDone_ = 0;
  uint32_t ticks_ = 0;
  Params params_;
  bool paramsSet_ = false;
  // A still effect has shown the current parameters (cleared by every change).
  bool stillShown_ = false;

  std::mutex inputLock_;  // guards the pending inputs below
  std::vector<EffectStepRecord> pendingSteps_;
  std::vector<LedEffectRecord> pendingEntries_;
  std::atomic<bool> stepsPending_{false};
  std::atomic<bool> entriesPending_{false};
  std::atomic<bool> modeChangePending_{false};
  std::atomic<bool> reactivePending_{false};

  // Keyboard inputs, guarded by inputLock_ like the lists.
  static constexpr size_t kMaxPendingKeys = 32;
  struct PendingKey {
    uint8_t key;
    bool down;
  };
  std::array<PendingKey, kMaxPendingKeys> pendingKeys_{};
  size_t pendingKeyCount_ = 0;
  AudioStyleParams pendingAudio_;
  std::array<int32_t, kAudioBands> pendingBands_{};
  std::array<int32_t, kAudioLevels> pendingLevels_{};
  int32_t rippleTotal_ = 0;
  bool rippleSeedPending_ = false;
  bool audioPending_ = false;
  bool bandsPending_ = false;
  bool levelsPending_ = false;
  std::atomic<bool> keyboardPending_{false};
};

}  // namespace lighting
