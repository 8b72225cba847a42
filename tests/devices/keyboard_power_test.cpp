// Power status and the wireless-link check of the keyboard, by cable and through its receiver.
#include <gtest/gtest.h>

#include "keyboard_fixture.h"

namespace {

// The keyboard's command channel can also be opened on its wireless receiver's node, which the
// simulator answers separately.
class KeyboardPowerTest : public kbtest::KeyboardTest {
 protected:
  std::string ReceiverPath() {
    return devtest::VhidPath("kbreceiver", devtest::kReceiverVid, devtest::kReceiverPid, 1, 4);
  }
  // The wireless-link answer, asked through the keyboard's I/O worker.
  int Wireless(devices::CTarvolenKeyboardDevice& keyboard) {
    // The answer stays -1 if the callback never runs, so a missing answer fails against both 0 and
    // 1.
    int answer = -1;
    keyboard.QueryWirelessLink([&answer](int32_t a) { answer = a; });
    EXPECT_TRUE(Settle());
    return answer;
  }
};

TEST_F(KeyboardPowerTest, PowerStatusGoesToTheMainWindowUnlessHidden) {
  devices::CTarvolenKeyboardDevice& keyboard = Page();
  keyboard.SetMainWindow(window_->GetHWND());
  // From this status the window gets a single value, 7, the fifth field.
  ASSERT_EQ(simulator_->SetPowerStatus("keyboard", {80, 1, 0, 9, 7, 2}), "");
  keyboard.ReadPowerStatus();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(window_->powerValues, std::vector<int>{7});

  // With the power display and the hidden flag both set to 1, nothing more is posted, so the list
  // stays {7}.
  keyboard.SetPowerDisplay(1);
  keyboard.SetWindowHidden(1);
  keyboard.ReadPowerStatus();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(window_->powerValues, std::vector<int>{7});
}

TEST_F(KeyboardPowerTest, WirelessLinkAnswersOnlyThroughAnAnsweringReceiver) {
  // With no channel open, the link query answers 0.
  devices::CTarvolenKeyboardDevice& keyboard = Page(/*open=*/false);
  keyboard.SetMainWindow(window_->GetHWND());
  EXPECT_EQ(Wireless(keyboard), 0);  // closed
  ASSERT_TRUE(OpenChannel(keyboard.CommandChannel(), ReceiverPath(), device::kLinkReceiver));
  ASSERT_EQ(simulator_->SetPowerStatus("kbreceiver", {55, 2, 0, 0, 3, 0}), "");
  EXPECT_EQ(Wireless(keyboard), 1);
  keyboard.ReadPowerStatus();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(window_->powerValues, std::vector<int>{3});

  // Once the receiver reports no wireless link, the query answers 0 and ReadPowerStatus posts
  // nothing new.
  ASSERT_EQ(simulator_->SetWireless("kbreceiver", false), "");
  EXPECT_EQ(Wireless(keyboard), 0);
  keyboard.ReadPowerStatus();  // the keyboard is away: nothing is read
  ASSERT_TRUE(Settle());
  EXPECT_EQ(window_->powerValues, std::vector<int>{3});
}

// A channel opened directly to the keyboard reports no wireless link.
TEST_F(KeyboardPowerTest, CableLinkIsNotAWirelessLink) {
  devices::CTarvolenKeyboardDevice& keyboard = Page();
  EXPECT_EQ(Wireless(keyboard), 0);
}

}  // namespace
