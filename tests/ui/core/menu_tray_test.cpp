// Pop-up menus and the tray icon reach the owner window as messages.
#include "ui_fixture.h"

namespace ui_test {
namespace {

using MenuTrayTest = UiTest;

constexpr const char* kOwner = R"(<Window size="200,100"><VerticalLayout name="root"/></Window>)";

TEST_F(MenuTrayTest, ChoosingAMenuItemSendsItsNameAndCloses) {
  auto owner = MakeWindow(kOwner);
  std::vector<std::string> chosen;
  owner->onMessage = [&](uint32_t message, ui::WParam, ui::LParam lParam, bool* handled) {
    if (message == ui::kWmMenuClick) {
      chosen.push_back(reinterpret_cast<const ui::MenuCommand*>(lParam)->name);
      *handled = true;
    }
    return ui::LResult{0};
  };
  const char* menuXml = R"(<Window><Menu name="tray_menu" width="180">
      <MenuElement name="setwnd_menu" text="Settings" height="32"/>
      <MenuElement name="disabled_item" text="Off" enabled="false"/>
      <MenuElement name="exit" text="Exit" height="32"/></Menu></Window>)";
  size_t before = backend_.Windows().size();
  ui::CMenuWnd* menu = ui::CMenuWnd::CreateMenuFromString(menuXml, owner->GetHWND(), {500, 500});
  ASSERT_NE(menu, nullptr);
  backend_.RunPending();
  ASSERT_EQ(backend_.Windows().size(), before + 1);
  const ui::headless::HeadlessWindow* native = backend_.Window(menu->GetNativeId());
  EXPECT_TRUE(native->visible);
  EXPECT_EQ(native->bounds.Width(), 180);
  EXPECT_EQ(native->bounds.Height(), 32 + 28 + 32 + 2);
  EXPECT_FALSE(menu->ChooseItem("disabled_item"));
  EXPECT_FALSE(menu->ChooseItem("missing"));
  // A click on the last item chooses it.
  ui::Point onExit{20, native->bounds.Height() - 10};
  backend_.SendMouse(menu->GetNativeId(), {ui::MouseInput::Kind::kDown, ui::MouseInput::Button::kLeft, onExit});
  backend_.SendMouse(menu->GetNativeId(), {ui::MouseInput::Kind::kUp, ui::MouseInput::Button::kLeft, onExit});
  EXPECT_EQ(chosen, (std::vector<std::string>{"exit"}));
  EXPECT_EQ(backend_.Windows().size(), before);  // closed and deleted itself

  // Losing activation closes a menu without a choice.
  menu = ui::CMenuWnd::CreateMenuFromString(menuXml, owner->GetHWND(), {0, 0});
  ASSERT_NE(menu, nullptr);
  menu->OnNativeActivate(false);
  backend_.RunPending();
  EXPECT_EQ(backend_.Windows().size(), before);
  EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(MenuTrayTest, TrayClicksArriveAsPostedMessages) {
  auto owner = MakeWindow(kOwner);
  std::vector<ui::LParam> events;
  owner->onMessage = [&](uint32_t message, ui::WParam, ui::LParam lParam, bool*) {
    if (message == ui::kWmTrayIcon) events.push_back(lParam);
    return ui::LResult{0};
  };
  ui::CTrayIcon tray;
  ASSERT_TRUE(tray.CreateTrayIcon(owner->GetHWND(), "common/app_icon.png", "PELKA RT-519XN Device"));
  ASSERT_NE(backend_.Tray(1), nullptr);
  EXPECT_EQ(backend_.Tray(1)->tip, "PELKA RT-519XN Device");
  backend_.ClickTray(1, ui::TrayEvent::kLeftUp);
  backend_.ClickTray(1, ui::TrayEvent::kRightUp);
  EXPECT_EQ(events, (std::vector<ui::LParam>{ui::kWmLButtonUp, ui::kWmRButtonUp}));
  tray.DeleteTrayIcon();
  EXPECT_EQ(backend_.Tray(1), nullptr);
}

}  // namespace
}  // namespace ui_test
