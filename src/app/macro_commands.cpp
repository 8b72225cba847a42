// The macro editor's commands: the macro library (add, rename, delete with the renumbering of
// every profile's macro keys, import, export), the rows (save, reload, move, delete, inserted
// mouse rows and pointer moves), the row menu, and recording through input capture with the
// capture's macro messages.
#include <algorithm>

#include "app/main_commands.h"
#include "app/main_wnd.h"
#include "data/profile_data.h"
#include "data/profile_list.h"
#include "devices/device_object.h"
#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"
#include "editors/key_set_control.h"
#include "editors/macro_control.h"
#include "hook/device_hook.h"
#include "shell/file_dialogs.h"
#include "shell/msg_wnd.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace app {
namespace {

using editors::CMacroControlUI;
using editors::MacroPlacement;
using ui::NotifyType;

// The backslashes in this path become forward slashes in RowMenu before the menu is created.
constexpr char kRowMenuFile[] = "XML\\Menus\\macro_action_menu.xml";
// This is a language-text key, not the message itself. The message box looks the text up;
// RenameCommand shows it when a rename is refused.
constexpr char kNameMessage[] = "message_text_5";
constexpr char kDeleteQuestion[] = "message_text_4";
// This is the message stored in the pointer-move row that the four insert buttons add.
constexpr uint32_t kPointerMove = 0x0200;

// A missing device, or a panel that is not a macro editor, both give nullptr. That way every
// command needs only one pointer test.
CMacroControlUI* PanelOf(devices::CTarvolenUSBDevice* device) {
  return device != nullptr ? dynamic_cast<CMacroControlUI*>(device->GetMacroPanel()) : nullptr;
}

// This works like PanelOf, for the page's key assignment editor. A missing editor just skips the
// name-list updates.
editors::CKeySetControlUI* KeyPanelOf(devices::CTarvolenUSBDevice* device) {
  return device != nullptr ? dynamic_cast<editors::CKeySetControlUI*>(device->GetKeyPanel())
                           : nullptr;
}

// A command on the current page's macro editor.
template <typename Action>
Command OnPanel(Action action) {
  // The action is captured by value. The command does nothing when the current page has no macro
  // editor.
  return [action](CommandContext& c) {
    if (CMacroControlUI* panel = PanelOf(c.device)) action(*panel);
  };
}

// --- recording ------------------------------------------------------------------------------

// The timing of "record the delays": the constant delay when the editor is set to it.
int RecordTiming(CMacroControlUI& panel) {
  // RecordTiming serves the start button and the menu items whose timing is 0.
  return panel.ConstantDelayChosen() ? editors::kTimingConstant : editors::kTimingRecord;
}

void StartRecording(CMainWnd& wnd, CMacroControlUI* panel, int timing, int32_t mode) {
  // No capture starts without a selected macro (index below 0) or while one is already recording.
  // Capture is started through the main window, not on the panel.
  if (panel == nullptr || panel->SelectedMacro() < 0 || panel->IsRecording()) return;
  wnd.StartMacroCapture(timing, mode);
}

void StartCommand(CommandContext& c) {
  CMacroControlUI* panel = PanelOf(c.device);
  // The start button always records in the CAPTURE_KBMACRO mode. The timing comes from the
  // editor's constant-delay option.
  if (panel != nullptr) StartRecording(*c.wnd, panel, RecordTiming(*panel), hook::CAPTURE_KBMACRO);
}

void StopCommand(CommandContext& c) {
  CMacroControlUI* panel = PanelOf(c.device);
  // The stop button stops nothing unless the current editor reports a recording.
  if (panel != nullptr && panel->IsRecording()) c.wnd->StopMacroCapture();
}

// --- library --------------------------------------------------------------------------------

void ShowMessage(CMainWnd& wnd, const char* key, int buttons = shell::kMessageOk,
                 bool owned = true) {
  // When owned is false, the box gets a null owner window. `key` is passed through as the text
  // key; the buttons default to OK alone.
  shell::ShowMessageBox(owned ? wnd.GetHWND() : ui::kNullWindow, std::string(), key, wnd.ChosenDpi(),
                        true, buttons);
}

void AddCommand(CommandContext& c) {
  CMacroControlUI* panel = PanelOf(c.device);
  if (panel == nullptr) return;
  // An empty name means no macro was added, so neither the key editor nor the device name lists
  // are touched.
  const std::string name = panel->AddMacro();
  if (name.empty()) return;
  // The key editor's macro name list gets the new name too, then the device reloads its name
  // lists.
  if (editors::CKeySetControlUI* keys = KeyPanelOf(c.device)) keys->AddMacroName(name);
  c.device->LoadNameLists();
}

void RenameCommand(CommandContext& c) {
  CMacroControlUI* panel = PanelOf(c.device);
  if (panel == nullptr || panel->SelectedMacro() < 0) return;
  // The index and the typed name are read before RenameMacro runs. The key editor then renames the
  // same entry to exactly that text.
  const int index = panel->SelectedMacro();
  const std::string name = panel->EditedName();
  if (panel->RenameMacro() != data::kRenameDone) {
    // Empty, blank or the name of another macro.
    ShowMessage(*c.wnd, kNameMessage, shell::kMessageOk, /*owned=*/false);
    return;
  }
  if (editors::CKeySetControlUI* keys = KeyPanelOf(c.device)) keys->RenameMacroName(index, name);
  c.device->LoadNameLists();
  c.device->RefreshPage();
}

// Deletes the selected macro: keys of every profile that use it go back to their default, keys
// of later macros follow the renumbering; nothing changes unless both questions are answered OK.
void DeleteCommand(CommandContext& c) {
  CMacroControlUI* panel = PanelOf(c.device);
  if (panel == nullptr || panel->SelectedMacro() < 0) return;
  const int index = panel->SelectedMacro();
  // The page's working key table takes part in the fix-up like the stored profiles: on the
  // keyboard's and on the mouse's page alike.
  auto* keyboard = dynamic_cast<devices::CTarvolenKeyboardDevice*>(c.device);
  auto* mouse = dynamic_cast<devices::CTarvolenMouseDevice*>(c.device);
  // This is a copy of the page's working key table: the keyboard's, else the mouse's, else empty.
  // The fix-up edits the copy, which is only put back when the deletion reports it changed.
  std::vector<data::KeyEntry> working = keyboard != nullptr ? keyboard->WorkingKeys()
                                        : mouse != nullptr  ? mouse->WorkingKeys()
                                                            : std::vector<data::KeyEntry>{};
  const std::string folder = c.device->UserDataFolder();
  data::ProfileList profiles(folder, c.device->DefaultDataPath());
  const int count = profiles.LoadList();
  std::vector<std::string> others;
  // Every listed profile except the selected one goes into `others`. For example, with three
  // profiles and index 1 selected, the paths of 0 and 2 are collected.
  for (int i = 0; i < count; ++i) {
    if (i != profiles.Selected()) others.push_back(profiles.PathOf(i));
  }
  data::CKeyboardProfiledata second;
  CMainWnd& wnd = *c.wnd;
  const data::MacroDeletion deletion = data::DeleteMacroWithFixup(
      &panel->Library(), index, &working, others, &second, [&wnd](const std::string& key) {
        const int answer = shell::ShowMessageBox(wnd.GetHWND(), std::string(), key, wnd.ChosenDpi(),
                                                 true, shell::kMessageOkCancel);
        return answer == 1 ? data::Answer::kOk : data::Answer::kCancel;
      });
  // When the deletion did not happen, the panel, the name lists and the keys stay as they were.
  if (!deletion.deleted) return;
  panel->RemoveMacroItem(index);
  if (editors::CKeySetControlUI* keys = KeyPanelOf(c.device)) keys->RemoveMacroName(index);
  c.device->LoadNameLists();
  // If the working table is unchanged, or the page is neither a keyboard nor a mouse, the command
  // stops here. No key write and no macro upload happen.
  if (!deletion.workingTableChanged || (keyboard == nullptr && mouse == nullptr)) return;
  // This generic lambda serves both page types. It puts back the edited table, refreshes the
  // captions, then writes the page's own table to the device.
  auto take = [&working](auto* page) {
    page->SetWorkingKeys(working);
    page->RefreshKeyCaptions();
    page->WriteKeyAssignments(page->WorkingKeys());
  };
  if (keyboard != nullptr) take(keyboard);
  if (mouse != nullptr) take(mouse);
  // The macros are uploaded after the keys were written. On success the profile is saved and
  // switching is set again (see main_commands.h).
  UploadMacrosWithReport(wnd, c.device);
}

void ImportCommand(CommandContext& c) {
  CMacroControlUI* panel = PanelOf(c.device);
  std::string path;
  // Import is refused while recording, when the dialog is cancelled, or when it returns an empty
  // path.
  if (panel == nullptr || panel->IsRecording() ||
      !shell::PickOpenFile(shell::MacroFilesFilter(), c.wnd->GetHWND(), &path) || path.empty()) {
    return;
  }
  // An empty name means nothing was imported, so the name lists stay as they are.
  const std::string name = panel->ImportMacro(path);
  if (name.empty()) return;
  if (editors::CKeySetControlUI* keys = KeyPanelOf(c.device)) keys->AddMacroName(name);
  c.device->LoadNameLists();
}

void ExportCommand(CommandContext& c) {
  CMacroControlUI* panel = PanelOf(c.device);
  std::string path;
  // Export needs a selected macro and a non-empty path from the save dialog.
  if (panel == nullptr || panel->SelectedMacro() < 0 ||
      !shell::PickSaveFile(shell::MacroFilesFilter(), c.wnd->GetHWND(), &path) || path.empty()) {
    return;
  }
  panel->ExportMacro(path);
}

// --- rows -----------------------------------------------------------------------------------

// A pointer-move row after the selected row, then saved.
Command InsertMove(int which) {
  // `which` is 0 to 3, matching the left, right, up and down insert buttons bound in
  // AddMacroCommands. The macro is saved straight after the insert.
  return OnPanel([which](CMacroControlUI& panel) {
    panel.InsertMouseRow(kPointerMove, which);
    panel.SaveMacro();
  });
}

// The row menu opens where the pointer is.
void RowMenu(CommandContext& c) {
  CMacroControlUI* panel = PanelOf(c.device);
  if (panel == nullptr || panel->IsRecording()) return;
  // The notification's point is shifted by the window's top-left corner. For example, a window at
  // (100, 50) and a point of (10, 20) give (110, 70). Without a window object the point is used
  // unchanged.
  ui::Point at = c.msg.ptMouse;
  if (ui::CWindowWnd* window = ui::WindowFromHandle(c.wnd->GetHWND())) {
    const ui::Rect client = window->GetWindowRect();
    at = ui::Point{client.left + at.x, client.top + at.y};
  }
  std::string file(kRowMenuFile);
  std::replace(file.begin(), file.end(), '\\', '/');
  ui::CMenuWnd::CreateMenu(file, c.wnd->GetHWND(), at);
}

// Mouse button rows of the row menu: (item name, message, which extra button).
struct MouseMenuItem {
  const char* name;
  // A click item inserts two rows, its first message and then its second. Entries of 0 insert
  // nothing.
  uint32_t messages[2];  // the row's message, and a second one for a click (0: none)
  // `which` is 1 only for the back items. They share their messages with the forward items and
  // differ from them only in this value.
  int which;
};
constexpr MouseMenuItem kMouseMenuItems[] = {
    {"left_down", {0x0201, 0}, 0},       {"left_up", {0x0202, 0}, 0},
    {"left_click", {0x0201, 0x0202}, 0}, {"middle_down", {0x0207, 0}, 0},
    {"middle_up", {0x0208, 0}, 0},       {"middle_click", {0x0207, 0x0208}, 0},
    {"right_down", {0x0204, 0}, 0},      {"right_up", {0x0205, 0}, 0},
    {"right_click", {0x0204, 0x0205}, 0}, {"forward_down", {0x020B, 0}, 0},
    {"forward_up", {0x020C, 0}, 0},      {"forward_click", {0x020B, 0x020C}, 0},
    {"back_down", {0x020B, 0}, 1},       {"back_up", {0x020C, 0}, 1},
    {"back_click", {0x020B, 0x020C}, 1},
};

// Recording items of the row menu: (item name, timing, capture mode); timing 0 = as the
// editor's constant-delay option says.
struct RecordMenuItem {
  const char* name;
  // A timing of 0 lets RecordTiming choose the timing from the editor when the item is picked.
  int timing;
  int32_t mode;
};
constexpr RecordMenuItem kRecordMenuItems[] = {
    {"redio_previous_record_time", 0, hook::CAPTURE_KBMACROPREVIOUS},
    {"redio_previous_constant_time", editors::kTimingConstant, hook::CAPTURE_KBMACROPREVIOUS},
    {"redio_previous_ignore_time", editors::kTimingIgnore, hook::CAPTURE_KBMACROPREVIOUS},
    {"redio_later_record_time", 0, hook::CAPTURE_KBMACROLATER},
    {"redio_later_constant_time", editors::kTimingConstant, hook::CAPTURE_KBMACROLATER},
    {"redio_later_ignore_time", editors::kTimingIgnore, hook::CAPTURE_KBMACROLATER},
    {"macro_action_edit", editors::kTimingIgnore, hook::CAPTURE_KBMACROSINGLE},
};

}  // namespace

void AddMacroCommands(CommandTable& table) {
  table.Add(NotifyType::kClick, "macro_btn_starredio", StartCommand);
  table.Add(NotifyType::kClick, "macro_btn_stopredio", StopCommand);
  table.Add(NotifyType::kClick, "macro_btn_name_add", AddCommand);
  table.Add(NotifyType::kClick, "macro_btn_name_edit", RenameCommand);
  table.Add(NotifyType::kClick, "macro_btn_name_sub", DeleteCommand);
  table.Add(NotifyType::kClick, "macro_btn_import", ImportCommand);
  table.Add(NotifyType::kClick, "macro_btn_export", ExportCommand);
  const Command save = OnPanel([](CMacroControlUI& panel) { panel.SaveMacro(); });
  table.Add(NotifyType::kClick, "macro_btn_save", save);
  table.Add(NotifyType::kKillFocus, "macro_delay", save);
  table.Add(NotifyType::kClick, "macro_btn_cancel", OnPanel([](CMacroControlUI& p) { p.ReloadMacro(); }));
  table.Add(NotifyType::kClick, "macro_btn_up", OnPanel([](CMacroControlUI& p) { p.MoveRowUp(); }));
  table.Add(NotifyType::kClick, "macro_btn_down", OnPanel([](CMacroControlUI& p) { p.MoveRowDown(); }));
  table.Add(NotifyType::kClick, "macro_btn_uptop", OnPanel([](CMacroControlUI& p) { p.MoveRowToTop(); }));
  table.Add(NotifyType::kClick, "macro_btn_downbottom",
            OnPanel([](CMacroControlUI& p) { p.MoveRowToBottom(); }));
  table.Add(NotifyType::kClick, "macro_btn_delete", OnPanel([](CMacroControlUI& p) { p.DeleteRow(); }));
  table.Add(NotifyType::kClick, "macro_btn_deleteall",
            OnPanel([](CMacroControlUI& p) { p.DeleteAllRows(); }));
  table.Add(NotifyType::kClick, "macro_inset_moveleftkey_btn", InsertMove(0));
  table.Add(NotifyType::kClick, "macro_inset_moverightkey_btn", InsertMove(1));
  table.Add(NotifyType::kClick, "macro_inset_moveupkey_btn", InsertMove(2));
  table.Add(NotifyType::kClick, "macro_inset_movedownkey_btn", InsertMove(3));
  table.Add(NotifyType::kItemSelect, "macro_name_list", OnPanel([](CMacroControlUI& p) { p.SelectMacro(); }));
  table.Add(NotifyType::kMenu, "macro_action", RowMenu);
}

bool OnMacroMenuCommand(CMainWnd& wnd, const std::string& name) {
  CMacroControlUI* panel = PanelOf(wnd.CurrentDevice());
  // Recording items are looked at first. A matching name counts as handled (true) even when no
  // macro editor is shown.
  for (const RecordMenuItem& item : kRecordMenuItems) {
    if (name != item.name) continue;
    if (panel != nullptr) {
      StartRecording(wnd, panel, item.timing != 0 ? item.timing : RecordTiming(*panel), item.mode);
    }
    return true;
  }
  for (const MouseMenuItem& item : kMouseMenuItems) {
    if (name != item.name) continue;
    // Mouse rows are not inserted during a recording. The macro is saved once, after both rows of
    // a click.
    if (panel != nullptr && !panel->IsRecording()) {
      for (uint32_t message : item.messages) {
        if (message != 0) panel->InsertMouseRow(message, item.which);
      }
      panel->SaveMacro();
    }
    return true;
  }
  // False means the name is no macro menu item, so the caller's other handlers may take it.
  return false;
}

bool OnMacroCaptureMessage(CMainWnd& wnd, uint32_t message, ui::WParam wParam, ui::LParam lParam) {
  // Zero is rejected first, so a route whose message is 0 can never match.
  if (message == 0) return false;
  const hook::HookMessages& m = wnd.Hook().Messages();
  struct Route {
    uint32_t message;
    bool keyboard;
    MacroPlacement placement;
  };
  // There are four keyboard routes and then four mouse routes. Each capture message picks where
  // the event lands: appended, before, after, or as a single row.
  const Route routes[] = {
      {m.keyKbMacro, true, MacroPlacement::kAppend},      {m.keyKbMacroPrevious, true, MacroPlacement::kBefore},
      {m.keyKbMacroLater, true, MacroPlacement::kAfter},  {m.keyKbMacroSingle, true, MacroPlacement::kSingle},
      {m.keyMsMacro, false, MacroPlacement::kAppend},     {m.keyMsMacroPrevious, false, MacroPlacement::kBefore},
      {m.keyMsMacroLater, false, MacroPlacement::kAfter}, {m.keyMsMacroSingle, false, MacroPlacement::kSingle},
  };
  for (const Route& route : routes) {
    if (route.message != message) continue;
    CMacroControlUI* panel = PanelOf(wnd.CurrentDevice());
    // A matched message is reported as handled even when it is dropped: no macro editor, no
    // recording, or a zero lParam.
    if (panel == nullptr || !panel->IsRecording() || lParam == 0) return true;
    // wParam carries the captured event's own message, and lParam points to the hook's event
    // record.
    const auto message32 = static_cast<uint32_t>(wParam);
    if (route.keyboard) {
      const auto* event = reinterpret_cast<const hook::KeyHookEvent*>(lParam);
      panel->KeyEvent(route.placement, message32, event->scanCode, event->flags);
    } else {
      const auto* event = reinterpret_cast<const hook::MouseHookEvent*>(lParam);
      panel->MouseEvent(route.placement, message32, event->mouseData, ui::Point{event->x, event->y});
    }
    return true;
  }
  return false;
}

void MainCommands::OnMacroRecordingStart(CMainWnd& wnd, int timingOption) {
  // The editor that starts recording is remembered, so the stop and store calls reach it later.
  recordingPanel_ = PanelOf(wnd.CurrentDevice());
  if (recordingPanel_ != nullptr) recordingPanel_->StartRecording(timingOption);
}

// Stop and store reach the editor that recorded, even when the current device has changed.
void MainCommands::OnMacroRecordingStop(CMainWnd& wnd) {
  // The current device's editor is used only when no start was remembered.
  if (recordingPanel_ == nullptr) recordingPanel_ = PanelOf(wnd.CurrentDevice());
  if (recordingPanel_ != nullptr) recordingPanel_->StopRecording();
}

void MainCommands::OnMacroRecordingStore(CMainWnd& wnd) {
  (void)wnd;
  // After saving, the remembered editor is cleared, so the next stop without a start looks up the
  // current device again.
  if (recordingPanel_ != nullptr) recordingPanel_->SaveMacro();
  recordingPanel_ = nullptr;
}

}  // namespace app
