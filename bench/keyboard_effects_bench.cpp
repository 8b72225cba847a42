// The keyboard's own effects: one run of a mode's effect over the 170 key LEDs, in ns.
//
//   KeyboardStep/<mode>         modes 1-45 as the preview runs them (animated, colourful).
//   AudioStep/<audio mode>      the visualiser (mode 29) in each audio mode, with a fresh block of
//                               bands before every run, as while music plays.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "lighting/keyboard_effects.h"

namespace {

using lighting::Params;

struct Keyboard {
  lighting::EffectState base;
  lighting::KeyboardState kb;
  lighting::Random random{1};
  std::vector<lighting::Led> leds = std::vector<lighting::Led>(170);
};

void KeyboardStep(benchmark::State& state) {
  const auto mode = static_cast<uint8_t>(state.range(0));
  const Params params{mode, 4, 4, 1, 1, 200, 100, 50, 0};
  Keyboard k;
  lighting::KeyboardModeChange(k.base, k.kb, mode);
  lighting::SeedPlanes(k.kb, 51, 1);
  uint32_t now = 0;
  for (auto _ : state) {
    lighting::KeyboardContext ctx{k.base, k.kb, params, k.random, now += 2};
    lighting::RunKeyboardEffect(ctx, k.leds);
    benchmark::DoNotOptimize(k.leds.data());
  }
}
BENCHMARK(KeyboardStep)->ArgName("mode")->DenseRange(1, 10)->DenseRange(13, 24)->DenseRange(26, 30)
    ->DenseRange(40, 45);

void AudioStep(benchmark::State& state) {
  const Params params{29, 4, 4, 1, 1, 200, 100, 50, 0};
  Keyboard k;
  lighting::KeyboardModeChange(k.base, k.kb, 29);
  k.kb.audio = {static_cast<uint8_t>(state.range(0)), {1, 2, 3}, {200, 100, 50}, 1};
  std::array<int32_t, lighting::kAudioBands> bands{};
  int32_t n = 0;
  int32_t rippleTotal = 0;
  for (auto _ : state) {
    for (auto& b : bands) b = (n += 397) % 2400;
    k.kb.bands = bands;
    if (lighting::AudioRippleStep(rippleTotal, bands)) lighting::SeedPlanes(k.kb, 51, 1);
    lighting::KeyboardContext ctx{k.base, k.kb, params, k.random, 0};
    lighting::RunKeyboardEffect(ctx, k.leds);
    benchmark::DoNotOptimize(k.leds.data());
  }
}
BENCHMARK(AudioStep)->ArgName("audio_mode")->DenseRange(0, 6);

}  // namespace

BENCHMARK_MAIN();
