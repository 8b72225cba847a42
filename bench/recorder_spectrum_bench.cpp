// One frame of the audio recorder's analysis: a stretch of 1/30 s of stereo 44.1 kHz samples to
// 500 spectrum values, loudness and peaks (1024-point real FFT), and the silent case that skips it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "recorder/spectrum.h"

namespace {

std::vector<float> Music(size_t frames) {
  std::vector<float> stereo(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    double t = i / 44100.0;
    float v = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220 * t) +
                                 0.2 * std::sin(2 * std::numbers::pi * 1250 * t));
    stereo[2 * i] = v;
    stereo[2 * i + 1] = -v;
  }
  return stereo;
}

void BM_SpectrumFrame(benchmark::State& state) {
  const size_t hop = recorder::HopFrames(44100);
  std::vector<float> samples = Music(hop);
  if (state.range(0) == 0) samples.assign(samples.size(), 0.0f);  // silence
  recorder::SpectrumAnalyzer analyzer;
  for (auto _ : state) {
    recorder::AnalysisFrame frame = analyzer.Analyze(samples.data(), hop);
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_SpectrumFrame)->Arg(1)->Arg(0)->ArgName("sound");

}  // namespace

BENCHMARK_MAIN();
