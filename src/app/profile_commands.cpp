// The profile panel's commands: the profile switch after a choice in "device_profile_combo" (timer
// 1055, so a burst of choices ends in one switch), add, delete, copy, rename, import, export and
// reset, and the function tab options.
#include "app/main_commands.h"
#include "app/main_wnd.h"
#include "devices/device_object.h"
#include "editors/profile_panel.h"
#include "shell/file_dialogs.h"
#include "shell/msg_wnd.h"

namespace app {
namespace {

using ui::NotifyType;

constexpr char kNameTaken[] = "message_text_5";
constexpr char kNameBlank[] = "message_text_25";
constexpr char kConfirmReset[] = "message_text_22";

editors::CDeviceProfileUI* PanelOf(devices::CTarvolenUSBDevice* device) {
  return device != nullptr ? devices::FindPagePanel<editors::CDeviceProfileUI>(device) : nullptr;
}

void Tell(CMainWnd& wnd, const char* key) {
  shell::ShowMessageBox(wnd.GetHWND(), std::string(), key, wnd.ChosenDpi(), true,
                        shell::kMessageOk);
}

void WriteSettings(CMainWnd& wnd, devices::CTarvolenUSBDevice& device) {
  const ui::Size screen = wnd.ScreenSize();
  device.WriteDeviceSettings(0, 0, 0, screen.cx, screen.cy);
}

// The device takes the panel's selected profile and writes it: settings, then the macros its
// keys use and the key table (without storing the profile).
void LoadSelectedProfile(CMainWnd& wnd, devices::CTarvolenUSBDevice& device,
                         editors::CDeviceProfileUI& panel, bool pruneMacros) {
  device.SetProfileName(panel.CurrentUuid());
  device.LoadProfile();
  if (pruneMacros) device.PruneMacroAssignments();
  device.RefreshPage();
  WriteSettings(wnd, device);
}

// The macros the keys use and the key table go to the device, with the upload's report; the
// profile is not stored (it was just loaded).
bool UploadWithoutSaving(CMainWnd& wnd, devices::CTarvolenUSBDevice& device) {
  return UploadMacrosAndKeyTable(wnd.GetHWND(), wnd.ChosenDpi(), &device);
}

bool HasKeys(const devices::CTarvolenUSBDevice& device) {
  const int type = device.GetDeviceType();
  return type == 1 || type == 2 || type == 6 || type == 9;
}

void AddProfile(CommandContext& c) {
  if (auto* panel = PanelOf(c.device)) panel->AddProfile();
}

void DeleteProfile(CommandContext& c) {
  if (auto* panel = PanelOf(c.device)) panel->DeleteProfile();
}

void CopyProfile(CommandContext& c) {
  if (auto* panel = PanelOf(c.device)) panel->CopyProfile();
}

void RenameProfile(CommandContext& c) {
  auto* panel = PanelOf(c.device);
  if (panel == nullptr) return;
  const std::string name = panel->EditedName();
  if (name.empty()) return;
  const data::RenameResult result = panel->RenameProfile(name);
  if (result == data::kRenameTaken) Tell(*c.wnd, kNameTaken);
  if (result == data::kRenameBlank) Tell(*c.wnd, kNameBlank);
}

void ImportProfile(CommandContext& c) {
  auto* panel = PanelOf(c.device);
  std::string path;
  if (panel == nullptr || panel->ProfileCount() == 0 ||
      !shell::PickOpenFile(shell::ProfileFilesFilter(), c.wnd->GetHWND(), &path)) {
    return;
  }
  // A file that is no profile for this device changes nothing, and the user is told why.
  const data::ProfileFileCheck check = panel->ImportProfile(path);
  if (check != data::ProfileFileCheck::kOk) Tell(*c.wnd, data::ProfileCheckMessageKey(check));
}

void ExportProfile(CommandContext& c) {
  auto* panel = PanelOf(c.device);
  if (panel == nullptr || panel->ProfileCount() == 0) return;
  std::string path = panel->ExportFileName();
  if (!shell::PickSaveFile(shell::ProfileFilesFilter(), c.wnd->GetHWND(), &path)) return;
  panel->ExportProfile(path);
}

void ResetProfile(CommandContext& c) {
  auto* panel = PanelOf(c.device);
  if (panel == nullptr) return;
  if (shell::ShowMessageBox(c.wnd->GetHWND(), std::string(), kConfirmReset, c.wnd->ChosenDpi(),
                            true, shell::kMessageOkCancel) != 1) {
    return;
  }
  if (!panel->ResetProfile()) return;
  LoadSelectedProfile(*c.wnd, *c.device, *panel, false);
  if (HasKeys(*c.device) && !UploadWithoutSaving(*c.wnd, *c.device)) return;
  c.wnd->SetSwitchingEnabled(false, true);
}

void ToggleMenu(CommandContext& c) {
  if (auto* panel = PanelOf(c.device)) panel->ShowMenu(!panel->MenuVisible());
}

void SelectTab(CommandContext& c) {
  auto* panel = PanelOf(c.device);
  if (panel == nullptr || c.msg.pSender == nullptr) return;
  for (int i = 0; i < editors::kFunctionTabCount; ++i) {
    if (c.msg.pSender->GetName() == editors::kFunctionTabNames[i]) panel->SelectTab(i + 1);
  }
}

}  // namespace

void InitProfilePanel(devices::CTarvolenUSBDevice& device) {
  editors::CDeviceProfileUI* panel = PanelOf(&device);
  if (panel == nullptr) return;
  panel->Configure(device.UserDataFolder(), device.DefaultDataPath(), device.GetDeviceType());
  panel->Init();
}

void SwitchToChosenProfile(CMainWnd& wnd, devices::CTarvolenUSBDevice* device) {
  editors::CDeviceProfileUI* panel = PanelOf(device);
  if (panel == nullptr || !panel->SelectProfile(panel->ComboIndex(), false)) return;
  LoadSelectedProfile(wnd, *device, *panel, true);
  if (HasKeys(*device)) UploadWithoutSaving(wnd, *device);
}

void AddProfileCommands(CommandTable& table) {
  table.Add(NotifyType::kClick, "device_profile_menu_btn", ToggleMenu);
  table.Add(NotifyType::kClick, "device_add_btn", AddProfile);
  table.Add(NotifyType::kClick, "device_sub_btn", DeleteProfile);
  table.Add(NotifyType::kClick, "device_copy_btn", CopyProfile);
  table.Add(NotifyType::kClick, "device_profile_edit_save_btn", RenameProfile);
  table.Add(NotifyType::kClick, "device_import_btn", ImportProfile);
  table.Add(NotifyType::kClick, "device_export_btn", ExportProfile);
  table.Add(NotifyType::kClick, "device_reset_btn", ResetProfile);
  for (const char* tab : editors::kFunctionTabNames) {
    table.Add(NotifyType::kSelectChanged, tab, SelectTab);
  }
}

}  // namespace app
