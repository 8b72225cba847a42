// The small display controls built from layout text in a headless window over the program's
// skin: what each paints, the pulse of the macro button, the native window kept over a place
// holder, and the two list rows.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editors/custom_controls.h"
#include "editors/editor_controls.h"
#include "support/temp_folder.h"
#include "ui/core/recording_render.h"
#include "ui/core/ui_fixture.h"

namespace {

using namespace editors;

// The skin folder under the source tree, given by PELKA_SOURCE_DIR at build time.
const std::string kSkin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";

struct Pie {
  ui::Rect rc;
  int start = 0;
  int sweep = 0;
  ui::Color color = 0;
};

struct Line {
  ui::Point a;
  ui::Point b;
  ui::Color color = 0;
};

// Records pies and lines besides what the shared recorder keeps.
class ShapeRender : public ui_test::RecordingRender {
 public:
  // Pies and lines are appended in call order, so the tests index them by drawing order.
  void FillPie(const ui::Rect& rc, int start, int sweep, ui::Color color) override {
    pies.push_back({rc, start, sweep, color});
  }
  void DrawLine(ui::Point a, ui::Point b, int, ui::Color color) override {
    lines.push_back({a, b, color});
  }
  std::vector<Pie> pies;
  std::vector<Line> lines;
};

class CustomControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::CPaintManagerUI::SetResourcePath(kSkin);
    RegisterEditorControls(*ui::CControlFactory::GetInstance());
  }

  // Each layout is written to its own file, w<N>.xml, where N is the number of windows opened so
  // far. The window lives on the heap in windows_, so the reference returned stays valid when the
  // vector grows.
  ui_test::TestWindow& Open(const std::string& body) {
    const std::string file = folder_.path() + "/w" + std::to_string(windows_.size()) + ".xml";
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"utf-8\"?><Window size=\"400,300\">"
                        << body << "</Window>";
    auto window = std::make_unique<ui_test::TestWindow>(file);
    window->Create(ui::kNullWindow, "t", ui::kWsVisible, 0, 0, 0, 400, 300);
    // Runs pending backend work before the caller looks controls up, so the layout has been
    // processed by then.
    backend_.RunPending();
    windows_.push_back(std::move(window));
    return *windows_.back();
  }

  // Paints the control into a fresh recorder, using the control's own position as the paint
  // rectangle.
  static ShapeRender Paint(ui::CControlUI* control) {
    ShapeRender render;
    control->DoPaint(render, control->GetPos());
    return render;
  }

  // After the move, pending work runs, so hot state reflects the new pointer position.
  void Move(ui_test::TestWindow& w, ui::Point to) {
    backend_.SendMouse(w.GetNativeId(), {ui::MouseInput::Kind::kMove, ui::MouseInput::Button::kNone, to});
    backend_.RunPending();
  }

  ui::headless::HeadlessBackend backend_;
  testing_support::TempFolder folder_;
  std::vector<std::unique_ptr<ui_test::TestWindow>> windows_;
};

// The tag with and without its C...UI form builds the same class. A ChartView reports the plain
// "Control" class name.
TEST_F(CustomControlsTest, LayoutTagsAndClassNamesBuildTheirControls) {
  struct Case {
    const char* tag;
    std::string_view className;
  };
  const Case cases[] = {
      {"CircleProgress", "CircleProgress"},
      {"CCircleProgressUI", "CircleProgress"},
      {"AudioRecord", "AudioRecord"},
      {"RedioMacroButton", "RedioMacroButton"},
      {"ChartView", "Control"},
      {"CChartViewUI", "Control"},
      {"Wnd", "Wnd"},
      {"CloudShareListItemUI", "CloudShareListItemUI"},
      {"ComboEditContainerElement", "ComboEditContainerElement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    ui_test::TestWindow& w =
        Open(std::string("<VerticalLayout><") + c.tag + " name=\"it\"/></VerticalLayout>");
    ui::CControlUI* control = w.Find("it");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetClass(), c.className);
  }
}

// Three pies are drawn in order: a full background circle, the value's arc starting at 90 degrees,
// and a white centre.
TEST_F(CustomControlsTest, CircleProgressRingFillsClockwiseFromTheBottom) {
  struct Case {
    int value;
    int sweep;
  };
  // The sweep is value*360/100, truncated. For example, 33*360/100 = 118.8, which gives 118.
  const Case cases[] = {{0, 0}, {25, 90}, {33, 118}, {100, 360}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ui_test::TestWindow& w = Open(
        "<VerticalLayout><CircleProgress name=\"ring\" float=\"true\" pos=\"10,20,110,120\" "
        "bkcolor=\"#FF202020\" forecolor=\"#FF1FC8FF\" min=\"0\" max=\"100\" value=\"" +
        std::to_string(c.value) + "\"/></VerticalLayout>");
    ShapeRender render = Paint(w.Find("ring"));
    ASSERT_EQ(render.pies.size(), 3u);
    const ui::Rect whole{10, 20, 110, 120};
    EXPECT_EQ(render.pies[0].rc, whole);
    EXPECT_EQ(render.pies[0].sweep, 360);
    EXPECT_EQ(render.pies[0].color, 0xFF202020u);
    EXPECT_EQ(render.pies[1].start, 90);
    EXPECT_EQ(render.pies[1].sweep, c.sweep);
    EXPECT_EQ(render.pies[1].color, 0xFF1FC8FFu);
    // The white centre leaves a ring 10 pixels wide.
    EXPECT_EQ(render.pies[2].rc, (ui::Rect{20, 30, 100, 110}));
    EXPECT_EQ(render.pies[2].color, 0xFFFFFFFFu);
  }
}

// A bar is drawn at x = 2i while 2i is less than the width of 21, so i runs from 0 to 10 and there
// are 11 bars. Each bar runs from its top down to y = 79.
TEST_F(CustomControlsTest, AudioRecordDrawsABarEveryOtherPixelScaledToItsHeight) {
  ui_test::TestWindow& w = Open(
      "<VerticalLayout><AudioRecord name=\"graph\" float=\"true\" pos=\"0,0,21,80\"/>"
      "</VerticalLayout>");
  auto* graph = w.FindAs<CAudioRecordUI>("graph");
  ASSERT_NE(graph, nullptr);
  // The starting ramp: sample i is i, far below one pixel of this height.
  ShapeRender ramp = Paint(graph);
  ASSERT_EQ(ramp.lines.size(), 11u);  // 2*i < 21
  // The first fill is the white background under the bars.
  EXPECT_EQ(ramp.fills.front().color, 0xFFFFFFFFu);

  std::array<int32_t, CAudioRecordUI::kSampleCount> samples{};
  samples[0] = 8192;
  samples[1] = 4096;
  samples[2] = 1000;  // 80 - 1000*80/8192 = 80 - 9
  samples[3] = 16384; // louder than full scale reaches above the control
  graph->SetSamples(samples);
  ShapeRender render = Paint(graph);
  ASSERT_EQ(render.lines.size(), 11u);
  // The top is height - sample*height/8192. For example, 8192 gives 0, 4096 gives 40, 1000 gives
  // 71, 16384 gives 80-160 = -80, and an unset sample of 0 gives 80.
  const int tops[] = {0, 40, 71, -80, 80};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(render.lines[i].a, (ui::Point{2 * i, tops[i]}));
    EXPECT_EQ(render.lines[i].b, (ui::Point{2 * i, 79}));
    EXPECT_EQ(render.lines[i].color, 0xFF000000u);
  }
}

// The shadow image, 20 high, is drawn only in the "histpgram" view. With text shown it sits above
// a 25 pixel text room (bottom 75); with showtext false it reaches the control's bottom (80 to
// 100).
TEST_F(CustomControlsTest, ChartBarViewDrawsItsShadowAboveTheTextRoom) {
  struct Case {
    const char* attributes;
    size_t drawn;
    ui::Rect dest;
  };
  const Case cases[] = {
      {"view=\"histpgram\"", 1, {0, 55, 200, 75}},
      {"view=\"histpgram\" showtext=\"false\"", 1, {0, 80, 200, 100}},
      {"view=\"pie\"", 0, {}},
      // Attributes of its own compare with case: "View" is not the view.
      {"View=\"histpgram\"", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    ui_test::TestWindow& w = Open(
        std::string("<VerticalLayout><ChartView name=\"chart\" float=\"true\" pos=\"0,0,200,100\" "
                    "shadowimage=\"common/check.png\" shadowimageheight=\"20\" ") +
        c.attributes + "/></VerticalLayout>");
    ShapeRender render = Paint(w.Find("chart"));
    ASSERT_EQ(render.ImagesNamed("check.png").size(), c.drawn);
    if (c.drawn) {
      EXPECT_EQ(render.images[0].dest, c.dest);
    }
  }
  // A shadow image that cannot be found is cleared after a paint, leaving the name empty.
  ui_test::TestWindow& w = Open(
      "<VerticalLayout><ChartView name=\"chart\" float=\"true\" pos=\"0,0,200,100\" "
      "view=\"histpgram\" shadowimage=\"common/no_such.png\" shadowimageheight=\"20\"/>"
      "</VerticalLayout>");
  auto* chart = w.FindAs<CChartViewUI>("chart");
  Paint(chart);
  EXPECT_TRUE(chart->GetShadowImage().empty());
}

TEST_F(CustomControlsTest, MacroButtonPulsesItsPictureOnlyWhilePulsing) {
  ui_test::TestWindow& w = Open(
      "<VerticalLayout><RedioMacroButton name=\"rec\" normalimage=\"common/check.png\" "
      "redioimage=\"common/arrow_next.png\"/></VerticalLayout>");
  auto* button = w.FindAs<CRedioMacroButtonUI>("rec");
  ASSERT_NE(button, nullptr);
  // Without pulsing, time passing leaves the normal image as the layout set it.
  backend_.AdvanceClock(500);
  EXPECT_EQ(button->GetNormalImage(), "common/check.png");

  button->SetPulse(true);
  // Down to 80 in 20s, then back up to 255, then down again.
  const int expected[] = {235, 215, 195, 175, 155, 135, 115, 95, 80, 100, 120, 140,
                          160, 180, 200, 220, 240, 255, 235};
  for (int fade : expected) {
    backend_.AdvanceClock(CRedioMacroButtonUI::kPulseMs);
    ASSERT_EQ(button->GetFade(), fade);
  }
  // While pulsing, the normal image becomes the pulse picture carrying the current fade.
  EXPECT_EQ(button->GetNormalImage(), "res='common/arrow_next.png' fade='235'");
  // Stopping the pulse freezes the fade at its last value.
  button->SetPulse(false);
  backend_.AdvanceClock(500);
  EXPECT_EQ(button->GetFade(), 235);
}

// The attached window's bounds are the host's native origin plus the slot's position. Here 200+30
// = 230, 100+40 = 140, 200+130 = 330 and 100+90 = 190.
TEST_F(CustomControlsTest, PlaceHolderKeepsItsWindowOverItAndHidesItWithItself) {
  ui_test::TestWindow& host = Open(
      "<VerticalLayout><Wnd name=\"slot\" float=\"true\" pos=\"30,40,130,90\"/></VerticalLayout>");
  ui_test::TestWindow& guest = Open("<VerticalLayout/>");
  backend_.SetNativeBounds(host.GetNativeId(), {200, 100, 600, 400});
  auto* slot = host.FindAs<CWndUI>("slot");
  ASSERT_NE(slot, nullptr);
  slot->Attach(guest.GetNativeId());
  EXPECT_EQ(backend_.GetNativeBounds(guest.GetNativeId()), (ui::Rect{230, 140, 330, 190}));
  EXPECT_TRUE(backend_.IsNativeWindowVisible(guest.GetNativeId()));

  // Moving the slot moves the window with it, and hiding the slot hides the window.
  slot->SetPos({0, 0, 50, 50});
  EXPECT_EQ(backend_.GetNativeBounds(guest.GetNativeId()), (ui::Rect{200, 100, 250, 150}));
  slot->SetVisible(false);
  EXPECT_FALSE(backend_.IsNativeWindowVisible(guest.GetNativeId()));
  slot->SetVisible(true);
  EXPECT_TRUE(backend_.IsNativeWindowVisible(guest.GetNativeId()));
}

// The row builds its own children: two texts and a delay editor of class Edit. A child written
// inside it in the layout is not kept.
TEST_F(CustomControlsTest, ComboEditRowBuildsItsOwnLayoutAndActsAsAListRow) {
  ui_test::TestWindow& w = Open(
      "<VerticalLayout><List name=\"list\" itemheight=\"30\">"
      "<ComboEditContainerElement name=\"row\" normalimage=\"common/no_such.png\">"
      "<Label name=\"dropped\"/></ComboEditContainerElement></List></VerticalLayout>");
  auto* row = w.FindAs<CComboEditContainerElementUI>("row");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(w.Find("dropped"), nullptr);
  ASSERT_NE(row->GetText1(), nullptr);
  ASSERT_NE(row->GetText2(), nullptr);
  ASSERT_NE(row->GetDelayEdit(), nullptr);
  EXPECT_EQ(row->GetDelayEdit()->GetClass(), "Edit");

  const ui::Point in = row->GetPos().Center();
  // A left press and release at the row's left edge plus 2 pixels, at its vertical centre. This
  // selects the row and sends exactly one itemclick.
  backend_.SendMouse(w.GetNativeId(), {ui::MouseInput::Kind::kDown, ui::MouseInput::Button::kLeft,
                                       {row->GetPos().left + 2, in.y}});
  backend_.SendMouse(w.GetNativeId(), {ui::MouseInput::Kind::kUp, ui::MouseInput::Button::kLeft,
                                       {row->GetPos().left + 2, in.y}});
  backend_.RunPending();
  EXPECT_TRUE(row->IsSelected());
  EXPECT_EQ(w.Count("itemclick", "row"), 1);
}

TEST_F(CustomControlsTest, CloudShareRowIsFramedWhileHotAndNotSelected) {
  ui_test::TestWindow& w = Open(
      "<VerticalLayout><List name=\"list\" itemheight=\"30\" itemlinecolor=\"#FF00FF00\">"
      "<CloudShareListItemUI name=\"a\"/><CloudShareListItemUI name=\"b\"/></List>"
      "</VerticalLayout>");
  auto* a = w.FindAs<CCloudShareListItemUI>("a");
  ASSERT_NE(a, nullptr);
  // The row counts as framed when a border drawn on its own rectangle uses the list's item line
  // colour.
  auto framed = [&] {
    for (const ui_test::DrawnFill& border : Paint(a).borders) {
      if (border.rc == a->GetPos() && border.color == 0xFF00FF00u) return true;
    }
    return false;
  };
  EXPECT_FALSE(framed());
  Move(w, a->GetPos().Center());
  ASSERT_TRUE(a->IsHot());
  EXPECT_TRUE(framed());
  // Selecting the hovered row removes the frame.
  w.FindAs<ui::CListUI>("list")->SelectItem(0);
  EXPECT_FALSE(framed());
  // Selecting the other row and moving away takes hot state off, so the row is no longer framed.
  w.FindAs<ui::CListUI>("list")->SelectItem(1);
  Move(w, {399, 299});
  EXPECT_FALSE(a->IsHot());
  EXPECT_FALSE(framed());
}

}  // namespace
