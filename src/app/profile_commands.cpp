// The profile panel's commands: the profile switch after a choice in "device_profile_combo" (timer
// 1055, so a burst of choices ends in one switch), add, delete, copy, rename, import, export and
// reset, and the function tab options.
#include "app/main_commands.h"
#include "app/main_wnd.h"
#include "app/main_wnd_audio.h"
#include "devices/device_object.h"
#include "devices/panel_links.h"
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

bool ConfirmReset(CMainWnd& wnd) {
  return shell::ShowMessageBox(wnd.GetHWND(), std::string(), kConfirmReset, wnd.ChosenDpi(), true,
                               shell::kMessageOkCancel) == 1;
}

void HideKeyEditor(devices::CTarvolenUSBDevice& device) {
  if (auto* editor = devices::FindPagePanel<devices::IKeyAssignPanel>(&device)) editor->HidePanel();
}

// "device_reset_btn": the selected profile becomes the device's defaults again (keeping its name,
// and on the headset its curves), the device takes it, the audio lighting styles go back to
// theirs, and keyboards and mice get their macros and key table.
void ResetProfile(CommandContext& c) {
  auto* panel = PanelOf(c.device);
  if (panel == nullptr || !ConfirmReset(*c.wnd)) return;
  if (!panel->ResetProfile()) return;
  LoadSelectedProfile(*c.wnd, *c.device, *panel, false);
  if (auto* audio = dynamic_cast<AudioLightingPart*>(c.wnd->Part(MainPart::kAudioLighting))) {
    audio->ResetAudioFile();
  }
  if (HasKeys(*c.device)) {
    const bool keyboard = c.device->GetDeviceType() == 1 || c.device->GetDeviceType() == 9;
    if (keyboard) HideKeyEditor(*c.device);
    if (!UploadWithoutSaving(*c.wnd, *c.device)) return;
    if (!keyboard) HideKeyEditor(*c.device);
  }
  c.wnd->SetSwitchingEnabled(false, true);
}

// "default_btn": the current profile's settings become the defaults again and go to the device.
void RestoreDefaultProfile(CommandContext& c) {
  if (c.device == nullptr || !ConfirmReset(*c.wnd)) return;
  c.device->LoadDefaultProfile();
  c.device->WriteProfileKeyTable(0);
  WriteSettings(*c.wnd, *c.device);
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
  table.Add(NotifyType::kClick, "default_btn", RestoreDefaultProfile);
  for (const char* tab : editors::kFunctionTabNames) {
    table.Add(NotifyType::kSelectChanged, tab, SelectTab);
  }
}

}  // namespace app
