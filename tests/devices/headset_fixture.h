// The headset's page built from the program's own page layout in a headless window, its command
// channel opened on the simulated headset over vhid, the program folder of the build tree (with
// the audio library in its "SDK" folder), and the user's data and config folders in temp folders.
// The window routes the page's notifications to the headset as the main window does. The
// headset's exchanges run on its I/O worker and its profile files are written by the write
// queue: Settle waits for both, and the file helpers settle first.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "device/sim_bus_fixture.h"
#include "devices/device_controls.h"
#include "devices/devices_fixture.h"
#include "devices/headset_device.h"
#include "devices/headset_panels.h"
#include "devices/keyboard_protocol.h"
#include "plat/json_file.h"
#include "plat/paths.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace hstest {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string HeadsetPageWindowXml() {
  std::string page =
      ReadText(std::string(PELKA_SOURCE_DIR) + "/resources/skin/XML/DeviceXml/zu6533device.xml");
  if (page.compare(0, 5, "<?xml") == 0) page.erase(0, page.find("?>") + 2);
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window size=\"1000,640\">\n" + page +
         "\n</Window>";
}

class PageWindow : public ui::WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "HeadsetTestWnd"; }
  std::string GetSkinFile() override { return "page.xml"; }
  ui::CControlUI* CreateControl(std::string_view className) override {
    return devices::CreateDeviceControl(className);
  }
  void Notify(ui::TNotifyUI& msg) override {
    int32_t result = 99;
    if (headset && headset->RouteAudioNotify(msg, &result) && result != 99)
      saveResults.push_back(result);
    WindowImplBase::Notify(msg);
  }
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override {
    if (message == devices::kMsgDeviceResync) resyncProfiles.push_back(static_cast<int>(wParam));
    if (message == devices::kMsgPowerStatus) powerValues.push_back(static_cast<int>(wParam));
    return WindowImplBase::HandleMessage(message, wParam, lParam);
  }
  template <typename T>
  T* Find(std::string_view name) {
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }

  devices::CTarvolenZU6533Device* headset = nullptr;
  std::vector<int32_t> saveResults;
  std::vector<int> resyncProfiles;
  std::vector<int> powerValues;
};

class HeadsetTest : public devtest::SimBusTest {
 protected:
  void SetUp() override {
    devtest::SimBusTest::SetUp();
    ui::CPaintManagerUI::SetResourcePath(resources_.path());
    std::ofstream(resources_.path() + "/page.xml", std::ios::binary) << HeadsetPageWindowXml();
  }
  void TearDown() override {
    window_.reset();
    devtest::SimBusTest::TearDown();
  }

  // Builds the page (a program start) and configures it as the device manager does; the audio
  // library is loaded from `libraryPath` when given. `connect` opens the channel and runs the
  // connection sequence.
  devices::CTarvolenZU6533Device& Page(bool connect = true, const std::string& libraryPath = "") {
    window_.reset();
    window_ = std::make_unique<PageWindow>();
    window_->Create(ui::kNullWindow, "test", ui::kWsVisible, 0, 0, 0, 1000, 640);
    backend_.RunPending();
    window_->PaintManager().UpdateLayout();
    headset_ = window_->Find<devices::CTarvolenZU6533Device>("zu6533_device_page");
    EXPECT_NE(headset_, nullptr);
    headset_->SetLayoutPath("page.xml");
    headset_->SetMainWindow(window_->GetHWND());
    headset_->SetLedCount(13);
    headset_->SetDeviceKindName("HD");
    device::DeviceSlot slot;
    slot.type = device::kTypeHeadset;
    headset_->SetIdentity(slot);
    headset_->SetKindOrdinal(3);
    if (!libraryPath.empty()) headset_->SetAudioLibraryPath(libraryPath);
    headset_->InitPage();
    window_->headset = headset_;
    if (connect) {
      EXPECT_TRUE(OpenChannel(headset_->CommandChannel(), devtest::HeadsetCommandPath(), 0));
      headset_->OnConnected();
      EXPECT_TRUE(Settle());
    }
    return *headset_;
  }

  // Runs the window thread's side until every command and frame the page queued has completed
  // and the profile files queued so far are on disk. False after 10 s.
  bool Settle() { return pagetest::SettleDeviceIo(backend_, headset_); }
  // The headset's settings read as the selector tab's timer runs it: its result and the active
  // profile once it has completed (-999 when it did not).
  std::pair<int32_t, int32_t> ReadSettings() {
    std::pair<int32_t, int32_t> read{-999, -999};
    headset_->ReadDeviceSettings([&read](int32_t result, int32_t profile) { read = {result, profile}; });
    EXPECT_TRUE(Settle());
    return read;
  }

  devices::CVoice6533ControlUI& Voice() { return *headset_->VoicePanel(); }
  devices::CMagicControlUI& Magic() { return *headset_->MagicPanel(); }
  template <typename T>
  T* Control(const std::string& name) {
    return window_->Find<T>(name);
  }
  // The user's actions.
  void Click(const std::string& name) {
    ui::CControlUI* control = Control<ui::CControlUI>(name);
    ASSERT_NE(control, nullptr) << name;
    ShowTabOf(control);
    ASSERT_TRUE(control->Activate()) << name;
  }
  // Switches every tab layout above the control to the page holding it, as the user does by
  // choosing the function tab.
  static void ShowTabOf(ui::CControlUI* control) {
    for (ui::CControlUI* child = control; child && child->GetParent(); child = child->GetParent()) {
      if (auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(child->GetParent()))
        tabs->SelectItem(tabs->GetItemIndex(child));
    }
  }
  void MoveSlider(const std::string& name, int value) {
    auto* slider = Control<ui::CSliderUI>(name);
    ASSERT_NE(slider, nullptr) << name;
    slider->SetValueAsUser(value);
  }
  void ChooseCurve(int index) { Voice().NameList()->SelectItem(index, false, true); }
  int32_t SaveCurve(const std::string& name) {
    Voice().SetNameText(name);
    window_->saveResults.clear();
    Click("hs_EQ_btn_save");
    return window_->saveResults.empty() ? 99 : window_->saveResults.back();
  }

  // Files.
  Json::Value Profile() {
    EXPECT_TRUE(Settle());
    return plat::ReadJsonFile(headset_->Profile().GetProfileFilePath());
  }
  Json::Value ProfileDevice() { return plat::JsonElement(plat::JsonMember(Profile(), "Device"), 0); }
  int SystemValue(const char* key) {
    return plat::JsonInt(plat::JsonMember(plat::JsonMember(ProfileDevice(), "SystemSetStages"), key), -999);
  }
  // The library's store file (written shortly after a change, and when the library is unloaded:
  // a restart through Page() shows what reached the file).
  Json::Value Store() { return plat::ReadJsonFile(configHome_.path() + "PELKA RT-519XN Device/osconf.json"); }
  // What the loaded library answers for a property (-999 when the read fails).
  double Stored(const char* endpoint, const std::string& name) {
    devices::CAudioConfLibrary& library = headset_->AudioLibrary();
    const devices::AudioEndpoint& at =
        std::string(endpoint) == "playback" ? library.Playback() : library.Capture();
    double value = -999;
    if (library.ReadNumber(at, name.c_str(), {}, &value) != 0) return -999;
    return value;
  }
  std::vector<int> StoredBands() {
    std::vector<int> bands;
    for (int i = 1; i <= 10; ++i) bands.push_back(static_cast<int>(Stored("playback", "EQ_Slider" + std::to_string(i))));
    return bands;
  }
  std::vector<int> Sliders() {
    std::vector<int> values;
    for (int i = 0; i < 10; ++i) values.push_back(Voice().GetBandSlider(i));
    return values;
  }
  static std::vector<int> Preset(int type) {
    const auto& row = devices::EqPresetTable[static_cast<size_t>(type - 1)];
    return std::vector<int>(row.begin(), row.end());
  }

  ui::headless::HeadlessBackend backend_;
  testing_support::TempFolder resources_;
  testing_support::TempFolder dataHome_;
  testing_support::TempFolder configHome_;
  testing_support::ScopedEnv dataEnv_{"XDG_DATA_HOME", dataHome_.path()};
  testing_support::ScopedEnv configEnv_{"XDG_CONFIG_HOME", configHome_.path()};
  testing_support::ScopedEnv homeEnv_{"PELKA_HOME", std::string(PELKA_BINARY_DIR) + "/share/pelka-device"};
  // No sound server: the library keeps every setting in its store.
  testing_support::ScopedEnv pulseEnv_{"PULSE_SERVER", "unix:/nonexistent/pelka-test-native"};
  std::unique_ptr<PageWindow> window_;
  devices::CTarvolenZU6533Device* headset_ = nullptr;
};

}  // namespace hstest
