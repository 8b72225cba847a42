// A profile switch on the keyboard's page, from the user's choice in "device_profile_combo" to
// the keyboard acknowledging. The main window is built from the program's skin on the headless
// backend (real clock), with its command table, and finds the simulated keyboard (same process,
// over vhid) with its own scanner. Each iteration chooses the other of two profiles and waits for
// the keyboard's reply to:
//
//   ChoiceToSettingsAck   the settings record of the new profile (command 0x06): the 400 ms
//                         debounce of timer 1055, the profile load, the page refresh and the
//                         write through the device's I/O worker.
//   ChoiceToSwitchDone    the whole switch: the settings record, the macro upload and the key
//                         table (the I/O worker idle again, the last reply taken).
//
// The counter "after_debounce_ms" is the time past the 400 ms debounce (goal: under 100 ms).
//
//   build/release/bin/profile_switch_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/catalogue.h"
#include "app/control_table.h"
#include "app/main_commands.h"
#include "app/main_wnd.h"
#include "device/device_catalogue.h"
#include "devices/device_object.h"
#include "plat/hid/transport.h"
#include "plat/json_write_queue.h"
#include "plat/paths.h"
#include "shell/msg_wnd.h"
#include "sim/simulator.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kDebounceMs = 400.0;
constexpr uint8_t kSettingsWrite = 0x06;

class Bench {
 public:
  Bench() {
    char pattern[] = "/tmp/pelka-switch-bench-XXXXXX";
    folder_ = mkdtemp(pattern);
    for (const char* sub : {"/bus", "/data", "/config"}) {
      std::filesystem::create_directories(folder_ + sub);
    }
    setenv("PELKA_VHID_DIR", (folder_ + "/bus").c_str(), 1);
    setenv("PELKA_HID_TRANSPORTS", "vhid", 1);
    plat::hid::ReloadTransportEnvironment();
    setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);

    simulator_ = std::make_unique<sim::Simulator>(folder_ + "/bus", 1);
    simulator_->AddDevice({sim::DeviceKind::kKeyboard, 0, 0, "kb"});
    simulator_->Start();
    simulator_->PlugAll();

    ui::CPaintManagerUI::SetResourcePath(plat::ProgramSubfolder("skin"));
    ui::CResourceManager::GetInstance()->LoadResource("res.xml");
    ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml");
    app::RegisterControlClasses();
    messages_.application = ui::RegisterWindowMessage("profile switch bench");
    app::RegisterMessagesAToE(&messages_);
    shell::InstallMessageBox();
    wnd_ = std::make_unique<app::CMainWnd>(messages_, app::Catalogue(), app::MainWndOptions{});
    auto commands = std::make_shared<app::MainCommands>();
    for (app::MainPart part : {app::MainPart::kCommands, app::MainPart::kLighting,
                               app::MainPart::kMacro, app::MainPart::kProfile}) {
      wnd_->SetPart(part, commands);
    }
    backend_.UseRealClock(true);
    wnd_->Create(ui::kNullWindow, "bench", ui::kWsVisible, 0, 0, 0, 800, 572);
    Pump([&] { return Keyboard() != nullptr; });
    if (Keyboard() == nullptr) return;
    // A second profile to switch to.
    ui::actions::Click(On("device_profile_menu_btn"));
    ui::actions::Click(On("device_add_btn"));
    Settle();
  }
  ~Bench() {
    if (wnd_ && ui::IsWindow(wnd_->GetHWND())) wnd_->DestroyWindow();
    wnd_.reset();
    plat::JsonWriteQueue::Shared().Flush();
    simulator_->Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  bool Ready() { return Keyboard() != nullptr; }

  // The connected keyboard's page once it shows its profile.
  devices::CTarvolenUSBDevice* Keyboard() {
    const auto& list = wnd_->DeviceList(device::kTypeKeyboard);
    if (list.empty() || wnd_->CurrentDevice() != list.front() ||
        !list.front()->CommandChannel().IsOpen() || list.front()->GetProfileName().empty()) {
      return nullptr;
    }
    return list.front();
  }
  ui::CControlUI* On(const char* name) { return Keyboard()->FindSubControl(name); }

  // Chooses the other profile; milliseconds until the keyboard acknowledged the settings
  // record and until the whole switch was done.
  std::pair<double, double> Switch() {
    const uint64_t before = CommandsTotal();
    next_ = 1 - next_;
    const Clock::time_point start = Clock::now();
    ui::actions::SelectItem(On("device_profile_combo"), next_);
    Pump([&] { return SettingsWrittenSince(before); });
    const double settings = Ms(start);
    devices::CTarvolenUSBDevice* keyboard = Keyboard();
    Pump([&] {
      return !ui::HasWindowTimer(wnd_->GetHWND(), app::kTimerProfileSelect) &&
             keyboard->IoOutstanding() == 0 && keyboard->Io().Idle();
    });
    return {settings, Ms(start)};
  }

 private:
  static double Ms(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  uint64_t CommandsTotal() {
    uint64_t total = 0;
    simulator_->WithFirmware("kb", [&](sim::Firmware& firmware) {
      total = firmware.memory().commandsTotal;
    });
    return total;
  }
  // Whether the keyboard has taken a settings record since it had taken `before` commands (the
  // simulator answers a command as it takes it).
  bool SettingsWrittenSince(uint64_t before) {
    bool written = false;
    simulator_->WithFirmware("kb", [&](sim::Firmware& firmware) {
      const auto& commands = firmware.memory().commands;
      const uint64_t fresh = std::min<uint64_t>(firmware.memory().commandsTotal - before,
                                                commands.size());
      for (uint64_t i = commands.size() - fresh; i < commands.size(); ++i) {
        written = written || commands[i] == kSettingsWrite;
      }
    });
    return written;
  }
  void Pump(const std::function<bool()>& done) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (!done() && Clock::now() < end) {
      backend_.RunPending();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  void Settle() {
    Pump([&] { return Keyboard()->IoOutstanding() == 0 && Keyboard()->Io().Idle(); });
    plat::JsonWriteQueue::Shared().Flush();
  }

  std::string folder_;
  ui::headless::HeadlessBackend backend_;
  std::unique_ptr<sim::Simulator> simulator_;
  app::AppMessages messages_;
  std::unique_ptr<app::CMainWnd> wnd_;
  // Adding the second profile selected it in the list: the first choice is the first profile.
  int next_ = 1;
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

void Run(benchmark::State& state, bool wholeSwitch) {
  Bench& bench = Shared();
  if (!bench.Ready()) {
    state.SkipWithError("the simulated keyboard was not connected");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const auto [settings, done] = bench.Switch();
    const double ms = wholeSwitch ? done : settings;
    state.SetIterationTime(ms / 1000.0);
    total += ms;
  }
  state.counters["after_debounce_ms"] =
      total / static_cast<double>(state.iterations()) - kDebounceMs;
}

void BM_ChoiceToSettingsAck(benchmark::State& state) { Run(state, false); }
void BM_ChoiceToSwitchDone(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_ChoiceToSettingsAck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);
BENCHMARK(BM_ChoiceToSwitchDone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);

}  // namespace

BENCHMARK_MAIN();
