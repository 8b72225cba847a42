/*
 * Implements the macro editor panel and its action rows. InitMacroPanel binds the named child
 * controls once, points the library at a folder and fills the name list. Selecting a macro runs
 * SelectMacro, which builds one CMacroActionRowUI per stored event; each row keeps its event,
 * shows the delay in an editable cell and mirrors the event as macro-file JSON in its user data.
 * StartRecording resets the key and mouse memories and locks the lists. KeyEvent and MouseEvent
 * drop repeats and map captures to table rows; PlaceRecorded inserts them and writes the measured
 * pause onto the row before the new one, and StopRecording unlocks. SaveMacro commits every row's
 * cell back to its event before writing the file.
 */
#include "editors/macro_control.h"

#include <algorithm>
#include <charconv>

#include "data/assign_code.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/message_loop.h"
#include "ui/paint_manager.h"
#include "ui/window.h"

namespace editors {
namespace {

// Names of the child controls that Bind and Find look up inside this panel's own subtree.
constexpr char kNameList[] = "macro_name_list";
constexpr char kActionList[] = "macro_action_list";
constexpr char kNameEdit[] = "macro_edit_macroname";
constexpr char kStartBtn[] = "macro_btn_starredio";
constexpr char kStopBtn[] = "macro_btn_stopredio";
constexpr char kConstantCheck[] = "macro_check_time";
constexpr char kConstantEdit[] = "macro_fixed_time_edit";
constexpr char kRowName[] = "macro_action";
constexpr char kDelayCell[] = "macro_delay";

// Controls usable only while a macro is selected.
constexpr const char* kMacroControls[] = {"macro_action_layout", "mouse_move_layout",
                                          "macro_btn_export",    "macro_btn_name_sub",
                                          "macro_btn_name_edit", "macro_tool_layout"};
// Controls locked while a recording runs (with the action list).
constexpr const char* kRecordingLocked[] = {kNameList, "macro_name_tab", "macro_tab_macroaction_edit",
                                            "macro_tab_macrodelay_edit"};
// Distance fields of the pointer moves: left, right, up, down.
constexpr const char* kMoveFields[] = {"mouse_x_left_edit", "mouse_x_right_edit", "mouse_y_up_edit",
                                       "mouse_y_down_edit"};

// The row parts' looks (the styles the rows are built with).
constexpr char kKeyboardStyle[] =
    R"(width="150" font="8" textcolor="#FFC9CED8" textpadding="6,0,0,0" align="left" resourcetext="true")";
constexpr char kMouseStyle[] =
    R"(width="150" font="8" textcolor="#FF1FC8FF" textpadding="6,0,0,0" align="left" resourcetext="true")";
constexpr char kDownStyle[] =
    R"(width="80" font="8" textcolor="#FF3DD68C" align="left" resourcetext="true" text="macro_action_down_text")";
constexpr char kUpStyle[] =
    R"(width="80" font="8" textcolor="#FFF5B83D" align="left" resourcetext="true" text="macro_action_up_text")";
constexpr char kTextStyle[] = R"(width="80" font="8" textcolor="#FFE9ECF2" align="left")";
constexpr char kDelayStyle[] =
    R"(width="70" height="25" font="8" textcolor="#FFE9ECF2" align="left" textpadding="4,0,4,0" bkcolor="#FF444444" maxchar="6" numberonly="true")";
// Used both for the action rows and for the items of the macro name list.
constexpr int kRowHeight = 30;
constexpr int kRowPadding = 4;

// Message numbers compared against the values the capture passes to KeyEvent, MouseEvent and
// InsertMouseRow.
constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kSysKeyDown = 260;
constexpr uint32_t kSysKeyUp = 261;
constexpr uint32_t kXButtonDown = 0x020B;
constexpr uint32_t kXButtonUp = 0x020C;
constexpr uint32_t kLeftDown = 0x0201;
constexpr uint32_t kLeftUp = 0x0202;
constexpr uint32_t kPointerMove = 0x0200;
// Compared against the high 16 bits of the mouse data to tell the two extra buttons apart.
constexpr uint32_t kForwardButton = 2;  // high word of the mouse data
constexpr uint32_t kBackButton = 1;
// InsertMouseRow adds `which` (0..3) to this to reach the pointer-move rows.
constexpr int kFirstMoveRow = 10;       // macro mouse table rows 10..13: left, right, up, down
// Set in a macro mouse table row's p2 when that row is a press; the low 7 bits of p2 hold the
// event type.
constexpr uint8_t kDownBit = 0x80;

// Reads leading decimal digits only and stops at the first other character, so "12a3" gives 12 and
// "" gives 0. The value is clamped at each step, so a long string like "99999999999" saturates at
// kMaxMacroDelay instead of overflowing.
uint32_t ParseDelay(std::string_view text) {
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c - '0'), data::kMaxMacroDelay);
  }
  return static_cast<uint32_t>(value);
}

// The macro mouse table row of a mouse message (the extra-button rows by the mouse data), -1
// when the message is not one the recorder takes.
int MouseRowOf(uint32_t message, uint32_t mouseData) {
  if (message == kXButtonDown || message == kXButtonUp) {
    // For the extra-button messages the button sits in the high word. Forward maps to rows 6/7 and
    // back to 8/9, and a release adds 1: forward up gives 7.
    const uint32_t which = mouseData >> 16;
    const int up = message == kXButtonUp ? 1 : 0;
    if (which == kForwardButton) return 6 + up;
    if (which == kBackButton) return 8 + up;
    return -1;
  }
  // Other messages match the first of table rows 0..5 whose message equals it. Rows 6..13 are
  // never reached here.
  const auto table = data::MacroMouseTable();
  for (int row = 0; row < 6; ++row) {
    if (table[static_cast<size_t>(row)].message == message) return row;
  }
  return -1;
}

// `row` must be a valid table index; callers pass only results of MouseRowOf that are not
// negative, or 10..13.
data::MacroEvent MouseRowEvent(int row) {
  const data::MacroMouseRow& entry = data::MacroMouseTable()[static_cast<size_t>(row)];
  data::MacroEvent event;
  event.type = entry.p2 & 0x7F;
  event.button = entry.p1;
  event.down = (entry.p2 & kDownBit) != 0;
  return event;
}

// The language key that names an event: keyboard names for keys and modifiers, the macro mouse
// table's names for buttons and pointer moves. Empty when nothing names it.
std::string EventNameKey(const data::MacroEvent& event) {
  // This mirrors KeyEvent's split. Plain keys are table rows with p1 == 0 and p2 as the code;
  // modifiers are rows with p2 == 0 and p1 as the code. The first matching keyboard-type row wins.
  if (event.type == data::kEventKey || event.type == data::kEventModifier) {
    for (const data::CodeRow& row : data::KeyboardTable()) {
      if (row.type != data::kTypeKeyboard) continue;
      const bool match = event.type == data::kEventKey
                             ? row.p1 == 0 && row.p2 == event.button
                             : row.p2 == 0 && row.p1 == event.button;
      if (match) return row.name;
    }
    return {};
  }
  const auto table = data::MacroMouseTable();
  if (event.type == data::kEventMouseButton) {
    // Buttons take the name of the first of rows 0..9 whose p1 matches, so press and release of
    // one button resolve to the same name.
    for (int row = 0; row < 10; ++row) {
      if (table[static_cast<size_t>(row)].p1 == event.button) return table[static_cast<size_t>(row)].name;
    }
    return {};
  }
  // For moves the down flag picks the direction. X with down gives row 10 (left) and without gives
  // 11 (right); Y gives 12 (up) or 13 (down).
  if (event.type == data::kEventMoveX) return table[event.down ? 10 : 11].name;
  if (event.type == data::kEventMoveY) return table[event.down ? 12 : 13].name;
  return {};
}

bool IsMouseEvent(int type) {
  return type == data::kEventMouseButton || type == data::kEventMoveX || type == data::kEventMoveY;
}

bool IsMove(int type) { return type == data::kEventMoveX || type == data::kEventMoveY; }

}  // namespace

// The delay is written as a quoted string and clamped to kMaxMacroDelay, while Button and Type are
// bare numbers.
std::string MacroEventText(const data::MacroEvent& e) {
  // The styled form of the event object, as the macro file holds it (members in name order).
  std::string text = "{\n   \"Action\" : \"";
  text += e.down ? "down" : "up";
  text += "\",\n   \"Button\" : ";
  text += std::to_string(e.button);
  text += ",\n   \"Delay\" : \"";
  text += std::to_string(std::min(e.delay, data::kMaxMacroDelay));
  text += "\",\n   \"Type\" : ";
  text += std::to_string(e.type);
  text += "\n}\n";
  return text;
}

// ---------------------------------------------------------------------------------------------
// Rows

CMacroActionRowUI::CMacroActionRowUI(const data::MacroEvent& event, const std::string& nameKey)
    : event_(event) {
  // Every row gets the same name, so a lookup by "macro_action" finds row controls and never one
  // particular row.
  SetName(kRowName);
  SetFixedHeight(kRowHeight);
  SetChildPadding(kRowPadding);
  SetContextMenuUsed(true);
  auto* name = new ui::CLabelUI();
  name->ApplyAttributeList(IsMouseEvent(event.type) ? kMouseStyle : kKeyboardStyle);
  name->SetText(nameKey);
  name_ = name;
  action_ = new ui::CLabelUI();
  delay_ = new ui::CEditUI();
  delay_->SetName(kDelayCell);
  delay_->ApplyAttributeList(kDelayStyle);
  Add(name_);
  Add(action_);
  Add(delay_);
  // SetDelay runs last so the user data is built after the cell exists and holds the clamped
  // delay.
  ShowAction();
  SetDelay(event.delay);
}

std::string_view CMacroActionRowUI::GetClass() const { return "MacroActionRow"; }

void CMacroActionRowUI::ShowAction() {
  // Move rows show the distance (kept in `button`) as plain text. Button and key rows instead show
  // the resource text of the down or up style.
  if (IsMove(event_.type)) {
    action_->ApplyAttributeList(kTextStyle);
    action_->SetResourceText(false);
    action_->SetText(std::to_string(event_.button));
  } else {
    action_->ApplyAttributeList(event_.down ? kDownStyle : kUpStyle);
  }
}

// Reads the live cell text, so edits the user typed count even before Commit.
uint32_t CMacroActionRowUI::Delay() const { return ParseDelay(delay_->GetText()); }

void CMacroActionRowUI::SetDelay(uint32_t delay) {
  // The stored delay, the cell text and the user data stay equal after this call. For example,
  // 70000 becomes kMaxMacroDelay in all three.
  event_.delay = std::min(delay, data::kMaxMacroDelay);
  delay_->SetText(std::to_string(event_.delay));
  SetUserData(MacroEventText(event_));
}

data::MacroEvent CMacroActionRowUI::CurrentEvent() const {
  data::MacroEvent event = event_;
  event.delay = Delay();
  return event;
}

void CMacroActionRowUI::Replace(int type, int button, const std::string& nameKey) {
  event_.type = type;
  event_.button = button;
  name_->ApplyAttributeList(IsMouseEvent(type) ? kMouseStyle : kKeyboardStyle);
  name_->SetText(nameKey);
  ShowAction();
  // Uses CurrentEvent so the user data carries the delay typed in the cell, although event_.delay
  // itself stays as it was.
  SetUserData(MacroEventText(CurrentEvent()));
}

data::MacroEvent CMacroActionRowUI::Commit() {
  // Writes the parsed cell value back, so "0050" is shown again as "50" and event_ returns with
  // that delay.
  SetDelay(Delay());
  return event_;
}

// ---------------------------------------------------------------------------------------------
// Panel

CMacroControlUI::~CMacroControlUI() {
  // Pending scroll timers are removed so none fires for this control after it is gone.
  if (GetManager() != nullptr) GetManager()->KillTimers(this);
}

std::string_view CMacroControlUI::GetClass() const { return "MacroControlUI"; }

ui::CControlUI* CMacroControlUI::Find(const char* name) const {
  // Searches only below this panel and gives nullptr until the panel has a manager.
  return GetManager() != nullptr ? GetManager()->FindSubControlByName(const_cast<CMacroControlUI*>(this), name)
                                 : nullptr;
}

void CMacroControlUI::Bind() {
  // Runs once after a manager exists. Controls that are missing stay nullptr and are not searched
  // again, so later methods test each pointer.
  if (bound_ || GetManager() == nullptr) return;
  names_ = dynamic_cast<ui::CListUI*>(Find(kNameList));
  actions_ = dynamic_cast<ui::CListUI*>(Find(kActionList));
  nameEdit_ = dynamic_cast<ui::CEditUI*>(Find(kNameEdit));
  constantEdit_ = dynamic_cast<ui::CEditUI*>(Find(kConstantEdit));
  constantCheck_ = dynamic_cast<ui::COptionUI*>(Find(kConstantCheck));
  startBtn_ = Find(kStartBtn);
  stopBtn_ = Find(kStopBtn);
  bound_ = true;
}

void CMacroControlUI::DoEvent(ui::TEventUI& event) {
  if (event.Type == ui::UiEvent::kTimer && event.wParam == kMacroScrollTimer) {
    GetManager()->KillTimer(this, kMacroScrollTimer);
    if (actions_ != nullptr && actions_->GetCurSel() >= 0) actions_->EnsureVisible(actions_->GetCurSel());
    return;
  }
  CHorizontalLayoutUI::DoEvent(event);
}

void CMacroControlUI::InitMacroPanel(const std::string& libraryFolder) {
  Bind();
  // The library is replaced before loading, so a panel reused for another device reads the new
  // folder.
  library_ = data::MacroLibrary(libraryFolder);
  LoadMacroLibrary();
}

// --- library -----------------------------------------------------------------------------------

void CMacroControlUI::LoadMacroLibrary() {
  Bind();
  library_.Load();
  if (names_ != nullptr) {
    names_->RemoveAll();
    for (const data::MacroInfo& macro : library_.macros()) {
      auto* item = new ui::CListLabelElementUI();
      item->SetText(macro.name);
      // The guid is kept in the item's user data. The list position is the index passed to the
      // library calls.
      item->SetUserData(macro.guid);
      item->SetFixedHeight(kRowHeight);
      names_->Add(item);
    }
  }
  // The list was just rebuilt without a selection, so this clears the rows and disables the macro
  // controls.
  SelectMacro();
}

int CMacroControlUI::SelectedMacro() const { return names_ != nullptr ? names_->GetCurSel() : -1; }

int CMacroControlUI::MacroCount() const { return names_ != nullptr ? names_->GetCount() : 0; }

std::string CMacroControlUI::AddMacro() {
  const std::string name = library_.AddMacro();
  // An empty name means the library refused the macro; the list is left unchanged.
  if (name.empty() || names_ == nullptr) return name;
  auto* item = new ui::CListLabelElementUI();
  item->SetText(name);
  item->SetUserData(library_.macros().back().guid);
  item->SetFixedHeight(kRowHeight);
  names_->Add(item);
  // The new macro is always last because library_.macros().back() supplied its guid above.
  names_->SelectItem(names_->GetCount() - 1, false, false);
  SelectMacro();
  return name;
}

std::string CMacroControlUI::EditedName() const { return nameEdit_ != nullptr ? nameEdit_->GetText() : std::string(); }

data::RenameResult CMacroControlUI::RenameMacro() {
  const int index = SelectedMacro();
  if (index < 0) return data::kRenameFailed;
  const std::string name = EditedName();
  const data::RenameResult result = library_.RenameMacro(index, name);
  // Only a done rename touches the list and clears the edit. Other results go back to the caller
  // to report.
  if (result == data::kRenameDone) {
    names_->GetItemAt(index)->SetText(name);
    nameEdit_->SetText("");
  }
  return result;
}

void CMacroControlUI::RemoveMacroItem(int index) {
  if (names_ == nullptr || index < 0 || index >= names_->GetCount()) return;
  names_->RemoveAt(index);
  // The caller has already deleted the macro, so the library is reread to match the list. Item 0,
  // or nothing when the list is empty, is selected next.
  library_.Load();
  names_->SelectItem(names_->GetCount() > 0 ? 0 : -1, false, false);
  if (actions_ != nullptr) actions_->RemoveAll();
  SelectMacro();
}

std::string CMacroControlUI::ImportMacro(const std::string& path) {
  const int index = library_.ImportMacro(path);
  if (index < 0) return {};
  // The whole list is rebuilt so item positions match the library's order before selecting the
  // imported index.
  LoadMacroLibrary();
  names_->SelectItem(index, false, false);
  SelectMacro();
  return library_.macros()[static_cast<size_t>(index)].name;
}

bool CMacroControlUI::ExportMacro(const std::string& path) {
  const int index = SelectedMacro();
  return index >= 0 && library_.ExportMacro(index, path);
}

// --- the selected macro -------------------------------------------------------------------------

void CMacroControlUI::EnableMacroControls(bool enabled) {
  for (const char* name : kMacroControls) {
    if (ui::CControlUI* control = Find(name)) control->SetEnabled(enabled);
  }
}

void CMacroControlUI::SelectMacro() {
  Bind();
  const int index = SelectedMacro();
  EnableMacroControls(index >= 0);
  if (index < 0) {
    if (actions_ != nullptr) actions_->RemoveAll();
    return;
  }
  // A macro file that fails to load shows as an empty row list instead of keeping the previous
  // macro's rows.
  ShowRows(library_.LoadMacro(index).value_or(std::vector<data::MacroEvent>{}));
}

void CMacroControlUI::ReloadMacro() { SelectMacro(); }

CMacroActionRowUI* CMacroControlUI::MakeRow(const data::MacroEvent& event) {
  return new CMacroActionRowUI(event, EventNameKey(event));
}

void CMacroControlUI::ShowRows(const std::vector<data::MacroEvent>& events) {
  if (actions_ == nullptr) return;
  actions_->RemoveAll();
  for (const data::MacroEvent& event : events) actions_->Add(MakeRow(event));
}

bool CMacroControlUI::SaveMacro() {
  const int index = SelectedMacro();
  if (index < 0 || actions_ == nullptr) return false;
  std::vector<data::MacroEvent> events;
  // Each row commits its cell first, so the file holds the normalized delays shown after the save.
  events.reserve(static_cast<size_t>(RowCount()));
  for (int i = 0; i < RowCount(); ++i) {
    if (CMacroActionRowUI* row = Row(i)) events.push_back(row->Commit());
  }
  return library_.SaveMacro(index, events);
}

// --- rows ----------------------------------------------------------------------------------------

int CMacroControlUI::RowCount() const { return actions_ != nullptr ? actions_->GetCount() : 0; }

int CMacroControlUI::SelectedRow() const { return actions_ != nullptr ? actions_->GetCurSel() : -1; }

CMacroActionRowUI* CMacroControlUI::Row(int index) const {
  if (actions_ == nullptr || index < 0 || index >= actions_->GetCount()) return nullptr;
  return dynamic_cast<CMacroActionRowUI*>(actions_->GetItemAt(index));
}

std::vector<data::MacroEvent> CMacroControlUI::Events() const {
  std::vector<data::MacroEvent> events;
  for (int i = 0; i < RowCount(); ++i) {
    if (CMacroActionRowUI* row = Row(i)) events.push_back(row->CurrentEvent());
  }
  return events;
}

CMacroActionRowUI* CMacroControlUI::InsertRow(int index, const data::MacroEvent& event) {
  CMacroActionRowUI* row = MakeRow(event);
  actions_->AddAt(row, index);
  return row;
}

void CMacroControlUI::MoveRow(int from, int to) {
  CMacroActionRowUI* row = Row(from);
  if (row == nullptr || to < 0 || to >= RowCount() || from == to) return;
  // The row is detached without being destroyed and put back as the same object. `to` counts
  // positions after the removal, which is why it may reach RowCount() - 1.
  actions_->RemoveAt(from, /*doNotDestroy=*/true);
  actions_->AddAt(row, to);
  actions_->SelectItem(to, false, false);
}

void CMacroControlUI::MoveRowToTop() { MoveRow(SelectedRow(), 0); }
void CMacroControlUI::MoveRowToBottom() { MoveRow(SelectedRow(), RowCount() - 1); }
void CMacroControlUI::MoveRowUp() { MoveRow(SelectedRow(), SelectedRow() - 1); }
void CMacroControlUI::MoveRowDown() {
  if (SelectedRow() >= 0) MoveRow(SelectedRow(), SelectedRow() + 1);
}

void CMacroControlUI::DeleteRow() {
  const int index = SelectedRow();
  if (index >= 0) actions_->RemoveAt(index);
}

void CMacroControlUI::DeleteAllRows() {
  if (actions_ != nullptr) actions_->RemoveAll();
}

// --- recording -----------------------------------------------------------------------------------

bool CMacroControlUI::ConstantDelayChosen() const {
  return constantCheck_ != nullptr && constantCheck_->IsSelected();
}

void CMacroControlUI::StartRecording(int timing) {
  Bind();
  timing_ = timing;
  lastTick_ = ui::LoopNow();
  recordedThisRun_ = false;
  // A key or button still held when the last recording ended must not hide the first event.
  lastKey_ = -1;
  lastSingleKey_ = -1;
  lastMouse_ = 0;
  if (timing == kTimingConstant && constantEdit_ != nullptr) {
    // The typed constant is normalized once per recording. "0050" becomes 50, and because the text
    // differs the edit is rewritten as "50".
    const uint32_t typed = ParseDelay(constantEdit_->GetText());
    if (typed != constantDelay_ || constantEdit_->GetText() != std::to_string(typed)) {
      constantDelay_ = typed;
      constantEdit_->SetText(std::to_string(typed));
    }
  }
  for (const char* name : kRecordingLocked) {
    if (ui::CControlUI* control = Find(name)) control->SetEnabled(false);
  }
  if (actions_ != nullptr) actions_->SetEnabled(false);
  if (startBtn_ != nullptr) startBtn_->SetVisible(false);
  if (stopBtn_ != nullptr) stopBtn_->SetVisible(true);
  recording_ = true;
}

void CMacroControlUI::StopRecording() {
  for (const char* name : kRecordingLocked) {
    if (ui::CControlUI* control = Find(name)) control->SetEnabled(true);
  }
  if (actions_ != nullptr) actions_->SetEnabled(true);
  if (stopBtn_ != nullptr) stopBtn_->SetVisible(false);
  if (startBtn_ != nullptr) startBtn_->SetVisible(true);
  // What needs a macro follows the selection again (the name tab re-enabled all of it).
  EnableMacroControls(SelectedMacro() >= 0);
  recording_ = false;
}

uint32_t CMacroControlUI::MeasureDelay() {
  switch (timing_) {
    case kTimingRecord: {
      const uint64_t now = ui::LoopNow();
      // If the loop clock is behind lastTick_, elapsed is 0 instead of wrapping. The value is
      // capped at kMaxMacroDelay.
      const uint64_t elapsed = now - std::min(now, lastTick_);
      lastTick_ = now;
      return static_cast<uint32_t>(std::min<uint64_t>(elapsed, data::kMaxMacroDelay));
    }
    case kTimingConstant:
      return constantDelay_;
    default:
      return 0;
  }
}

bool CMacroControlUI::PlaceRecorded(MacroPlacement placement, data::MacroEvent event,
                                    const std::string& nameKey) {
  if (actions_ == nullptr || SelectedMacro() < 0) return false;
  const int count = RowCount();
  const int selected = SelectedRow();
  if (placement != MacroPlacement::kAppend && selected < 0) return false;
  if (placement == MacroPlacement::kSingle) {
    // In single mode the selected row only changes its key or button; no timing, count limit or
    // delay applies.
    Row(selected)->Replace(event.type, event.button, nameKey);
    return true;
  }
  if (count >= data::kMaxMacroEvents) return false;
  // Always measured, even when the pause is not used, so lastTick_ moves forward with every placed
  // event.
  const uint32_t pause = MeasureDelay();
  // In record mode a new row starts at 0 and gets its real delay when the next event arrives. In
  // constant mode it starts at the constant.
  event.delay = timing_ == kTimingConstant ? constantDelay_ : 0;
  // The pause since the previous event belongs on the row just before the insertion point. With 3
  // rows appended, at = 3 and pauseRow = 2; with kBefore on selected row 1, at = 1 and pauseRow =
  // 0.
  int at = count;
  int pauseRow = count - 1;
  if (placement == MacroPlacement::kBefore) {
    at = selected;
    pauseRow = selected - 1;
  } else if (placement == MacroPlacement::kAfter) {
    at = selected + 1;
    pauseRow = selected;
  }
  // A row inserted at the top has nothing before it to wait after, so its delay is 0.
  if (at == 0) event.delay = 0;
  // Skipped for the first event of a run, so the pause since StartRecording never overwrites an
  // existing row's delay.
  if (recordedThisRun_ && pauseRow >= 0) Row(pauseRow)->SetDelay(pause);
  actions_->AddAt(new CMacroActionRowUI(event, nameKey), at);
  // Before: the selected row moved down with the insertion and stays selected.
  actions_->SelectItem(placement == MacroPlacement::kBefore ? selected + 1 : at, false, false);
  recordedThisRun_ = true;
  StartScrollTimer();
  return true;
}

void CMacroControlUI::StartScrollTimer() {
  // DoEvent kills this timer on its first tick, so each start yields one scroll to the selected
  // row.
  if (GetManager() != nullptr) GetManager()->SetTimer(this, kMacroScrollTimer, kMacroScrollDelayMs);
}

void CMacroControlUI::KeyEvent(MacroPlacement placement, uint32_t message, uint32_t scanCode,
                               uint32_t flags) {
  const bool down = message == kKeyDown || message == kSysKeyDown;
  const bool up = message == kKeyUp || message == kSysKeyUp;
  if ((!down && !up) || scanCode > 0xFF) return;
  const bool extended = (flags & 0x01) != 0;
  // The extended flag is folded in as 0x100, so scan code 0x1D with the extended flag gives key
  // 0x11D, distinct from plain 0x1D.
  const int key = static_cast<int>(scanCode) | (extended ? 0x100 : 0);
  int& memory = placement == MacroPlacement::kSingle ? lastSingleKey_ : lastKey_;
  if (down) {
    // Repeated downs of the key already held are dropped. A release clears the memory only when it
    // is for that same key.
    if (memory == key) return;  // auto-repeat of the held key
    memory = key;
  } else if (memory == key) {
    memory = -1;
  }
  // The memory is updated before this lookup, so keys with no table row still count for repeat
  // detection.
  const int row = data::FindCapturedKey(static_cast<uint8_t>(scanCode), extended);
  if (row < 0) return;
  const data::CodeRow& entry = data::KeyboardTable()[static_cast<size_t>(row)];
  data::MacroEvent event;
  event.down = down;
  // A row with p2 records as a plain key; a row with only p1 records as a modifier; a row with
  // neither is dropped.
  if (entry.p2 != 0) {
    event.type = data::kEventKey;
    event.button = entry.p2;
  } else if (entry.p1 != 0) {
    event.type = data::kEventModifier;
    event.button = entry.p1;
  } else {
    return;
  }
  PlaceRecorded(placement, event, entry.name);
}

bool CMacroControlUI::InsideStopButton(ui::Point screen) const {
  if (stopBtn_ == nullptr || GetManager() == nullptr || GetManager()->GetWindow() == nullptr) return false;
  // The button was shown when the recording started; it is where the user sees it.
  if (GetManager()->IsUpdateNeeded()) GetManager()->UpdateLayout();
  const ui::Rect client = GetManager()->GetWindow()->GetWindowRect();
  const ui::Rect button = stopBtn_->GetPos();
  // The screen point is made window-relative by subtracting the window's top-left. The test is
  // half-open, so the right and bottom edges fall outside.
  const ui::Point local{screen.x - client.left, screen.y - client.top};
  return local.x >= button.left && local.x < button.right && local.y >= button.top &&
         local.y < button.bottom;
}

void CMacroControlUI::MouseEvent(MacroPlacement placement, uint32_t message, uint32_t mouseData,
                                 ui::Point screen) {
  const int row = MouseRowOf(message, mouseData);
  if (row < 0) return;
  // The same message twice in a row, such as two downs without an up, is ignored. Since a
  // different message resets this, alternate presses and releases all pass.
  if (message == lastMouse_) return;  // a second down or up in a row
  lastMouse_ = message;
  // Clicks with the left button on the stop button are not recorded. lastMouse_ has already been
  // updated, so the next left message is still compared against it.
  if ((message == kLeftDown || message == kLeftUp) && InsideStopButton(screen)) return;
  PlaceRecorded(placement, MouseRowEvent(row), data::MacroMouseTable()[static_cast<size_t>(row)].name);
}

void CMacroControlUI::InsertMouseRow(uint32_t message, int which) {
  if (actions_ == nullptr || SelectedMacro() < 0 || RowCount() >= data::kMaxMacroEvents) return;
  data::MacroEvent event;
  if (message == kPointerMove) {
    if (which < 0 || which > 3) return;
    event = MouseRowEvent(kFirstMoveRow + which);
    ui::CControlUI* field = Find(kMoveFields[which]);
    // The distance is read from the matching field and capped at 255; a missing field gives 0.
    event.button = field != nullptr ? static_cast<int>(std::min<uint32_t>(ParseDelay(field->GetText()), 255)) : 0;
  } else {
    // For the extra buttons the mouse data is built with the button in the high word: which 0
    // gives forward, anything else gives back.
    const int row = MouseRowOf(message, message == kXButtonDown || message == kXButtonUp
                                            ? (which == 0 ? kForwardButton : kBackButton) << 16
                                            : 0);
    if (row < 0) return;
    event = MouseRowEvent(row);
  }
  // Inserted rows always take the constant delay, whatever the timing mode.
  event.delay = constantDelay_;
  const int selected = SelectedRow();
  // An empty list inserts at 0, no selection puts the row after the first, and otherwise it goes
  // after the selection. With 5 rows and row 2 selected, at = 3.
  const int at = RowCount() == 0 ? 0 : (selected < 0 ? 1 : selected + 1);
  InsertRow(at, event);
  actions_->SelectItem(at, false, false);
}

ui::CControlUI* CreateMacroControl() { return new CMacroControlUI(); }

}  // namespace editors
