/*
 * Registers the mouse page's handlers in the command table, by control name or, for numbered
 * controls, by a name prefix plus a number that arrives in the context. Each handler gets a
 * CommandContext and looks up the current device as a mouse and, for the recoil controls, the
 * recoil editor on its page; when the one it needs is missing, the handler does nothing. The stage
 * colour handler goes through a replaceable picker held in a function-local static, which by
 * default is the colour window.
 */
#include "app/mouse_commands.h"

#include <optional>
#include <string>

#include "app/main_commands.h"
#include "app/main_wnd.h"
#include "devices/mouse_device.h"
#include "devices/panel_links.h"
#include "editors/shoot_control.h"
#include "shell/color_select_wnd.h"
#include "shell/desktop_settings.h"
#include "shell/file_dialogs.h"
#include "shell/msg_wnd.h"
#include "ui/button.h"

namespace app {

namespace {

using ui::NotifyType;

// Message keys shown in an OK box.
constexpr char kImportRefused[] = "shoot_import_invalid_text";
constexpr char kNoSettingsTool[] = "windowdeviceset_missing_text";
// kOpaque gives the colour window full alpha; kRgb keeps the low three bytes. Example: a stored
// 0x12345678 becomes 0x00345678 and is sent as 0xFF345678.
constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kRgb = 0x00FFFFFF;

// The colour window, modal over the main window, unless one is open already (a second click
// while it is open would otherwise stack another one on it).
bool PickInColourWindow(CMainWnd& wnd, uint32_t current, uint32_t* chosen) {
  // The flag is shared by every call and is cleared when the window returns, whether or not a
  // colour was chosen.
  static bool open = false;
  if (open) return false;
  open = true;
  const std::optional<ui::Color> answer = shell::OpenColorWindow(
      wnd.GetHWND(), wnd.ChosenDpi(), kOpaque | (current & kRgb), /*sevenColorAllowed=*/false);
  open = false;
  // A cancelled window leaves *chosen untouched.
  if (!answer) return false;
  *chosen = *answer & kRgb;
  return true;
}

StageColourPicker& Picker() {
  // Being a function-local static, the picker exists before any handler or setter touches it, and
  // SetStageColourPicker replaces it in place.
  static StageColourPicker picker = PickInColourWindow;
  return picker;
}

// Null when there is no device or when it is not a mouse.
devices::CTarvolenMouseDevice* Mouse(CommandContext& c) {
  return dynamic_cast<devices::CTarvolenMouseDevice*>(c.device);
}

// The recoil editor of the current page, on mouse pages only.
editors::CShootControlUI* Recoil(CommandContext& c) {
  if (Mouse(c) == nullptr) return nullptr;
  return devices::FindPagePanel<editors::CShootControlUI>(c.device);
}

// True only when the sender is an option control that is now selected, so the deselect half of a
// selection change is ignored.
bool SenderSelected(CommandContext& c) {
  auto* option = dynamic_cast<ui::COptionUI*>(c.msg.pSender);
  return option != nullptr && option->IsSelected();
}

void Message(CommandContext& c, const char* key) {
  shell::ShowMessageBox(c.wnd->GetHWND(), std::string(), key, c.wnd->ChosenDpi(), true,
                        shell::kMessageOk);
}

void ImportPattern(CommandContext& c) {
  editors::CShootControlUI* recoil = Recoil(c);
  if (recoil == nullptr) return;
  std::string path;
  if (!shell::PickOpenFile(shell::ShootFilesFilter(), c.wnd->GetHWND(), &path)) return;
  // Only a file that is not a pattern is reported; other results pass silently.
  if (recoil->ImportGun(path) == editors::ImportResult::kNotAPattern) Message(c, kImportRefused);
}

void ExportPattern(CommandContext& c) {
  editors::CShootControlUI* recoil = Recoil(c);
  if (recoil == nullptr) return;
  std::string path;
  if (shell::PickSaveFile(shell::ShootFilesFilter(), c.wnd->GetHWND(), &path)) {
    recoil->ExportGun(path);
  }
}

// c.number is the stage index; a negative index or an empty picker ends here. The chosen colour is
// split into bytes, e.g. 0x00336699 gives 0x33, 0x66 and 0x99 in that order.
void StageColour(CommandContext& c) {
  devices::CTarvolenMouseDevice* mouse = Mouse(c);
  if (mouse == nullptr || c.number < 0 || !Picker()) return;
  const uint32_t current = mouse->GetStageColour(c.number) & kRgb;
  uint32_t chosen = 0;
  if (!Picker()(*c.wnd, current, &chosen)) return;
  mouse->ApplyStageColour(c.number, static_cast<uint8_t>(chosen >> 16),
                          static_cast<uint8_t>(chosen >> 8), static_cast<uint8_t>(chosen));
}

void DesktopSettings(CommandContext& c) {
  // 0 opens the keyboard settings and 1 the mouse settings; an empty result from
  // OpenDesktopSettings is reported as a missing settings tool.
  if (c.number != 0 && c.number != 1) return;
  const auto which =
      c.number == 0 ? shell::DesktopSettings::kKeyboard : shell::DesktopSettings::kMouse;
  if (shell::OpenDesktopSettings(which).empty()) Message(c, kNoSettingsTool);
}

}  // namespace

void SetStageColourPicker(StageColourPicker picker) {
  Picker() = std::move(picker);
}

void AddMouseCommands(CommandTable& table) {
  table.Add(NotifyType::kClick, "shootdate_import_btn", ImportPattern);
  table.Add(NotifyType::kClick, "shootdate_export_btn", ExportPattern);
  table.Add(NotifyType::kClick, "shootdate_save_btn", [](CommandContext& c) {
    if (devices::CTarvolenMouseDevice* mouse = Mouse(c)) mouse->UploadRecoil();
  });
  table.Add(NotifyType::kClick, "shootdate_reset_btn", [](CommandContext& c) {
    if (editors::CShootControlUI* recoil = Recoil(c)) recoil->ResetGun();
  });
  table.Add(NotifyType::kClick, "bullet_selected_prev", [](CommandContext& c) {
    if (editors::CShootControlUI* recoil = Recoil(c)) recoil->SelectPreviousBullet();
  });
  table.Add(NotifyType::kClick, "bullet_selected_next", [](CommandContext& c) {
    if (editors::CShootControlUI* recoil = Recoil(c)) recoil->SelectNextBullet();
  });
  // ShowBullet refreshes the bullet view after the gun changes.
  table.AddNumbered(NotifyType::kSelectChanged, "shoot_gun_op_", [](CommandContext& c) {
    editors::CShootControlUI* recoil = Recoil(c);
    if (recoil == nullptr || !SenderSelected(c)) return;
    recoil->SelectGun(c.number);
    recoil->ShowBullet();
  });
  table.AddNumbered(NotifyType::kSelectChanged, "bullet_op_", [](CommandContext& c) {
    editors::CShootControlUI* recoil = Recoil(c);
    if (recoil != nullptr && SenderSelected(c)) recoil->SelectBullet(c.number);
  });
  // The same handler is registered under both names; the sender goes to the caption update as an
  // option, or null when it is not one.
  for (const char* check : {"bullet_x_check", "bullet_y_check"}) {
    table.Add(NotifyType::kSelectChanged, check, [](CommandContext& c) {
      if (editors::CShootControlUI* recoil = Recoil(c)) {
        recoil->UpdateDirectionCaption(dynamic_cast<ui::COptionUI*>(c.msg.pSender));
      }
    });
  }
  // Losing focus in any of the three edits saves the bullet.
  for (const char* edit : {"bullet_x_eidt", "bullet_y_eidt", "bullet_delay_eidt"}) {
    table.Add(NotifyType::kKillFocus, edit, [](CommandContext& c) {
      if (editors::CShootControlUI* recoil = Recoil(c)) recoil->SaveBullet();
    });
  }
  table.AddNumbered(NotifyType::kClick, "DPI_color_option_", StageColour);
  table.AddNumbered(NotifyType::kClick, "windowdeviceset_", DesktopSettings);
}

}  // namespace app
