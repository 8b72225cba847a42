/*
 * Reduces each stretch of interleaved stereo to peaks, loudness and a spectrum. Analyze measures
 * the peaks and summed squares while it slides the mono mix into a history of the latest kFftSize
 * samples; unless the stretch is silent, Transform windows that history and runs a real FFT on it.
 * The history persists across calls, so a short stretch is analysed together with the tail of
 * earlier ones.
 */
#include "recorder/spectrum.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace recorder {
namespace {

int32_t LevelFromAmplitude(double amplitude) {
  if (amplitude <= 0.0) return 0;
  double db = 20.0 * std::log10(amplitude);
  // Decibels map linearly onto 0-255 between kLevelFloorDb and 0 dB: amplitude 0.1 is -20 dB,
  // giving 40 / 60 * 255 = 170.
  double scaled = (db - kLevelFloorDb) / -kLevelFloorDb * kLevelFullScale;
  return static_cast<int32_t>(std::lround(std::clamp(scaled, 0.0, double{kLevelFullScale})));
}

}  // namespace

// At 44100 Hz this is 1470 frames; a rate below kFramesPerSecond still gives 1.
size_t HopFrames(uint32_t sampleRate) { return std::max<size_t>(1, sampleRate / kFramesPerSecond); }

size_t SpectrumIndexOf(double frequencyHz, uint32_t sampleRate) {
  long bin = std::lround(frequencyHz * kFftSize / sampleRate);
  // Index i holds bin i + 1 because the DC bin is skipped: 440 Hz at 44100 Hz rounds to bin 10,
  // index 9, and frequencies rounding to bin 0 also give index 0.
  return static_cast<size_t>(std::max(1L, bin) - 1);
}

SpectrumAnalyzer::SpectrumAnalyzer()
    : config_(kiss_fftr_alloc(kFftSize, 0, nullptr, nullptr)),
      history_(kFftSize, 0.0f),
      window_(kFftSize),
      windowed_(kFftSize),
      bins_(2 * (kFftSize / 2 + 1)) {
  for (size_t i = 0; i < kFftSize; ++i) {
    window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kFftSize));
  }
}

SpectrumAnalyzer::~SpectrumAnalyzer() { kiss_fftr_free(config_); }

AnalysisFrame SpectrumAnalyzer::Analyze(const float* stereo, size_t frames) {
  AnalysisFrame frame;
  float leftPeak = 0.0f;
  float rightPeak = 0.0f;
  double sumSquares = 0.0;
  // Shift the new mono samples into the history.
  size_t keep = frames >= kFftSize ? 0 : kFftSize - frames;
  std::copy(history_.end() - static_cast<long>(keep), history_.end(), history_.begin());
  // With 1470 frames, keep is 0 and frames 446-1469 fill the history; with 300 frames, keep is
  // 724, firstUsed is 0 and the new samples land at 724-1023.
  size_t firstUsed = frames - (kFftSize - keep);
  for (size_t i = 0; i < frames; ++i) {
    float left = stereo[2 * i];
    float right = stereo[2 * i + 1];
    leftPeak = std::max(leftPeak, std::fabs(left));
    rightPeak = std::max(rightPeak, std::fabs(right));
    sumSquares += double{left} * left + double{right} * right;
    if (i >= firstUsed) history_[keep + i - firstUsed] = 0.5f * (left + right);
  }
  frame.leftPeak = LevelFromAmplitude(leftPeak);
  frame.rightPeak = LevelFromAmplitude(rightPeak);
  frame.silent = std::max(leftPeak, rightPeak) < kSilencePeak;
  if (frame.silent) return frame;  // all zero: nothing worth a transform
  // RMS of both channels, as dB against a full-scale sine (whose RMS is 1/sqrt 2).
  double rms = frames ? std::sqrt(sumSquares / (2.0 * frames)) : 0.0;
  frame.loudness = LevelFromAmplitude(rms * std::numbers::sqrt2);
  Transform(&frame.spectrum);
  return frame;
}

void SpectrumAnalyzer::Transform(Spectrum* spectrum) {
  for (size_t i = 0; i < kFftSize; ++i) windowed_[i] = history_[i] * window_[i];
  auto* out = reinterpret_cast<kiss_fft_cpx*>(bins_.data());
  kiss_fftr(config_, windowed_.data(), out);
  // A sine of amplitude A on a bin gives |X| = A * N / 4 under the Hann window.
  constexpr float kToAmplitude = 4.0f / kFftSize;
  for (size_t i = 0; i < spectrum->size(); ++i) {
    const kiss_fft_cpx& bin = out[i + 1];
    float amplitude = std::sqrt(bin.r * bin.r + bin.i * bin.i) * kToAmplitude;
    // The square root lifts quiet bins: a quarter-amplitude sine gives sqrt(0.25) * 4000 = 2000.
    float value = std::sqrt(std::min(amplitude, 1.0f)) * kSpectrumFullScale;
    (*spectrum)[i] = static_cast<int32_t>(std::lround(value));
  }
}

}  // namespace recorder
