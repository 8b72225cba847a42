// Device pages built from layouts: binding of key and light buttons, the notification filter,
// function-page switching, the power panel link and creation by class name.
#include <gtest/gtest.h>

#include "devices/device_controls.h"
#include "devices/device_key_button.h"
#include "devices/light_panel_link.h"
#include "devices/device_object.h"
#include "devices/device_power_panel.h"
#include "devices/headset_device.h"
#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"
#include "devices/mousepad_device.h"
#include "devices/select_panel.h"
#include "devices_fixture.h"

namespace {

using devices::CDeviceKeyButtonUI;
using devices::CTarvolenUSBDevice;

constexpr char kTwoPages[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="800,600">
  <HorizontalLayout name="root">
    <TarvolenKeyboardDevice name="kb_page">
      <SelectPanel name="kb_picture">
        <DeviceKeyButton name="key_0" userdata="light_2"/>
        <DeviceKeyButton name="KEY_5"/>
        <DeviceKeyButton name="key_169" userdata="LIGHT_0"/>
        <DeviceKeyButton name="key_170" userdata="light_3"/>
        <DeviceKeyButton name="key_200"/>
        <DeviceKeyButton name="key_x1"/>
        <DeviceKeyButton name="keycap" userdata="light_1"/>
        <DeviceKeyButton name="key_-4"/>
        <Button name="key_7"/>
        <HorizontalLayout><DeviceKeyButton name="key_8"/></HorizontalLayout>
      </SelectPanel>
      <TabLayout name="device_function_switch">
        <Control/><Control/><Control/><Control/>
      </TabLayout>
      <TabLayout name="device_key_function_switch">
        <Control/><Control/><Control/>
      </TabLayout>
      <Button name="apply_btn"/>
    </TarvolenKeyboardDevice>
    <TarvolenMousePadDevice name="pad_page">
      <VerticalLayout>
        <DeviceKeyButton name="key_1" userdata="light_1"/>
      </VerticalLayout>
      <TabLayout name="device_function_switch">
        <Control/><Control/><Control/><Control/>
      </TabLayout>
      <TabLayout name="device_key_function_switch">
        <Control/><Control/><Control/>
      </TabLayout>
      <Button name="apply_btn"/>
    </TarvolenMousePadDevice>
    <Button name="outside_btn"/>
  </HorizontalLayout>
</Window>)";

class DevicePageTest : public pagetest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    window_ = MakeWindow(kTwoPages);
    keyboard_ = window_->Find<devices::CTarvolenKeyboardDevice>("kb_page");
    pad_ = window_->Find<devices::CTarvolenMousePadDevice>("pad_page");
    ASSERT_NE(keyboard_, nullptr);
    ASSERT_NE(pad_, nullptr);
    Configure(*keyboard_, 170, 3, device::kTypeKeyboard);
    Configure(*pad_, 10, 4, device::kTypeMousepad);
  }

  static void Configure(CTarvolenUSBDevice& page, int keys, int leds, uint16_t type) {
    page.SetLayoutPath("page.xml");
    page.SetKeyCount(keys);
    page.SetLedCount(leds);
    device::DeviceSlot slot;
    slot.type = type;
    page.SetIdentity(slot);
    page.InitPage();
  }

  CDeviceKeyButtonUI* Button(std::string_view name) {
    return window_->Find<CDeviceKeyButtonUI>(name);
  }

  std::unique_ptr<pagetest::PageWindow> window_;
  devices::CTarvolenKeyboardDevice* keyboard_ = nullptr;
  devices::CTarvolenMousePadDevice* pad_ = nullptr;
};

TEST_F(DevicePageTest, BindsDirectKeyButtonsOfTheSelectPanelByNameAndUserData) {
  EXPECT_EQ(keyboard_->GetSelectPanel(), window_->Find<devices::CSelectPanelUI>("kb_picture"));
  ASSERT_EQ(keyboard_->KeyButtonSlots(), 170);
  ASSERT_EQ(keyboard_->LightButtonSlots(), 3);

  std::vector<std::pair<int, std::string>> keys;
  for (int i = 0; i < keyboard_->KeyButtonSlots(); ++i) {
    if (CDeviceKeyButtonUI* b = keyboard_->KeyButton(i)) keys.push_back({i, b->GetName()});
  }
  // key_170 and key_200 lie beyond 170 keys, key_x1 and key_-4 carry no index, key_7 is no key
  // button and key_8 is not a child of the panel.
  EXPECT_EQ(keys, (std::vector<std::pair<int, std::string>>{
                      {0, "key_0"}, {5, "KEY_5"}, {169, "key_169"}}));

  EXPECT_EQ(keyboard_->LightButton(0), Button("key_169"));
  EXPECT_EQ(keyboard_->LightButton(1), Button("keycap"));
  EXPECT_EQ(keyboard_->LightButton(2), Button("key_0"));
  // Light buttons start white at full brightness; key_170's light_3 is beyond 3 LEDs.
  EXPECT_TRUE(Button("keycap")->IsLightOn());
  EXPECT_EQ(Button("keycap")->GetLightColor(), 0xFFFFFFu);
  EXPECT_EQ(Button("keycap")->GetLightBrightness(), 255u);
  EXPECT_FALSE(Button("key_170")->IsLightOn());
}

TEST_F(DevicePageTest, PageWithoutSelectPanelBindsNothingAndKeepsArraySizes) {
  EXPECT_EQ(pad_->GetSelectPanel(), nullptr);
  EXPECT_EQ(pad_->KeyButtonSlots(), 10);
  EXPECT_EQ(pad_->LightButtonSlots(), 4);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(pad_->KeyButton(i), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pad_->LightButton(i), nullptr);

  // Without a layout path the page has no keys and no LEDs at all.
  pad_->SetLayoutPath("");
  pad_->InitPage();
  EXPECT_EQ(pad_->GetKeyCount(), 0);
  EXPECT_EQ(pad_->GetLedCount(), 0);
  EXPECT_EQ(pad_->KeyButtonSlots(), 0);
  EXPECT_EQ(pad_->GetLedEntry(0), devices::LedState{});
}

TEST_F(DevicePageTest, HandlesOnlyNotificationsFromItsOwnControls) {
  std::vector<std::string> kbSeen, padSeen;
  keyboard_->OnNotify(ui::NotifyType::kClick, [&](ui::TNotifyUI& m) {
    kbSeen.push_back(m.pSender->GetName());
  });
  pad_->OnNotify(ui::NotifyType::kClick, [&](ui::TNotifyUI& m) {
    padSeen.push_back(m.pSender->GetName());
  });

  // Both pages have an "apply_btn"; each page handles the click of its own one only.
  EXPECT_EQ(backend_.Click(*window_, "apply_btn", 0), ui::actions::Result::kOk);
  EXPECT_EQ(kbSeen, std::vector<std::string>{"apply_btn"});
  EXPECT_TRUE(padSeen.empty());
  EXPECT_EQ(backend_.Click(*window_, "apply_btn", 1), ui::actions::Result::kOk);
  EXPECT_EQ(kbSeen.size(), 1u);
  EXPECT_EQ(padSeen, std::vector<std::string>{"apply_btn"});
  // A control outside every page reaches no page.
  EXPECT_EQ(backend_.Click(*window_, "outside_btn"), ui::actions::Result::kOk);
  EXPECT_EQ(kbSeen.size(), 1u);
  EXPECT_EQ(padSeen.size(), 1u);
  EXPECT_EQ(window_->Count("click:outside_btn"), 1);
}

struct TabCase {
  int type;
  int function;     // tab of "device_function_switch"
  int keyFunction;  // tab of "device_key_function_switch"; -1: left as it was
};

TEST_F(DevicePageTest, FunctionPageTypesSelectTheTabsOfThisPage) {
  auto tab = [](CTarvolenUSBDevice* page, const char* name) {
    return dynamic_cast<ui::CTabLayoutUI*>(page->FindSubControl(name));
  };
  ui::CTabLayoutUI* kbFunction = tab(keyboard_, "device_function_switch");
  ui::CTabLayoutUI* kbKeys = tab(keyboard_, "device_key_function_switch");
  ui::CTabLayoutUI* padFunction = tab(pad_, "device_function_switch");
  ui::CTabLayoutUI* padKeys = tab(pad_, "device_key_function_switch");
  ASSERT_TRUE(kbFunction && kbKeys && padFunction && padKeys);

  const TabCase cases[] = {{2, 0, 1}, {6, 0, 1}, {3, 1, -1}, {8, 1, -1}, {4, 3, -1},
                           {7, 0, 2}, {5, 2, -1}, {1, 0, 0}, {0, 0, 0}, {99, 0, 0}};
  // Each case from two different starting selections, so a tab left alone is told apart from
  // one selected on purpose.
  const std::pair<int, int> starts[] = {{0, 2}, {3, 0}};
  for (const TabCase& c : cases) {
    for (auto [startFunction, startKeys] : starts) {
      kbFunction->SelectItem(startFunction, false);
      kbKeys->SelectItem(startKeys, false);
      keyboard_->SetFunctionPage(c.type);
      SCOPED_TRACE(testing::Message() << "type " << c.type << " from " << startFunction);
      EXPECT_EQ(keyboard_->GetFunctionPage(), c.type);
      EXPECT_EQ(kbFunction->GetCurSel(), c.function);
      EXPECT_EQ(kbKeys->GetCurSel(), c.keyFunction < 0 ? startKeys : c.keyFunction);
    }
  }
  // The mousepad's tabs were never touched by the keyboard's page.
  EXPECT_EQ(padKeys->GetCurSel(), 0);

  // Type 4 on a mousepad page acts as type 7.
  pad_->SetFunctionPage(2);
  pad_->SetFunctionPage(4);
  EXPECT_EQ(pad_->GetFunctionPage(), 4);
  EXPECT_EQ(padFunction->GetCurSel(), 0);
  EXPECT_EQ(padKeys->GetCurSel(), 2);

  // A page without the tab layouts only stores the type.
  CTarvolenUSBDevice bare;
  bare.SetFunctionPage(3);
  EXPECT_EQ(bare.GetFunctionPage(), 3);
}

TEST_F(DevicePageTest, PowerLayoutFollowsThePowerDisplayFlag) {
  devices::RegisterDeviceControls(*ui::CControlFactory::GetInstance());
  ui::CDialogBuilder builder;
  ui::CControlUI* built = builder.CreateFromString(
      R"(<MpDevicePower name="power"><HorizontalLayout name="device_power_Layout"/></MpDevicePower>)");
  auto* panel = dynamic_cast<devices::CMpDevicePowerUI*>(built);
  ASSERT_NE(panel, nullptr) << builder.GetDiagnostics();
  std::unique_ptr<ui::CControlUI> owner(built);
  ui::CControlUI* layout = panel->FindSubControl("device_power_Layout");

  // Device manager order: power-display flag first, then the panel.
  pad_->SetPowerDisplay(0);
  pad_->SetPowerPanel(panel);
  EXPECT_FALSE(layout->IsOwnVisible());
  pad_->SetPowerDisplay(1);
  EXPECT_TRUE(layout->IsOwnVisible());
  pad_->SetPowerDisplay(0);
  EXPECT_FALSE(layout->IsOwnVisible());
  pad_->SetPowerPanel(nullptr);

  // The window-hidden flag is only kept by devices that show the power panel.
  pad_->SetWindowHidden(1);
  EXPECT_EQ(pad_->GetWindowHidden(), 0);
  pad_->SetPowerDisplay(1);
  pad_->SetWindowHidden(1);
  EXPECT_EQ(pad_->GetWindowHidden(), 1);
}

TEST(DeviceControls, CreatedByTheirClassNames) {
  struct Case {
    const char* name;
    const char* cls;
  };
  // The main window's builder callback (any case).
  for (Case c : {Case{"SelectPanel", "SelectPanel"}, Case{"devicekeybutton", "DeviceKeyButton"},
                 Case{"TarvolenMousePadDevice", "TarvolenMousePadDevice"},
                 Case{"TarvolenZU6533Device", "TarvolenZU6533Device"},
                 Case{"TARVOLENMOUSEDEVICE", "TarvolenMouseDevice"},
                 Case{"TarvolenKeyboardDevice", "TarvolenKeyboardDevice"}}) {
    std::unique_ptr<ui::CControlUI> control(devices::CreateDeviceControl(c.name));
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->GetClass(), c.cls);
  }
  EXPECT_EQ(devices::CreateDeviceControl("MpDevicePower"), nullptr);
  EXPECT_EQ(devices::CreateDeviceControl("KeySetControl"), nullptr);

  // The toolkit's factory, under the registered names and the tag forms.
  ui::CControlFactory& factory = *ui::CControlFactory::GetInstance();
  devices::RegisterDeviceControls(factory);
  for (Case c : {Case{"CTarvolenUSBDevice", "TarvolenUSBDevice"},
                 Case{"CTarvolenMousePadDevice", "TarvolenMousePadDevice"},
                 Case{"CTarvolenZU6533Device", "TarvolenZU6533Device"},
                 Case{"CDeviceKeyButtonUI", "DeviceKeyButton"}, Case{"CSelectPanelUI", "SelectPanel"},
                 Case{"CMpDevicePowerUI", "MpDevicePower"}, Case{"MpDevicePower", "MpDevicePower"},
                 Case{"TarvolenUSBDevice", "TarvolenUSBDevice"}}) {
    std::unique_ptr<ui::CControlUI> control(factory.CreateControl(c.name));
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->GetClass(), c.cls);
  }
  std::unique_ptr<ui::CControlUI> device(factory.CreateControl("CTarvolenUSBDevice"));
  EXPECT_NE(dynamic_cast<CTarvolenUSBDevice*>(device.get()), nullptr);
}

TEST(DeviceObject, StartsWithTheDocumentedState) {
  devices::CTarvolenMouseDevice mouse;
  EXPECT_EQ(mouse.GetKindIndex(), -1);
  EXPECT_EQ(mouse.GetSelection(), -1);
  EXPECT_EQ(mouse.GetFunctionPage(), 1);
  EXPECT_EQ(mouse.GetHostLighting(), 1);
  EXPECT_EQ(mouse.GetWindowActive(), 1);
  EXPECT_EQ(mouse.GetWindowHidden(), 0);
  // The mouse answers the wireless check as the keyboard does: no open receiver, no link.
  EXPECT_EQ(mouse.CheckWirelessLink(mouse.CommandChannel()), 0);
  EXPECT_TRUE(mouse.CollectMacroSlots().empty());
  EXPECT_EQ(mouse.GetProfileName(), "");
  // Kind ordinal and effect parameters also reach the profile model.
  mouse.Profile().SetSlotIndex(3);
  mouse.SetKindOrdinal(2);
  EXPECT_EQ(mouse.GetKindOrdinal(), 2);
  EXPECT_EQ(mouse.Profile().GetSlotIndex(), 0);
  mouse.SetEffectParams(0x01020304, 0x05060708, 0, 0);
  EXPECT_EQ(mouse.GetEffectWords().w1, 0x01020304u);

  devices::CTarvolenZU6533Device headset;
  headset.SetDeviceKindName("HD");
  EXPECT_TRUE(headset.DefaultDataPath().ends_with("DefaultData/HD.Json"))
      << headset.DefaultDataPath();
}

class FakeLightPanel : public devices::ILightControlPanel {
 public:
  void SetAudioLightInfo(const data::AudioLightRecord& record) override { shown = record; }
  data::AudioLightRecord GetAudioLightInfo() const override { return onPanel; }
  data::AudioLightRecord shown;
  data::AudioLightRecord onPanel;
};

TEST(DeviceObject, AudioLightRecordTravelsThroughTheLightingPanel) {
  devices::CTarvolenKeyboardDevice keyboard;
  // Without a panel the record is only kept.
  keyboard.SetAudioLightInfo(0x04030201, 0x08070605, 9);
  data::AudioLightWords kept = keyboard.GetAudioLightInfo();
  EXPECT_EQ(kept.w1, 0x04030201u);
  EXPECT_EQ(kept.w2, 0x08070605u);
  EXPECT_EQ(kept.flags, 9);

  FakeLightPanel panel;
  keyboard.SetLightPanel(&panel);
  keyboard.SetAudioLightInfo(0x00000002, 0, 1);
  EXPECT_EQ(panel.shown.AudioMode, 2);
  EXPECT_EQ(panel.shown.ColorTypeFlags, 1);
  // Reading takes what the user set on the panel, and keeps it.
  panel.onPanel.AudioMode = 5;
  panel.onPanel.FgColorG = 0x77;
  data::AudioLightWords read = keyboard.GetAudioLightInfo();
  EXPECT_EQ(read.w1 & 0xFF, 5u);
  keyboard.SetLightPanel(nullptr);
  EXPECT_EQ(keyboard.GetAudioLightInfo().w1, read.w1);
  EXPECT_EQ(keyboard.GetAudioLightInfo().w2, read.w2);
}

TEST(DeviceObject, UserDataFolderAndWorkers) {
  testing_support::TempFolder home;
  testing_support::ScopedEnv env("XDG_DATA_HOME", home.path() + "data");
  devices::CTarvolenMousePadDevice pad;
  pad.SetDeviceKindName("MousePad");
  const std::string folder = pad.UserDataFolder();
  EXPECT_EQ(folder, home.path() + "data/PELKA RT-519XN Device/MousePad/");
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  // A worker gets the device as its owner and ends when asked.
  plat::Worker worker;
  std::atomic<void*> owner{nullptr};
  ASSERT_TRUE(pad.StartWorker(worker, [&](plat::Worker::StartBlock& block) {
    owner = block.owner;
    while (!block.stop.Wait(1)) {
    }
  }));
  EXPECT_EQ(pad.StopWorker(worker, 1000), plat::Worker::StopResult::kEnded);
  EXPECT_EQ(owner.load(), static_cast<void*>(&pad));
  EXPECT_EQ(pad.StopWorker(worker, 1000), plat::Worker::StopResult::kNotRunning);
}

}  // namespace
