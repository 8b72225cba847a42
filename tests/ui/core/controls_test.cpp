// What users do to controls and what the window hears: options and tabs, combo and list
// selection, edits, sliders, palettes.
#include "recording_render.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using ControlsTest = UiTest;

constexpr const char* kPage = R"(<Window size="400,300">
<VerticalLayout name="root">
  <HorizontalLayout height="30">
    <Option name="tab_a" group="tabs" bindtablayoutname="pages" bindtabindex="0" selected="true"/>
    <Option name="tab_b" group="tabs" bindtablayoutname="pages" bindtabindex="1"/>
    <Option name="tab_c" group="tabs" bindtablayoutname="pages" bindtabindex="2"/>
    <CheckBox name="check"/>
    <Button name="btn" text="Go"/>
    <Button name="off" enabled="false"/>
  </HorizontalLayout>
  <TabLayout name="pages" height="40">
    <Label name="page_a"/><Label name="page_b"/><Label name="page_c"/>
  </TabLayout>
  <Combo name="combo" height="24" itemheight="20" visibleitems="5">
    <ListLabelElement text="one" userdata="1"/>
    <ListLabelElement text="two" userdata="2"/>
    <ListContainerElement name="row3" userdata="3"><Label name="row3_label" text="three"/></ListContainerElement>
  </Combo>
  <List name="list" height="60">
    <ListLabelElement name="l0" text="a"/><ListLabelElement name="l1" text="b"/>
  </List>
  <Combo name="preset" height="20"><ListLabelElement text="x"/><ListLabelElement text="y" selected="true"/></Combo>
  <Edit name="edit" height="24" maxchar="5" numberonly="true"/>
  <Edit name="name_edit" height="24"/>
  <Slider name="slider" height="20" min="0" max="100" value="10"/>
  <ColorPalette name="palette" height="40"/>
</VerticalLayout></Window>)";

TEST_F(ControlsTest, OptionGroupsSelectOneAndSwitchBoundTab) {
  auto w = MakeWindow(kPage);
  auto* a = w->FindAs<ui::COptionUI>("tab_a");
  auto* b = w->FindAs<ui::COptionUI>("tab_b");
  auto* pages = w->FindAs<ui::CTabLayoutUI>("pages");
  ASSERT_TRUE(a && b && pages);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_EQ(pages->GetCurSel(), 0);

  w->seen.clear();
  ASSERT_EQ(backend_.Click(*w, "tab_b"), ui::actions::Result::kOk);
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(a->IsSelected());
  EXPECT_EQ(pages->GetCurSel(), 1);
  EXPECT_FALSE(w->Find("page_a")->IsVisible());
  EXPECT_TRUE(w->Find("page_b")->IsVisible());
  // A click reports "click" and then the selection change; a grouped option that loses the
  // selection reports nothing.
  EXPECT_EQ(w->Types("tab_b"), (std::vector<std::string>{"setfocus", "click", "selectchanged"}));
  EXPECT_EQ(w->Count("selectchanged", "tab_a"), 0);

  // Clicking the selected member keeps it selected without a new selection change.
  w->seen.clear();
  backend_.Click(*w, "tab_b");
  EXPECT_TRUE(b->IsSelected());
  EXPECT_EQ(w->Count("selectchanged"), 0);

  // Programmatic selection without event: state and tab change, nothing is reported.
  w->seen.clear();
  w->FindAs<ui::COptionUI>("tab_c")->Selected(true, false);
  EXPECT_EQ(pages->GetCurSel(), 2);
  EXPECT_FALSE(b->IsSelected());
  EXPECT_TRUE(w->seen.empty());

  // A check box toggles; Check() reports only real changes.
  EXPECT_EQ(backend_.Check(*w, "check", true), ui::actions::Result::kOk);
  EXPECT_EQ(backend_.Check(*w, "check", true), ui::actions::Result::kOk);
  EXPECT_EQ(w->Count("selectchanged", "check"), 1);
  backend_.Click(*w, "check");
  EXPECT_FALSE(w->FindAs<ui::CCheckBoxUI>("check")->IsChecked());
  EXPECT_EQ(w->Count("selectchanged", "check"), 2);
}

TEST_F(ControlsTest, ButtonsClickOnlyWhenUsableAndOnlyWhenReleasedInside) {
  auto w = MakeWindow(kPage);
  EXPECT_EQ(backend_.Click(*w, "btn"), ui::actions::Result::kOk);
  EXPECT_EQ(w->Count("click", "btn"), 1);
  EXPECT_EQ(backend_.Click(*w, "off"), ui::actions::Result::kNotApplicable);
  EXPECT_EQ(backend_.Click(*w, "nothing"), ui::actions::Result::kNoControl);
  EXPECT_EQ(w->Count("click", "off"), 0);

  // Native mouse: pressed on the button, released outside → no click; inside → click.
  ui::CControlUI* btn = w->Find("btn");
  ui::Point in = btn->GetPos().Center();
  ui::MouseInput down{ui::MouseInput::Kind::kDown, ui::MouseInput::Button::kLeft, in};
  ui::MouseInput upOutside{ui::MouseInput::Kind::kUp, ui::MouseInput::Button::kLeft, {390, 290}};
  ui::MouseInput upInside{ui::MouseInput::Kind::kUp, ui::MouseInput::Button::kLeft, in};
  backend_.SendMouse(w->GetNativeId(), down);
  backend_.SendMouse(w->GetNativeId(), upOutside);
  EXPECT_EQ(w->Count("click", "btn"), 1);
  backend_.SendMouse(w->GetNativeId(), down);
  backend_.SendMouse(w->GetNativeId(), upInside);
  EXPECT_EQ(w->Count("click", "btn"), 2);
}

TEST_F(ControlsTest, ComboAndListSelectionWithAndWithoutNotification) {
  auto w = MakeWindow(kPage);
  auto* combo = w->FindAs<ui::CComboUI>("combo");
  auto* list = w->FindAs<ui::CListUI>("list");
  ASSERT_TRUE(combo && list);
  EXPECT_EQ(combo->GetCount(), 3);
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_EQ(combo->GetText(), "");
  // A row marked selected in the layout is the initial selection, without a notification.
  EXPECT_EQ(w->FindAs<ui::CComboUI>("preset")->GetText(), "y");
  EXPECT_EQ(w->Count("itemselect", "preset"), 0);

  EXPECT_EQ(backend_.SelectItem(*w, "combo", 1), ui::actions::Result::kOk);
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(combo->GetText(), "two");
  EXPECT_EQ(combo->GetItemAt(1)->GetUserData(), "2");
  ASSERT_EQ(w->Count("itemselect", "combo"), 1);
  EXPECT_EQ(w->seen.back().wParam, 1u);
  EXPECT_EQ(w->seen.back().lParam, -1);
  // Selecting the same row again is no change.
  backend_.SelectItem(*w, "combo", 1);
  EXPECT_EQ(w->Count("itemselect", "combo"), 1);
  // Out of range is refused; the selection stays.
  EXPECT_EQ(backend_.SelectItem(*w, "combo", 3), ui::actions::Result::kNotApplicable);
  EXPECT_EQ(backend_.SelectItem(*w, "btn", 0), ui::actions::Result::kNotApplicable);
  EXPECT_EQ(combo->GetCurSel(), 1);
  // Without the event flag the code can select silently; the container row keeps its controls.
  combo->SelectItem(2, false, false);
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(w->Count("itemselect", "combo"), 1);
  EXPECT_NE(w->Find("row3_label"), nullptr);

  // Removing the selected row clears the selection; rows below move up.
  combo->RemoveAt(0);
  EXPECT_EQ(combo->GetCurSel(), 1);
  combo->RemoveAt(1);
  EXPECT_EQ(combo->GetCurSel(), -1);

  // A list row clicked with the mouse selects it ("itemselect") and reports "itemclick".
  w->seen.clear();
  backend_.Click(*w, "l1");
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(w->Count("itemselect", "list"), 1);
  EXPECT_EQ(w->Count("itemclick", "l1"), 1);
  EXPECT_TRUE(dynamic_cast<ui::IListItemUI*>(w->Find("l1"))->IsSelected());
  list->SelectItem(0, false, false);
  EXPECT_FALSE(dynamic_cast<ui::IListItemUI*>(w->Find("l1"))->IsSelected());
  EXPECT_EQ(w->Count("itemselect", "list"), 1);
}

TEST_F(ControlsTest, ComboClickOpensDropListAndRowClickChoosesAndCloses) {
  auto w = MakeWindow(kPage);
  auto* combo = w->FindAs<ui::CComboUI>("combo");
  size_t before = backend_.Windows().size();
  backend_.Click(*w, "combo");
  ASSERT_TRUE(combo->IsDropped());
  ASSERT_EQ(backend_.Windows().size(), before + 1);
  ui::NativeWindowId drop = backend_.Windows().back();
  const ui::headless::HeadlessWindow* dropWindow = backend_.Window(drop);
  EXPECT_TRUE(dropWindow->params.popup);
  EXPECT_EQ(dropWindow->bounds.Height(), 3 * 20 + 2);
  // While open the rows stay findable by name in the window, and selecting through the combo
  // (what automation does) works.
  EXPECT_EQ(w->Find("row3"), combo->GetItemAt(2));
  ASSERT_NE(w->Find("row3_label"), nullptr);
  EXPECT_NE(w->Find("row3_label")->GetManager(), &w->PaintManager());
  EXPECT_EQ(backend_.SelectItem(*w, "combo", 2), ui::actions::Result::kOk);
  EXPECT_EQ(combo->GetCurSel(), 2);
  w->seen.clear();
  // While the list is open the rows live in it: a click on the second row selects it.
  ui::Point second{5, 20 + 10};
  backend_.SendMouse(drop, {ui::MouseInput::Kind::kDown, ui::MouseInput::Button::kLeft, second});
  backend_.SendMouse(drop, {ui::MouseInput::Kind::kUp, ui::MouseInput::Button::kLeft, second});
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(w->Count("itemselect", "combo"), 1);
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(backend_.Windows().size(), before);
  // The rows are back in the main window.
  EXPECT_NE(w->Find("row3_label"), nullptr);
  EXPECT_EQ(w->Find("row3_label")->GetManager(), &w->PaintManager());
}

// The drop list takes its colours and border from the combo.
TEST_F(ControlsTest, DropListLookComesFromTheCombo) {
  auto w = MakeWindow(R"(<Window size="200,100"><VerticalLayout>
    <Combo name="dark" height="24" itemheight="20" dropbkcolor="#FF202020"
        dropbordercolor="#FF404040" dropbordersize="2"><ListLabelElement text="a"/></Combo>
  </VerticalLayout></Window>)");
  backend_.Click(*w, "dark");
  ASSERT_TRUE(w->FindAs<ui::CComboUI>("dark")->IsDropped());
  const ui::headless::HeadlessWindow* drop = backend_.Window(backend_.Windows().back());
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->bounds.Height(), 20 + 2 * 2);
  RecordingRender render;
  ui::Rect all{0, 0, drop->bounds.Width(), drop->bounds.Height()};
  drop->sink->OnNativePaint(render, all);
  ASSERT_FALSE(render.fills.empty());
  EXPECT_EQ(render.fills[0].rc, all);
  EXPECT_EQ(render.fills[0].color, 0xFF202020u);
  ASSERT_EQ(render.borders.size(), 1u);
  EXPECT_EQ(render.borders[0].color, 0xFF404040u);
}

TEST_F(ControlsTest, EditFocusTypingAndLeaving) {
  auto w = MakeWindow(kPage);
  auto* edit = w->FindAs<ui::CEditUI>("edit");
  ASSERT_NE(edit, nullptr);
  w->seen.clear();
  EXPECT_EQ(backend_.SetText(*w, "edit", "12a345678"), ui::actions::Result::kOk);
  // Number-only drops the letter; max 5 characters cuts the rest.
  EXPECT_EQ(edit->GetText(), "12345");
  EXPECT_EQ(w->Types("edit"), (std::vector<std::string>{"setfocus", "textchanged", "killfocus"}));

  // Clicking into an edit opens the backend's overlay; typing there reports "textchanged";
  // clicking a button takes the focus away and the edit reports "killfocus".
  w->seen.clear();
  backend_.Click(*w, "name_edit");
  const ui::headless::HeadlessWindow* native = backend_.Window(w->GetNativeId());
  ASSERT_TRUE(native->editing);
  EXPECT_TRUE(backend_.TypeInOverlay(w->GetNativeId(), "Bob"));
  EXPECT_EQ(w->FindAs<ui::CEditUI>("name_edit")->GetText(), "Bob");
  backend_.Key(*w, ui::kKeyReturn);
  backend_.Click(*w, "btn");
  EXPECT_FALSE(backend_.Window(w->GetNativeId())->editing);
  EXPECT_EQ(w->Types("name_edit"),
            (std::vector<std::string>{"setfocus", "textchanged", "return", "killfocus"}));
  // The overlay losing focus by itself also ends the edit with "killfocus".
  backend_.Click(*w, "name_edit");
  backend_.LeaveOverlay(w->GetNativeId());
  EXPECT_EQ(w->Count("killfocus", "name_edit"), 2);
  EXPECT_EQ(w->PaintManager().GetFocus(), nullptr);

  // Programmatic text: no notification, but still limited.
  w->seen.clear();
  edit->SetText("987654321");
  EXPECT_EQ(edit->GetText(), "98765");
  EXPECT_TRUE(w->seen.empty());
  // A single-line edit turns typed line breaks into spaces.
  backend_.SetText(*w, "name_edit", "a\nb");
  EXPECT_EQ(w->Find("name_edit")->GetText(), "a b");
  // Read-only edits cannot be typed into.
  edit->SetReadOnly(true);
  EXPECT_EQ(backend_.SetText(*w, "edit", "1"), ui::actions::Result::kNotApplicable);
}

// Tab and Shift+Tab walk the controls that take the focus in tree order, wrapping, and skip
// disabled ones.
TEST_F(ControlsTest, TabMovesTheFocusInTreeOrder) {
  auto w = MakeWindow(kPage);
  auto focusName = [&] {
    ui::CControlUI* focus = w->PaintManager().GetFocus();
    return focus ? focus->GetName() : std::string("(none)");
  };
  struct Step {
    uint32_t modifiers;
    const char* focus;
  };
  for (const Step& step : {Step{0, "list"}, Step{0, "edit"}, Step{ui::kModShift, "list"},
                           Step{ui::kModShift, "name_edit"}, Step{0, "list"}}) {
    backend_.Key(*w, ui::kKeyTab, step.modifiers);
    EXPECT_EQ(focusName(), step.focus);
  }
  EXPECT_EQ(w->Count("setfocus", "edit"), 1);
  EXPECT_EQ(w->Count("killfocus", "edit"), 1);
  w->Find("edit")->SetEnabled(false);
  backend_.Key(*w, ui::kKeyTab);
  EXPECT_EQ(focusName(), "name_edit");
}

TEST_F(ControlsTest, SliderDragReportsMovesThenValueOnRelease) {
  auto w = MakeWindow(kPage);
  auto* slider = w->FindAs<ui::CSliderUI>("slider");
  ASSERT_NE(slider, nullptr);
  ui::Rect rc = slider->GetPos();
  ui::NativeWindowId id = w->GetNativeId();
  w->seen.clear();
  ui::Point start{rc.left + rc.Width() / 4, rc.top + 5};
  ui::Point end{rc.right - 1, rc.top + 5};
  backend_.SendMouse(id, {ui::MouseInput::Kind::kDown, ui::MouseInput::Button::kLeft, start});
  backend_.SendMouse(id, {ui::MouseInput::Kind::kMove, ui::MouseInput::Button::kNone, end});
  EXPECT_EQ(slider->GetValue(), 100);
  EXPECT_EQ(w->Count("valuechanged", "slider"), 0);
  backend_.SendMouse(id, {ui::MouseInput::Kind::kUp, ui::MouseInput::Button::kLeft, end});
  std::vector<std::string> types = w->Types("slider");
  types.erase(std::remove(types.begin(), types.end(), "setfocus"), types.end());
  EXPECT_EQ(types,
            (std::vector<std::string>{"movevaluechanged", "movevaluechanged", "valuechanged"}));
  EXPECT_EQ(slider->GetValue(), 100);

  // The user action clamps to the range like a drag would.
  w->seen.clear();
  backend_.SetSliderValue(*w, "slider", 250);
  EXPECT_EQ(slider->GetValue(), 100);
  EXPECT_EQ(w->Count("valuechanged", "slider"), 1);
  backend_.SetSliderValue(*w, "slider", 40);
  EXPECT_EQ(slider->GetValue(), 40);
  // SetValue from code reports nothing.
  w->seen.clear();
  slider->SetValue(5);
  EXPECT_TRUE(w->seen.empty());
}

// The fore image is drawn once: whole on a plain control, only over the filled part of progress
// bars and sliders (so they do not look full).
TEST_F(ControlsTest, ForeImageIsDrawnOnceAndClippedToTheValue) {
  WriteFile("fore.png", "not a real picture");
  auto w = MakeWindow(R"(<Window size="400,300"><VerticalLayout>
    <Control name="plain" height="20" foreimage="fore.png"/>
    <Progress name="progress" height="20" min="0" max="100" value="25" foreimage="fore.png"/>
    <Slider name="slider" height="20" min="0" max="100" value="50" foreimage="fore.png"/>
  </VerticalLayout></Window>)");
  struct Case {
    const char* name;
    int filledPercent;  // -1: not clipped
  };
  for (const Case& c : {Case{"plain", -1}, Case{"progress", 25}, Case{"slider", 50}}) {
    SCOPED_TRACE(c.name);
    ui::CControlUI* control = w->Find(c.name);
    ASSERT_NE(control, nullptr);
    RecordingRender render;
    control->DoPaint(render, control->GetPos());
    std::vector<DrawnImage> drawn = render.ImagesNamed("fore.png");
    ASSERT_EQ(drawn.size(), 1u);
    ui::Rect rc = control->GetPos();
    if (c.filledPercent < 0) {
      EXPECT_EQ(drawn[0].clip, rc);
    } else {
      EXPECT_EQ(drawn[0].clip.left, rc.left);
      EXPECT_EQ(drawn[0].clip.Width(), rc.Width() * c.filledPercent / 100);
    }
  }
}

TEST_F(ControlsTest, PaletteReportsPickedColour) {
  auto w = MakeWindow(kPage);
  auto* palette = w->FindAs<ui::CColorPaletteUI>("palette");
  ASSERT_EQ(ui::actions::PickColor(palette, 0xFFFF0000), ui::actions::Result::kOk);
  EXPECT_EQ(palette->GetSelectColor(), 0xFFFF0000u);
  ASSERT_EQ(w->Count("colorchanged", "palette"), 1);
  EXPECT_EQ(w->seen.back().wParam, 0xFFFF0000u);
  for (ui::Color c : {0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF808000u}) {
    palette->SetSelectColor(c);
    EXPECT_EQ(palette->GetSelectColor(), c);
  }
}

TEST_F(ControlsTest, RichEditTakesReturnAsNewLineAndGroupKeepsOneSelection) {
  auto w = MakeWindow(R"(<Window size="300,200"><VerticalLayout name="root">
      <RichEdit name="notes" height="80"/>
      <RichEdit name="oneline" height="20" wantreturn="false"/>
      <Option name="x" group="g" selected="true"/><Option name="y" group="g" selected="true"/>
    </VerticalLayout></Window>)");
  backend_.Click(*w, "notes");
  ASSERT_TRUE(backend_.Window(w->GetNativeId())->edit.multiLine);
  backend_.TypeInOverlay(w->GetNativeId(), "a\nb");
  backend_.Key(*w, ui::kKeyReturn);
  EXPECT_EQ(w->Find("notes")->GetText(), "a\nb");
  EXPECT_EQ(w->Count("return", "notes"), 0);
  // A multi-line edit keeps line breaks even when Return itself is reported.
  EXPECT_EQ(ui::actions::SetTextAndLeave(w->Find("oneline"), "c\nd"), ui::actions::Result::kOk);
  EXPECT_EQ(w->Find("oneline")->GetText(), "c\nd");
  backend_.Click(*w, "oneline");
  backend_.Key(*w, ui::kKeyReturn);
  EXPECT_EQ(w->Count("return", "oneline"), 1);
  EXPECT_FALSE(w->FindAs<ui::COptionUI>("x")->IsSelected());
  EXPECT_TRUE(w->FindAs<ui::COptionUI>("y")->IsSelected());
}

TEST_F(ControlsTest, SelectedOptionShowsItsBoundPageFromTheStart) {
  auto w = MakeWindow(R"(<Window size="300,200"><VerticalLayout name="root">
      <Option name="p0" group="g" bindtablayoutname="pages" bindtabindex="0"/>
      <Option name="p1" group="g" bindtablayoutname="pages" bindtabindex="1" selected="true"/>
      <TabLayout name="pages"><Label name="a"/><Label name="b"/></TabLayout>
    </VerticalLayout></Window>)");
  EXPECT_EQ(w->FindAs<ui::CTabLayoutUI>("pages")->GetCurSel(), 1);
  EXPECT_TRUE(w->Find("b")->IsVisible());
  EXPECT_EQ(w->Count("tabselect"), 0);
}

TEST_F(ControlsTest, RemovingAControlFromItsOwnHandlerIsSafe) {
  auto w = MakeWindow(kPage);
  w->OnNotify(ui::NotifyType::kClick, "btn", [&](ui::TNotifyUI& msg) {
    auto* parent = dynamic_cast<ui::CContainerUI*>(msg.pSender->GetParent());
    parent->Remove(msg.pSender);
  });
  backend_.Click(*w, "btn");
  EXPECT_EQ(w->Find("btn"), nullptr);
  EXPECT_EQ(backend_.Click(*w, "btn"), ui::actions::Result::kNoControl);
}

}  // namespace
}  // namespace ui_test
