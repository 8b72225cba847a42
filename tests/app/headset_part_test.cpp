// The main window's headset part: the headset page's notifications reach the headset and a
// curve that is not saved is told to the user with "message_text_5"; other devices are left
// alone.
#include "app/catalogue.h"
#include "app/headset_part.h"
#include "app/main_wnd.h"
#include "devices/headset_fixture.h"

namespace hstest {
namespace {

TEST_F(HeadsetTest, HeadsetPartRunsTheOperationsAndTellsWhenACurveIsNotSaved) {
  Page();
  window_->headset = nullptr;  // the part routes, not the test window
  app::AppMessages messages;
  app::CMainWnd wnd(messages, app::Catalogue(), app::MainWndOptions{});
  app::HeadsetPart part;
  std::vector<std::string> shown;
  app::SetHeadsetMessageSink([&](app::CMainWnd&, const std::string& key) { shown.push_back(key); });

  auto notify = [&](const char* type, const char* name, devices::CTarvolenUSBDevice* device) {
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = Control<ui::CControlUI>(name);
    return part.OnNotify(wnd, msg, device);
  };
  Click("6533_eq_option_13");  // through the test window: nothing happens
  EXPECT_EQ(SystemValue("EqType"), 0);
  Control<ui::COptionUI>("6533_eq_option_13")->Selected(true, false);
  EXPECT_TRUE(notify("selectchanged", "6533_eq_option_13", headset_));
  EXPECT_EQ(SystemValue("EqType"), 13);

  Voice().SetNameText("Bass");
  EXPECT_TRUE(notify("click", "hs_EQ_btn_save", headset_));
  EXPECT_TRUE(shown.empty());
  Voice().SetNameText("bass");
  EXPECT_TRUE(notify("click", "hs_EQ_btn_save", headset_));
  EXPECT_EQ(shown, std::vector<std::string>{"message_text_5"});
  EXPECT_EQ(Voice().GetCount(), 1);
  // No name and no curve chosen: not saved either.
  Voice().Select(-1);
  EXPECT_TRUE(notify("click", "hs_EQ_btn_save", headset_));
  EXPECT_EQ(shown.size(), 2u);

  // Not the headset: not handled.
  devices::CTarvolenUSBDevice other;
  EXPECT_FALSE(notify("click", "hs_EQ_btn_save", &other));
  EXPECT_FALSE(notify("click", "hs_EQ_btn_save", nullptr));
  app::SetHeadsetMessageSink(nullptr);
}

}  // namespace
}  // namespace hstest
