// CMacroControlUI: the macro editor of the keyboard and mouse pages. It shows the device's macro
// library as a name list and the selected macro's events as rows ("macro_action": event name,
// press or release, and an editable delay "macro_delay"), records captured keys and mouse
// buttons into the rows, inserts, moves and deletes rows, and saves the macro file.
//
// It handles no notification itself except its scroll timer: the main window routes the panel's
// controls, its row menu and the capture's macro messages to the operations below, and the page
// gives it the library folder through its link (IMacroPanel).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/macro_store.h"
#include "devices/panel_links.h"
#include "ui/container.h"
#include "ui/list.h"
#include "ui/types.h"

namespace ui {
class CEditUI;
class COptionUI;
}  // namespace ui

namespace editors {

// Where a recorded event goes (the capture mode decides).
enum class MacroPlacement {
  kAppend,  // after the last row
  kBefore,  // at the selected row, which moves down and stays selected
  kAfter,   // after the selected row
  kSingle,  // replaces the key or button of the selected row
};

// Recording timing: the measured pause, the constant delay, or none.
enum MacroTiming : int { kTimingRecord = 1, kTimingConstant = 2, kTimingIgnore = 3 };

inline constexpr uint32_t kMacroScrollTimer = 4101;
inline constexpr uint32_t kMacroScrollDelayMs = 50;
inline constexpr uint32_t kDefaultConstantDelay = 50;

// The event a row stands for, as its user data holds it (the styled JSON of the macro file).
std::string MacroEventText(const data::MacroEvent& event);

// One row of the action list; the event without its delay, which the row's "macro_delay" cell
// holds.
class CMacroActionRowUI : public ui::CListContainerElementUI {
 public:
  CMacroActionRowUI(const data::MacroEvent& event, const std::string& nameKey);
  std::string_view GetClass() const override;

  const data::MacroEvent& Event() const { return event_; }
  // The event with the cell's delay (an empty or unreadable cell counts as 0; above 65535 as
  // 65535).
  data::MacroEvent CurrentEvent() const;
  uint32_t Delay() const;
  void SetDelay(uint32_t delay);
  // Replaces key or button and the name, keeping action and delay.
  void Replace(int type, int button, const std::string& nameKey);
  // The cell shows its value as decimal text and the user data follows the event.
  data::MacroEvent Commit();
  ui::CEditUI* DelayCell() const { return delay_; }

 private:
  void ShowAction();
  data::MacroEvent event_;
  ui::CControlUI* name_ = nullptr;
  ui::CControlUI* action_ = nullptr;
  ui::CEditUI* delay_ = nullptr;
};

class CMacroControlUI : public ui::CHorizontalLayoutUI, public devices::IMacroPanel {
 public:
  CMacroControlUI() = default;
  ~CMacroControlUI() override;
  std::string_view GetClass() const override;
  // The scroll timer (4101).
  void DoEvent(ui::TEventUI& event) override;

  // --- IMacroPanel
  void InitMacroPanel(const std::string& libraryFolder) override;

  // --- the library
  // Reads the library and fills the name list (nothing selected, no rows).
  void LoadMacroLibrary();
  data::MacroLibrary& Library() { return library_; }
  // A new macro, appended and selected; its name, or "" when the library is full.
  std::string AddMacro();
  // Renames the selected macro to the text of "macro_edit_macroname" (cleared after a
  // successful rename).
  data::RenameResult RenameMacro();
  std::string EditedName() const;
  // The list after macro `index` was deleted (by the caller, with its fix-up): the item goes,
  // the rows are cleared and item 0 is selected.
  void RemoveMacroItem(int index);
  // Imports a macro file as a new macro (selected); its name or "".
  std::string ImportMacro(const std::string& path);
  bool ExportMacro(const std::string& path);
  int SelectedMacro() const;
  int MacroCount() const;

  // --- the selected macro
  // Loads the selected macro's rows (no selection: no rows) and enables what needs a macro.
  void SelectMacro();
  // Writes the rows to the selected macro's file; false without a macro or when not written.
  bool SaveMacro();
  // Drops unsaved rows: the macro is read again from its file.
  void ReloadMacro();

  // --- recording
  void StartRecording(int timing);
  void StopRecording();
  bool IsRecording() const { return recording_; }
  // "macro_check_time": record the constant delay instead of the measured one.
  bool ConstantDelayChosen() const;
  uint32_t ConstantDelay() const { return constantDelay_; }
  // A captured key (keyboard message 256/257/260/261, set-1 scan code, flags with bit 0 the
  // extended flag) and a captured mouse button (mouse message, mouse data, screen position).
  void KeyEvent(MacroPlacement placement, uint32_t message, uint32_t scanCode, uint32_t flags);
  void MouseEvent(MacroPlacement placement, uint32_t message, uint32_t mouseData, ui::Point screen);
  // A button row (message of the macro mouse table; which = 0 forward, 1 back for the extra
  // buttons) or a pointer move (message 0x0200; which = 0 left, 1 right, 2 up, 3 down) after
  // the selected row, without recording.
  void InsertMouseRow(uint32_t message, int which);

  // --- rows
  void MoveRowToTop();
  void MoveRowToBottom();
  void MoveRowUp();
  void MoveRowDown();
  void DeleteRow();
  void DeleteAllRows();
  int RowCount() const;
  int SelectedRow() const;
  CMacroActionRowUI* Row(int index) const;
  // The rows' events with the delays their cells hold.
  std::vector<data::MacroEvent> Events() const;
  ui::CListUI* ActionList() const { return actions_; }

 private:
  void Bind();
  void EnableMacroControls(bool enabled);
  CMacroActionRowUI* MakeRow(const data::MacroEvent& event);
  CMacroActionRowUI* InsertRow(int index, const data::MacroEvent& event);
  void ShowRows(const std::vector<data::MacroEvent>& events);
  void MoveRow(int from, int to);
  // The pause before an event arriving now, by the timing mode.
  uint32_t MeasureDelay();
  // Puts a recorded event in its place; false when the placement does not take it.
  bool PlaceRecorded(MacroPlacement placement, data::MacroEvent event, const std::string& nameKey);
  void StartScrollTimer();
  bool InsideStopButton(ui::Point screen) const;
  ui::CControlUI* Find(const char* name) const;

  ui::CListUI* names_ = nullptr;
  ui::CListUI* actions_ = nullptr;
  ui::CEditUI* nameEdit_ = nullptr;
  ui::CEditUI* constantEdit_ = nullptr;
  ui::COptionUI* constantCheck_ = nullptr;
  ui::CControlUI* startBtn_ = nullptr;
  ui::CControlUI* stopBtn_ = nullptr;
  bool bound_ = false;

  data::MacroLibrary library_{std::string()};
  int timing_ = kTimingRecord;
  uint32_t constantDelay_ = kDefaultConstantDelay;
  uint64_t lastTick_ = 0;
  bool recording_ = false;
  bool recordedThisRun_ = false;
  // Last key pressed (scan code | extended << 8; -1 none), for recording and for single-row
  // replacing; last mouse message recorded (0 none).
  int lastKey_ = -1;
  int lastSingleKey_ = -1;
  uint32_t lastMouse_ = 0;
};

ui::CControlUI* CreateMacroControl();

}  // namespace editors
