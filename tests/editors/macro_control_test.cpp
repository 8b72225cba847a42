// The macro editor built from its real layout in a headless window over a macro library in a
// temporary folder, with the backend's fake clock: recording (delays by timing mode, held keys,
// the stop click, the placements, the row limit), inserted rows, row moves, saving and renaming.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "data/macro_store.h"
#include "editors/editor_controls.h"
#include "editors/macro_control.h"
#include "plat/json_file.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

using data::MacroEvent;
using editors::CMacroControlUI;
using editors::MacroPlacement;

// Root of the skin folder, from which MacroControl.xml and lan_en.xml are loaded.
const std::string kSkin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";

// Message codes for key down and key up, passed as the second argument to KeyEvent.
constexpr uint32_t kDown = 256;
constexpr uint32_t kUp = 257;
// Scan codes fed to KeyEvent; the panel records A and B as usages kUsageA and kUsageB, and left
// Ctrl as a modifier row with button 0x01.
constexpr uint32_t kScanA = 0x1E;
constexpr uint32_t kScanB = 0x30;
constexpr uint32_t kScanLeftCtrl = 0x1D;
constexpr int kUsageA = 0x04;
constexpr int kUsageB = 0x05;

class PanelWindow : public ui::WindowImplBase {
 public:
  explicit PanelWindow(std::string file) : file_(std::move(file)) {}
  std::string GetWindowClassName() const override { return "PanelWnd"; }
  std::string GetSkinFile() override { return file_; }
  // Builds the macro editor from MacroControl.xml when the builder meets MacroSetControlUI,
  // matched without regard to case; any other class gets nullptr.
  ui::CControlUI* CreateControl(std::string_view className) override {
    if (!ui::EqualsNoCase(className, "MacroSetControlUI")) return nullptr;
    ui::CDialogBuilder builder;
    return builder.Create("XML/CustomControlXML/MacroControl.xml", this);
  }
  ui::CControlUI* Find(const std::string& name) { return m_pm.FindControl(name); }

 private:
  std::string file_;
};

// A key row in MacroEvent field order: down flag, usage, event type, delay; the delay defaults to
// 0.
MacroEvent Key(int usage, bool down, uint32_t delay = 0) {
  return MacroEvent{down, usage, data::kEventKey, delay};
}

class MacroControlTest : public ::testing::Test {
 public:
  void SetUp() override {
    ui::CPaintManagerUI::SetResourcePath(kSkin);
    editors::RegisterEditorControls(*ui::CControlFactory::GetInstance());
    ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml");
    const std::string file = folder / "window.xml";
    // The skin holds a single MacroSetControlUI named MacroControlItem at 968x400.
    std::ofstream(file) << R"(<?xml version="1.0" encoding="utf-8"?>
      <Window size="968,400"><MacroSetControlUI name="MacroControlItem"/></Window>)";
    window = std::make_unique<PanelWindow>(file);
    ASSERT_NE(window->Create(ui::kNullWindow, "t", ui::kWsVisible, 0, 0, 0, 968, 400), ui::kNullWindow);
    backend.RunPending();
    panel = dynamic_cast<CMacroControlUI*>(window->Find("MacroControlItem"));
    ASSERT_NE(panel, nullptr);
    // InitMacroPanel is called through the devices::IMacroPanel base and given the temporary
    // folder with a trailing slash, so the macro library lives there.
    devices::IMacroPanel* link = panel;
    link->InitMacroPanel(folder.path() + "/");
    // Every test starts with one macro, "macro_1", selected at index 0; the helpers read and write
    // that index.
    ASSERT_EQ(panel->AddMacro(), "macro_1");
    ASSERT_EQ(panel->SelectedMacro(), 0);
  }
  void TearDown() override {
    if (window && ui::IsWindow(window->GetHWND())) window->DestroyWindow();
  }

  // Sends key downs and ups with append placement by default; the last KeyEvent argument is always
  // 0 here.
  void Press(uint32_t scan, MacroPlacement placement = MacroPlacement::kAppend) {
    panel->KeyEvent(placement, kDown, scan, 0);
  }
  void Release(uint32_t scan, MacroPlacement placement = MacroPlacement::kAppend) {
    panel->KeyEvent(placement, kUp, scan, 0);
  }
  // The rows as saved and read back from the macro file.
  std::vector<MacroEvent> Saved() {
    // Saves through the panel, then reads macro 0's file back through the library; a failed read
    // yields an empty list, so the comparison fails rather than crashing.
    EXPECT_TRUE(panel->SaveMacro());
    return panel->Library().LoadMacro(0).value_or(std::vector<MacroEvent>{});
  }
  void Fill(const std::vector<MacroEvent>& events) {
    // Writes the rows straight to macro 0's file, and SelectMacro loads them into the panel, which
    // starts the test with known rows.
    ASSERT_TRUE(panel->Library().SaveMacro(0, events));
    panel->SelectMacro();
  }
  ui::Point ScreenCentre(const std::string& name) {
    // The layout is updated first so that GetPos is current; the control's centre plus the
    // window's origin gives screen coordinates, like those MouseEvent receives.
    window->PaintManager().UpdateLayout();
    const ui::Rect client = window->GetWindowRect();
    const ui::Point centre = window->Find(name)->GetPos().Center();
    return {client.left + centre.x, client.top + centre.y};
  }

  ui::headless::HeadlessBackend backend;
  testing_support::TempFolder folder;
  std::unique_ptr<PanelWindow> window;
  CMacroControlUI* panel = nullptr;
};

// Fake-clock trace: the 40 ms before A is dropped; the five repeats of held A add no rows; A is
// released 300 ms after it was pressed; Ctrl comes 120 ms later; the two-minute hold is stored as
// 65535; the last row has 0.
TEST_F(MacroControlTest, RecordedDelaysAreThePausesBeforeTheNextEvent) {
  panel->StartRecording(editors::kTimingRecord);
  // While recording, the start button is hidden, the stop button is shown and the name list is
  // disabled.
  EXPECT_FALSE(window->Find("macro_btn_starredio")->IsVisible());
  EXPECT_TRUE(window->Find("macro_btn_stopredio")->IsVisible());
  EXPECT_FALSE(window->Find("macro_name_list")->IsEnabled());
  backend.AdvanceClock(40);  // before the first event: no row takes this pause
  Press(kScanA);
  for (int i = 0; i < 5; ++i) {
    backend.AdvanceClock(60);
    Press(kScanA);  // auto-repeat of the held key
  }
  Release(kScanA);
  backend.AdvanceClock(120);
  Press(kScanLeftCtrl);
  backend.AdvanceClock(120000);  // two minutes
  Release(kScanLeftCtrl);
  panel->StopRecording();
  EXPECT_TRUE(window->Find("macro_btn_starredio")->IsVisible());
  EXPECT_TRUE(window->Find("macro_name_list")->IsEnabled());

  const std::vector<MacroEvent> expected = {Key(kUsageA, true, 300), Key(kUsageA, false, 120),
                                            {true, 0x01, data::kEventModifier, 65535},
                                            {false, 0x01, data::kEventModifier, 0}};
  EXPECT_EQ(panel->Events(), expected);
  EXPECT_EQ(Saved(), expected);
  // The file as other readers see it: version 64, delays as text; the row's user data is its event.
  const Json::Value file = plat::ReadJsonFile(panel->Library().MacroPath(0));
  EXPECT_EQ(file["Version"].asInt(), 64);
  EXPECT_EQ(file["MacroName"].asString(), "macro_1");
  EXPECT_EQ(file["Events"][0]["Delay"], Json::Value("300"));
  // Each row's user data is the JSON text of its event, and it equals that event's entry in the
  // file.
  EXPECT_EQ(plat::ParseJson(panel->Row(2)->GetUserData()), file["Events"][2]);
  EXPECT_EQ(panel->Row(0)->GetName(), "macro_action");
  EXPECT_EQ(panel->Row(0)->DelayCell()->GetName(), "macro_delay");
}

// Each case presses and releases A and B with 200 ms before and after every release, giving four
// rows; the timing mode decides what the recorded delays become.
TEST_F(MacroControlTest, TimingModesAndTheConstantDelayField) {
  struct Case {
    int timing;
    const char* typed;
    uint32_t rowDelay;  // every row but the first
    const char* shown;  // the field afterwards
  };
  const Case cases[] = {
      {editors::kTimingRecord, "70", 200, "70"},
      {editors::kTimingConstant, "70", 70, "70"},
      {editors::kTimingConstant, "99999", 65535, "65535"},
      {editors::kTimingConstant, "", 0, "0"},
      {editors::kTimingIgnore, "70", 0, "70"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.timing) + " " + c.typed);
    // Rows are cleared so each case starts from an empty list.
    panel->DeleteAllRows();
    window->Find("macro_fixed_time_edit")->SetText(c.typed);
    panel->StartRecording(c.timing);
    for (uint32_t scan : {kScanA, kScanB}) {
      Press(scan);
      backend.AdvanceClock(200);
      Release(scan);
      backend.AdvanceClock(200);
    }
    panel->StopRecording();
    const std::vector<MacroEvent> rows = panel->Events();
    ASSERT_EQ(rows.size(), 4u);
    // The pause before an event lands on the row before it; the last row keeps its own delay.
    for (size_t i = 0; i + 1 < rows.size(); ++i) EXPECT_EQ(rows[i].delay, c.rowDelay) << i;
    // The last row has no following event, so it gets a delay only under constant timing.
    EXPECT_EQ(rows.back().delay, c.timing == editors::kTimingConstant ? c.rowDelay : 0u);
    EXPECT_EQ(window->Find("macro_fixed_time_edit")->GetText(), c.shown);
  }
}

TEST_F(MacroControlTest, PlacementsBeforeAfterAndSingle) {
  Fill({Key(kUsageA, true, 10), Key(kUsageA, false, 11), Key(kUsageA, true, 12), Key(kUsageA, false, 13)});
  // Before row 3: each event goes in front of it, the selected row moves down and stays selected;
  // the row before the first event keeps its delay (no event before it in this run).
  panel->ActionList()->SelectItem(3, false, false);
  panel->StartRecording(editors::kTimingIgnore);
  Press(kScanB, MacroPlacement::kBefore);
  Release(kScanB, MacroPlacement::kBefore);
  panel->StopRecording();
  EXPECT_EQ(panel->SelectedRow(), 5);
  EXPECT_EQ(panel->Events(), (std::vector<MacroEvent>{Key(kUsageA, true, 10), Key(kUsageA, false, 11),
                                                        Key(kUsageA, true, 12), Key(kUsageB, true, 0),
                                                        Key(kUsageB, false, 0), Key(kUsageA, false, 13)}));
  // After row 0 with constant delays: the selected row takes the pause, the new row is selected.
  window->Find("macro_fixed_time_edit")->SetText("25");
  // Row 0 keeps its 10 because no event in this run comes before it; the two B rows after it each
  // take 25, and the last one inserted, row 2, is selected.
  panel->ActionList()->SelectItem(0, false, false);
  panel->StartRecording(editors::kTimingConstant);
  Press(kScanB, MacroPlacement::kAfter);
  Release(kScanB, MacroPlacement::kAfter);
  panel->StopRecording();
  EXPECT_EQ(panel->SelectedRow(), 2);
  EXPECT_EQ(panel->Events()[0], Key(kUsageA, true, 10));  // no event before it in this run
  EXPECT_EQ(panel->Events()[1], Key(kUsageB, true, 25));
  EXPECT_EQ(panel->Events()[2], Key(kUsageB, false, 25));
  // Single: the key of the selected row changes, its action and delay stay; a release alone too.
  panel->ActionList()->SelectItem(0, false, false);
  panel->StartRecording(editors::kTimingIgnore);
  Release(kScanB, MacroPlacement::kSingle);
  panel->StopRecording();
  EXPECT_EQ(panel->Events()[0], Key(kUsageB, true, 10));
  EXPECT_EQ(panel->RowCount(), 8);
  // A recorded row that becomes row 0 gets no delay, whatever the timing.
  panel->ActionList()->SelectItem(0, false, false);
  // A row inserted in front of row 0 gets delay 0 even under constant timing.
  panel->StartRecording(editors::kTimingConstant);
  Press(kScanA, MacroPlacement::kBefore);
  panel->StopRecording();
  EXPECT_EQ(panel->Events()[0], Key(kUsageA, true, 0));
}

TEST_F(MacroControlTest, MouseButtonsRecordButNotTheClickThatStops) {
  panel->StartRecording(editors::kTimingIgnore);
  const ui::Point elsewhere{5, 5};
  // The test's labels give the codes: a second right down while held adds nothing, forward and
  // back come from the high word, and a high word of 3 adds no row.
  panel->MouseEvent(MacroPlacement::kAppend, 0x0204, 0, elsewhere);  // right down
  panel->MouseEvent(MacroPlacement::kAppend, 0x0204, 0, elsewhere);  // a second down: dropped
  panel->MouseEvent(MacroPlacement::kAppend, 0x0205, 0, elsewhere);
  panel->MouseEvent(MacroPlacement::kAppend, 0x020B, 2u << 16, elsewhere);  // forward
  panel->MouseEvent(MacroPlacement::kAppend, 0x020C, 1u << 16, elsewhere);  // back up
  panel->MouseEvent(MacroPlacement::kAppend, 0x020B, 3u << 16, elsewhere);  // no such button
  // The left down and up at the centre of the stop button are not recorded, because they are the
  // click that ends recording.
  const ui::Point stop = ScreenCentre("macro_btn_stopredio");
  panel->MouseEvent(MacroPlacement::kAppend, 0x0201, 0, stop);
  panel->MouseEvent(MacroPlacement::kAppend, 0x0202, 0, stop);
  panel->StopRecording();
  // Mouse rows have type 1, with button 0x02 for right, 0x10 for forward and 0x08 for back.
  const std::vector<MacroEvent> expected = {{true, 0x02, 1, 0}, {false, 0x02, 1, 0}, {true, 0x10, 1, 0},
                                            {false, 0x08, 1, 0}};
  EXPECT_EQ(panel->Events(), expected);
  // The same left click elsewhere is recorded.
  panel->StartRecording(editors::kTimingIgnore);
  panel->MouseEvent(MacroPlacement::kAppend, 0x0201, 0, elsewhere);
  panel->MouseEvent(MacroPlacement::kAppend, 0x0202, 0, elsewhere);
  panel->StopRecording();
  // The same left click away from the stop button adds its two rows, taking four to six.
  EXPECT_EQ(panel->RowCount(), 6);
}

TEST_F(MacroControlTest, RecordingAndInsertingStopAtFourThousandRows) {
  // One slot short of the limit: the B down fills it, and the B up, the A down and the inserted
  // mouse row are all dropped.
  std::vector<MacroEvent> full(data::kMaxMacroEvents - 1, Key(kUsageA, false));
  Fill(full);
  panel->StartRecording(editors::kTimingIgnore);
  Press(kScanB);
  Release(kScanB);
  Press(kScanA);
  panel->StopRecording();
  EXPECT_EQ(panel->RowCount(), data::kMaxMacroEvents);
  EXPECT_EQ(panel->Events().back(), Key(kUsageB, true));
  panel->InsertMouseRow(0x0201, 0);
  EXPECT_EQ(panel->RowCount(), data::kMaxMacroEvents);
  EXPECT_EQ(Saved().size(), static_cast<size_t>(data::kMaxMacroEvents));
}

TEST_F(MacroControlTest, InsertedMouseRowsAndPointerMoves) {
  // An empty list takes the row at the top; then each goes after the selected row.
  panel->InsertMouseRow(0x020B, 0);  // forward down
  panel->InsertMouseRow(0x020C, 0);  // forward up
  window->Find("mouse_y_up_edit")->SetText("35");
  // Code 0x0200 with argument 2 makes a move-Y row whose value, 35, is read from mouse_y_up_edit.
  panel->InsertMouseRow(0x0200, 2);
  panel->ActionList()->SelectItem(0, false, false);
  // With row 0 selected, the back-up row goes in at row 1 and pushes the others down; every
  // inserted row gets delay 50.
  panel->InsertMouseRow(0x020C, 1);  // back up, after row 0
  const std::vector<MacroEvent> expected = {{true, 0x10, 1, 50}, {false, 0x08, 1, 50}, {false, 0x10, 1, 50},
                                            {true, 35, data::kEventMoveY, 50}};
  EXPECT_EQ(panel->Events(), expected);
  EXPECT_EQ(panel->SelectedRow(), 1);
}

TEST_F(MacroControlTest, RowMovesDeletesAndReloadingDiscardsUnsavedRows) {
  // Rows with buttons 1, 2 and 3 let each step be checked by the order of the button field.
  Fill({Key(1, true, 1), Key(2, true, 2), Key(3, true, 3)});
  auto buttons = [&] {
    std::vector<int> order;
    for (const MacroEvent& e : panel->Events()) order.push_back(e.button);
    return order;
  };
  struct Step {
    int select;
    // The member function pointers in the table convert to std::function and are called with the
    // panel as the object.
    std::function<void(CMacroControlUI*)> move;
    std::vector<int> order;
    int selected;
  };
  // Trace from [1,2,3]: to top from row 2 gives [3,1,2]; moves past either end change nothing;
  // down from 0 gives [1,3,2]; to bottom from 1 gives [1,2,3]; up from 2 gives [1,3,2]; deleting
  // row 1 gives [1,2].
  const Step steps[] = {
      {2, &CMacroControlUI::MoveRowToTop, {3, 1, 2}, 0},
      {0, &CMacroControlUI::MoveRowToTop, {3, 1, 2}, 0},
      {0, &CMacroControlUI::MoveRowUp, {3, 1, 2}, 0},
      {0, &CMacroControlUI::MoveRowDown, {1, 3, 2}, 1},
      {1, &CMacroControlUI::MoveRowToBottom, {1, 2, 3}, 2},
      {2, &CMacroControlUI::MoveRowDown, {1, 2, 3}, 2},
      {2, &CMacroControlUI::MoveRowUp, {1, 3, 2}, 1},
      {1, &CMacroControlUI::DeleteRow, {1, 2}, -1},
  };
  for (const Step& step : steps) {
    panel->ActionList()->SelectItem(step.select, false, false);
    step.move(panel);
    EXPECT_EQ(buttons(), step.order);
    // A selected value of -1 skips the selection check after the delete.
    if (step.selected >= 0) EXPECT_EQ(panel->SelectedRow(), step.selected);
  }
  // A delay typed into a cell is saved as the cell's number, at most 65535.
  panel->Row(0)->DelayCell()->SetText("70000");
  panel->Row(1)->DelayCell()->SetText("");
  EXPECT_EQ(Saved(), (std::vector<MacroEvent>{Key(1, true, 65535), Key(2, true, 0)}));
  EXPECT_EQ(panel->Row(1)->DelayCell()->GetText(), "0");
  // DeleteAllRows clears the list, and ReloadMacro reads the saved file back, restoring the two
  // saved rows.
  panel->DeleteAllRows();
  EXPECT_EQ(panel->RowCount(), 0);
  panel->ReloadMacro();
  EXPECT_EQ(panel->RowCount(), 2);
}

TEST_F(MacroControlTest, LibraryNamesRenameAndRemove) {
  ASSERT_EQ(panel->AddMacro(), "macro_2");
  EXPECT_EQ(panel->SelectedMacro(), 1);
  // "MACRO_1" is refused as taken, which shows that names are compared without case; spaces alone
  // count as blank.
  window->Find("macro_edit_macroname")->SetText("MACRO_1");
  EXPECT_EQ(panel->RenameMacro(), data::kRenameTaken);
  window->Find("macro_edit_macroname")->SetText("  ");
  EXPECT_EQ(panel->RenameMacro(), data::kRenameBlank);
  window->Find("macro_edit_macroname")->SetText("Reload");
  // A successful rename clears the name edit.
  EXPECT_EQ(panel->RenameMacro(), data::kRenameDone);
  EXPECT_EQ(window->Find("macro_edit_macroname")->GetText(), "");
  // Loading the library again leaves no macro selected, which disables the action layout and the
  // remove button.
  panel->LoadMacroLibrary();
  EXPECT_EQ(panel->Library().Names(), (std::vector<std::string>{"macro_1", "Reload"}));
  EXPECT_EQ(panel->SelectedMacro(), -1);
  EXPECT_FALSE(window->Find("macro_action_layout")->IsEnabled());
  EXPECT_FALSE(window->Find("macro_btn_name_sub")->IsEnabled());
  // The file is deleted through the library, then RemoveMacroItem drops the list entry, and the
  // one macro left is selected.
  ASSERT_TRUE(panel->Library().DeleteMacro(0));
  panel->RemoveMacroItem(0);
  EXPECT_EQ(panel->MacroCount(), 1);
  EXPECT_EQ(panel->SelectedMacro(), 0);
  EXPECT_TRUE(window->Find("macro_action_layout")->IsEnabled());
}

TEST_F(MacroControlTest, ScrollTimerBringsTheNewRowIntoView) {
  // Sixty rows overflow the list, so a new row at the end is out of view until the scroll timer
  // fires on the fake clock.
  Fill(std::vector<MacroEvent>(60, Key(kUsageA, false)));
  window->PaintManager().UpdateLayout();
  panel->StartRecording(editors::kTimingIgnore);
  Press(kScanB);
  EXPECT_EQ(panel->ActionList()->GetScrollPos().cy, 0);
  backend.AdvanceClock(editors::kMacroScrollDelayMs);
  EXPECT_GT(panel->ActionList()->GetScrollPos().cy, 0);
  panel->StopRecording();
}

}  // namespace
