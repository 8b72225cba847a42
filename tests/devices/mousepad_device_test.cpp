// The mousepad's device object against the simulated mousepad over vhid: its page and power panel
// built from the program's own layouts, the user's data in temp folders. Covered: the lighting
// record from the profile to the pad and back, the bad replies that must change nothing, the
// power status on the panel, and the LED frames of the preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "device/sim_bus_fixture.h"
#include "devices/device_controls.h"
#include "devices/devices_fixture.h"
#include "devices/device_key_button.h"
#include "devices/device_power_panel.h"
#include "devices/keyboard_protocol.h"
#include "devices/mousepad_device.h"
#include "plat/json_file.h"
#include "plat/json_write_queue.h"
#include "sim/firmware.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

constexpr uint16_t kPadVid = 0x2B3C;
constexpr uint16_t kPadPid = 0x4D5E;
constexpr int kPadLeds = 15;
// Positions in the mousepad's mode list and their codes on the wire.
constexpr uint8_t kStaticPosition = 3;
constexpr uint8_t kStaticCode = 4;
constexpr uint8_t kFlashPosition = 4;
constexpr uint8_t kFlashCode = 5;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string body = text.str();
  if (body.compare(0, 5, "<?xml") == 0) body.erase(0, body.find("?>") + 2);
  return body;
}

class PadWindow : public ui::WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "MousepadTestWnd"; }
  std::string GetSkinFile() override { return "page.xml"; }
  ui::CControlUI* CreateControl(std::string_view className) override {
    // The main window builds the power panel from its own layout; here it shares the window.
    if (className == "MpDevicePower") return new devices::CMpDevicePowerUI();
    return devices::CreateDeviceControl(className);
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
  std::vector<int> resyncProfiles;
  std::vector<int> powerValues;
};

class MousepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    simulator_ = std::make_unique<sim::Simulator>(bus_.folder(), 7);
    simulator_->AddDevice({sim::DeviceKind::kMousepad, kPadVid, kPadPid, "pad"});
    std::string error;
    ASSERT_TRUE(simulator_->Start(&error)) << error;
    ASSERT_EQ(simulator_->PlugAll(), "");
    ui::CPaintManagerUI::SetResourcePath(resources_.path());
    const std::string skin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/XML/";
    std::ofstream(resources_.path() + "/page.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window size=\"1000,640\">\n<VerticalLayout>\n"
        << ReadText(skin + "CustomControlXML/MpDevicePower.xml") << "\n"
        << ReadText(skin + "DeviceXml/mousepaddevice.xml") << "\n</VerticalLayout>\n</Window>";
  }
  void TearDown() override {
    window_.reset();
    simulator_->Stop();
  }

  // Builds the page (a program start) and configures it as the device manager does; `connect`
  // opens the channel and runs the connection sequence.
  devices::CTarvolenMousePadDevice& Page(bool connect = true) {
    window_.reset();
    window_ = std::make_unique<PadWindow>();
    window_->Create(ui::kNullWindow, "test", ui::kWsVisible, 0, 0, 0, 1000, 640);
    backend_.RunPending();
    window_->PaintManager().UpdateLayout();
    pad_ = window_->Find<devices::CTarvolenMousePadDevice>("mousepad_device_page");
    power_ = window_->Find<devices::CMpDevicePowerUI>("device_power_panel");
    EXPECT_NE(pad_, nullptr);
    EXPECT_NE(power_, nullptr);
    power_->SetKind(device::kTypeMousepad, 0);
    pad_->SetLayoutPath("page.xml");
    pad_->SetMainWindow(window_->GetHWND());
    pad_->SetLedCount(kPadLeds);
    pad_->SetPowerDisplay(1);
    pad_->SetDeviceKindName("MousePad");
    pad_->SetPowerPanel(power_);
    device::DeviceSlot slot;
    slot.type = device::kTypeMousepad;
    pad_->SetIdentity(slot);
    pad_->SetKindOrdinal(2);
    pad_->SetLightPrefix("vorna_light");
    pad_->InitPage();
    if (connect) {
      EXPECT_TRUE(devtest::OpenSimChannel(
          pad_->CommandChannel(), devtest::VhidPath("pad", kPadVid, kPadPid, 1, 4), 0));
      pad_->OnConnected();
      EXPECT_TRUE(Settle());
    }
    return *pad_;
  }

  // Runs the window thread's side until every command the page queued has completed and the
  // profile files queued so far are on disk. False after 10 s.
  bool Settle() { return pagetest::SettleDeviceIo(backend_, pad_); }

  sim::DeviceMemory Memory() {
    sim::DeviceMemory copy;
    simulator_->WithFirmware("pad", [&](sim::Firmware& firmware) { copy = firmware.memory(); });
    return copy;
  }
  void Poke(size_t offset, uint8_t value) {
    simulator_->WithFirmware("pad", [&](sim::Firmware& f) { f.memory().settings[offset] = value; });
  }
  // What the user chose on the lighting panel: it reaches the device as the main window passes
  // it on (parameters, profile file, live state, record written for profile 0).
  void ChooseLighting(const data::LightInfoRecord& light) {
    const data::LightInfoWords words = data::PackLightInfo(light);
    pad_->SetEffectParams(words.w1, words.w2, words.w3, words.w4);
    pad_->SaveProfileData();
    pad_->ApplyLighting();
    pad_->WriteDeviceSettings(0, 0, 0, 0, 0);
    EXPECT_TRUE(Settle());
  }
  Json::Value StoredLight() {
    const Json::Value profile = plat::ReadJsonFile(pad_->Profile().GetProfileFilePath());
    return plat::JsonMember(plat::JsonElement(plat::JsonMember(profile, "Device"), 0), "LightInfo");
  }
  std::string Shown(const char* name, const char* what) {
    ui::CControlUI* control = power_->FindSubControl(name);
    if (!control) return "(missing)";
    if (std::string(what) == "text") return control->GetText();
    if (std::string(what) == "tooltip") return control->GetToolTip();
    return control->GetBkImage();
  }

  devtest::TempBus bus_;
  std::unique_ptr<sim::Simulator> simulator_;
  ui::headless::HeadlessBackend backend_;
  testing_support::TempFolder resources_;
  testing_support::TempFolder dataHome_;
  testing_support::TempFolder configHome_;
  testing_support::ScopedEnv dataEnv_{"XDG_DATA_HOME", dataHome_.path()};
  testing_support::ScopedEnv configEnv_{"XDG_CONFIG_HOME", configHome_.path()};
  testing_support::ScopedEnv homeEnv_{"PELKA_HOME", std::string(PELKA_BINARY_DIR) + "/share/pelka-device"};
  std::unique_ptr<PadWindow> window_;
  devices::CTarvolenMousePadDevice* pad_ = nullptr;
  devices::CMpDevicePowerUI* power_ = nullptr;
};

TEST_F(MousepadTest, LightingRecordGoesOutAsWireValuesAndComesBackThroughTheResync) {
  auto& pad = Page();
  EXPECT_NE(pad.DeviceInfo(), devices::CTarvolenMousePadDevice::InfoBlock{});

  data::LightInfoRecord light;
  light.SelectItem = kStaticPosition;
  light.Light = 3;
  light.Speed = 1;
  light.MultiColor = 1;
  light.Red = 0x12;
  light.Green = 0x34;
  light.Blue = 0x56;
  ChooseLighting(light);
  // Written at profile 0 with the mode's code and 4 - speed; the mirror keeps the position.
  const sim::DeviceMemory written = Memory();
  const uint8_t expected[] = {0, kStaticCode, 3, 3, 0, 1, 0x12, 0x34, 0x56};
  for (size_t i = 0; i < sizeof expected; ++i) EXPECT_EQ(written.settings[i], expected[i]) << "byte " << i;
  EXPECT_EQ(pad.Mirror()[1], kStaticPosition);
  EXPECT_EQ(pad.Mirror()[3], 1);
  // A second write sends the same code.
  pad.WriteDeviceSettings(0, 0, 0, 0, 0);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Memory().settings[1], kStaticCode);

  // The pad changed its record itself and asks for a resync: the mirror takes it, turned round.
  Poke(1, kFlashCode);
  Poke(3, 0);
  Poke(12, 0x77);
  pad.OnDeviceResync();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(window_->resyncProfiles, std::vector<int>{0});
  const devices::PadSettingsRecord read = pad.Mirror();
  EXPECT_EQ(read[1], kFlashPosition);
  EXPECT_EQ(read[3], 4);
  EXPECT_EQ(read[12], 0x77);
  EXPECT_EQ(pad.Backup()[1], kStaticPosition);

  // A restart shows the user's choice from the profile file.
  Page(false);
  EXPECT_EQ(pad_->Mirror()[1], kStaticPosition);
  EXPECT_EQ(pad_->Mirror()[6], 0x12);
  EXPECT_EQ(pad_->GetEffectParams().red, 0x12);
}

TEST_F(MousepadTest, ShortOutOfRangeOrGarbledRepliesChangeNeitherMirrorNorPageNorProfile) {
  auto& pad = Page();
  Poke(0, 0);
  Poke(3, 1);
  Poke(6, 0x40);
  pad.OnDeviceResync();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(window_->resyncProfiles, std::vector<int>{0});
  const devices::PadSettingsRecord good = pad.Mirror();
  const Json::Value storedLight = StoredLight();
  ASSERT_TRUE(storedLight.isObject());
  const uint8_t goodStatus[] = {57, 2, 0, 0, 4, 1};
  simulator_->WithFirmware("pad", [&](sim::Firmware& f) { std::copy_n(goodStatus, 6, f.memory().power.begin()); });
  pad.ReadPowerStatus();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(Shown("device_power_value", "text"), "57%");
  ASSERT_EQ(window_->powerValues, std::vector<int>{4});

  // Each case spoils the settings read, the power read or both (faults hit every request).
  struct Case {
    const char* what;
    bool settings;
    bool power;
    std::function<void()> spoil;
  };
  auto fault = [&](sim::Fault::Mode mode, uint8_t status = 0) {
    sim::Fault f;
    f.mode = mode;
    f.status = status;
    ASSERT_EQ(simulator_->SetFault("pad", f), "");
  };
  const Case cases[] = {
      {"profile out of range", true, false, [&] { Poke(0, 200); }},
      {"speed out of range", true, false, [&] { Poke(3, 9); }},
      {"no reply", true, true, [&] { fault(sim::Fault::Mode::kNoReply); }},
      {"answer to another request", true, true, [&] { fault(sim::Fault::Mode::kWrongEcho); }},
      {"refused", true, true, [&] { fault(sim::Fault::Mode::kStatus, 0xFF); }},
      {"battery above 100", false, true, [&] {
         simulator_->WithFirmware("pad", [](sim::Firmware& f) { f.memory().power = {180, 0, 0, 0, 9, 3}; });
       }},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.what);
    bad.spoil();
    if (bad.settings) pad.OnDeviceResync();
    if (bad.power) pad.ReadPowerStatus();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(pad.Mirror(), good);
    EXPECT_EQ(pad.ActiveProfile(), 0);
    EXPECT_EQ(window_->resyncProfiles, std::vector<int>{0});
    EXPECT_EQ(window_->powerValues, std::vector<int>{4});
    EXPECT_EQ(Shown("device_power_value", "text"), "57%");
    EXPECT_EQ(Shown("device_power_status", "image"), "file='power/power.png'");
    EXPECT_EQ(Shown("device_phone_type", "tooltip"), "Phone_type_iphone");
    EXPECT_EQ(StoredLight(), storedLight);
    // Back to a sound pad for the next case.
    ASSERT_EQ(simulator_->SetFault("pad", sim::Fault{}), "");
    Poke(0, 0);
    Poke(3, 1);
    simulator_->WithFirmware("pad", [&](sim::Firmware& f) { std::copy_n(goodStatus, 6, f.memory().power.begin()); });
  }
}

TEST_F(MousepadTest, PreviewFramesReachThePadScaledByBrightnessAndPaintTheLeds) {
  auto& pad = Page();
  data::LightInfoRecord light;
  light.SelectItem = kStaticPosition;
  light.Light = 4;
  light.Red = 200;
  light.Green = 100;
  light.Blue = 0;
  ChooseLighting(light);
  ASSERT_TRUE(pad.PreviewRunning());
  // The frame tick of the selector tab, until the preview's still frame is on the pad: the LEDs
  // without an entry of their own in the profile's LED list show the chosen colour.
  auto scaled = [](const devices::LedState& led) {
    return std::vector<uint8_t>{static_cast<uint8_t>(led.red * led.brightness >> 8),
                                static_cast<uint8_t>(led.green * led.brightness >> 8),
                                static_cast<uint8_t>(led.blue * led.brightness >> 8)};
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int chosen = -1;
  sim::DeviceMemory memory;
  for (;;) {
    // One frame, wholly sent before the pad's memory is read (it arrives in several reports).
    pad.StreamLightFrame();
    ASSERT_TRUE(Settle());
    memory = Memory();
    const std::vector<uint8_t>& frame = memory.lightFrame;
    bool same = frame.size() >= 3 * kPadLeds;
    chosen = -1;
    for (int i = 0; same && i < kPadLeds; ++i) {
      const devices::LedState led = pad.GetLedEntry(i);
      same = std::equal(frame.begin() + 3 * i, frame.begin() + 3 * i + 3, scaled(led).begin());
      if (led.red == 200 && led.green == 100 && led.blue == 0 && led.brightness > 0) chosen = i;
    }
    if (same && chosen >= 0) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the chosen colour did not reach the pad";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Only the pad's 15 LEDs are sent, and the page's LED buttons show the same colours.
  for (const sim::RequestRecord& request : memory.requests) {
    if (request.command == sim::kCmdLightFrame) {
      EXPECT_LE(request.offset + request.length, 3 * kPadLeds);
    }
  }
  EXPECT_EQ(memory.lightFrame.size(), 3u * kPadLeds);
  auto* button = window_->Find<devices::CDeviceKeyButtonUI>("light_" + std::to_string(chosen));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetLightColor(), 200u << 16 | 100u << 8);
  EXPECT_TRUE(button->IsLightOn());
}

}  // namespace
