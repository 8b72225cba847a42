// The device scanner's cost per pass (it runs every 100 ms for the program's whole life), over
// the vhid bus with a simulated keyboard and headset:
//   - idle: every catalogue row with real IDs is taken, so a pass only checks that the claimed
//     interfaces are still there;
//   - listing: a row is free, so a pass lists and pre-filters every interface (the state of a
//     machine without the supported devices);
//   - claim: a full arrival (listing, probe-open of the matching interfaces, claim).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/device_scanner.h"
#include "app/slot_list.h"
#include "device/hid_interface.h"
#include "plat/hid/transport.h"
#include "sim/simulator.h"

namespace {

class Bus {
 public:
  Bus() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelka-scan-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    setenv("PELKA_VHID_DIR", folder_.c_str(), 1);
    setenv("PELKA_HID_TRANSPORTS", "vhid", 1);
    plat::hid::ReloadTransportEnvironment();
    simulator_ = std::make_unique<sim::Simulator>(folder_);
    simulator_->AddDevice({sim::DeviceKind::kKeyboard, 0, 0, "kb"});
    simulator_->AddDevice({sim::DeviceKind::kHeadset, 0, 0, "hs"});
    simulator_->Start();
    simulator_->PlugAll();
  }
  ~Bus() {
    simulator_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::string folder_;
  std::unique_ptr<sim::Simulator> simulator_;
};

app::DeviceScanner::Sinks NoSinks() {
  return {[](int) {}, [](int) {}, [] {}};
}

void BM_ScannerPassIdle(benchmark::State& state) {
  Bus bus;
  device::HidInterface record;
  app::SlotList slots(device::CopyCatalogue());
  app::DeviceScanner scanner(slots, device::CopyCatalogue(), app::HidScannerIo(record), NoSinks());
  scanner.RunPass();  // claims keyboard (command and event) and headset
  for (auto _ : state) scanner.RunPass();
  state.counters["listings"] = scanner.EnumerationCount();
  state.counters["connected"] = static_cast<double>(slots.ConnectedPaths().size());
}
BENCHMARK(BM_ScannerPassIdle)->Unit(benchmark::kMicrosecond);

void BM_ScannerPassListing(benchmark::State& state) {
  Bus bus;
  device::HidInterface record;
  // Only the headset's row is claimable, and its interface is taken: every pass lists and
  // pre-filters without probing.
  auto catalogue = device::CopyCatalogue();
  app::SlotList slots(catalogue);
  app::DeviceScanner scanner(slots, catalogue, app::HidScannerIo(record), NoSinks());
  scanner.RunPass();
  auto live = slots.Snapshot();
  live[0].connected = 0;
  live[0].path.clear();
  live[0].vendorId = 0x1111;  // a free row that nothing on the bus matches
  slots.Reset(live);
  for (auto _ : state) scanner.RunPass();
  state.counters["listings"] = scanner.EnumerationCount();
}
BENCHMARK(BM_ScannerPassListing)->Unit(benchmark::kMicrosecond);

void BM_ScannerArrival(benchmark::State& state) {
  Bus bus;
  device::HidInterface record;
  for (auto _ : state) {
    app::SlotList slots(device::CopyCatalogue());
    app::DeviceScanner scanner(slots, device::CopyCatalogue(), app::HidScannerIo(record),
                               NoSinks());
    scanner.RunPass();
    benchmark::DoNotOptimize(slots.ConnectedPaths().size());
  }
}
BENCHMARK(BM_ScannerArrival)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
