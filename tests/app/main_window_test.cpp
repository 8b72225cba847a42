// The main window on the headless backend with small layouts of its own: page building at
// start-up, arrivals and removals, the selector row, message 3331, the suspend gate, lighting
// control labels, closing to the tray and the DPI choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/control_table.h"
#include "app/main_commands.h"
#include "app/main_wnd.h"
#include "devices/device_object.h"
#include "hook/device_hook.h"
#include "shell/device_option.h"
#include "shell/shell_messages.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/key_capture.h"
#include "ui/ui.h"

namespace {

void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << R"(<?xml version="1.0" encoding="utf-8"?>)" << text;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string root = skin.path();
    Write(root + "main.xml", R"(<Window size="800,572"><VerticalLayout name="root">
      <Button name="control_light_status" text="x" height="20"/>
      <Button name="closebtn" height="20"/>
      <HorizontalLayout name="device_select_layout" height="40"/>
      <TabLayout name="device_power_switch" height="20"><Control/></TabLayout>
      <TabLayout name="device_switch"><Control/></TabLayout>
      <VerticalLayout name="No_device_Link" visible="false"/>
    </VerticalLayout></Window>)");
    Write(root + "menu.xml", R"(<Window><Menu name="tray_menu" width="160">
      <MenuElement name="control_light_status" text="x" height="24"/>
      <MenuElement name="about_menu" text="about" height="24"/>
      <MenuElement name="exit" text="exit" height="24"/></Menu></Window>)");
    Write(root + "XML/CustomControlXML/MpDevicePower.xml", R"(<MpDevicePower/>)");
    Write(
        root + "XML/CustomControlXML/DeviceOption.xml",
        R"(<DeviceOption><Option name="device_select"/><Option name="synchro_device_select"/><Label name="device_select_name"/></DeviceOption>)");
    Write(root + "XML/DeviceXml/keyboarddevice.xml", R"(<TarvolenKeyboardDevice/>)");
    Write(root + "XML/DeviceXml/mousedevice.xml", R"(<TarvolenMouseDevice/>)");
    Write(root + "XML/DeviceXml/zu6533device.xml", R"(<TarvolenZU6533Device/>)");
    ui::CPaintManagerUI::SetResourcePath(root);
    app::RegisterControlClasses();
    messages.application = ui::RegisterWindowMessage("test app message");
    app::RegisterMessagesAToE(&messages);

    Open(Options());
  }
  static app::MainWndOptions Options() {
    app::MainWndOptions options;
    options.skinFile = "main.xml";
    // No interfaces at all: the tests report arrivals themselves.
    options.scannerIo = [](device::HidInterface&) {
      app::ScannerIo io;
      io.enumerate = [](std::vector<std::string>*) { return true; };
      io.present = [](const std::string&) { return true; };
      return io;
    };
    return options;
  }
  void Open(const app::MainWndOptions& options) {
    if (wnd && ui::IsWindow(wnd->GetHWND())) wnd->DestroyWindow();
    wnd = std::make_unique<app::CMainWnd>(messages, app::Catalogue(), options);
    ASSERT_NE(wnd->Create(ui::kNullWindow, "t", options.startHidden ? 0u : uint32_t{ui::kWsVisible}, 0, 0, 0,
                          800, 572),
              ui::kNullWindow);
    backend.RunPending();
  }
  void TearDown() override {
    if (wnd && ui::IsWindow(wnd->GetHWND())) wnd->DestroyWindow();
    wnd.reset();
  }

  // Marks slot i connected (as the scanner would) and reports it.
  void Arrive(int slot, const std::string& path) {
    auto live = wnd->Slots().Snapshot();
    live[slot].connected = 1;
    live[slot].path = path;
    wnd->Slots().Reset(live);
    wnd->SendMessage(shell::kMsgSlotArrived, static_cast<ui::WParam>(slot));
  }
  void Remove(int slot) {
    auto live = wnd->Slots().Snapshot();
    live[slot].connected = 0;
    live[slot].path.clear();
    wnd->Slots().Reset(live);
    wnd->SendMessage(shell::kMsgSlotRemoved, static_cast<ui::WParam>(slot));
  }
  ui::CControlUI* Find(const char* name) { return wnd->PaintManager().FindControl(name); }
  bool Shown(int tab) { return wnd->Tabs()[tab]->IsShown(); }
  bool Selected(int tab) { return Shown(tab) && wnd->Tabs()[tab]->IsButtonSelected(); }

  ui::headless::HeadlessBackend backend;
  testing_support::TempFolder skin;
  // The headset's page loads its profile and the audio library, which keeps its settings in the
  // config folder: both stay in temp folders.
  testing_support::TempFolder userFolders;
  testing_support::ScopedEnv dataEnv{"XDG_DATA_HOME", userFolders / "data"};
  testing_support::ScopedEnv configEnv{"XDG_CONFIG_HOME", userFolders / "config"};
  app::AppMessages messages;
  std::unique_ptr<app::CMainWnd> wnd;
};

TEST_F(MainWindowTest, StartUpBuildsMouseAndKeyboardPagesHidden) {
  ASSERT_EQ(wnd->Tabs().size(), 2u);
  EXPECT_EQ(wnd->Tabs()[0]->GetDevice()->GetDeviceKindName(), "mouse");
  EXPECT_EQ(wnd->Tabs()[1]->GetDevice()->GetDeviceKindName(), "keyboard");
  EXPECT_EQ(wnd->Tabs()[1]->GetDevice()->GetKindIndex(), 1);
  EXPECT_EQ(wnd->Tabs()[1]->GetPageIndex(), 2);  // after the layout's placeholder and the mouse
  // The window is shown: so are the pages (their previews compute).
  EXPECT_TRUE(wnd->Tabs()[1]->GetDevice()->PageShown());
  EXPECT_FALSE(Shown(0));
  EXPECT_FALSE(Shown(1));
  EXPECT_TRUE(Find("No_device_Link")->IsOwnVisible());
  EXPECT_EQ(wnd->DeviceList(device::kTypeKeyboard).size(), 1u);
  EXPECT_EQ(wnd->DeviceList(device::kTypeHeadset).size(), 0u);
}

// Built after the first paint, the offered pages are still there, in the same order, before
// an arrival is acted on, and a window started hidden builds them without being painted.
TEST_F(MainWindowTest, PagesAfterFirstPaintComeBeforeAnEarlyArrivalOrAtOnceWhenHidden) {
  app::MainWndOptions options = Options();
  options.pagesAfterFirstPaint = true;
  Open(options);
  EXPECT_EQ(wnd->Tabs().size(), 0u);  // never painted here
  Arrive(10, "vhid:none2#vid_0c76&pid_1630&mi_03");
  ASSERT_EQ(wnd->Tabs().size(), 3u);
  EXPECT_EQ(wnd->Tabs()[0]->GetDevice()->GetDeviceKindName(), "mouse");
  EXPECT_EQ(wnd->Tabs()[1]->GetDevice()->GetDeviceKindName(), "keyboard");
  EXPECT_TRUE(Selected(2));
  EXPECT_FALSE(Shown(0));

  options.startHidden = true;
  Open(options);
  ASSERT_TRUE(wnd->OfferedPagesBuilt());
  ASSERT_EQ(wnd->Tabs().size(), 2u);
  EXPECT_EQ(wnd->Tabs()[1]->GetDevice()->GetDeviceKindName(), "keyboard");
  EXPECT_FALSE(wnd->Tabs()[1]->GetDevice()->PageShown());
}

TEST_F(MainWindowTest, ArrivalShowsAndSelectsRemovalFallsBackToTheOther) {
  // The interfaces cannot be opened (no bus): the tabs follow the slots all the same.
  Arrive(0, "vhid:none#vid_320f&pid_5055&mi_01&col04");
  EXPECT_TRUE(Selected(1));
  EXPECT_FALSE(Find("No_device_Link")->IsOwnVisible());
  Arrive(10, "vhid:none2#vid_0c76&pid_1630&mi_03");
  ASSERT_EQ(wnd->Tabs().size(), 3u);  // the headset's page is built on its first arrival
  EXPECT_EQ(wnd->Tabs()[2]->GetDevice()->GetKindIndex(), -1);
  EXPECT_TRUE(Shown(2));
  EXPECT_TRUE(Selected(1));  // another tab was shown: selection unchanged

  wnd->SelectNextTab();
  EXPECT_TRUE(Selected(2));
  wnd->SelectNextTab();  // nothing after it
  EXPECT_TRUE(Selected(2));
  wnd->SelectPreviousTab();
  EXPECT_TRUE(Selected(1));

  Remove(0);
  EXPECT_FALSE(Shown(1));
  EXPECT_TRUE(Selected(2));
  Remove(10);
  EXPECT_FALSE(Shown(2));
  EXPECT_TRUE(Find("No_device_Link")->IsOwnVisible());
  EXPECT_EQ(wnd->CurrentDevice(), nullptr);
}

TEST_F(MainWindowTest, KindWithoutItsLayoutBuildsNothing) {
  std::filesystem::remove(skin / "XML/DeviceXml/zu6533device.xml");
  Arrive(10, "vhid:none2#vid_0c76&pid_1630&mi_03");
  EXPECT_EQ(wnd->Tabs().size(), 2u);
  EXPECT_EQ(wnd->DeviceList(device::kTypeHeadset).size(), 0u);
  EXPECT_TRUE(Find("No_device_Link")->IsOwnVisible());
  // Nothing half-built was left in the containers.
  EXPECT_EQ(dynamic_cast<ui::CContainerUI*>(Find("device_power_switch"))->GetCount(), 3);
  EXPECT_EQ(dynamic_cast<ui::CContainerUI*>(Find("device_select_layout"))->GetCount(), 2);
}

TEST_F(MainWindowTest, SubsystemsReceiveTheirNotificationsAndMessages) {
  struct Recorder : app::IMainWindowPart {
    bool OnNotify(app::CMainWnd&, ui::TNotifyUI& msg, devices::CTarvolenUSBDevice*) override {
      notes.push_back(msg.sType + ":" + msg.pSender->GetName());
      return true;
    }
    bool OnMessage(app::CMainWnd&, uint32_t message, ui::WParam, ui::LParam,
                   ui::LResult*) override {
      messages.push_back(message);
      return true;
    }
    std::vector<std::string> notes;
    std::vector<uint32_t> messages;
  };
  auto commands = std::make_shared<Recorder>();
  auto hook = std::make_shared<Recorder>();
  wnd->SetPart(app::MainPart::kCommands, commands);
  wnd->SetPart(app::MainPart::kHook, hook);
  auto* button = new ui::CButtonUI();
  button->SetName("device_add_btn");
  dynamic_cast<ui::CContainerUI*>(Find("root"))->Add(button);
  EXPECT_EQ(backend.Click(*wnd, "device_add_btn"), ui::actions::Result::kOk);
  // The press gives the button the focus, then the click: both reach the owner of the name.
  EXPECT_EQ(commands->notes,
            (std::vector<std::string>{"setfocus:device_add_btn", "click:device_add_btn"}));
  wnd->SendMessage(messages.command, 1, 2);
  EXPECT_EQ(commands->messages, (std::vector<uint32_t>{messages.command}));
  // The hook subsystem sees window messages only while the window is awake.
  wnd->SendMessage(ui::kWmUser + 500, 0, 0);
  wnd->SendMessage(ui::kWmPowerBroadcast, ui::kPbtApmSuspend);
  wnd->SendMessage(ui::kWmUser + 501, 0, 0);
  EXPECT_EQ(hook->messages, (std::vector<uint32_t>{ui::kWmUser + 500}));
}

TEST_F(MainWindowTest, SelectorMessageHidesAndShowsTabs) {
  Arrive(0, "vhid:none#vid_320f&pid_5055&mi_01&col04");
  ASSERT_TRUE(Selected(1));
  wnd->SendMessage(shell::kMsgSelectorTab, 1, 0);
  EXPECT_FALSE(Shown(1));
  EXPECT_TRUE(Find("No_device_Link")->IsOwnVisible());
  wnd->SendMessage(shell::kMsgSelectorTab, 1, 1);
  EXPECT_TRUE(Selected(1));                        // no other tab shown: selected
  wnd->SendMessage(shell::kMsgSelectorTab, 1, 1);  // already shown: unchanged
  EXPECT_TRUE(Selected(1));
  wnd->SendMessage(shell::kMsgSelectorTab, 7, 1);  // no such tab
  wnd->SendMessage(shell::kMsgSelectorTab, 1, 5);  // other states: nothing
  EXPECT_TRUE(Selected(1));
}

TEST_F(MainWindowTest, NothingIsActedOnBetweenSuspendAndResume) {
  wnd->SendMessage(ui::kWmPowerBroadcast, ui::kPbtApmSuspend);
  EXPECT_FALSE(wnd->IsAwake());
  Arrive(10, "vhid:none2#vid_0c76&pid_1630&mi_03");
  EXPECT_EQ(wnd->Tabs().size(), 2u);
  wnd->SendMessage(shell::kMsgSelectorTab, 1, 1);
  EXPECT_FALSE(Shown(1));
  wnd->SendMessage(ui::kWmPowerBroadcast, ui::kPbtApmResumeAutomatic);
  EXPECT_TRUE(wnd->IsAwake());
  // What arrived meanwhile is taken up at resume.
  ASSERT_EQ(wnd->Tabs().size(), 3u);
  EXPECT_TRUE(Selected(2));
}

TEST_F(MainWindowTest, LightingControlLabelsAndFlag) {
  ui::CControlUI* status = Find("control_light_status");
  wnd->SendMessage(messages.hostLighting, 1, 0);
  EXPECT_EQ(wnd->HostLighting(), 0);
  EXPECT_EQ(status->GetText(), "不控制灯光");
  EXPECT_EQ(wnd->DeviceList(device::kTypeKeyboard)[0]->GetHostLighting(), 0);
  EXPECT_EQ(backend.Click(*wnd, "control_light_status"), ui::actions::Result::kOk);
  EXPECT_EQ(wnd->HostLighting(), 1);
  EXPECT_EQ(status->GetText(), "不控制灯光");
  EXPECT_EQ(backend.Click(*wnd, "control_light_status"), ui::actions::Result::kOk);
  EXPECT_EQ(wnd->HostLighting(), 0);
  EXPECT_EQ(status->GetText(), "控制灯光");
  wnd->SendMessage(messages.hostLighting, 1, 1);
  EXPECT_EQ(status->GetText(), "控制灯光");
  EXPECT_EQ(wnd->DeviceList(device::kTypeMouse)[0]->GetHostLighting(), 1);
  wnd->SendMessage(messages.hostLighting, 0, 0);  // wParam other than 1: ignored
  EXPECT_EQ(wnd->HostLighting(), 1);
}

TEST_F(MainWindowTest, CloseButtonHidesToTrayAndTrayClickShows) {
  wnd->ShowWindow(true);
  EXPECT_EQ(backend.Click(*wnd, "closebtn"), ui::actions::Result::kOk);
  EXPECT_FALSE(wnd->IsVisible());
  EXPECT_TRUE(ui::IsWindow(wnd->GetHWND()));
  wnd->SendMessage(ui::kWmTrayIcon, 0, ui::kWmLButtonUp);
  EXPECT_TRUE(wnd->IsVisible());
  wnd->SendMessage(ui::kWmTrayIcon, 0, ui::kWmLButtonUp);
  EXPECT_FALSE(wnd->IsVisible());
}

TEST_F(MainWindowTest, DpiFromTheWorkAreaSizesTheWindow) {
  backend.SetWorkArea({0, 0, 1920, 1040});
  wnd->ApplyDpi();
  EXPECT_EQ(wnd->ChosenDpi(), 144);
  EXPECT_EQ(wnd->GetWindowRect().Width(), 1500);
  EXPECT_EQ(wnd->GetWindowRect().Height(), 960);
  backend.SetWorkArea({0, 0, 1366, 728});
  wnd->ApplyDpi();
  EXPECT_EQ(wnd->ChosenDpi(), 96);
  EXPECT_EQ(wnd->GetWindowRect().Width(), 1000);
  EXPECT_EQ(wnd->GetWindowRect().Height(), 640);
}

TEST_F(MainWindowTest, TrayMenuLabelsLightingAndExits) {
  wnd->SendMessage(ui::kWmTrayIcon, 0, ui::kWmRButtonUp);
  backend.AdvanceClock(20);
  auto* menu = dynamic_cast<ui::CMenuWnd*>(ui::WindowFromHandle(wnd->TrayMenu()));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->PaintManager().FindControl("control_light_status")->GetText(), "不控制灯光");
  EXPECT_TRUE(menu->ChooseItem("control_light_status"));
  backend.RunPending();
  EXPECT_EQ(wnd->HostLighting(), 0);
  EXPECT_EQ(Find("control_light_status")->GetText(), "控制灯光");

  wnd->SendMessage(ui::kWmTrayIcon, 0, ui::kWmRButtonUp);
  backend.AdvanceClock(20);
  menu = dynamic_cast<ui::CMenuWnd*>(ui::WindowFromHandle(wnd->TrayMenu()));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->PaintManager().FindControl("control_light_status")->GetText(), "控制灯光");
  EXPECT_TRUE(menu->ChooseItem("exit"));
  backend.RunPending();
  EXPECT_FALSE(ui::IsWindow(wnd->GetHWND()));
  ui::ResetMessageLoop();
}

TEST_F(MainWindowTest, ExitClosesAndEndsTheWorkers) {
  wnd->ExitProgram();
  backend.RunPending();
  EXPECT_FALSE(ui::IsWindow(wnd->GetHWND()));
  ui::ResetMessageLoop();
}

// Input capture as the key box, macro recording, device changes, unplugging and the window's end
// switch it (in-window capture: the tests run without an X server).
TEST_F(MainWindowTest, CaptureFollowsKeyBoxRecordingDeviceChangesAndTheWindowsEnd) {
  struct Recorder : app::IMainWindowPart {
    explicit Recorder(uint32_t singleKey) : singleKey(singleKey) {}
    bool OnMessage(app::CMainWnd&, uint32_t message, ui::WParam, ui::LParam lParam,
                   ui::LResult*) override {
      if (message != singleKey) return false;
      keys.push_back(*reinterpret_cast<const hook::KeyHookEvent*>(lParam));
      return true;
    }
    void OnKeyEditorButtons(app::CMainWnd&, bool enable) override {
      events.push_back(enable ? "buttons on" : "buttons off");
    }
    void OnMacroRecordingStart(app::CMainWnd&, int timing) override {
      events.push_back("start " + std::to_string(timing));
    }
    void OnMacroRecordingStop(app::CMainWnd& wnd) override {
      events.push_back(wnd.Hook().KeyboardCaptureOn() ? "stop while capturing" : "stop");
    }
    void OnMacroRecordingStore(app::CMainWnd& wnd) override {
      events.push_back(wnd.Hook().KeyboardCaptureOn() ? "store while capturing" : "store");
    }
    uint32_t singleKey;
    std::vector<hook::KeyHookEvent> keys;
    std::vector<std::string> events;
  };
  auto parts = std::make_shared<Recorder>(wnd->Hook().Messages().keySingleKey);
  for (auto part : {app::MainPart::kHook, app::MainPart::kKeyAssign, app::MainPart::kMacro}) {
    wnd->SetPart(part, parts);
  }
  EXPECT_FALSE(wnd->CaptureIsDesktopWide());
  EXPECT_FALSE(wnd->InjectCapturedKey(0x1D, true, true));  // capture off

  // The key box has the focus: keys reach the hook subsystem as single-key messages.
  wnd->SendMessage(hook::UM_HOOK_SWITCH, 1, 0);
  EXPECT_TRUE(wnd->InjectCapturedKey(0x1D, true, true));
  backend.RunPending();
  ASSERT_EQ(parts->keys.size(), 1u);
  EXPECT_EQ(parts->keys[0].scanCode, 0x1Du);
  EXPECT_EQ(parts->keys[0].flags, hook::kKeyFlagExtended);
  wnd->SendMessage(hook::UM_HOOK_SWITCH, 0, 0);
  EXPECT_FALSE(wnd->InjectCapturedKey(0x1D, true, true));

  // Recording locks the selector and the page header until it stops.
  Arrive(0, "vhid:none#vid_320f&pid_5055&mi_01&col04");
  wnd->StartMacroCapture(2, hook::CAPTURE_KBMACRO);
  EXPECT_TRUE(wnd->Hook().KeyboardCaptureOn());
  EXPECT_EQ(wnd->Hook().Mode(), hook::CAPTURE_KBMACRO);
  EXPECT_FALSE(Find("device_select_layout")->IsEnabled());
  EXPECT_FALSE(Find("device_switch")->IsEnabled());
  EXPECT_FALSE(wnd->SwitchingEnabled());
  wnd->StopMacroCapture();
  EXPECT_FALSE(wnd->Hook().KeyboardCaptureOn());
  EXPECT_TRUE(Find("device_select_layout")->IsEnabled());
  EXPECT_TRUE(Find("device_switch")->IsEnabled());
  EXPECT_EQ(parts->events, (std::vector<std::string>{"start 2", "buttons on", "stop while capturing",
                                                     "buttons off", "store"}));

  // Unplugging the recorded device ends the recording's capture and the lock.
  wnd->StartMacroCapture(1, hook::CAPTURE_KBMACRO);
  Remove(0);
  EXPECT_FALSE(wnd->Hook().KeyboardCaptureOn());
  EXPECT_TRUE(Find("device_select_layout")->IsEnabled());

  // Another current device ends capture.
  Arrive(0, "vhid:none#vid_320f&pid_5055&mi_01&col04");
  Arrive(10, "vhid:none2#vid_0c76&pid_1630&mi_03");
  wnd->SendMessage(hook::UM_HOOK_SWITCH, 1, 0);
  ASSERT_TRUE(ui::KeyCaptureActive());
  wnd->SelectNextTab();
  ASSERT_TRUE(Selected(2));
  EXPECT_FALSE(wnd->Hook().KeyboardCaptureOn());
  EXPECT_FALSE(ui::KeyCaptureActive());

  // And so does the window's end.
  wnd->SendMessage(hook::UM_HOOK_SWITCH, 1, 0);
  ASSERT_TRUE(ui::KeyCaptureActive());
  wnd->DestroyWindow();
  EXPECT_FALSE(ui::KeyCaptureActive());
}

}  // namespace

namespace {

// The keyboard page handles its system-setting controls itself; the same names elsewhere (the
// mouse page's report rate) still reach the system-settings subsystem.
TEST_F(MainWindowTest, SameModeButtonSynchronisesTheOpenDevices) {
  // The devices store their profiles in a data folder of the test's own.
  testing_support::TempFolder data;
  testing_support::ScopedEnv dataEnv("XDG_DATA_HOME", data.path());
  // Clicks are the main-window commands' (installed by the program at start-up).
  wnd->SetPart(app::MainPart::kCommands, std::make_shared<app::MainCommands>());
  auto* button = new ui::CButtonUI();
  button->SetName("deng_same_mode");
  dynamic_cast<ui::CContainerUI*>(Find("root"))->Add(button);
  Arrive(0, "vhid:none#vid_320f&pid_5055&mi_01&col04");
  ASSERT_NE(wnd->CurrentDevice(), nullptr);
  devices::CTarvolenUSBDevice* keyboard = wnd->CurrentDevice();
  devices::CTarvolenUSBDevice* mouse = wnd->DeviceList(device::kTypeMouse).front();
  // The bus is not there: the channels are marked open as an attach would.
  keyboard->CommandChannel().SetOpen(true);
  mouse->CommandChannel().SetOpen(true);
  keyboard->SetEffectParams(40 | 2u << 8 | 3u << 16, 0, 0, 0);
  EXPECT_EQ(backend.Click(*wnd, "deng_same_mode"), ui::actions::Result::kOk);
  EXPECT_EQ(keyboard->GetEffectParams().mode, 40);
  EXPECT_EQ(mouse->GetEffectParams().mode, 1);
  EXPECT_EQ(mouse->GetEffectParams().speed, 3);
  EXPECT_TRUE(mouse->CommandChannel().SyncLighting());
  EXPECT_EQ(wnd->SyncLighting().Settings().effect, 3);
  keyboard->CommandChannel().SetOpen(false);
  mouse->CommandChannel().SetOpen(false);
}

TEST_F(MainWindowTest, ControlsAPageHandlesItselfReachNoSubsystem) {
  struct Recorder : app::IMainWindowPart {
    bool OnNotify(app::CMainWnd&, ui::TNotifyUI& msg, devices::CTarvolenUSBDevice*) override {
      if (msg.Is(ui::NotifyType::kSelectChanged)) notes.push_back(msg.pSender->GetName());
      return true;
    }
    std::vector<std::string> notes;
  };
  auto system = std::make_shared<Recorder>();
  wnd->SetPart(app::MainPart::kSystemSettings, system);
  ASSERT_FALSE(wnd->DeviceList(device::kTypeKeyboard).empty());
  auto* keyboardPage = wnd->DeviceList(device::kTypeKeyboard).front();
  auto* own = new ui::COptionUI();
  own->SetName("polling_rate_option_1");
  keyboardPage->Add(own);
  auto* other = new ui::COptionUI();
  other->SetName("polling_rate_option_2");
  dynamic_cast<ui::CContainerUI*>(Find("root"))->Add(other);
  // The keyboard page is hidden (no keyboard attached): the selections are made directly.
  own->Selected(true);
  other->Selected(true);
  backend.RunPending();
  EXPECT_EQ(system->notes, (std::vector<std::string>{"polling_rate_option_2"}));
}

}  // namespace
