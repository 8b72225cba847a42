// Notification routing: the type table, message maps by type and sender, virtual windows.
#include "ui_fixture.h"

namespace ui_test {
namespace {

// Each name must map to a type and back to the same string, so a name missing from the table or
// spelled differently in it fails here.
TEST(NotifyTypes, TableHoldsEveryStringTheProgramReactsTo) {
  for (const char* name : {"windowinit", "click", "selectchanged", "itemselect", "itemclick",
                           "itemactivate", "valuechanged", "movevaluechanged", "colorchanged",
                           "textchanged", "setfocus", "killfocus", "return", "menu", "msenter",
                           "msleave", "timer", "windowsize", "dbclick"}) {
    ui::NotifyType type = ui::NotifyTypeFromName(name);
    // ASSERT rather than EXPECT, so a name that maps to the kCount sentinel is never passed on to
    // NotifyTypeName.
    ASSERT_NE(type, ui::NotifyType::kCount) << name;
    EXPECT_STREQ(ui::NotifyTypeName(type), name);
  }
  // A name that is not in the table yields kCount, the value one past the last real type.
  EXPECT_EQ(ui::NotifyTypeFromName("click_select_end"), ui::NotifyType::kCount);
}

using NotifyRoutingTest = UiTest;

TEST_F(NotifyRoutingTest, MessageMapsAndVirtualWindows) {
  auto w = MakeWindow(R"(<Window size="300,200"><VerticalLayout name="root">
      <Button name="closebtn"/>
      <VerticalLayout name="page" virtualwnd="mainpage"><Button name="inner"/></VerticalLayout>
    </VerticalLayout></Window>)");
  std::vector<std::string> windowSaw, pageSaw;
  // This entry is registered before the any-sender one below, and a click on "closebtn" is
  // expected to record only "close:closebtn", so only the first matching entry runs.
  w->OnNotify(ui::NotifyType::kClick, "closebtn", [&](ui::TNotifyUI& m) { windowSaw.push_back("close:" + m.pSender->GetName()); });
  w->OnNotify(ui::NotifyType::kClick, [&](ui::TNotifyUI& m) { windowSaw.push_back("any:" + m.pSender->GetName()); });
  ui::CNotifyPump page;
  page.OnNotify("click", [&](ui::TNotifyUI& m) { pageSaw.push_back(m.pSender->GetName()); });
  ASSERT_TRUE(w->AddVirtualWnd("mainpage", &page));
  // A second registration under an existing name is refused and returns false.
  EXPECT_FALSE(w->AddVirtualWnd("mainpage", &page));

  backend_.Click(*w, "closebtn");
  backend_.Click(*w, "inner");
  // The first matching entry handles it; the subtree's notifications go to the sub-pump.
  EXPECT_EQ(windowSaw, (std::vector<std::string>{"close:closebtn"}));
  EXPECT_EQ(pageSaw, (std::vector<std::string>{"inner"}));
  // The notification carries its virtual window name.
  EXPECT_EQ(w->Find("inner")->GetVirtualWnd(), "mainpage");

  // Without the sub-pump the window's own map handles it.
  ASSERT_TRUE(w->RemoveVirtualWnd("mainpage"));
  backend_.Click(*w, "inner");
  // With the sub-pump gone, the "closebtn" entry does not match this sender, so the any-sender
  // entry records it.
  EXPECT_EQ(windowSaw.back(), "any:inner");
}

TEST_F(NotifyRoutingTest, WindowSizeAndCentring) {
  auto w = MakeWindow(R"(<Window size="200,100"><VerticalLayout name="root"/></Window>)");
  // One "windowsize" is sent at creation, with the root layout as sender.
  EXPECT_EQ(w->Count("windowsize", "root"), 1);
  backend_.SetWorkArea({0, 0, 1000, 800});
  w->CenterWindow();
  // Worked numbers: a 200x100 window in a 1000x800 work area gets left (1000-200)/2 = 400 and top
  // (800-100)/2 = 350.
  EXPECT_EQ(w->GetWindowRect(), (ui::Rect{400, 350, 600, 450}));
  w->ResizeClient(300, 100);
  // The resize is only delivered by RunPending, so the second "windowsize" is counted after this
  // call.
  backend_.RunPending();
  EXPECT_EQ(w->Count("windowsize", "root"), 2);
  EXPECT_EQ(w->PaintManager().GetRoot()->GetPos(), (ui::Rect{0, 0, 300, 100}));
}

}  // namespace
}  // namespace ui_test
