// The window thread while devices are slow or silent, and what the I/O worker costs.
//
//   StallSilentKeyboard     a connected keyboard stops answering; a system setting is changed
//                           and the frame tick keeps sending frames. Every exchange now waits out
//                           its time-outs (two 1000 ms reads per report) on the keyboard's I/O
//                           worker.
//   StallSliderDrag         the repeat-rate slider dragged across its whole range (101 steps),
//                           each step storing the profile and writing the settings record.
//   StallSwitchLinkSilentReceiver
//                           a mouse loses its cable while its receiver, which stays plugged, has
//                           stopped answering: the device manager moves the page to the receiver
//                           and asks it up to 26 times whether the mouse is there (5000 ms reads).
//   TransactionDirect / TransactionThroughWorker
//                           one command (host lighting, one report and its reply) called on the
//                           channel, and the same handed to the I/O worker with its completion.
//
// The stall benchmarks run the window thread's loop (posted messages, tasks, timers) for a fixed
// time and report the longest time between two loop iterations: max_stall_ms. StallIdleLoop runs
// the same loop with nothing to do, for the share of the machine's own scheduling.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>

#include "app/catalogue.h"
#include "app/control_table.h"
#include "app/main_wnd.h"
#include "device/device_io.h"
#include "devices/device_controls.h"
#include "devices/keyboard_device.h"
#include "plat/hid/transport.h"
#include "plat/json_write_queue.h"
#include "plat/paths.h"
#include "shell/device_option.h"
#include "shell/shell_messages.h"
#include "sim/simulator.h"
#include "ui/headless/headless_backend.h"
#include "ui/slider.h"
#include "ui/ui.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kMouseVid = 0x1A2B;
constexpr uint16_t kMousePid = 0x3C4D;
constexpr uint16_t kReceiverPid = 0x3C4E;
constexpr int kMouseCableRow = 4;
constexpr int kMouseReceiverRow = 6;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the window thread's loop for `ms`, calling `tick` once per iteration, and returns the
// longest time between two iterations in milliseconds.
double LongestStall(ui::headless::HeadlessBackend& backend, int ms,
                    const std::function<void(int iteration)>& tick) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  auto last = Clock::now();
  double longest = 0;
  for (int i = 0; Clock::now() < end; ++i) {
    tick(i);
    backend.RunPending();
    const auto now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // an idle loop waits for work
  }
  return longest;
}

// A private bus and data folder for one benchmark.
class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/pelka-io-bench-XXXXXX";
    path_ = mkdtemp(pattern);
    for (const char* sub : {"/bus", "/data", "/res"}) std::filesystem::create_directories(path_ + sub);
    setenv("PELKA_VHID_DIR", (path_ + "/bus").c_str(), 1);
    setenv("PELKA_HID_TRANSPORTS", "vhid", 1);
    plat::hid::ReloadTransportEnvironment();  // the transports read their environment once
    setenv("XDG_DATA_HOME", (path_ + "/data").c_str(), 1);
  }
  ~Folder() {
    plat::JsonWriteQueue::Shared().Flush();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// --- the keyboard page ----------------------------------------------------------------------

class PageWindow : public ui::WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "IoBenchWnd"; }
  std::string GetSkinFile() override { return "page.xml"; }
  ui::CControlUI* CreateControl(std::string_view className) override {
    return devices::CreateDeviceControl(className);
  }
  ui::CPaintManagerUI& Manager() { return m_pm; }
};

class KeyboardPage {
 public:
  // `lightingMode`: the mode the keyboard reports at connection (29 streams frames).
  explicit KeyboardPage(uint8_t lightingMode = 0) {
    simulator_ = std::make_unique<sim::Simulator>(folder_.path() + "/bus", 1);
    simulator_->AddDevice({sim::DeviceKind::kKeyboard, 0, 0, ""});
    simulator_->Start();
    simulator_->PlugAll();
    simulator_->WithFirmware("keyboard",
                             [&](sim::Firmware& f) { f.memory().settings[1] = lightingMode; });
    std::string page =
        ReadText(plat::ProgramSubfolder("skin") + "XML/DeviceXml/keyboarddevice.xml");
    if (page.compare(0, 5, "<?xml") == 0) page.erase(0, page.find("?>") + 2);
    std::ofstream(folder_.path() + "/res/page.xml")
        << "<Window size=\"1000,640\">" << page << "</Window>";
    ui::CPaintManagerUI::SetResourcePath(folder_.path() + "/res");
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
    device::DeviceChannel& channel = keyboard_->CommandChannel();
    {
      std::lock_guard<std::recursive_mutex> io(channel.IoLock());
      channel.CableInterface().OpenInterface(
          "vhid:keyboard#" +
              plat::hid::PathTokens(sim::kKeyboardVendorId, sim::kKeyboardProductId, 1, 4),
          true, true, true, false);
      channel.SetOpen(true);
      channel.SetLinkMode(device::kLinkCable);
    }
    keyboard_->OnConnected();
    Settle();
  }
  ~KeyboardPage() {
    window_.reset();
    simulator_->Stop();
  }
  void Settle() {
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (keyboard_->IoOutstanding() > 0 && Clock::now() < end) {
      backend_.RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void SetFault(sim::Fault::Mode mode) {
    sim::Fault fault;
    fault.mode = mode;
    simulator_->SetFault("keyboard", fault);
  }
  uint64_t SettingsGroups() {
    uint64_t groups = 0;
    simulator_->WithFirmware("keyboard", [&](sim::Firmware& f) {
      for (uint8_t c : f.memory().commands) groups += c == device::kCmdWriteBlock;
    });
    return groups;
  }
  template <typename T>
  T* Find(const char* name) {
    return dynamic_cast<T*>(keyboard_->FindSubControl(name));
  }

  Folder folder_;
  ui::headless::HeadlessBackend backend_;
  std::unique_ptr<sim::Simulator> simulator_;
  std::unique_ptr<PageWindow> window_;
  devices::CTarvolenKeyboardDevice* keyboard_ = nullptr;
};

// The same loop with nothing to do: what the machine's scheduler alone costs the loop.
void BM_StallIdleLoop(benchmark::State& state) {
  for (auto _ : state) {
    ui::headless::HeadlessBackend backend;
    state.counters["max_stall_ms"] = LongestStall(backend, 3000, [](int) {});
  }
}
BENCHMARK(BM_StallIdleLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_StallSilentKeyboard(benchmark::State& state) {
  for (auto _ : state) {
    KeyboardPage page(/*lightingMode=*/29);
    page.SetFault(sim::Fault::Mode::kNoReply);
    auto* wflag = page.Find<ui::COptionUI>("wflag_option");
    const double stall = LongestStall(page.backend_, 3000, [&](int i) {
      if (i == 0 && wflag != nullptr) wflag->Selected(!wflag->IsSelected(), true);  // a setting
      page.keyboard_->StreamLightFrame();                                          // a frame
    });
    state.counters["max_stall_ms"] = stall;
    state.counters["frames_dropped"] = static_cast<double>(page.keyboard_->Io().FramesDropped());
    state.counters["frames_sent"] = static_cast<double>(page.keyboard_->Io().FramesSent());
    state.counters["notice_shown"] = page.keyboard_->WriteFailed() ? 1 : 0;
    page.SetFault(sim::Fault::Mode::kNone);
  }
}
BENCHMARK(BM_StallSilentKeyboard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_StallSliderDrag(benchmark::State& state) {
  for (auto _ : state) {
    KeyboardPage page;
    auto* slider = page.Find<ui::CSliderUI>("repeat_rate_slider");
    const uint64_t before = page.SettingsGroups();
    double longestStep = 0;
    const double stall = LongestStall(page.backend_, 1500, [&](int i) {
      const auto start = Clock::now();
      if (slider != nullptr && i <= 100) slider->SetValueAsUser(i);  // one drag step per turn
      longestStep = std::max(
          longestStep, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    });
    state.counters["max_step_ms"] = longestStep;
    page.Settle();
    plat::JsonWriteQueue::Shared().Flush();
    state.counters["max_stall_ms"] = stall;
    state.counters["record_writes"] = static_cast<double>(page.SettingsGroups() - before);
  }
}
BENCHMARK(BM_StallSliderDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// --- the main window with a mouse by cable and through its receiver ----------------------------

void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void BM_StallSwitchLinkSilentReceiver(benchmark::State& state) {
  for (auto _ : state) {
    Folder folder;
    const std::string root = folder.path() + "/res/";
    Write(root + "main.xml", R"(<Window size="800,572"><VerticalLayout>
      <HorizontalLayout name="device_select_layout" height="40"/>
      <TabLayout name="device_power_switch" height="20"><Control/></TabLayout>
      <TabLayout name="device_switch"><Control/></TabLayout>
      <VerticalLayout name="No_device_Link" visible="false"/></VerticalLayout></Window>)");
    Write(root + "XML/CustomControlXML/MpDevicePower.xml", R"(<MpDevicePower/>)");
    Write(root + "XML/CustomControlXML/DeviceOption.xml",
          R"(<DeviceOption><Option name="device_select"/><Option name="synchro_device_select"/><Label name="device_select_name"/></DeviceOption>)");
    Write(root + "XML/DeviceXml/keyboarddevice.xml", R"(<TarvolenKeyboardDevice/>)");
    Write(root + "XML/DeviceXml/mousedevice.xml", R"(<TarvolenMouseDevice/>)");
    Write(folder.path() + "/catalogue.json",
          R"({"interfaces": [{"row": 4, "vid": 6699, "pid": 15437}, {"row": 6, "vid": 6699, "pid": 15438}],
              "options": [{"row": 0, "vid": 6699, "pid": 15437}]})");
    ui::headless::HeadlessBackend backend;
    ui::CPaintManagerUI::SetResourcePath(root);
    app::RegisterControlClasses();
    app::AppMessages messages;
    messages.application = ui::RegisterWindowMessage("io bench app message");
    app::RegisterMessagesAToE(&messages);
    app::Catalogue catalogue;
    catalogue.ApplyOverride(folder.path() + "/catalogue.json");
    app::MainWndOptions options;
    options.skinFile = "main.xml";
    options.scannerIo = [](device::HidInterface&) {
      app::ScannerIo io;
      io.enumerate = [](std::vector<std::string>*) { return true; };
      io.present = [](const std::string&) { return true; };
      return io;
    };
    sim::Simulator simulator(folder.path() + "/bus", 1);
    simulator.AddDevice({sim::DeviceKind::kMouse, kMouseVid, kMousePid, "mouse"});
    simulator.AddDevice({sim::DeviceKind::kMouseReceiver, kMouseVid, kReceiverPid, "msrx"});
    simulator.Start();
    simulator.PlugAll();
    {
      app::CMainWnd wnd(messages, catalogue, options);
      wnd.Create(ui::kNullWindow, "bench", ui::kWsVisible, 0, 0, 0, 800, 572);
      backend.RunPending();
      auto report = [&](int row, const std::string& path, bool arrived) {
        auto live = wnd.Slots().Snapshot();
        live[row].connected = arrived ? 1 : 0;
        live[row].path = arrived ? path : "";
        wnd.Slots().Reset(live);
        wnd.SendMessage(arrived ? shell::kMsgSlotArrived : shell::kMsgSlotRemoved,
                        static_cast<ui::WParam>(row));
      };
      report(kMouseCableRow, "vhid:mouse#" + plat::hid::PathTokens(kMouseVid, kMousePid, 1, 4),
             true);
      report(kMouseReceiverRow,
             "vhid:msrx#" + plat::hid::PathTokens(kMouseVid, kReceiverPid, 1, 4), true);
      backend.RunPending();
      sim::Fault silent;
      silent.mode = sim::Fault::Mode::kNoReply;
      simulator.SetFault("msrx", silent);
      const double stall = LongestStall(backend, 3000, [&](int i) {
        if (i == 0) report(kMouseCableRow, "", false);  // the cable goes: SwitchLink
      });
      devices::CTarvolenUSBDevice* mouse = wnd.Tabs()[0]->GetDevice();
      state.counters["max_stall_ms"] = stall;
      state.counters["on_receiver"] = mouse->CommandChannel().ReceiverMode() ? 1 : 0;
      state.counters["busy_shown"] = mouse->IoBusy() ? 1 : 0;
      const auto stopping = Clock::now();
      wnd.DestroyWindow();  // shut-down wakes the worker in the middle of its queries
      state.counters["shutdown_ms"] =
          std::chrono::duration<double, std::milli>(Clock::now() - stopping).count();
    }
    simulator.Stop();
  }
}
BENCHMARK(BM_StallSwitchLinkSilentReceiver)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// --- transaction overhead ------------------------------------------------------------------

class Channel {
 public:
  Channel() {
    simulator_ = std::make_unique<sim::Simulator>(folder_.path() + "/bus", 1);
    simulator_->AddDevice({sim::DeviceKind::kKeyboard, 0, 0, ""});
    simulator_->Start();
    simulator_->PlugAll();
    std::lock_guard<std::recursive_mutex> io(channel_.IoLock());
    channel_.CableInterface().OpenInterface(
        "vhid:keyboard#" +
            plat::hid::PathTokens(sim::kKeyboardVendorId, sim::kKeyboardProductId, 1, 4),
        true, true, true, false);
    channel_.SetOpen(true);
    channel_.SetLinkMode(device::kLinkCable);
  }
  ~Channel() {
    io_.Stop();
    simulator_->Stop();
  }
  Folder folder_;
  std::unique_ptr<sim::Simulator> simulator_;
  device::DeviceChannel channel_;
  device::DeviceIo io_{channel_};
};

Channel& SharedChannel() {
  static Channel channel;
  return channel;
}

void BM_TransactionDirect(benchmark::State& state) {
  Channel& c = SharedChannel();
  for (auto _ : state) {
    if (!c.channel_.CmdHostLighting().Ok()) state.SkipWithError("no reply");
  }
}
BENCHMARK(BM_TransactionDirect)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

void BM_TransactionThroughWorker(benchmark::State& state) {
  Channel& c = SharedChannel();
  for (auto _ : state) {
    std::promise<device::CmdResult> done;
    c.io_.Submit<device::CmdResult>(
        [](device::DeviceChannel& channel) { return channel.CmdHostLighting(); },
        [&done](device::CmdResult result) { done.set_value(result); });
    if (!done.get_future().get().Ok()) state.SkipWithError("no reply");
  }
}
BENCHMARK(BM_TransactionThroughWorker)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
