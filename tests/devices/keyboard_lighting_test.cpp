// The keyboard's per-key custom lighting mask and its frame tick.
#include <gtest/gtest.h>

#include <algorithm>

#include "devices/device_key_button.h"
#include "devices/select_panel.h"
#include "keyboard_fixture.h"

namespace {

constexpr int kPosEsc = 0;
constexpr int kPosA = 64;
constexpr int kPosS = 65;

class KeyboardLightingTest : public kbtest::KeyboardTest {
 protected:
  // Connects with the keyboard reporting lighting mode `modeCode` in record 0.
  devices::CTarvolenKeyboardDevice& ConnectInMode(uint8_t modeCode) {
    EditKeyboard([&](sim::DeviceMemory& m) { m.settings[1] = modeCode; });
    devices::CTarvolenKeyboardDevice& keyboard = Page();
    keyboard.OnConnected();
    EXPECT_TRUE(Settle());
    EXPECT_EQ(keyboard.LiveLighting().SelectItem, modeCode);
    return keyboard;
  }
};

TEST_F(KeyboardLightingTest, CustomModeSendsTheMaskOfLitKeysAndSetCustomKeyAddsOne) {
  // The profile lights Esc and A in custom group 0.
  {
    devices::CTarvolenKeyboardDevice& keyboard = Page();
    keyboard.LoadProfile();
    std::vector<data::CustomKeyColor> colors(170);
    colors[kPosEsc] = {255, 0, 0, 255, 1};
    colors[kPosA] = {0, 255, 0, 255, 1};
    keyboard.Profile().SetCustomKeyColors(colors, 0);
    keyboard.SaveProfileData();
  }
  devices::CTarvolenKeyboardDevice& keyboard = ConnectInMode(devices::kCustomLightMode);
  const auto& map = keyboard.LightSlotMap();
  std::vector<bool> lit(170, false);
  lit[kPosEsc] = lit[kPosA] = true;
  devices::CustomKeyMask expected = devices::BuildCustomKeyMask(lit, map);
  sim::DeviceMemory memory = Keyboard();
  EXPECT_EQ(memory.customKeyMask, std::vector<uint8_t>(expected.begin(), expected.end()));
  EXPECT_EQ(memory.customKeyOffset, 0);
  EXPECT_NE(expected, devices::CustomKeyMask{});

  ASSERT_EQ(keyboard.SetCustomKey(kPosS), device::kResultOk);
  ASSERT_TRUE(Settle());
  lit[kPosS] = true;
  expected = devices::BuildCustomKeyMask(lit, map);
  memory = Keyboard();
  EXPECT_EQ(memory.customKeyMask, std::vector<uint8_t>(expected.begin(), expected.end()));
  // Stored in the profile file with the current colour.
  data::CKeyboardProfiledata stored;
  stored.SetDefaultFilePath(keyboard.Profile().GetDefaultFilePath());
  stored.LoadDeviceObject(keyboard.Profile().GetProfileFilePath());
  const std::vector<data::CustomKeyColor> colors = stored.GetCustomKeyColors(0, 170);
  EXPECT_EQ(colors[kPosS].IsBright, 1);
  EXPECT_EQ(colors[kPosEsc].IsBright, 1);
  EXPECT_EQ(colors[kPosEsc + 1].IsBright, 0);

  // Outside the custom mode the key is not taken.
  EXPECT_EQ(keyboard.SetCustomKey(-1), 0);
  ASSERT_TRUE(Settle());
}

TEST_F(KeyboardLightingTest, RubberBandOnTheLightingPageLightsTheKeysItTookWithOneMaskWrite) {
  devices::CTarvolenKeyboardDevice& keyboard = ConnectInMode(devices::kCustomLightMode);
  keyboard.FillCustomKeys(false, -1);
  ASSERT_TRUE(Settle());
  ASSERT_NE(keyboard.GetSelectPanel(), nullptr);
  for (int led : {kPosA, kPosS}) {
    ASSERT_NE(keyboard.LightButton(led), nullptr);
    keyboard.LightButton(led)->SetSelected(true);
  }
  const uint32_t picture = keyboard.PictureVersion();
  const uint64_t writesBefore = Keyboard().commandsTotal;
  ui::TNotifyUI band;
  band.sType = "click_select_end";
  band.pSender = keyboard.GetSelectPanel();
  // On another function page the band selects nothing for the lighting.
  keyboard.SetFunctionPage(2);
  keyboard.Notify(band);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Keyboard().commandsTotal, writesBefore);
  keyboard.SetFunctionPage(1);
  keyboard.Notify(band);
  ASSERT_TRUE(Settle());
  std::vector<bool> lit(170, false);
  lit[kPosA] = lit[kPosS] = true;
  const devices::CustomKeyMask expected = devices::BuildCustomKeyMask(lit, keyboard.LightSlotMap());
  const sim::DeviceMemory memory = Keyboard();
  EXPECT_EQ(memory.customKeyMask, std::vector<uint8_t>(expected.begin(), expected.end()));
  EXPECT_EQ(memory.commandsTotal, writesBefore + 1);
  // The picture shows the change at the next frame.
  EXPECT_NE(keyboard.PictureVersion(), picture);
  // All on, then all off with a group: the group is stored.
  keyboard.FillCustomKeys(true, 1);
  EXPECT_EQ(keyboard.Profile().GetCustomKeyColors(1, 170)[kPosEsc].IsBright, 1);
  keyboard.FillCustomKeys(false, 1);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(keyboard.Profile().GetCustomKeyColors(1, 170)[kPosA].IsBright, 0);
  const std::vector<uint8_t> off = Keyboard().customKeyMask;
  EXPECT_TRUE(std::all_of(off.begin(), off.end(), [](uint8_t byte) { return byte == 0; }))
      << testing::PrintToString(off);
}

TEST_F(KeyboardLightingTest, FrameTickPaintsWhiteAndStreamsOneBytePerSlotInModes29And30) {
  struct Case {
    uint8_t mode;
    bool streamed;
  };
  for (const Case& c : {Case{5, false}, Case{29, true}, Case{30, true}}) {
    SCOPED_TRACE(int(c.mode));
    EditKeyboard([](sim::DeviceMemory& m) {
      m.lightFrame.clear();
      m.lightFrameReports = 0;
    });
    devices::CTarvolenKeyboardDevice& keyboard = ConnectInMode(c.mode);
    for (int i = 0; i < 170; ++i) keyboard.SetLedEntry(i, 0x123456, static_cast<uint32_t>(i));
    keyboard.StreamLightFrame();
    ASSERT_TRUE(Settle());

    auto* a = window_->Find<devices::CDeviceKeyButtonUI>("key_64");
    ASSERT_NE(a, nullptr);
    if (a->IsVisible()) {
      EXPECT_EQ(a->GetLightColor(), 0xFFFFFFu);
      EXPECT_EQ(a->GetLightBrightness(), static_cast<uint32_t>(kPosA));
    }
    const sim::DeviceMemory memory = Keyboard();
    if (!c.streamed) {
      EXPECT_EQ(memory.lightFrameReports, 0u);
      continue;
    }
    ASSERT_EQ(memory.lightFrame.size(), static_cast<size_t>(keyboard.KeySlotCount()));
    for (int position : {kPosEsc, kPosA, kPosS}) {
      const int slot = keyboard.LightSlotMap()[position];
      EXPECT_EQ(memory.lightFrame[slot], (255 * position) >> 8) << position;
    }
  }
}

TEST_F(KeyboardLightingTest, ResyncAfterProfilesChangedReloadsTheProfile) {
  devices::CTarvolenKeyboardDevice& keyboard = Page();
  keyboard.OnConnected();
  ASSERT_TRUE(Settle());
  // Another program changed the profile file behind the page's back.
  data::CKeyboardProfiledata other;
  other.SetDefaultFilePath(keyboard.Profile().GetDefaultFilePath());
  other.SetProfileFilePath(keyboard.Profile().GetProfileFilePath());
  other.LoadDeviceObject(keyboard.Profile().GetProfileFilePath());
  devices::KeyboardSystem system = devices::UnpackKeyboardSystem(other.GetKeyboardSystem());
  system.Repeat = 77;
  other.SetKeyboardSystem(devices::PackKeyboardSystem(system));
  other.SaveCurrentObject();

  keyboard.SetLastEventUsage(0x402);
  keyboard.OnDeviceResync();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(keyboard.System().Repeat, 77);
}

}  // namespace
