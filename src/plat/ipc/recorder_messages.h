// What the program and the audio recorder exchange over the program's endpoint: the names the
// recorder gives itself, the command message, and the data types with their sizes. The meaning
// of each command is documented in src/recorder/README.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plat/paths.h"

namespace plat::ipc::recorder {

// The recorder's "window": class name and title made of the application key.
inline std::string ClassName() { return std::string(kAppKeyName) + "AudioRecord"; }
inline std::string Title() { return std::string(kAppKeyName) + "AUDIORECORD"; }

// Commands travel as this registered message: wParam the command, lParam its value.
inline constexpr char kCommandMessage[] = "{4695579F-999A-41d4-9FAF-EFFCE93EBE19}";
enum Command : int64_t {
  kCommandStopCapture = 2,
  kCommandResumeCapture = 3,
  kCommandResetColour = 4,
  kCommandExit = 5,
  kCommandRed = 6,
  kCommandGreen = 7,
  kCommandBlue = 8,
};

// Data blocks.
inline constexpr uint32_t kDataSpectrum = 1;  // recorder -> program: kSpectrumCount int32
inline constexpr uint32_t kDataLevels = 2;    // recorder -> program: kLevelCount int32
inline constexpr uint32_t kDataStyle = 10;    // program -> recorder: kStyleBlockSize bytes
inline constexpr size_t kSpectrumCount = 500;
inline constexpr size_t kLevelCount = 6;
inline constexpr size_t kStyleBlockSize = 40;  // three int32 (red, green, blue levels 0-9), then 28 unused
inline constexpr int32_t kStyleLevelMax = 9;

// The levels block, in order.
enum Level : size_t {
  kLevelRed = 0,       // the recorder's colour scaled by the loudness, 0-255
  kLevelGreen = 1,
  kLevelBlue = 2,
  kLevelLoudness = 3,  // both channels, 0-255
  kLevelLeft = 4,      // peak of the left channel, 0-255
  kLevelRight = 5,     // peak of the right channel, 0-255
};

}  // namespace plat::ipc::recorder
