// The program's main window with its own skin on the headless backend, its command table and
// listeners installed as at start-up, and simulated devices on a private vhid bus that the
// window's own scanner finds. The user's folders are temp folders; every message window shown is
// read and answered with OK (or Cancel when the test asks for it); file dialogs answer from the
// backend's queue.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/catalogue.h"
#include "app/control_table.h"
#include "app/event_interfaces.h"
#include "app/main_commands.h"
#include "app/main_wnd.h"
#include "device/sim_bus_fixture.h"
#include "devices/device_object.h"
#include "plat/json_file.h"
#include "plat/json_write_queue.h"
#include "shell/msg_wnd.h"
#include "sim/simulator.h"
#include "support/pump_until.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace apptest {

class ProgramWindowTest : public ::testing::Test {
 protected:
  // Starts the simulator with `devices` plugged, then builds the main window (its catalogue as
  // the program takes it, overrides from PELKA_CATALOGUE included).
  void Start(const std::vector<sim::DeviceSpec>& devices) {
    simulator_ = std::make_unique<sim::Simulator>(bus_.folder(), 7);
    for (const sim::DeviceSpec& spec : devices) simulator_->AddDevice(spec);
    std::string error;
    ASSERT_TRUE(simulator_->Start(&error)) << error;
    ASSERT_EQ(simulator_->PlugAll(), "");

    ui::CPaintManagerUI::SetResourcePath(std::string(PELKA_SOURCE_DIR) + "/resources/skin/");
    ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadResource("res.xml"));
    ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml"));
    app::RegisterControlClasses();
    messages_.application = ui::RegisterWindowMessage("program window test");
    app::RegisterMessagesAToE(&messages_);
    shell::InstallMessageBox();
    wnd_ = std::make_unique<app::CMainWnd>(messages_, app::Catalogue::FromEnvironment(),
                                           app::MainWndOptions{});
    auto commands = std::make_shared<app::MainCommands>();
    for (app::MainPart part : {app::MainPart::kCommands, app::MainPart::kKeyAssign,
                               app::MainPart::kHook, app::MainPart::kLighting,
                               app::MainPart::kMacro, app::MainPart::kProfile}) {
      wnd_->SetPart(part, commands);
    }
    wnd_->SetEventInterfaces(std::make_shared<app::DeviceEventInterfaces>());
    backend_.UseRealClock(true);
    backend_.SetIdleHook([this] { AnswerMessages(); });
    ASSERT_NE(wnd_->Create(ui::kNullWindow, "t", ui::kWsVisible, 0, 0, 0, 800, 572),
              ui::kNullWindow);
  }
  void TearDown() override {
    backend_.SetIdleHook(nullptr);
    if (wnd_ && ui::IsWindow(wnd_->GetHWND())) wnd_->DestroyWindow();
    wnd_.reset();
    plat::JsonWriteQueue::Shared().Flush();
    if (simulator_) simulator_->Stop();
  }

  // Runs the window thread until `condition` holds (bounded).
  bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    return testing_support::PumpUntil(backend_, condition, timeoutMs);
  }
  // The page of the first device of the kind once its channel is open and the connection
  // sequence has loaded its profile (and, with `current`, its tab is the selected one).
  devices::CTarvolenUSBDevice* ConnectedPage(int kind, bool current = false) {
    devices::CTarvolenUSBDevice* page = nullptr;
    PumpUntil([&] {
      const auto& list = wnd_->DeviceList(kind);
      if (!list.empty() && (!current || wnd_->CurrentDevice() == list.front()) &&
          list.front()->CommandChannel().IsOpen() && !list.front()->GetProfileName().empty()) {
        page = list.front();
      }
      return page != nullptr;
    });
    return page;
  }
  devices::CTarvolenUSBDevice* CurrentPage(int kind) { return ConnectedPage(kind, true); }
  // Until the device's I/O worker has run everything queued and the profile files are written.
  bool Settle(devices::CTarvolenUSBDevice* device) {
    const bool idle = PumpUntil(
        [&] { return device == nullptr || (device->IoOutstanding() == 0 && device->Io().Idle()); });
    plat::JsonWriteQueue::Shared().Flush();
    return idle;
  }
  template <typename T = ui::CControlUI>
  static T* On(devices::CTarvolenUSBDevice* page, const char* name) {
    return page != nullptr ? dynamic_cast<T*>(page->FindSubControl(name)) : nullptr;
  }
  // The user clicks the control of the page (on the function tab that holds it); the click's
  // command runs on return.
  static bool Click(devices::CTarvolenUSBDevice* page, const char* name) {
    ui::CControlUI* control = On(page, name);
    if (control == nullptr) return false;
    for (ui::CControlUI* child = control; child->GetParent() != nullptr;
         child = child->GetParent()) {
      if (auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(child->GetParent())) {
        tabs->SelectItem(tabs->GetItemIndex(child));
      }
    }
    return ui::actions::Click(control) == ui::actions::Result::kOk;
  }

  // The texts of the message windows shown so far.
  std::vector<std::string> shown_;
  bool cancelNext_ = false;

  devtest::TempBus bus_;
  ui::headless::HeadlessBackend backend_;
  testing_support::TempFolder userFolders_;
  testing_support::ScopedEnv dataEnv_{"XDG_DATA_HOME", userFolders_ / "data"};
  testing_support::ScopedEnv configEnv_{"XDG_CONFIG_HOME", userFolders_ / "config"};
  testing_support::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", userFolders_.path()};
  std::unique_ptr<sim::Simulator> simulator_;
  app::AppMessages messages_;
  std::unique_ptr<app::CMainWnd> wnd_;

 private:
  void AnswerMessages() {
    for (ui::CWindowWnd* window : ui::ProgramWindows()) {
      auto* message = dynamic_cast<ui::WindowImplBase*>(window);
      if (message == nullptr || window->GetWindowClassName() != "MsgWnd" ||
          window->IsBeingDestroyed()) {
        continue;
      }
      ui::CPaintManagerUI& pm = message->PaintManager();
      shown_.push_back(pm.FindControl("MessageText")->GetText());
      const char* button = cancelNext_ ? "cancel_btn" : "confirm_btn";
      cancelNext_ = false;
      ui::actions::Click(pm.FindControl(button));
    }
  }
};

}  // namespace apptest
