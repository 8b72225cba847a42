// The preview loop of a mouse on its own thread, for one second per case: wake-ups and computed
// frames per second. A loop that wakes every millisecond makes 1000 wake-ups per second per
// device whatever it shows.
//
//   LoopWakeups/case:0   wave at speed 4 (a run every 2 ms), page shown
//   LoopWakeups/case:1   wave at speed 0 (a run every 16 ms), page shown
//   LoopWakeups/case:2   steady (a still frame), page shown
//   LoopWakeups/case:3   wave at speed 4, page hidden and the device taking no host frames
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "devices/mouse_device.h"

namespace {

// Cases as listed at the top.
// 2: steady, shown. 3: wave at speed 4, page hidden and no host frames.
void LoopWakeups(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  devices::CTarvolenMouseDevice mouse;
  mouse.SetLedCount(15);
  mouse.CommandChannel().SetOpen(true);
  const uint8_t mode = which == 2 ? 3 : 0;
  const uint8_t speed = which == 1 ? 0 : 4;
  mouse.CTarvolenUSBDevice::SetEffectParams(mode | 4u << 8 | uint32_t{speed} << 16 | 1u << 24, 1,
                                            0, 0);
  if (which == 3) {
    mouse.SetHostLighting(0);
    mouse.SetPageShown(false);
  }
  mouse.StartPreview();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (auto _ : state) {
    const uint64_t wakes = mouse.PreviewWakeups();
    const uint64_t passes = mouse.PreviewPasses();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    state.counters["wakeups_per_s"] = static_cast<double>(mouse.PreviewWakeups() - wakes);
    state.counters["frames_per_s"] = static_cast<double>(mouse.PreviewPasses() - passes);
  }
  mouse.StopPreview();
}
BENCHMARK(LoopWakeups)->ArgName("case")->DenseRange(0, 3)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
