// Pop-up menus and the tray icon reach the owner window as messages.
#include "recording_render.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using MenuTrayTest = UiTest;

// A bare owner window: menus and the tray icon get its handle, so what they send lands in its
// onMessage.
constexpr const char* kOwner = R"(<Window size="200,100"><VerticalLayout name="root"/></Window>)";

TEST_F(MenuTrayTest, ChoosingAMenuItemSendsItsNameAndCloses) {
  auto owner = MakeWindow(kOwner);
  std::vector<std::string> chosen;
  // The owner copies the chosen item's name out of the MenuCommand that lParam points to, so the
  // test keeps no pointer into the menu.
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
  // The native window count before the menu opens lets the test see the menu's own window appear
  // and later go away.
  size_t before = backend_.Windows().size();
  ui::CMenuWnd* menu = ui::CMenuWnd::CreateMenuFromString(menuXml, owner->GetHWND(), {500, 500});
  ASSERT_NE(menu, nullptr);
  backend_.RunPending();
  ASSERT_EQ(backend_.Windows().size(), before + 1);
  const ui::headless::HeadlessWindow* native = backend_.Window(menu->GetNativeId());
  EXPECT_TRUE(native->visible);
  EXPECT_EQ(native->bounds.Width(), 180);
  // The disabled item has no height and takes 28; with 32 + 28 + 32 for the rows and 2 for the
  // frame, the menu is 94 tall.
  EXPECT_EQ(native->bounds.Height(), 32 + 28 + 32 + 2);
  // Choosing a disabled or unknown item fails and leaves the menu open, so the mouse click below
  // still reaches it.
  EXPECT_FALSE(menu->ChooseItem("disabled_item"));
  EXPECT_FALSE(menu->ChooseItem("missing"));
  // A click on the last item chooses it.
  ui::Point onExit{20, native->bounds.Height() - 10};
  // A choice needs both the button going down and coming up on the item.
  backend_.SendMouse(menu->GetNativeId(), {ui::MouseInput::Kind::kDown, ui::MouseInput::Button::kLeft, onExit});
  backend_.SendMouse(menu->GetNativeId(), {ui::MouseInput::Kind::kUp, ui::MouseInput::Button::kLeft, onExit});
  EXPECT_EQ(chosen, (std::vector<std::string>{"exit"}));
  // The menu pointer dangles from here on, so it is only reassigned, never used.
  EXPECT_EQ(backend_.Windows().size(), before);  // closed and deleted itself

  // Losing activation closes a menu without a choice.
  menu = ui::CMenuWnd::CreateMenuFromString(menuXml, owner->GetHWND(), {0, 0});
  ASSERT_NE(menu, nullptr);
  // This stands in for the native window losing focus.
  menu->OnNativeActivate(false);
  backend_.RunPending();
  EXPECT_EQ(backend_.Windows().size(), before);
  EXPECT_EQ(chosen.size(), 1u);
}

// Item colours come from the menu and the items (dark-friendly defaults otherwise); the height
// holds the inset and separators.
TEST_F(MenuTrayTest, ItemColoursAndHeightFromTheMenuFile) {
  auto owner = MakeWindow(kOwner);
  const char* menuXml = R"(<Window><Menu width="150" inset="4,6,4,6" itemtextcolor="#FF111111"
        itemhotbkcolor="#FF222222" itemhottextcolor="#FF333333" itemdisabledtextcolor="#FF444444">
      <MenuElement name="a" text="A" height="30"/>
      <Control height="5" bkcolor="#FF555555"/>
      <MenuElement name="b" text="B" height="30" textcolor="#FF666666"/>
      <MenuElement name="c" text="C" height="30" enabled="false"/></Menu></Window>)";
  ui::CMenuWnd* menu = ui::CMenuWnd::CreateMenuFromString(menuXml, owner->GetHWND(), {10, 10});
  ASSERT_NE(menu, nullptr);
  backend_.RunPending();
  const ui::headless::HeadlessWindow* native = backend_.Window(menu->GetNativeId());
  // The 6-pixel insets at top and bottom count, and so does the 5-pixel separator control, which
  // is a row like the items.
  EXPECT_EQ(native->bounds.Height(), 6 + 30 + 5 + 30 + 30 + 6);
  ui::CPaintManagerUI& pm = menu->PaintManager();
  pm.UpdateLayout();
  struct Case {
    const char* name;
    bool hover;
    ui::Color text;
    // bk is 0 when the item must paint no background fill at all.
    ui::Color bk;  // 0: no fill
  };
  const Case cases[] = {
      {"a", false, 0xFF111111, 0},
      {"a", true, 0xFF333333, 0xFF222222},
      {"b", false, 0xFF666666, 0},
      {"c", false, 0xFF444444, 0},
  };
  // Each case first moves the mouse onto the item or to (-50, -50), outside the menu, so its hover
  // state is set before it paints.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.hover ? " hovered" : ""));
    ui::CControlUI* item = pm.FindControl(c.name);
    ASSERT_NE(item, nullptr);
    ui::Point centre{(item->GetPos().left + item->GetPos().right) / 2,
                     (item->GetPos().top + item->GetPos().bottom) / 2};
    ui::Point away{-50, -50};
    backend_.SendMouse(menu->GetNativeId(), {ui::MouseInput::Kind::kMove,
                                             ui::MouseInput::Button::kNone, c.hover ? centre : away});
    RecordingRender render;
    item->DoPaint(render, item->GetPos());
    // A second text colour would mean the item drew its text twice, for example once plain and
    // once hot.
    ASSERT_EQ(render.textColors.size(), 1u);  // drawn once
    EXPECT_EQ(render.textColors[0], c.text);
    if (c.bk) {
      ASSERT_EQ(render.fills.size(), 1u);
      EXPECT_EQ(render.fills[0].color, c.bk);
    } else {
      EXPECT_TRUE(render.fills.empty());
    }
  }
  // Without colours in the file: light text on the dark default body.
  menu->Close();
  backend_.RunPending();
  menu = ui::CMenuWnd::CreateMenuFromString(
      R"(<Window><Menu><MenuElement name="x" text="X"/></Menu></Window>)", owner->GetHWND(), {0, 0});
  ASSERT_NE(menu, nullptr);
  menu->PaintManager().UpdateLayout();
  RecordingRender render;
  menu->PaintManager().GetRoot()->DoPaint(render, menu->PaintManager().GetRoot()->GetPos());
  ASSERT_FALSE(render.fills.empty());
  // With no colours in the file, the body fills with the dark default and the item draws its text
  // in light grey.
  EXPECT_EQ(render.fills[0].color, 0xFF2B2E35u);
  ASSERT_EQ(render.textColors.size(), 1u);
  EXPECT_EQ(render.textColors[0], 0xFFE8EAEDu);
  menu->Close();
  backend_.RunPending();
}

// A MenuElement holding MenuElements opens them beside it on hover or click; hovering another
// item closes the sub-menu; choosing in it sends the command and closes every level.
TEST_F(MenuTrayTest, SubMenusOpenBesideTheirItemAndCloseTogether) {
  auto owner = MakeWindow(kOwner);
  std::vector<std::string> chosen;
  owner->onMessage = [&](uint32_t message, ui::WParam, ui::LParam lParam, bool* handled) {
    if (message == ui::kWmMenuClick) {
      chosen.push_back(reinterpret_cast<const ui::MenuCommand*>(lParam)->name);
      *handled = true;
    }
    return ui::LResult{0};
  };
  const char* menuXml = R"(<Window><Menu width="150">
      <MenuElement name="plain" text="Plain" height="30"/>
      <MenuElement name="more" text="More" height="30">
        <MenuElement name="sub_a" text="Sub A" height="30"/>
        <MenuElement name="sub_b" text="Sub B" height="30"/>
      </MenuElement></Menu></Window>)";
  size_t before = backend_.Windows().size();
  ui::CMenuWnd* menu = ui::CMenuWnd::CreateMenuFromString(menuXml, owner->GetHWND(), {100, 100});
  ASSERT_NE(menu, nullptr);
  backend_.RunPending();
  const ui::NativeWindowId id = menu->GetNativeId();
  // Sub-items are not rows of the main menu.
  EXPECT_EQ(backend_.Window(id)->bounds.Height(), 2 * 30 + 2);
  EXPECT_EQ(menu->PaintManager().FindControl("sub_a"), nullptr);
  auto move = [&](ui::NativeWindowId window, ui::Point pt) {
    backend_.SendMouse(window, {ui::MouseInput::Kind::kMove, ui::MouseInput::Button::kNone, pt});
    backend_.RunPending();
  };
  auto click = [&](ui::NativeWindowId window, ui::Point pt) {
    backend_.SendMouse(window, {ui::MouseInput::Kind::kDown, ui::MouseInput::Button::kLeft, pt});
    backend_.SendMouse(window, {ui::MouseInput::Kind::kUp, ui::MouseInput::Button::kLeft, pt});
    backend_.RunPending();
  };
  // y = 45 falls in the "more" row (31 to 61 once the 1-pixel frame and the 30-pixel "plain" row
  // are taken), so hovering it opens the sub-menu.
  move(id, {20, 45});
  ui::CMenuWnd* sub = menu->GetSubMenu();
  ASSERT_NE(sub, nullptr);
  ui::Rect subBounds = backend_.Window(sub->GetNativeId())->bounds;
  ui::Rect menuBounds = backend_.Window(id)->bounds;
  EXPECT_EQ(subBounds.left, menuBounds.right - 1);  // beside the item (inside the border)
  // 31 is the 1-pixel frame plus the 30-pixel "plain" row, so the sub-menu's top lines up with the
  // "more" row.
  EXPECT_EQ(subBounds.top, menuBounds.top + 31);
  EXPECT_EQ(subBounds.Height(), 2 * 30 + 2);
  // Hovering the plain item closes it; a click on "More" opens it again.
  move(id, {20, 15});
  EXPECT_EQ(menu->GetSubMenu(), nullptr);
  EXPECT_EQ(backend_.Windows().size(), before + 1);
  // Clicking an item that holds children opens them and sends no command, so chosen stays empty.
  click(id, {20, 45});
  sub = menu->GetSubMenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(chosen.empty());
  // Losing activation to the sub-menu keeps the parent open.
  menu->OnNativeActivate(false);
  backend_.RunPending();
  EXPECT_EQ(backend_.Windows().size(), before + 2);
  // Choosing in the sub-menu reaches the owner and closes both.
  click(sub->GetNativeId(), {20, 45});
  EXPECT_EQ(chosen, (std::vector<std::string>{"sub_b"}));
  EXPECT_EQ(backend_.Windows().size(), before);

  // A click outside (the sub-menu loses activation away from its parent) closes every level.
  menu = ui::CMenuWnd::CreateMenuFromString(menuXml, owner->GetHWND(), {100, 100});
  ASSERT_NE(menu, nullptr);
  backend_.RunPending();
  move(menu->GetNativeId(), {20, 45});
  ASSERT_NE(menu->GetSubMenu(), nullptr);
  // (5, 5) lies outside both menus, which start near (100, 100), so the sub-menu loses activation
  // to neither menu and every level closes.
  backend_.SetCursorPos({5, 5});
  menu->GetSubMenu()->OnNativeActivate(false);
  backend_.RunPending();
  EXPECT_EQ(backend_.Windows().size(), before);
  // Still only the earlier "sub_b": closing from outside sends no command.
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
  // The headless backend numbers tray icons, and this first one is 1.
  ASSERT_NE(backend_.Tray(1), nullptr);
  EXPECT_EQ(backend_.Tray(1)->tip, "PELKA RT-519XN Device");
  backend_.ClickTray(1, ui::TrayEvent::kLeftUp);
  backend_.ClickTray(1, ui::TrayEvent::kRightUp);
  // Each tray click reaches the owner as a posted kWmTrayIcon whose lParam holds the mouse
  // message, left up then right up.
  EXPECT_EQ(events, (std::vector<ui::LParam>{ui::kWmLButtonUp, ui::kWmRButtonUp}));
  tray.DeleteTrayIcon();
  // Deleting the icon takes it out of the backend, so looking up id 1 gives nothing.
  EXPECT_EQ(backend_.Tray(1), nullptr);
}

}  // namespace
}  // namespace ui_test
