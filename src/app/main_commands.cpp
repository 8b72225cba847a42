/*
 * Collects every editor's commands into one table, dispatches notifications through it by type and
 * control name, and passes window messages, timers and menu items on to the macro and key-capture
 * handlers. The upload helpers are layered: UploadMacrosAndKeyTable handles the upload result and
 * writes the key table, UploadMacrosWithReport then saves the profile, and its window overload
 * also resets switching.
 */
#include "app/main_commands.h"
#include "app/mouse_commands.h"

#include "app/main_wnd.h"
#include "devices/device_object.h"
#include "shell/msg_wnd.h"
#include "ui/control.h"
#include "ui/resource_manager.h"

namespace app {
namespace {

// These are language-text keys; only kMacroOverflow is filled with a number.
constexpr char kMacroUploadFailed[] = "message_text_7";
constexpr char kMacroOverflow[] = "message_text_16";
// This mark in the overflow text is replaced by the count.
constexpr char kNumberMark[] = "%d";
// UploadMacros returns 0 when done and -1 when the device memory is unknown. Any other value is
// the count shown in the overflow text.
constexpr int kUploadDone = 0;
constexpr int kUploadMemoryUnknown = -1;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Table

void CommandTable::Add(ui::NotifyType type, std::string name, Command command) {
  // Plain names are matched exactly.
  entries_.push_back(Entry{type, std::move(name), false, std::move(command)});
}

void CommandTable::AddNumbered(ui::NotifyType type, std::string prefix, Command command) {
  // Numbered entries are matched with IsNumberedName, which also gives the command its number.
  entries_.push_back(Entry{type, std::move(prefix), true, std::move(command)});
}

bool CommandTable::Dispatch(CMainWnd* wnd, ui::TNotifyUI& msg,
                            devices::CTarvolenUSBDevice* device) const {
  // A notification without a sender has no name, so it matches no entry.
  if (msg.pSender == nullptr) return false;
  const std::string& name = msg.pSender->GetName();
  for (const Entry& entry : entries_) {
    // Entries are tried in the order they were added, and the first match of type and name wins.
    // The order of the Add calls therefore decides between overlapping entries.
    if (!msg.Is(entry.type)) continue;
    int number = -1;
    if (entry.numbered ? !IsNumberedName(name, entry.name, &number) : name != entry.name) continue;
    CommandContext context{wnd, msg, device, number};
    entry.command(context);
    return true;
  }
  return false;
}

MainCommands::MainCommands() {
  // The groups are added in this order, which is also the order of dispatch.
  AddKeyAssignCommands(table_);
  AddLightingCommands(table_);
  AddMacroCommands(table_);
  AddMouseCommands(table_);
  AddProfileCommands(table_);
}

void MainCommands::OnTimer(CMainWnd& wnd, uint32_t id) {
  // Only the profile-select timer is handled here.
  if (id != kTimerProfileSelect) return;
  // Each page the user chose a profile on switches its own device, whichever page is shown now.
  for (devices::CTarvolenUSBDevice* device : wnd.TakeChosenProfileDevices()) {
    SwitchToChosenProfile(wnd, device);
  }
}

bool MainCommands::OnNotify(CMainWnd& wnd, ui::TNotifyUI& msg,
                            devices::CTarvolenUSBDevice* device) {
  return table_.Dispatch(&wnd, msg, device);
}

bool MainCommands::OnMessage(CMainWnd& wnd, uint32_t message, ui::WParam wParam,
                             ui::LParam lParam, ui::LResult* result) {
  // The key-capture handler is asked first, then the macro-capture handler. When either one takes
  // the message, the result is set to 0.
  if (!OnCapturedKeyMessage(wnd, message, wParam, lParam) &&
      !OnMacroCaptureMessage(wnd, message, wParam, lParam)) {
    return false;
  }
  if (result != nullptr) *result = 0;
  return true;
}

void MainCommands::OnKeyEditorButtons(CMainWnd& wnd, bool enableButtons) {
  EnableKeyEditorButtons(wnd, enableButtons);
}

void MainCommands::OnInit(CMainWnd& wnd) {
  InitKeyEditors(wnd);
  InitLightEditors(wnd);
}

void MainCommands::OnOfferedPagesBuilt(CMainWnd& wnd) {
  // Rebuilding the offered pages runs the editor initialisation again.
  OnInit(wnd);
}

void MainCommands::OnShownTabsChanged(CMainWnd& wnd, int shownTabs) {
  ShowSameModeButtons(wnd, shownTabs);
}

bool MainCommands::OnMenuCommand(CMainWnd& wnd, const std::string& name) {
  return OnMacroMenuCommand(wnd, name);
}

// ---------------------------------------------------------------------------------------------
// Shared operations

std::string MacroOverflowText(int count) {
  // The language text is data: the number is put in its place, the text is never a format.
  std::string text = ui::CResourceManager::GetInstance()->GetText(kMacroOverflow);
  // For example, the text "Too many: %d" with 12 gives "Too many: 12". Text without a mark gives
  // the text followed by " 12".
  const size_t mark = text.find(kNumberMark);
  const std::string number = std::to_string(count);
  if (mark == std::string::npos) return text + " " + number;
  return text.replace(mark, sizeof(kNumberMark) - 1, number);
}

bool UploadMacrosAndKeyTable(ui::WindowHandle owner, int dpi, devices::CTarvolenUSBDevice* device) {
  if (device == nullptr) return true;
  const int32_t result = device->UploadMacros(device->CollectMacroSlots());
  // Any other result shows the overflow count and returns false before the key table is written.
  if (result != kUploadDone && result != kUploadMemoryUnknown) {
    shell::ShowMessageBox(owner, std::string(), MacroOverflowText(result), dpi, false,
                          shell::kMessageOk);
    return false;
  }
  // With -1 a message is shown, but the key table is still written.
  if (result == kUploadMemoryUnknown) {
    shell::ShowMessageBox(owner, std::string(), kMacroUploadFailed, dpi, true, shell::kMessageOk);
  }
  device->WriteProfileKeyTable(0);
  return true;
}

bool UploadMacrosWithReport(ui::WindowHandle owner, int dpi, devices::CTarvolenUSBDevice* device) {
  if (!UploadMacrosAndKeyTable(owner, dpi, device)) return false;
  if (device != nullptr) device->SaveProfileData();
  return true;
}

bool UploadMacrosWithReport(CMainWnd& wnd, devices::CTarvolenUSBDevice* device) {
  if (!UploadMacrosWithReport(wnd.GetHWND(), wnd.ChosenDpi(), device)) return false;
  // This runs only after a successful upload and save.
  wnd.SetSwitchingEnabled(false, true);
  return true;
}

}  // namespace app
