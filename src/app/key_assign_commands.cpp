// The key assignment editor's commands: selecting a key on the device picture, every change in
// the editor (applied to the key at once), key capture for the key box, and the default,
// cancel, apply and save-to-device buttons.
#include "app/main_commands.h"
#include "app/main_wnd.h"
#include "data/profile_list.h"
#include "devices/device_object.h"
#include "devices/keyboard_device.h"
#include "editors/key_set_control.h"
#include "hook/device_hook.h"
#include "plat/json_file.h"

namespace app {
namespace {

using ui::NotifyType;

// The device's function page that shows the key assignment editor.
constexpr int kLightingPage = 1;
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
  if (c.device == nullptr) return;
  if (c.device->GetFunctionPage() == kLightingPage) {
    // On the lighting page a keyboard key takes the current colour in the custom mode.
    if (auto* keyboard = dynamic_cast<devices::CTarvolenKeyboardDevice*>(c.device)) {
      keyboard->SetCustomKey(keyboard->LedOfKey(c.number));
    }
    return;
  }
  if (c.device->GetFunctionPage() != kKeyAssignPage) return;
  // A key is edited only while the device's profile file can be read: the edit is saved there.
  const std::string profile =
      c.device->UserDataFolder() + c.device->GetProfileName() + data::kProfileFileSuffix;
  if (c.device->GetProfileName().empty() || plat::ReadJsonFile(profile).isNull()) return;
  c.device->SetSelection(c.number);
}

// While the key box has the focus, single-key capture is on; its keys come back as the capture's
// single-key message (OnCapturedKeyMessage).
void StartKeyCapture(CommandContext& c) { c.wnd->SendMessage(hook::UM_HOOK_SWITCH, 1, 0); }

void StopKeyCapture(CommandContext& c) { c.wnd->SendMessage(hook::UM_HOOK_SWITCH, 0, 0); }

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

void ApplyButton(CommandContext& c) {
  Apply(c.device);
  c.wnd->SetSwitchingEnabled(false, false);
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
  c.wnd->SetSwitchingEnabled(false, false);
}

void CancelEdit(CommandContext& c) {
  editors::CKeySetControlUI* panel = PanelOf(c.device);
  if (panel == nullptr) return;
  // The edits since the key was loaded (or last saved) were applied as they were made: the key
  // gets back what it had then.
  if (panel->DropEdit()) c.device->SetKeyAssignment(panel->Key());
  panel->EnableButtons(false);
  c.wnd->SetSwitchingEnabled(false, true);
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
  table.Add(NotifyType::kClick, "key_butt_keysave", ApplyButton);
  table.Add(NotifyType::kClick, "key_butt_keydefalut", RestoreDefault);
  table.Add(NotifyType::kClick, "key_butt_keycancel", CancelEdit);
  table.Add(NotifyType::kClick, "key_butt_prosave", SaveCommand);
}

bool OnCapturedKeyMessage(CMainWnd& wnd, uint32_t message, ui::WParam wParam, ui::LParam lParam) {
  if (message == 0 || message != wnd.Hook().Messages().keySingleKey) return false;
  const auto* event = reinterpret_cast<const hook::KeyHookEvent*>(lParam);
  const bool press = wParam == hook::kWmKeyDown || wParam == hook::kWmSysKeyDown;
  if (event == nullptr || !press || event->scanCode > 0xFF) return true;
  devices::CTarvolenUSBDevice* device = wnd.CurrentDevice();
  editors::CKeySetControlUI* panel = PanelOf(device);
  if (panel == nullptr) return true;
  const bool extended = (event->flags & hook::kKeyFlagExtended) != 0;
  if (panel->OnCapturedKey(static_cast<uint8_t>(event->scanCode), extended)) Apply(device);
  return true;
}

void EnableKeyEditorButtons(CMainWnd& wnd, bool enable) {
  if (editors::CKeySetControlUI* panel = PanelOf(wnd.CurrentDevice())) panel->EnableButtons(enable);
}

void InitKeyEditors(CMainWnd& wnd) {
  const bool desktop = wnd.CaptureIsDesktopWide();
  for (devices::CTarvolenUSBDevice* device : wnd.AllDevices()) {
    if (editors::CKeySetControlUI* panel = PanelOf(device)) panel->SetCaptureScope(desktop);
  }
}

}  // namespace app
