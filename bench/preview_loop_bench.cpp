// The preview loop of a mouse on its own thread, for one second per case: wake-ups and computed
// frames per second. A loop that wakes every millisecond makes 1000 wake-ups per second per
// device whatever it shows.
//
//   LoopWakeups/case:0   wave at speed 4 (a run every 2 ms), page shown
//   LoopWakeups/case:1   wave at speed 0 (a run every 16 ms), page shown
//   LoopWakeups/case:2   steady (a still frame), page shown
//   LoopWakeups/case:3   wave at speed 4, page hidden and the device taking no host frames
//   LoopWakeups/case:4   wave at speed 4, page hidden, the device taking host frames
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "devices/mouse_device.h"

namespace {

// CPU time of the whole process (every thread), in seconds.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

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
  if (which == 3) mouse.SetHostLighting(0);
  if (which >= 3) mouse.SetPageShown(false);
  mouse.StartPreview();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (auto _ : state) {
    const uint64_t wakes = mouse.PreviewWakeups();
    const uint64_t passes = mouse.PreviewPasses();
    const double cpu = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    state.counters["cpu_percent"] = (ProcessCpuSeconds() - cpu) * 100.0;
    state.counters["wakeups_per_s"] = static_cast<double>(mouse.PreviewWakeups() - wakes);
    state.counters["frames_per_s"] = static_cast<double>(mouse.PreviewPasses() - passes);
  }
  mouse.StopPreview();
}
BENCHMARK(LoopWakeups)->ArgName("case")->DenseRange(0, 4)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
