// From a stretch of stereo samples to what the recorder sends: 500 spectrum values (bins 1-500
// of a 1024-point FFT of the latest samples, Hann window, amplitude compressed by a square root)
// and the loudness and channel peaks. One analyzer per stream; not thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plat/ipc/recorder_messages.h"

struct kiss_fftr_state;

namespace recorder {

inline constexpr size_t kFftSize = 1024;
inline constexpr int kFramesPerSecond = 30;
// A value for a full-scale sine exactly on a bin; values never exceed it.
inline constexpr int32_t kSpectrumFullScale = 4000;
// Loudness and peaks: 0 at kLevelFloorDb and below, 255 at full scale.
inline constexpr double kLevelFloorDb = -60.0;
inline constexpr int32_t kLevelFullScale = 255;
// After this many silent frames the reader goes idle: it reads kIdleFrames at a time until sound
// returns (about half a second of delay before the lights wake up).
inline constexpr int kSilentFramesBeforeIdle = kFramesPerSecond;
inline constexpr size_t kIdleFrames = 22050;
// Below this peak (about -66 dBFS) a stretch counts as silence and is not analysed.
inline constexpr float kSilencePeak = 1.0f / 2048.0f;

using Spectrum = std::array<int32_t, plat::ipc::recorder::kSpectrumCount>;

struct AnalysisFrame {
  Spectrum spectrum{};
  int32_t loudness = 0;
  int32_t leftPeak = 0;
  int32_t rightPeak = 0;
  bool silent = true;
};

// The stretch of samples between two frames at the given rate.
size_t HopFrames(uint32_t sampleRate);
// The spectrum index whose bin holds the frequency (bin width sampleRate / kFftSize).
size_t SpectrumIndexOf(double frequencyHz, uint32_t sampleRate);

class SpectrumAnalyzer {
 public:
  SpectrumAnalyzer();
  ~SpectrumAnalyzer();
  SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
  SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

  // stereo: frames interleaved left/right samples in -1..1. The spectrum covers the last
  // kFftSize samples seen (earlier calls fill in when a stretch is shorter).
  AnalysisFrame Analyze(const float* stereo, size_t frames);

 private:
  void Transform(Spectrum* spectrum);

  kiss_fftr_state* config_ = nullptr;
  std::vector<float> history_;  // the last kFftSize mono samples, oldest first
  std::vector<float> window_;
  std::vector<float> windowed_;
  std::vector<float> bins_;     // kiss_fft_cpx pairs, kFftSize / 2 + 1 of them
};

}  // namespace recorder
