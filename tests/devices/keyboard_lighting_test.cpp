// The keyboard's per-key custom lighting mask and its frame tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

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

// Held-key lists become presses and releases; a rollover report (too many keys) changes nothing.
TEST(KeyReportTest, HeldKeyListsBecomePressesAndReleases) {
  using devices::KeyChange;
  using Changes = std::vector<KeyChange>;
  devices::HeldKeys held;
  const uint16_t a[] = {0x04};
  const uint16_t aShiftB[] = {0xE1, 0x04, 0x05};
  const uint16_t rollOver[] = {0xE1, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
  const uint16_t shiftB[] = {0x05, 0xE1};
  EXPECT_EQ(held.Update(a), (Changes{{0x04, true}}));
  EXPECT_EQ(held.Update(aShiftB), (Changes{{0x05, true}, {0xE1, true}}));
  EXPECT_TRUE(held.Update(rollOver).empty());
  EXPECT_EQ(held.Update(shiftB), (Changes{{0x04, false}}));
  EXPECT_TRUE(held.Update(shiftB).empty());
  EXPECT_EQ(held.ReleaseAll(), (Changes{{0x05, false}, {0xE1, false}}));
}

// The key that sends a usage: a remapped key by its current assignment, any other by its
// factory code; modifiers by their bit. Esc remapped to B sends B, and nothing sends Esc.
TEST(KeyReportTest, UsagesFindTheirKeyPositions) {
  std::vector<data::KeyEntry> keys(126);
  const std::span<const data::Assignment> factory = data::DefaultKeyTable();
  for (uint16_t i = 0; i < keys.size(); ++i) keys[i] = {i, factory[i], i, factory[i]};
  keys[kPosEsc].current = {0x20, 0x00, 0x05};  // Esc now sends B
  struct Case {
    uint8_t usage;
    int position;
  };
  const Case cases[] = {
      {0x04, kPosA}, {0x16, kPosS}, {0x05, kPosEsc}, {0xE1, 84}, {0xE7, 125}, {0x29, -1},
      {0x00, -1},    {0xA5, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(devices::KeyPositionOfUsage(c.usage, keys), c.position) << int{c.usage};
  }
  EXPECT_EQ(devices::KeyPositionOfUsage(0x05, {}), 89);  // no key table: the factory position
}

// The reader on the simulated keyboard's node: it finds the keyboard collection beside the command
// interface, turns the reports into presses and releases, releases what was held when the keyboard
// goes, finds the collection again when it comes back, and stops at once while a read waits.
class KeyReportReaderTest : public devtest::SimBusTest {
 protected:
  bool WaitChanges(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        if (changes_.size() >= count) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool WaitOpen(bool open) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (reader_.Open() != open) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  void Start() {
    reader_.Start(devtest::KeyboardCommandPath(), [this](const devices::KeyChange& change) {
      std::lock_guard<std::mutex> hold(lock_);
      changes_.push_back(change);
    });
  }
  std::vector<devices::KeyChange> Changes() {
    std::lock_guard<std::mutex> hold(lock_);
    return changes_;
  }

  std::mutex lock_;
  std::vector<devices::KeyChange> changes_;
  devices::CKeyReportReader reader_;
};

TEST_F(KeyReportReaderTest, PressesAndReleasesOfTheKeyboardItReads) {
  using List = std::vector<devices::KeyChange>;
  Start();
  ASSERT_TRUE(WaitOpen(true));
  ASSERT_EQ(simulator_->SendKey("keyboard", 0x04, true), "");
  ASSERT_EQ(simulator_->SendKey("keyboard", 0xE1, true), "");
  ASSERT_EQ(simulator_->SendKey("keyboard", 0x04, false), "");
  ASSERT_TRUE(WaitChanges(3));
  EXPECT_EQ(Changes(), (List{{0x04, true}, {0xE1, true}, {0x04, false}}));
  EXPECT_EQ(reader_.ReportsRead(), 3u);

  ASSERT_EQ(simulator_->Unplug("keyboard"), "");
  ASSERT_TRUE(WaitChanges(4));
  EXPECT_EQ(Changes().back(), (devices::KeyChange{0xE1, false}));
  ASSERT_EQ(simulator_->Plug("keyboard"), "");
  ASSERT_TRUE(WaitOpen(true));
  ASSERT_EQ(simulator_->SendKey("keyboard", 0x29, true), "");
  ASSERT_TRUE(WaitChanges(5));
  EXPECT_EQ(Changes().back(), (devices::KeyChange{0x29, true}));

  const auto before = std::chrono::steady_clock::now();
  reader_.Stop();
  EXPECT_LT(devtest::SecondsSince(before), 0.5);
  EXPECT_FALSE(reader_.Running());
}
