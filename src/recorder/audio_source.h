// Where the recorder's samples come from: the desktop's audio output (the monitor of the default
// output through the Pulse protocol, served by PulseAudio or PipeWire) or a WAV file played at
// its own pace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "plat/event.h"

namespace recorder {

class AudioSource {
 public:
  enum class ReadResult { kData, kEnd, kFailed, kStopped };

  virtual ~AudioSource() = default;
  virtual uint32_t SampleRate() const = 0;
  // Fills `frames` stereo frames (interleaved floats, -1..1). Blocks about as long as the frames
  // last; kStopped when `stop` is set while waiting (a file source), kEnd at the end of a file.
  virtual ReadResult Read(float* stereo, size_t frames, plat::Event& stop) = 0;
  // While the sound is silent the reader asks for long stretches; a source that delivers in
  // fragments makes them as long (fewer wake-ups). Reads go on either way.
  virtual void SetIdle(bool /*idle*/) {}
};

// The desktop's audio output; nullptr with *error when the sound server cannot be reached.
std::unique_ptr<AudioSource> OpenDesktopMonitor(std::string* error);
// A WAV file, delivered in real time from the first Read on.
std::unique_ptr<AudioSource> OpenWavSource(const std::string& path, std::string* error);

}  // namespace recorder
