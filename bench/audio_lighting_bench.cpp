// The window thread's share of audio lighting while music plays.
//
//   SpectrumReduce   one recorder spectrum (500 values) reduced to the 25 bands (the keyboard is
//                    fed every third), in ns. At about 30 spectra a second the window thread's
//                    cost is 30 x this.
#include <benchmark/benchmark.h>

#include <vector>

#include "shell/audio_lighting.h"

namespace {

void SpectrumReduce(benchmark::State& state) {
  shell::SpectrumReducer reducer;
  std::vector<int32_t> spectrum(500);
  int32_t n = 0;
  for (auto _ : state) {
    for (auto& v : spectrum) v = (n += 7919) % 4000;
    benchmark::DoNotOptimize(reducer.Push(spectrum));
  }
}
BENCHMARK(SpectrumReduce);

}  // namespace

BENCHMARK_MAIN();
