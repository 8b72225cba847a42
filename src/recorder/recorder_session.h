// The recorder's state as the program steers it: whether it captures, whether it should end,
// and the colour it folds into the levels. Pure: blocks in, state and level blocks out.
#pragma once

#include <array>
#include <cstdint>

#include "plat/ipc/block.h"
#include "plat/ipc/recorder_messages.h"
#include "recorder/spectrum.h"

namespace recorder {

struct Colour {
  int32_t red = 255;
  int32_t green = 255;
  int32_t blue = 255;
  bool operator==(const Colour&) const = default;
};

using Levels = std::array<int32_t, plat::ipc::recorder::kLevelCount>;

class RecorderSession {
 public:
  enum class Outcome { kApplied, kIgnored };

  // A (new) connection to the program: capture resumes; the colour is kept.
  void OnConnected() { captureWanted_ = true; }
  // Commands (the command message) and styles (data type 10); anything else is ignored.
  Outcome Apply(const plat::ipc::Block& block);

  bool CaptureWanted() const { return captureWanted_; }
  bool ExitRequested() const { return exitRequested_; }
  const Colour& colour() const { return colour_; }
  // The levels block for a frame: the colour scaled by the loudness, then loudness and peaks.
  Levels LevelsFor(const AnalysisFrame& frame) const;

 private:
  Outcome ApplyCommand(int64_t command, int64_t value);
  Outcome ApplyStyle(const std::vector<uint8_t>& payload);

  bool captureWanted_ = true;
  bool exitRequested_ = false;
  Colour colour_;
};

}  // namespace recorder
