// Reading a WAV file as the recorder's test input. The file is outside input: every chunk is
// bounds-checked and anything but PCM (8/16/24/32-bit integer or 32-bit float, one or two
// channels) is refused with a reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recorder {

struct WavAudio {
  uint32_t sampleRate = 0;
  std::vector<float> stereo;  // interleaved left/right, -1..1 (a mono file is doubled)
  size_t Frames() const { return stereo.size() / 2; }
};

// Larger files are refused (about 25 minutes of 44.1 kHz stereo 16-bit audio).
inline constexpr size_t kMaxWavBytes = 256u * 1024 * 1024;

// Parses the bytes of a whole file; false with *error set when they are not usable audio.
bool ParseWav(const std::vector<uint8_t>& bytes, WavAudio* audio, std::string* error);
bool ReadWavFile(const std::string& path, WavAudio* audio, std::string* error);
// A 16-bit stereo PCM file of the samples (for tests and tools). Atomic write.
bool WriteWavFile(const std::string& path, const WavAudio& audio);

}  // namespace recorder
