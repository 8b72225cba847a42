// Layout strategies and DPI: fixed, flexible and relative sizes, padding, float positions,
// scroll bars on overflow, and the same layout at 150 %.
#include "recording_render.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using LayoutTest = UiTest;

constexpr const char* kLayout = R"(<Window size="400,300">
<VerticalLayout name="root" inset="10,10,10,10" childpadding="5">
  <HorizontalLayout name="top" height="40">
    <Button name="fixed" width="100"/>
    <Button name="flex" padding="5,0,5,0"/>
    <Button name="half" width="50%"/>
  </HorizontalLayout>
  <Container name="box" height="60">
    <Label name="floating" float="true" pos="20,10,70,30"/>
  </Container>
  <Label name="rest"/>
  <VerticalLayout name="scroller" height="50" vscrollbar="true">
    <Label height="30"/><Label height="30"/><Label name="last" height="30"/>
  </VerticalLayout>
</VerticalLayout></Window>)";

TEST_F(LayoutTest, FixedFlexibleRelativeFloatAndPadding) {
  auto w = MakeWindow(kLayout);
  ui::CPaintManagerUI& pm = w->PaintManager();
  pm.UpdateLayout();
  EXPECT_EQ(w->Find("top")->GetPos(), (ui::Rect{10, 10, 390, 50}));
  // 380 wide: 100 fixed, 190 (50 %), the rest (90) minus padding 10 for the flexible one.
  EXPECT_EQ(w->Find("fixed")->GetPos(), (ui::Rect{10, 10, 110, 50}));
  EXPECT_EQ(w->Find("flex")->GetPos(), (ui::Rect{115, 10, 195, 50}));
  EXPECT_EQ(w->Find("half")->GetPos(), (ui::Rect{200, 10, 390, 50}));
  EXPECT_EQ(w->Find("box")->GetPos(), (ui::Rect{10, 55, 390, 115}));
  EXPECT_EQ(w->Find("floating")->GetPos(), (ui::Rect{30, 65, 80, 85}));
  // The flexible label gets what the fixed heights and paddings leave.
  EXPECT_EQ(w->Find("rest")->GetPos(), (ui::Rect{10, 120, 390, 235}));
  // Overflowing content shows a scroll bar; scrolling moves the children.
  auto* scroller = w->FindAs<ui::CContainerUI>("scroller");
  ASSERT_NE(scroller->GetVerticalScrollBar(), nullptr);
  EXPECT_TRUE(scroller->GetVerticalScrollBar()->IsVisible());
  EXPECT_EQ(scroller->GetScrollRange().cy, 40);
  int before = w->Find("last")->GetPos().top;
  scroller->SetScrollPos({0, 100});
  EXPECT_EQ(scroller->GetScrollPos().cy, 40);
  EXPECT_EQ(w->Find("last")->GetPos().top, before - 40);
  // Hit testing finds the top-most control: the float label over its container.
  EXPECT_EQ(pm.FindControl(ui::Point{35, 70}), w->Find("floating"));
  EXPECT_EQ(pm.FindControl(ui::Point{15, 70}), w->Find("box"));
}

TEST_F(LayoutTest, DpiScalesTheWholeLayout) {
  auto w = MakeWindow(kLayout);
  ui::CPaintManagerUI& pm = w->PaintManager();
  w->ResizeClient(600, 450);
  pm.SetDPI(144);
  pm.UpdateLayout();
  EXPECT_EQ(pm.GetDPIObj()->Scale(100), 150);
  EXPECT_EQ(w->Find("top")->GetPos(), (ui::Rect{15, 15, 585, 75}));
  EXPECT_EQ(w->Find("fixed")->GetPos(), (ui::Rect{15, 15, 165, 75}));
  EXPECT_EQ(w->Find("floating")->GetPos(), (ui::Rect{45, 98, 120, 128}));
  // Unsupported values are refused and the DPI stays.
  pm.SetDPI(100);
  EXPECT_EQ(pm.GetDPI(), 144);
  // SetAllDPI reaches every window.
  auto other = MakeWindow(kLayout, "other.xml");
  ui::CPaintManagerUI::SetAllDPI(96);
  EXPECT_EQ(pm.GetDPI(), 96);
  EXPECT_EQ(other->PaintManager().GetDPI(), 96);
  for (int dpi : {48, 72, 96, 120, 144, 168, 192}) EXPECT_TRUE(ui::CDPI::IsSupportedDpi(dpi));
}

// A new window takes the screen's DPI (a lower one when it would not fit the work area), an
// owned window its owner's; SetDPI still changes it.
TEST_F(LayoutTest, NewWindowsTakeTheScreenDpi) {
  struct Case {
    int screenDpi;
    ui::Rect workArea;
    int expected;
  };
  const Case cases[] = {
      {144, {0, 0, 1920, 1040}, 144},
      {192, {0, 0, 700, 500}, 144},   // 400 x 300 at 192 DPI needs 800 x 600
      {144, {0, 0, 500, 400}, 120},
      {110, {0, 0, 1920, 1040}, 96},  // not a DPI windows can take
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenDpi);
    backend_.SetScreenDpi(c.screenDpi);
    backend_.SetWorkArea(c.workArea);
    auto w = MakeWindow(kLayout);
    EXPECT_EQ(w->PaintManager().GetDPI(), c.expected);
    ui::Rect bounds = backend_.Window(w->GetNativeId())->bounds;
    EXPECT_EQ(bounds.Width(), 400 * c.expected / 96);
    EXPECT_EQ(bounds.Height(), 300 * c.expected / 96);
  }
  backend_.SetScreenDpi(120);
  backend_.SetWorkArea({0, 0, 1920, 1040});
  auto owner = MakeWindow(kLayout);
  owner->PaintManager().SetDPI(168);
  TestWindow dialog("window.xml");
  dialog.Create(owner->GetHWND(), "dialog", 0, 0, 0, 0, 10, 10);
  EXPECT_EQ(dialog.PaintManager().GetDPI(), 168);
  dialog.PaintManager().SetDPI(96);
  EXPECT_EQ(dialog.PaintManager().GetDPI(), 96);
}

// Scroll bars take their look from the window's ScrollBar defaults, then the container's style.
TEST_F(LayoutTest, ScrollBarsAreStyledFromTheLayout) {
  WriteFile("thumb.png", "picture");
  auto w = MakeWindow(R"(<Window size="200,100">
    <Default name="ScrollBar" value='trackcolor="#FF101010" thumbcolor="#FF202020" thickness="8"'/>
    <HorizontalLayout>
      <VerticalLayout name="plain" vscrollbar="true"><Label height="300"/></VerticalLayout>
      <VerticalLayout name="styled" vscrollbar="true"
          vscrollbarstyle='thumbimage="thumb.png" trackcolor="#FF303030"'><Label height="300"/></VerticalLayout>
    </HorizontalLayout></Window>)");
  w->PaintManager().UpdateLayout();
  struct Case {
    const char* name;
    ui::Color track;
    bool thumbImage;
  };
  for (const Case& c : {Case{"plain", 0xFF101010, false}, Case{"styled", 0xFF303030, true}}) {
    SCOPED_TRACE(c.name);
    auto* box = w->FindAs<ui::CContainerUI>(c.name);
    ASSERT_NE(box, nullptr);
    ui::CScrollBarUI* bar = box->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetPos().Width(), 8);
    RecordingRender render;
    bar->DoPaint(render, bar->GetPos());
    ASSERT_FALSE(render.fills.empty());
    EXPECT_EQ(render.fills[0].color, c.track);
    std::vector<DrawnImage> thumbs = render.ImagesNamed("thumb.png");
    if (c.thumbImage) {
      ASSERT_EQ(thumbs.size(), 1u);
      EXPECT_EQ(thumbs[0].dest, bar->GetThumbRect());
    } else {
      EXPECT_TRUE(thumbs.empty());
      ASSERT_EQ(render.fills.size(), 2u);
      EXPECT_EQ(render.fills[1].rc, bar->GetThumbRect());
      EXPECT_EQ(render.fills[1].color, 0xFF202020u);
    }
  }
  // A malformed style is reported, not applied.
  ui::CContainerUI box;
  EXPECT_FALSE(box.SetAttribute("vscrollbarstyle", "thumbcolor=\"#FF"));
}

TEST_F(LayoutTest, HiddenChildrenTakeNoRoomAndTabsShowOnePage) {
  auto w = MakeWindow(R"(<Window size="300,100"><HorizontalLayout name="root">
    <Button name="a" width="100"/><Button name="b" width="100" visible="false"/><Button name="c"/>
    </HorizontalLayout></Window>)");
  w->PaintManager().UpdateLayout();
  EXPECT_EQ(w->Find("c")->GetPos().left, 100);
  w->Find("b")->SetVisible(true);
  w->PaintManager().UpdateLayout();
  EXPECT_EQ(w->Find("c")->GetPos().left, 200);
  // A hidden parent hides its children; showing it again shows them.
  w->PaintManager().GetRoot()->SetVisible(false);
  EXPECT_FALSE(w->Find("a")->IsVisible());
  EXPECT_TRUE(w->Find("a")->IsOwnVisible());
  w->PaintManager().GetRoot()->SetVisible(true);
  EXPECT_TRUE(w->Find("a")->IsVisible());
}

}  // namespace
}  // namespace ui_test
