// The main window's named commands: one table from (notification type, control name) to the
// command, which each editor's group of commands extends as the editor joins the program
// (AddKeyAssignCommands, ...). The table is the main window's handler for the command and key
// assignment subsystems (main_parts.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/main_parts.h"
#include "ui/message_loop.h"
#include "ui/notify.h"

namespace devices {
class CTarvolenUSBDevice;
}
namespace editors {
class CMacroControlUI;
}

namespace app {

class CMainWnd;

// What a command is given: the main window, the notification, the current device (nullptr when no
// device page is shown) and, for a numbered family ("key_" n), the number.
struct CommandContext {
  CMainWnd* wnd;
  ui::TNotifyUI& msg;
  devices::CTarvolenUSBDevice* device;
  int number = -1;
};
using Command = std::function<void(CommandContext& context)>;

class CommandTable {
 public:
  // The command for notifications of `type` from the control named `name`.
  void Add(ui::NotifyType type, std::string name, Command command);
  // The same for every control named `prefix` + a decimal number.
  void AddNumbered(ui::NotifyType type, std::string prefix, Command command);
  // Runs the matching command; false when none matches.
  bool Dispatch(CMainWnd* wnd, ui::TNotifyUI& msg, devices::CTarvolenUSBDevice* device) const;
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    ui::NotifyType type;
    std::string name;
    bool numbered;
    Command command;
  };
  std::vector<Entry> entries_;
};

class MainCommands : public IMainWindowPart {
 public:
  // The table with every command group of the program.
  MainCommands();
  CommandTable& Table() { return table_; }
  bool OnNotify(CMainWnd& wnd, ui::TNotifyUI& msg, devices::CTarvolenUSBDevice* device) override;
  // The capture's single-key message goes to the key assignment editor.
  bool OnMessage(CMainWnd& wnd, uint32_t message, ui::WParam wParam, ui::LParam lParam,
                 ui::LResult* result) override;
  void OnKeyEditorButtons(CMainWnd& wnd, bool enableButtons) override;
  void OnInit(CMainWnd& wnd) override;
  void OnOfferedPagesBuilt(CMainWnd& wnd) override;
  // The macro row menu's items, and macro recording (macro_commands.cpp).
  bool OnMenuCommand(CMainWnd& wnd, const std::string& name) override;
  void OnMacroRecordingStart(CMainWnd& wnd, int timingOption) override;
  void OnMacroRecordingStop(CMainWnd& wnd) override;
  void OnMacroRecordingStore(CMainWnd& wnd) override;
  // The lighting panels' same-mode button is offered while more than one device is shown.
  void OnShownTabsChanged(CMainWnd& wnd, int shownTabs) override;
  void OnTimer(CMainWnd& wnd, uint32_t id) override;

 private:
  CommandTable table_;
  // The macro editor of the recording that runs (nullptr: none).
  editors::CMacroControlUI* recordingPanel_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Operations several commands share.

// The translated "message_text_16" with the number put in place of its "%d".
std::string MacroOverflowText(int count);
// Lists the macros the device's keys use and uploads them. A result other than 0 and -1 shows
// the "message_text_16" text with that number and stops (false). -1 shows "message_text_7" and
// goes on. Then the profile's key table is written (true). Without a device nothing is done
// (true). Messages are owned by `owner` at its DPI. (The profile switch and reset upload so.)
bool UploadMacrosAndKeyTable(ui::WindowHandle owner, int dpi, devices::CTarvolenUSBDevice* device);
// UploadMacrosAndKeyTable, and when it went on the profile is saved.
bool UploadMacrosWithReport(ui::WindowHandle owner, int dpi, devices::CTarvolenUSBDevice* device);
// The same over the main window; when it went on, switching is enabled again and the key
// editor's buttons rest (SetSwitchingEnabled(false, true)).
bool UploadMacrosWithReport(CMainWnd& wnd, devices::CTarvolenUSBDevice* device);

// The command groups.
void AddKeyAssignCommands(CommandTable& table);
void AddLightingCommands(CommandTable& table);
void AddMacroCommands(CommandTable& table);

// The macro editor's side of input capture and of the row menu: a captured key or mouse button
// of a macro-recording message (true when `message` is one), and the row menu's items (true
// when `name` is one).
bool OnMacroCaptureMessage(CMainWnd& wnd, uint32_t message, ui::WParam wParam, ui::LParam lParam);
bool OnMacroMenuCommand(CMainWnd& wnd, const std::string& name);
void AddProfileCommands(CommandTable& table);

// The profile panel of a page: pointed at the device's files and filled (page building).
void InitProfilePanel(devices::CTarvolenUSBDevice& device);
// Timer 1055: the profile chosen last in the panel's list becomes the device's profile.
void SwitchToChosenProfile(CMainWnd& wnd, devices::CTarvolenUSBDevice* device);

// The key assignment editor's side of input capture: a captured key (the capture's single-key
// message; true when `message` is that message), the editor's buttons as capture switching sets
// them, and the key box's tip (keys of the whole desktop or of our own window only).
bool OnCapturedKeyMessage(CMainWnd& wnd, uint32_t message, ui::WParam wParam, ui::LParam lParam);
void EnableKeyEditorButtons(CMainWnd& wnd, bool enable);
void InitKeyEditors(CMainWnd& wnd);
// The lighting panels: each device's mode list, its kind's layout and its current settings.
void InitLightEditors(CMainWnd& wnd);
void ShowSameModeButtons(CMainWnd& wnd, int shownTabs);

}  // namespace app
