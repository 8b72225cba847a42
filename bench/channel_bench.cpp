// Command channel over vhid against the firmware simulator in the same process.
//
//   FirmwareOnly      the simulated firmware's own work per command report (no transport)
//   RawRoundTrip      one 64-byte write and its reply through HidInterface (transport + firmware)
//   Transaction       one logged command through DeviceChannel (CmdBegin)
//   LightFrameReport  one 56-byte lighting report through the plain path
//   KeyTableWrite510  the whole 510-byte key table in 56-byte chunks (10 reports)
//   SilentRead        a 300 ms read on a device that never answers: CPU time should be ~0
//
// The transport's share of a transaction is RawRoundTrip minus FirmwareOnly.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "device/device_channel.h"
#include "plat/hid/transport.h"
#include "sim/firmware.h"
#include "sim/simulator.h"

namespace {

using device::DeviceChannel;

// One keyboard (answers) and one silent mouse on a private bus, shared by every benchmark.
class Bench {
 public:
  Bench() {
    char pattern[] = "/tmp/pelka-channel-bench-XXXXXX";
    folder_ = mkdtemp(pattern);
    setenv("PELKA_VHID_DIR", folder_.c_str(), 1);
    setenv("PELKA_HID_TRANSPORTS", "vhid", 1);
    plat::hid::ReloadTransportEnvironment();
    simulator_ = std::make_unique<sim::Simulator>(folder_, 1);
    simulator_->AddDevice({sim::DeviceKind::kKeyboard, 0, 0, ""});
    simulator_->AddDevice({sim::DeviceKind::kMouse, 0x1111, 0x2222, "silent"});
    simulator_->Start();
    simulator_->PlugAll();
    simulator_->SetFault("silent", {sim::Fault::Mode::kNoReply});
    Open(keyboard_, "vhid:keyboard#" + plat::hid::PathTokens(0x320F, 0x5055, 1, 4));
    Open(silent_, "vhid:silent#" + plat::hid::PathTokens(0x1111, 0x2222, 1, 4));
  }
  ~Bench() {
    simulator_->Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  DeviceChannel& keyboard() { return keyboard_; }
  DeviceChannel& silent() { return silent_; }

 private:
  static void Open(DeviceChannel& channel, const std::string& path) {
    channel.CableInterface().OpenInterface(path, true, true, true, false);
    channel.SetOpen(true);
    channel.SetLinkMode(device::kLinkCable);
  }

  std::string folder_;
  std::unique_ptr<sim::Simulator> simulator_;
  DeviceChannel keyboard_;
  DeviceChannel silent_;
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

std::vector<uint8_t> BeginReport() {
  std::vector<uint8_t> frame(64, 0);
  device::command_frame::Start(frame.data(), device::kCmdBegin, 0, 0);
  device::command_frame::Seal(frame.data());
  return frame;
}

void FirmwareOnly(benchmark::State& state) {
  sim::Firmware firmware(sim::DeviceKind::kKeyboard, 1);
  const std::vector<uint8_t> request = BeginReport();
  for (auto _ : state) {
    sim::Response response = firmware.HandleOutput(request.data(), request.size());
    benchmark::DoNotOptimize(response);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FirmwareOnly);

void RawRoundTrip(benchmark::State& state) {
  device::HidInterface& hid = Shared().keyboard().CableInterface();
  const std::vector<uint8_t> request = BeginReport();
  uint8_t reply[64];
  for (auto _ : state) {
    uint32_t moved = 0;
    if (hid.WriteReport(request.data(), 64, &moved, 1000) != 1 ||
        hid.ReadReport(reply, 64, &moved, 1000) != 1) {
      state.SkipWithError("round trip failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RawRoundTrip)->UseRealTime();

void Transaction(benchmark::State& state) {
  DeviceChannel& channel = Shared().keyboard();
  for (auto _ : state) {
    if (channel.CmdBegin() != device::kResultOk) {
      state.SkipWithError("transaction failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Transaction)->UseRealTime();

void LightFrameReport(benchmark::State& state) {
  DeviceChannel& channel = Shared().keyboard();
  uint8_t frame[56];
  std::iota(frame, frame + 56, uint8_t{0});
  for (auto _ : state) {
    if (channel.CmdLightFrame(frame, 56) != device::kResultOk) {
      state.SkipWithError("frame failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LightFrameReport)->UseRealTime();

void KeyTableWrite510(benchmark::State& state) {
  DeviceChannel& channel = Shared().keyboard();
  channel.SetBlockSize(510);
  std::vector<uint8_t> keys(510);
  std::iota(keys.begin(), keys.end(), uint8_t{0});
  for (auto _ : state) {
    if (channel.CmdWriteKeyTable(keys.data(), 0) != device::kResultOk) {
      state.SkipWithError("key table write failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 10);  // reports
  state.SetBytesProcessed(state.iterations() * 510);
}
BENCHMARK(KeyTableWrite510)->UseRealTime()->Unit(benchmark::kMicrosecond);

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void SilentRead(benchmark::State& state) {
  device::HidInterface& hid = Shared().silent().CableInterface();
  const std::vector<uint8_t> request = BeginReport();
  uint8_t reply[64];
  double cpu = 0;
  for (auto _ : state) {
    uint32_t moved = 0;
    hid.WriteReport(request.data(), 64, &moved, 1000);
    const double before = ProcessCpuSeconds();
    benchmark::DoNotOptimize(hid.ReadReport(reply, 64, &moved, 300));
    cpu += ProcessCpuSeconds() - before;
  }
  // CPU time of the whole process (channel, transport and simulator) while the read waited.
  state.counters["cpu_us_per_read"] = cpu * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(SilentRead)->UseRealTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
