// Per-LED entries: a profile's "LightList" records, entry i acting on LED i after the selected
// effect has run, with the runtime state each entry needs.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lighting/effects.h"
#include "lighting/led.h"

namespace lighting {

// Entries beyond the key-effect range are ignored.
inline constexpr size_t kMaxLedEntries = kKeyEffectCount;

class LedEntries {
 public:
  // Takes the records and starts every entry's runtime state afresh.
  void Init(const std::vector<LedEffectRecord>& records);
  size_t Count() const { return entries_.size(); }
  // One turn at time nowMs: every entry acts on its LED.
  void Step(uint32_t nowMs, LedSpan leds);
  // Turns after the last one (at lastTurnMs) until an entry can change its LED; nothing when
  // none will.
  std::optional<uint32_t> TurnsToNextChange(uint32_t lastTurnMs, uint32_t turnMs) const;

 private:
  struct Entry {
    LedEffectRecord record;
    uint8_t phase = 0;
    uint8_t wheel = 0;
    uint8_t blinkOn = 0;
    uint32_t lastToggleMs = 0;
    uint32_t blinkIntervalMs = 0;
    uint8_t blinkWheel = 0;
    uint8_t cycleThreshold = 0;
    uint8_t cycleCounter = 0;
    uint8_t cycleWheel = 0;
  };
  std::vector<Entry> entries_;
  bool shown_ = false;  // the steady and dark entries have painted since Init
};

}  // namespace lighting
