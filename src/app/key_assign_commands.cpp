// The key assignment editor's commands: selecting a key on the device picture, every change in
// the editor (applied to the key at once), key capture for the key box, and the default,
// cancel, apply and save-to-device buttons.
#include "app/main_commands.h"
#include "app/main_wnd.h"
#include "data/profile_list.h"
#include "devices/device_object.h"
#include "editors/key_set_control.h"
#include "plat/json_file.h"

namespace app {
namespace {

using ui::NotifyType;

// The device's function page that shows the key assignment editor.
constexpr int kKeyAssignPage = 2;
constexpr char kKeyBox[] = "keyset_keyboard_text_edit";

// Combos whose choice is applied as it is made.
constexpr const char* kChoiceCombos[] = {
    "keyset_mousekey_combo", "keyset_mouseswing_combo", "keyset_mousewheel_combo",
    "keyset_mousedpi_combo", "keyset_media_combo",      "keyset_system_combo",
    "keyset_macro_combo",    "keyset_gunkey_combo",     "keyset_combokey_combo"};
// Number fields applied when they lose the focus.
constexpr const char* kNumberFields[] = {
    "keyset_mouseswing_num_edit",     "keyset_mouseswing_delay_edit",
    "keyset_mouseswing_speed_edit",   "keyset_mousewheel_num_edit",
    "keyset_mousewheel_delay_edit",   "keyset_mousewheel_speed_edit",
    "keyset_mousefire_interval_edit", "keyset_mousefire_num_edit",
    "keyset_macro_cycle_edit"};

editors::CKeySetControlUI* PanelOf(devices::CTarvolenUSBDevice* device) {
  return device != nullptr ? dynamic_cast<editors::CKeySetControlUI*>(device->GetKeyPanel())
                           : nullptr;
}

// The editor's assignment goes to the device page (working key table, captions, device).
void Apply(devices::CTarvolenUSBDevice* device) {
  editors::CKeySetControlUI* panel = PanelOf(device);
  if (panel == nullptr) return;
  device->SetKeyAssignment(panel->BuildAssignment());
  panel->EnableButtons(true);
}

void ApplyCommand(CommandContext& c) { Apply(c.device); }

void SelectKey(CommandContext& c) {
  if (c.device == nullptr || c.device->GetFunctionPage() != kKeyAssignPage) return;
  // A key is edited only while the device's profile file can be read: the edit is saved there.
  const std::string profile =
      c.device->UserDataFolder() + c.device->GetProfileName() + data::kProfileFileSuffix;
  if (c.device->GetProfileName().empty() || plat::ReadJsonFile(profile).isNull()) return;
  c.device->SetSelection(c.number);
}

void StartKeyCapture(CommandContext& c) {
  CMainWnd& wnd = *c.wnd;
  wnd.SetKeyCaptureSink([&wnd](int scanCode, bool extended) {
    devices::CTarvolenUSBDevice* device = wnd.CurrentDevice();
    editors::CKeySetControlUI* panel = PanelOf(device);
    if (panel == nullptr || scanCode < 0 || scanCode > 0xFF) return;
    if (panel->OnCapturedKey(static_cast<uint8_t>(scanCode), extended)) Apply(device);
  });
}

void StopKeyCapture(CommandContext& c) { c.wnd->SetKeyCaptureSink(nullptr); }

void ChooseCategory(CommandContext& c) {
  if (editors::CKeySetControlUI* panel = PanelOf(c.device)) panel->OnCategoryChosen();
  Apply(c.device);
}

void ChooseRepeatMode(CommandContext& c) {
  if (editors::CKeySetControlUI* panel = PanelOf(c.device)) panel->OnRepeatModeChosen();
  Apply(c.device);
}

void ChooseModifier(CommandContext& c) {
  editors::CKeySetControlUI* panel = PanelOf(c.device);
  if (panel == nullptr) return;
  // Only the option that became selected reports; its group gives way without a notification.
  panel->SelectModifier(c.number);
  Apply(c.device);
}

// Saves the key table, the macros it uses and the profile; the edit becomes the one Cancel
// returns to.
void SaveToDevice(CMainWnd& wnd, devices::CTarvolenUSBDevice* device) {
  editors::CKeySetControlUI* panel = PanelOf(device);
  if (!UploadMacrosWithReport(wnd, device)) return;
  if (panel == nullptr) return;
  panel->KeepEdit();
  panel->EnableButtons(false);
}

void RestoreDefault(CommandContext& c) {
  editors::CKeySetControlUI* panel = PanelOf(c.device);
  if (panel == nullptr) return;
  panel->ShowDefault();
  if (panel->DeviceType() == device::kTypeKeyboard) {
    Apply(c.device);
    SaveToDevice(*c.wnd, c.device);
  }
  panel->EnableButtons(true);
}

void CancelEdit(CommandContext& c) {
  editors::CKeySetControlUI* panel = PanelOf(c.device);
  if (panel == nullptr) return;
  // The edits since the key was loaded (or last saved) were applied as they were made: the key
  // gets back what it had then.
  if (panel->DropEdit()) c.device->SetKeyAssignment(panel->Key());
  panel->EnableButtons(false);
}

void SaveCommand(CommandContext& c) { SaveToDevice(*c.wnd, c.device); }

}  // namespace

void AddKeyAssignCommands(CommandTable& table) {
  table.AddNumbered(NotifyType::kClick, "key_", SelectKey);
  table.Add(NotifyType::kSetFocus, kKeyBox, StartKeyCapture);
  table.Add(NotifyType::kKillFocus, kKeyBox, StopKeyCapture);
  table.Add(NotifyType::kItemSelect, "keyset_function_combo", ChooseCategory);
  table.Add(NotifyType::kItemSelect, "keyset_macro_over_combo", ChooseRepeatMode);
  for (const char* combo : kChoiceCombos) table.Add(NotifyType::kItemSelect, combo, ApplyCommand);
  for (const char* field : kNumberFields) table.Add(NotifyType::kKillFocus, field, ApplyCommand);
  table.AddNumbered(NotifyType::kSelectChanged, "key_ComBox_check_", ChooseModifier);
  table.Add(NotifyType::kClick, "key_butt_keysave", ApplyCommand);
  table.Add(NotifyType::kClick, "key_butt_keydefalut", RestoreDefault);
  table.Add(NotifyType::kClick, "key_butt_keycancel", CancelEdit);
  table.Add(NotifyType::kClick, "key_butt_prosave", SaveCommand);
}

}  // namespace app
