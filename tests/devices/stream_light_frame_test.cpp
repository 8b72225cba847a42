// Lighting frames and the host-lighting command against the simulated keyboard and mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "device/sim_bus_fixture.h"
#include "devices/device_key_button.h"
#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"
#include "devices/select_panel.h"

namespace {

using devices::CDeviceKeyButtonUI;

// Each test starts with a keyboard opened by cable on the simulated bus, three LED entries and a
// key picture of three light buttons.
class LightStreamTest : public devtest::SimBusTest {
 protected:
  void SetUp() override {
    devtest::SimBusTest::SetUp();
    // A key picture with three light buttons; the second one hidden.
    auto* panel = new devices::CSelectPanelUI();
    keyboard_.Add(panel);
    for (int i = 0; i < 3; ++i) {
      // The raw pointers are kept in buttons_ so the tests can read what each button shows.
      auto* button = new CDeviceKeyButtonUI();
      button->SetName("key_" + std::to_string(i));
      button->SetUserData("light_" + std::to_string(i));
      panel->Add(button);
      buttons_.push_back(button);
    }
    // Hidden, so the tests can show that streaming leaves a hidden button unpainted.
    buttons_[1]->SetVisible(false);
    keyboard_.SetLayoutPath("page.xml");
    keyboard_.SetKeyCount(3);
    keyboard_.SetLedCount(3);
    // The keyboard type is what makes the host-lighting command go to this device at all.
    device::DeviceSlot slot;
    slot.type = device::kTypeKeyboard;
    keyboard_.SetIdentity(slot);
    keyboard_.InitPage();
    ASSERT_TRUE(OpenChannel(keyboard_.CommandChannel(), devtest::KeyboardCommandPath(),
                            device::kLinkCable));
    // With these entries, each frame byte is (channel x brightness) >> 8. Entry 0: 0xFF*128 >> 8 =
    // 127 and 0x80*128 >> 8 = 64. Entries 1 and 2: 0xFF*255 >> 8 = 254.
    keyboard_.SetLedEntry(0, 0xFF8000, 128);
    keyboard_.SetLedEntry(1, 0x00FF00, 255);
    keyboard_.SetLedEntry(2, 0x0000FF, 255);
  }

  // Waits (bounded) until the keyboard's and the mouse's I/O workers have nothing left to do.
  bool Settle(devices::CTarvolenUSBDevice* other = nullptr) {
    // Polls once per millisecond, up to 10000 times, so a stuck worker fails the test after about
    // ten seconds instead of hanging.
    for (int i = 0; i < 10000; ++i) {
      if (keyboard_.Io().Idle() && (other == nullptr || other->Io().Idle())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  uint64_t FrameReports() { return Memory("keyboard").lightFrameReports; }
  static bool HasCommand(const sim::DeviceMemory& memory, uint8_t command) {
    return std::find(memory.commands.begin(), memory.commands.end(), command) !=
           memory.commands.end();
  }

  devices::CTarvolenKeyboardDevice keyboard_;
  std::vector<CDeviceKeyButtonUI*> buttons_;
};

// One streamed frame yields one frame report. Only the visible buttons take their entry's colour
// and brightness.
TEST_F(LightStreamTest, SendsScaledColoursByCableAndPaintsVisibleLightButtons) {
  keyboard_.StreamLightFrame();
  ASSERT_TRUE(Settle());
  const sim::DeviceMemory memory = Memory("keyboard");
  EXPECT_EQ(memory.lightFrameReports, 1u);
  ASSERT_GE(memory.lightFrame.size(), 9u);
  // Each byte is the high byte of colour x brightness.
  EXPECT_EQ(std::vector<uint8_t>(memory.lightFrame.begin(), memory.lightFrame.begin() + 9),
            (std::vector<uint8_t>{127, 64, 0, 0, 254, 0, 0, 0, 254}));

  EXPECT_TRUE(buttons_[0]->IsLightOn());
  EXPECT_EQ(buttons_[0]->GetLightColor(), 0xFF8000u);
  EXPECT_EQ(buttons_[0]->GetLightBrightness(), 128u);
  EXPECT_EQ(buttons_[2]->GetLightColor(), 0x0000FFu);
  // The hidden button keeps the white it was bound with.
  EXPECT_EQ(buttons_[1]->GetLightColor(), 0xFFFFFFu);
  EXPECT_EQ(buttons_[1]->GetLightBrightness(), 255u);
}

// Host lighting is set to 0 and allowed to settle first, so the stream runs with it off.
TEST_F(LightStreamTest, HostLightingOffSendsAndPaintsNothing) {
  keyboard_.SetHostLighting(0);
  ASSERT_TRUE(Settle());
  keyboard_.StreamLightFrame();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(FrameReports(), 0u);
  // Still the white the button was bound with, because nothing was painted.
  EXPECT_EQ(buttons_[0]->GetLightColor(), 0xFFFFFFu);
}

// In receiver link mode the frame reaches only the page. The device gets no report, but the
// buttons are painted.
TEST_F(LightStreamTest, ReceiverModeUpdatesThePageOnly) {
  keyboard_.CommandChannel().SetLinkMode(device::kLinkReceiver);
  keyboard_.StreamLightFrame();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(FrameReports(), 0u);
  EXPECT_EQ(buttons_[0]->GetLightColor(), 0xFF8000u);
  EXPECT_EQ(buttons_[0]->GetLightBrightness(), 128u);
}

TEST_F(LightStreamTest, HostLightingCommandGoesToKeyboardsOnly) {
  keyboard_.SetHostLighting(0);
  ASSERT_TRUE(Settle());
  // Setting 0 sends no host-lighting command; setting 1 sends one, and the simulated keyboard
  // records it.
  EXPECT_FALSE(HasCommand(Memory("keyboard"), device::kCmdHostLighting));
  keyboard_.SetHostLighting(1);
  ASSERT_TRUE(Settle());
  const sim::DeviceMemory memory = Memory("keyboard");
  EXPECT_TRUE(memory.hostLighting);
  EXPECT_TRUE(HasCommand(memory, device::kCmdHostLighting));
  EXPECT_EQ(keyboard_.GetHostLighting(), 1);

  // A mouse keeps the value it is given but sends no report for it. This is checked by comparing
  // the mouse's report count before and after.
  devices::CTarvolenMouseDevice mouse;
  device::DeviceSlot slot;
  slot.type = device::kTypeMouse;
  mouse.SetIdentity(slot);
  ASSERT_TRUE(OpenChannel(mouse.CommandChannel(),
                          devtest::VhidPath("mouse", devtest::kMouseVid, devtest::kMousePid, 1, 4),
                          device::kLinkCable));
  const uint64_t before = Memory("mouse").reportsReceived;
  mouse.SetHostLighting(1);
  ASSERT_TRUE(Settle(&mouse));
  EXPECT_EQ(mouse.GetHostLighting(), 1);
  EXPECT_EQ(Memory("mouse").reportsReceived, before);
  EXPECT_FALSE(Memory("mouse").hostLighting);
}

}  // namespace
