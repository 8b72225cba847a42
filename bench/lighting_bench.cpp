// The lighting engine and the preview loop.
//
//   EffectStep/<kind>/<mode>   one run of a device kind's effect for its mode (15 LEDs on the mouse,
//                              mousepad and headset, 170 on the keyboard), in ns.
//   Engine170                  one step of the heaviest per-LED effects over 170 LEDs.
//   PreviewAdvance/<kind>      one wake of the preview: the turns due since the last run (one run
//                              period of the kind's wave, or breathing on the keyboard) and the
//                              next due time.
// The preview loop's wake-ups are measured by preview_loop_bench.
#include <benchmark/benchmark.h>

#include <vector>

#include "lighting/preview.h"

namespace {

using lighting::DeviceKind;
using lighting::Params;

Params Animated(uint8_t mode) { return {mode, 4, 4, 1, 1, 200, 100, 50}; }

int LedsOf(DeviceKind kind) { return kind == DeviceKind::kKeyboard ? 170 : 15; }

void EffectStep(benchmark::State& state) {
  const auto kind = static_cast<DeviceKind>(state.range(0));
  const auto mode = static_cast<uint8_t>(state.range(1));
  lighting::Preview preview;
  preview.Configure(kind, LedsOf(kind));
  preview.State().ring[0] = 1;
  const lighting::Dispatch dispatch = lighting::DispatchOf(kind, mode);
  uint32_t now = 0;
  for (auto _ : state) {
    preview.RunEffect(dispatch.effect, Animated(mode), now += 2);
    benchmark::DoNotOptimize(preview.Leds().data());
  }
}
BENCHMARK(EffectStep)
    ->ArgNames({"kind", "mode"})
    ->Args({int(DeviceKind::kMouse), 0})    // wave over groups
    ->Args({int(DeviceKind::kMouse), 5})    // group comet
    ->Args({int(DeviceKind::kMouse), 6})    // reactive fade
    ->Args({int(DeviceKind::kMousePad), 0})
    ->Args({int(DeviceKind::kMousePad), 6})  // LED comet
    ->Args({int(DeviceKind::kHeadset), 0})
    ->Args({int(DeviceKind::kKeyboard), 26});  // palette breathing, 170 LEDs

void Engine170(benchmark::State& state) {
  std::vector<lighting::Led> leds(170);
  lighting::EffectState s;
  lighting::LedEntries entries;
  std::vector<lighting::LedEffectRecord> records(170);
  for (auto& r : records) {
    r.LEDREGMode = 0;
    r.present = 1;
    r.LEDMultiColor = 1;
  }
  entries.Init(records);
  uint32_t now = 0;
  for (auto _ : state) {
    lighting::LedComet(s, Animated(6), leds);
    entries.Step(now += 1, leds);
    benchmark::DoNotOptimize(leds.data());
  }
  state.SetLabel("LED comet + 170 breathing per-LED entries");
}
BENCHMARK(Engine170);

void PreviewAdvance(benchmark::State& state) {
  const auto kind = static_cast<DeviceKind>(state.range(0));
  const uint8_t mode = kind == DeviceKind::kKeyboard ? 26 : 0;
  lighting::Preview preview;
  preview.Configure(kind, LedsOf(kind));
  preview.Start(0);
  const Params params{mode, 4, 0, 1, 1, 1, 2, 3};
  uint32_t now = 0;
  preview.Advance(now, params);
  for (auto _ : state) {
    now = *preview.NextDueMs();
    preview.Advance(now, params);
    benchmark::DoNotOptimize(preview.Leds().data());
  }
}
BENCHMARK(PreviewAdvance)
    ->ArgName("kind")
    ->Arg(int(DeviceKind::kKeyboard))
    ->Arg(int(DeviceKind::kMouse))
    ->Arg(int(DeviceKind::kMousePad))
    ->Arg(int(DeviceKind::kHeadset));

}  // namespace

BENCHMARK_MAIN();
