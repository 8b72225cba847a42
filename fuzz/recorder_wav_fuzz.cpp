// A WAV file given to the recorder is untrusted: chunk sizes, formats, cut-off data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "recorder/spectrum.h"
#include "recorder/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  recorder::WavAudio audio;
  std::string error;
  if (!recorder::ParseWav(bytes, &audio, &error) || audio.Frames() == 0) return 0;
  recorder::SpectrumAnalyzer analyzer;
  analyzer.Analyze(audio.stereo.data(), audio.Frames());
  return 0;
}
