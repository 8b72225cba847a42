// The mouse device against the firmware simulator in the same process, over vhid, by cable and
// through its receiver, with its page built from the program's mouse layout in a headless window.
//
//   PlugToPage/cable|receiver  open the command channel of a freshly plugged mouse (as the device
//                              manager does) and run the connection sequence until the page shows
//                              the stages: presence check (receiver), information block, button
//                              table, profile reload, page refresh, preview start. The selector
//                              tab's fixed 500 ms connect delay and the scanner's 100 ms poll
//                              come on top.
//   FullUpload/cable|receiver  one button-table write with 4 buttons on macros, the macro upload
//                              (4 macros of 20 events) and the recoil upload (4 guns of 180
//                              events, 2920 bytes).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/data_paths.h"
#include "data/macro_store.h"
#include "devices/device_controls.h"
#include "devices/mouse_device.h"
#include "plat/hid/transport.h"
#include "plat/paths.h"
#include "sim/simulator.h"
#include "ui/edit.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

// Four macros of twenty events each are made by MakeMacros, and BM_FullUpload puts one on each of
// four buttons.
constexpr int kMacros = 4;
constexpr int kEventsPerMacro = 20;
// The simulator registers its devices under these IDs, and Open builds the vhid path tokens from
// the same ones, so the two sides must agree.
constexpr uint16_t kVid = 0x1A2B;
constexpr uint16_t kMousePid = 0x3C4D;
constexpr uint16_t kReceiverPid = 0x3C4E;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// GetSkinFile resolves against the resource path that Bench sets to folder_/res, and any custom
// class name in the layout goes to the device control factory.
class PageWindow : public ui::WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "MouseBenchWnd"; }
  std::string GetSkinFile() override { return "page.xml"; }
  ui::CControlUI* CreateControl(std::string_view className) override {
    return devices::CreateDeviceControl(className);
  }
  ui::CPaintManagerUI& Manager() { return m_pm; }
};

class Bench {
 public:
  // The environment variables are set before the simulator starts and the window is built, and
  // ReloadTransportEnvironment must follow them because the transports read their environment only
  // once.
  Bench() {
    char pattern[] = "/tmp/pelka-mouse-bench-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::filesystem::create_directories(folder_ + "/bus");
    std::filesystem::create_directories(folder_ + "/data");
    std::filesystem::create_directories(folder_ + "/res");
    setenv("PELKA_VHID_DIR", (folder_ + "/bus").c_str(), 1);
    setenv("PELKA_HID_TRANSPORTS", "vhid", 1);
    plat::hid::ReloadTransportEnvironment();  // the transports read their environment once
    setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);

    simulator_ = std::make_unique<sim::Simulator>(folder_ + "/bus", 1);
    simulator_->AddDevice({sim::DeviceKind::kMouse, kVid, kMousePid, "ms"});
    simulator_->AddDevice({sim::DeviceKind::kMouseReceiver, kVid, kReceiverPid, "rx"});
    simulator_->Start();
    simulator_->PlugAll();

    std::string page = ReadText(plat::ProgramSubfolder("skin") + "XML/DeviceXml/mousedevice.xml");
    // The XML declaration is stripped so the page can be wrapped in a Window element: for "<?xml
    // ...?><X/>", find("?>") + 2 points just past the declaration, leaving "<X/>".
    if (page.compare(0, 5, "<?xml") == 0) page.erase(0, page.find("?>") + 2);
    std::ofstream(folder_ + "/res/page.xml") << "<Window size=\"1000,640\">" << page << "</Window>";
    ui::CPaintManagerUI::SetResourcePath(folder_ + "/res");
    window_ = std::make_unique<PageWindow>();
    window_->Create(ui::kNullWindow, "bench", ui::kWsVisible, 0, 0, 0, 1000, 640);
    // Running the pending work lets the window finish building its controls before FindControl
    // looks one up.
    backend_.RunPending();
    mouse_ = dynamic_cast<devices::CTarvolenMouseDevice*>(
        window_->Manager().FindControl("mouse_device_seting_layout"));
    mouse_->SetLayoutPath("page.xml");
    mouse_->SetKeyCount(11);
    mouse_->SetLedCount(15);
    mouse_->SetDeviceKindName("mouse");
    mouse_->SetScreenSize(1920, 1080);
    mouse_->InitPage();
    MakeMacros();
  }
  // The window is destroyed before the simulator stops, and the temporary folder goes last, with
  // any removal error ignored.
  ~Bench() {
    window_.reset();
    simulator_->Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  static std::string Name(bool receiver) { return receiver ? "rx" : "ms"; }
  // The channel's I/O lock is held while the interface is opened and the open flag and link mode
  // are set, so other holders of the lock see all three change together.
  void Open(bool receiver) {
    device::DeviceChannel& channel = mouse_->CommandChannel();
    std::lock_guard<std::recursive_mutex> io(channel.IoLock());
    device::HidInterface& hid = receiver ? channel.ReceiverInterface() : channel.CableInterface();
    hid.OpenInterface("vhid:" + Name(receiver) + "#" +
                          plat::hid::PathTokens(kVid, receiver ? kReceiverPid : kMousePid, 1, 4),
                      true, true, true, false);
    channel.SetOpen(true);
    channel.SetLinkMode(receiver ? device::kLinkReceiver : device::kLinkCable);
  }
  void Close() {
    device::DeviceChannel& channel = mouse_->CommandChannel();
    std::lock_guard<std::recursive_mutex> io(channel.IoLock());
    channel.SetOpen(false);
    channel.CableInterface().CloseInterface();
    channel.ReceiverInterface().CloseInterface();
  }
  // Unplugging and plugging again gives each connection a freshly plugged simulated device.
  void Replug(bool receiver) {
    simulator_->Unplug(Name(receiver));
    simulator_->Plug(Name(receiver));
  }
  devices::CTarvolenMouseDevice& mouse() { return *mouse_; }
  // Runs the window thread until the page's commands have all completed.
  void Settle() {
    // Completions need work that runs on this thread, so RunPending is called until nothing is
    // outstanding, yielding between passes.
    while (mouse_->IoOutstanding() > 0) {
      backend_.RunPending();
      std::this_thread::yield();
    }
  }
  // This edit serves as the marker that the page shows its stages: it is cleared before the timed
  // part and must be non-empty after it.
  ui::CControlUI* StageEdit() { return window_->Manager().FindControl("DPI_edit_1"); }
  size_t RecoilBytes(bool receiver) {
    size_t bytes = 0;
    simulator_->WithFirmware(Name(receiver),
                             [&](sim::Firmware& f) { bytes = f.memory().recoilBlock.size(); });
    return bytes;
  }

 private:
  // Macro m gets twenty events whose first field alternates true and false, whose second is 4 + m
  // and whose last runs 10, 11 … 29.
  void MakeMacros() {
    data::MacroLibrary library(plat::UserDataFolder("mouse"));
    for (int m = 0; m < kMacros; ++m) {
      library.AddMacro();
      std::vector<data::MacroEvent> events;
      for (int e = 0; e < kEventsPerMacro; ++e) {
        events.push_back({e % 2 == 0, 4 + m, 10, static_cast<uint32_t>(10 + e)});
      }
      library.SaveMacro(m, events);
    }
  }

  std::string folder_;
  ui::headless::HeadlessBackend backend_;
  std::unique_ptr<sim::Simulator> simulator_;
  std::unique_ptr<PageWindow> window_;
  devices::CTarvolenMouseDevice* mouse_ = nullptr;
};

// This function-local static is built on the first call, so every benchmark and argument shares
// one simulator, window and page.
Bench& Shared() {
  static Bench bench;
  return bench;
}

void BM_PlugToPage(benchmark::State& state) {
  Bench& bench = Shared();
  const bool receiver = state.range(0) != 0;
  for (auto _ : state) {
    // Stopping the preview, closing, replugging and clearing the marker are left out of the
    // timing, so only the open and connection sequence is measured.
    state.PauseTiming();
    bench.mouse().StopPreview();
    bench.Close();
    bench.Replug(receiver);
    bench.StageEdit()->SetText("");
    state.ResumeTiming();
    bench.Open(receiver);
    bench.mouse().OnConnected();
    bench.Settle();
    if (bench.StageEdit()->GetText().empty()) state.SkipWithError("no stage on the page");
  }
  state.SetLabel(receiver ? "receiver" : "cable");
}
// Real time is used because most of the work runs on the simulator's and device's threads, which
// CPU time on this thread would not count.
BENCHMARK(BM_PlugToPage)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void BM_FullUpload(benchmark::State& state) {
  Bench& bench = Shared();
  const bool receiver = state.range(0) != 0;
  // The device is connected once, outside the loop, so each iteration times only the three
  // uploads.
  bench.mouse().StopPreview();
  bench.Close();
  bench.Replug(receiver);
  bench.Open(receiver);
  bench.mouse().OnConnected();
  bench.Settle();
  std::vector<data::KeyEntry> keys = bench.mouse().WorkingKeys();
  // Buttons at indices 3 to 6 each get {0x70, m, 0} for macro slot m; at() throws if the table has
  // fewer than seven keys.
  for (int m = 0; m < kMacros; ++m) keys.at(3 + m).current = {0x70, uint8_t(m), 0};
  bench.mouse().SetWorkingKeys(keys);
  for (auto _ : state) {
    int32_t written = 0;
    // Starting at -1 means a callback that never runs still fails the macro check below.
    int32_t uploaded = -1;
    int32_t sent = 0;
    // The three operations are only queued here, and Settle waits until every one has completed
    // and reported through its callback.
    bench.mouse().WriteKeyAssignments(bench.mouse().WorkingKeys(),
                                      [&](int32_t r) { written = r; });
    bench.mouse().UploadMacros(bench.mouse().CollectMacroSlots(),
                               [&](int32_t r) { uploaded = r; });
    bench.mouse().UploadRecoil([&](int32_t r) { sent = r; });
    bench.Settle();
    if (written != device::kResultOk) state.SkipWithError("button table write failed");
    if (uploaded != 0) state.SkipWithError("macro upload failed");
    if (sent != device::kResultOk) state.SkipWithError("recoil failed");
  }
  // The recoil block size is read from the simulated firmware's memory after the last upload.
  state.counters["recoil_block_bytes"] = static_cast<double>(bench.RecoilBytes(receiver));
  state.SetLabel(receiver ? "receiver" : "cable");
}
BENCHMARK(BM_FullUpload)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
