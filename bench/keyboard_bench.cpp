// The keyboard device against the firmware simulator in the same process, over vhid, with its
// page built from the program's keyboard layout in a headless window.
//
//   PlugToCaptions          open the command channel of a freshly plugged keyboard (as the
//                           device manager does) and run the connection sequence until the page
//                           shows the key captions: information block, key table, extra bytes,
//                           profile reload, settings read, page refresh. The selector tab's fixed
//                           500 ms connect delay and the scanner's 100 ms poll come on top.
//   KeyTableWriteWithMacros one full key-table write (information block, 510 bytes) followed by
//                           the macro upload of 10 macros of 20 events assigned to 10 keys.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/macro_store.h"
#include "devices/device_controls.h"
#include "devices/device_key_button.h"
#include "devices/keyboard_device.h"
#include "plat/hid/transport.h"
#include "plat/paths.h"
#include "sim/simulator.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

constexpr int kMacros = 10;
constexpr int kEventsPerMacro = 20;
constexpr int kFirstMacroKey = 64;  // A, S, D, ...

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PageWindow : public ui::WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "KeyboardBenchWnd"; }
  std::string GetSkinFile() override { return "page.xml"; }
  ui::CControlUI* CreateControl(std::string_view className) override {
    return devices::CreateDeviceControl(className);
  }
  ui::CPaintManagerUI& Manager() { return m_pm; }
};

class Bench {
 public:
  Bench() {
    char pattern[] = "/tmp/pelka-keyboard-bench-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::filesystem::create_directories(folder_ + "/bus");
    std::filesystem::create_directories(folder_ + "/data");
    std::filesystem::create_directories(folder_ + "/res");
    setenv("PELKA_VHID_DIR", (folder_ + "/bus").c_str(), 1);
    setenv("PELKA_HID_TRANSPORTS", "vhid", 1);
    plat::hid::ReloadTransportEnvironment();
    setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);

    simulator_ = std::make_unique<sim::Simulator>(folder_ + "/bus", 1);
    simulator_->AddDevice({sim::DeviceKind::kKeyboard, 0, 0, ""});
    simulator_->Start();
    simulator_->PlugAll();

    std::string page =
        ReadText(plat::ProgramSubfolder("skin") + "XML/DeviceXml/keyboarddevice.xml");
    if (page.compare(0, 5, "<?xml") == 0) page.erase(0, page.find("?>") + 2);
    const size_t end = page.rfind("</TarvolenKeyboardDevice>");
    if (end != std::string::npos) page.insert(end, "<List name=\"device_setkeyinfo_list\"/>");
    std::ofstream(folder_ + "/res/page.xml") << "<Window size=\"1000,640\">" << page << "</Window>";
    ui::CPaintManagerUI::SetResourcePath(folder_ + "/res");
    window_ = std::make_unique<PageWindow>();
    window_->Create(ui::kNullWindow, "bench", ui::kWsVisible, 0, 0, 0, 1000, 640);
    backend_.RunPending();
    keyboard_ = dynamic_cast<devices::CTarvolenKeyboardDevice*>(
        window_->Manager().FindControl("keyboard_device_page"));
    keyboard_->SetLayoutPath("page.xml");
    keyboard_->SetKeyCount(170);
    keyboard_->SetLedCount(170);
    keyboard_->SetDeviceKindName("keyboard");
    device::DeviceSlot slot;
    slot.type = device::kTypeKeyboard;
    keyboard_->SetIdentity(slot);
    keyboard_->InitPage();
    MakeMacros();
  }
  ~Bench() {
    window_.reset();
    simulator_->Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void Open() {
    device::DeviceChannel& channel = keyboard_->CommandChannel();
    std::lock_guard<std::recursive_mutex> io(channel.IoLock());
    channel.CableInterface().OpenInterface(
        "vhid:keyboard#" +
            plat::hid::PathTokens(sim::kKeyboardVendorId, sim::kKeyboardProductId, 1, 4),
        true, true, true, false);
    channel.SetOpen(true);
    channel.SetLinkMode(device::kLinkCable);
  }
  void Close() {
    device::DeviceChannel& channel = keyboard_->CommandChannel();
    std::lock_guard<std::recursive_mutex> io(channel.IoLock());
    channel.SetOpen(false);
    channel.CableInterface().CloseInterface();
  }
  void Replug() {
    simulator_->Unplug("keyboard");
    simulator_->Plug("keyboard");
  }

  devices::CTarvolenKeyboardDevice& keyboard() { return *keyboard_; }
  // Runs the window thread until the page's commands have all completed.
  void Settle() {
    while (keyboard_->IoOutstanding() > 0) {
      backend_.RunPending();
      std::this_thread::yield();
    }
  }
  size_t MacroBlockBytes() {
    size_t bytes = 0;
    simulator_->WithFirmware("keyboard",
                             [&](sim::Firmware& f) { bytes = f.memory().macroBlock.size(); });
    return bytes;
  }
  devices::CDeviceKeyButtonUI* Esc() {
    return dynamic_cast<devices::CDeviceKeyButtonUI*>(window_->Manager().FindControl("key_0"));
  }

 private:
  void MakeMacros() {
    const std::string folder = plat::UserDataFolder("keyboard");
    data::MacroLibrary library(folder);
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
  devices::CTarvolenKeyboardDevice* keyboard_ = nullptr;
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

void BM_PlugToCaptions(benchmark::State& state) {
  Bench& bench = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    bench.Close();
    bench.Replug();
    bench.Esc()->SetToolTip("");
    state.ResumeTiming();
    bench.Open();
    bench.keyboard().OnConnected();
    bench.Settle();
    if (bench.Esc()->GetToolTip().empty()) state.SkipWithError("no caption on the page");
  }
}
BENCHMARK(BM_PlugToCaptions)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_KeyTableWriteWithMacros(benchmark::State& state) {
  Bench& bench = Shared();
  // Connected once: after the first write the macro keys no longer carry their factory codes,
  // so a second connection would not find them in the key table.
  static bool prepared = false;
  if (!prepared) {
    prepared = true;
    bench.Close();
    bench.Open();
    bench.keyboard().OnConnected();
    bench.Settle();
    std::vector<data::KeyEntry> keys = bench.keyboard().WorkingKeys();
    for (int m = 0; m < kMacros; ++m) keys.at(kFirstMacroKey + m).current = {0x70, uint8_t(m), 0};
    bench.keyboard().SetWorkingKeys(keys);
  }
  for (auto _ : state) {
    int32_t written = -1;
    int32_t uploaded = -1;
    bench.keyboard().WriteKeyAssignments(bench.keyboard().WorkingKeys(),
                                         [&written](int32_t r) { written = r; });
    bench.keyboard().UploadMacros(bench.keyboard().CollectMacroSlots(),
                                  [&uploaded](int32_t r) { uploaded = r; });
    bench.Settle();
    if (written != device::kResultOk) state.SkipWithError("key table write failed");
    if (uploaded != 0) state.SkipWithError("macro upload failed");
  }
  state.counters["macro_block_bytes"] = static_cast<double>(bench.MacroBlockBytes());
  state.counters["used_macros"] = static_cast<double>(bench.keyboard().UsedMacroList().size());
}
BENCHMARK(BM_KeyTableWriteWithMacros)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
