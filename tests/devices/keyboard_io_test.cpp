// The keyboard page while its device is slow, silent or unplugged: the busy line, the notice of a
// write the keyboard did not take, and a key-table write queued when the keyboard goes away.
#include <gtest/gtest.h>

#include <algorithm>

#include "keyboard_fixture.h"
#include "ui/label.h"

namespace {

class KeyboardIoTest : public kbtest::KeyboardTest {
 protected:
  void SetFault(sim::Fault::Mode mode, uint32_t lateMs = 0) {
    sim::Fault fault;
    fault.mode = mode;
    fault.lateMs = lateMs;
    ASSERT_EQ(simulator_->SetFault("keyboard", fault), "");
  }
  // "" when the status line is hidden, else the language key it shows.
  std::string StatusLine(devices::CTarvolenKeyboardDevice& keyboard) {
    ui::CControlUI* line = keyboard.IoStatusLine();
    if (line == nullptr || !line->IsOwnVisible()) return "";
    return line->GetText();
  }
};

TEST_F(KeyboardIoTest, ConnectionShowsTheBusyLineUntilItEnds) {
  devices::CTarvolenKeyboardDevice& keyboard = Page();
  ASSERT_NE(keyboard.IoStatusLine(), nullptr);
  EXPECT_EQ(StatusLine(keyboard), "");
  keyboard.OnConnected();
  EXPECT_TRUE(keyboard.IoBusy());
  EXPECT_EQ(StatusLine(keyboard), "device_io_busy");
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(keyboard.IoBusy());
  EXPECT_EQ(StatusLine(keyboard), "");
}

TEST_F(KeyboardIoTest, AWriteTheKeyboardDoesNotTakeIsShownAndKeptInTheProfile) {
  devices::CTarvolenKeyboardDevice& keyboard = Connected();
  keyboard.CommandChannel().SetTiming({150, 300, 1});
  SetFault(sim::Fault::Mode::kNoReply);
  auto* wflag = window_->Find<ui::COptionUI>("wflag_option");
  ASSERT_NE(wflag, nullptr);
  wflag->Selected(true, true);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(keyboard.WriteFailed());
  EXPECT_EQ(StatusLine(keyboard), "device_io_write_failed");
  EXPECT_EQ(Keyboard().settings[19], 0) << "the silent keyboard took nothing";
  EXPECT_EQ(plat::JsonInt(plat::JsonMember(plat::JsonMember(ProfileObject(), "SystemStages"),
                                           "WFlag"),
                          -1),
            1)
      << "the value stays in the profile";

  // The keyboard answers again: the next change carries both, and the notice goes.
  SetFault(sim::Fault::Mode::kNone);
  window_->Find<ui::COptionUI>("6flag_option")->Selected(true, true);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(keyboard.WriteFailed());
  EXPECT_EQ(StatusLine(keyboard), "");
  EXPECT_EQ(Keyboard().settings[19], 1);
  EXPECT_EQ(Keyboard().settings[20], 1);
}

TEST_F(KeyboardIoTest, UnplugWithAQueuedKeyTableWriteWritesNothingAfterIt) {
  devices::CTarvolenKeyboardDevice& keyboard = Connected();
  const sim::DeviceMemory before = Keyboard();
  EditKeyboard([](sim::DeviceMemory& m) { m.commands.clear(); });
  // A slow keyboard: the settings write is still on the wire when the key table is queued.
  SetFault(sim::Fault::Mode::kLate, 40);
  ASSERT_EQ(keyboard.WriteDeviceSettings(0, 0), 1);
  std::vector<data::KeyEntry> keys = keyboard.WorkingKeys();
  keys[64].current = {0x20, 0x00, 0x05};
  int32_t written = 99;
  ASSERT_EQ(keyboard.WriteKeyAssignments(keys, [&written](int32_t r) { written = r; }),
            device::kResultOk);
  while (!keyboard.CommandChannel().IsBusy()) std::this_thread::yield();
  // Unplugged, as the device manager handles it: queued work ends as gone, the interface closes.
  ASSERT_EQ(simulator_->Unplug("keyboard"), "");
  keyboard.DetachIo();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(written, device::kResultNoReply);
  EXPECT_EQ(keyboard.Io().Pending(), 0);
  EXPECT_FALSE(keyboard.IoBusy());
  EXPECT_FALSE(keyboard.WriteFailed()) << "a device that went away is not a refused write";
  const sim::DeviceMemory after = Keyboard();
  EXPECT_EQ(std::count(after.commands.begin(), after.commands.end(), device::kCmdWriteKeyTable), 0);
  EXPECT_EQ(after.keyTable, before.keyTable);
}

}  // namespace
