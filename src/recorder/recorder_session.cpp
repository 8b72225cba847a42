/*
 * Turns blocks from the program into recorder state: Apply sorts a block into a command or a
 * style, commands switch capture, exit and single colour components, a style replaces the whole
 * colour, and LevelsFor scales the held colour by a frame's loudness. A block that matches none of
 * these, or fails to decode or unpack, leaves the state unchanged and reports kIgnored.
 */
#include "recorder/recorder_session.h"

#include <algorithm>

namespace recorder {

namespace ipcr = plat::ipc::recorder;

namespace {
// Out-of-range command values are limited, not refused: -5 gives 0 and 300 gives 255.
int32_t ClampComponent(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 255)); }
// A style level 0-9 as a colour component 0-255.
int32_t ComponentFromStyleLevel(int32_t level) {
  // Integer division rounds down: with a maximum of 9, level 3 gives 3 * 255 / 9 = 85, and level
  // 12 is first limited to 9, giving 255.
  return std::clamp(level, 0, ipcr::kStyleLevelMax) * 255 / ipcr::kStyleLevelMax;
}
}  // namespace

RecorderSession::Outcome RecorderSession::Apply(const plat::ipc::Block& block) {
  if (block.kind == plat::ipc::BlockKind::kData && block.type == ipcr::kDataStyle) {
    return ApplyStyle(block.payload);
  }
  if (block.kind == plat::ipc::BlockKind::kMessage) {
    plat::ipc::Message message;
    if (plat::ipc::DecodeMessage(block.payload, &message) && message.name == ipcr::kCommandMessage) {
      return ApplyCommand(message.wParam, message.lParam);
    }
  }
  return Outcome::kIgnored;
}

RecorderSession::Outcome RecorderSession::ApplyCommand(int64_t command, int64_t value) {
  switch (command) {
    case ipcr::kCommandStopCapture: captureWanted_ = false; break;
    case ipcr::kCommandResumeCapture: captureWanted_ = true; break;
    // Colour{} is the default white, 255 in each component.
    case ipcr::kCommandResetColour: colour_ = Colour{}; break;
    case ipcr::kCommandExit: exitRequested_ = true; break;
    case ipcr::kCommandRed: colour_.red = ClampComponent(value); break;
    case ipcr::kCommandGreen: colour_.green = ClampComponent(value); break;
    case ipcr::kCommandBlue: colour_.blue = ClampComponent(value); break;
    default: return Outcome::kIgnored;
  }
  return Outcome::kApplied;
}

RecorderSession::Outcome RecorderSession::ApplyStyle(const std::vector<uint8_t>& payload) {
  // The block is 40 bytes; only its first three integers carry data.
  int32_t levels[3];
  if (payload.size() != ipcr::kStyleBlockSize || !plat::ipc::UnpackInt32(payload, levels, 3)) {
    return Outcome::kIgnored;
  }
  colour_ = Colour{ComponentFromStyleLevel(levels[0]), ComponentFromStyleLevel(levels[1]),
                   ComponentFromStyleLevel(levels[2])};
  return Outcome::kApplied;
}

Levels RecorderSession::LevelsFor(const AnalysisFrame& frame) const {
  Levels levels{};
  // Red 85 at loudness 200 gives 85 * 200 / 255 = 66, rounded down.
  levels[ipcr::kLevelRed] = colour_.red * frame.loudness / kLevelFullScale;
  levels[ipcr::kLevelGreen] = colour_.green * frame.loudness / kLevelFullScale;
  levels[ipcr::kLevelBlue] = colour_.blue * frame.loudness / kLevelFullScale;
  levels[ipcr::kLevelLoudness] = frame.loudness;
  levels[ipcr::kLevelLeft] = frame.leftPeak;
  levels[ipcr::kLevelRight] = frame.rightPeak;
  return levels;
}

}  // namespace recorder
