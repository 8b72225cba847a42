// The lighting commands of the main window: the lighting panel's controls change one field of
// the current device's light record, which is then stored, applied and written to the device;
// "deng_same_mode" makes every open device follow the current device's lighting (synchronised
// lighting, lighting_sync.h). Changes made through a dragged control (sliders, palette) arrive
// once, when the drag is released.
#include <algorithm>
#include <functional>

#include "app/main_commands.h"
#include "app/main_wnd.h"
#include "data/data_paths.h"
#include "data/light_data.h"
#include "devices/device_object.h"
#include "devices/keyboard_device.h"
#include "editors/light_control.h"
#include "editors/light_layout.h"
#include "ui/palette.h"

namespace app {
namespace {

// The highest brightness and speed level: Level clamps slider values to 0..kMaxLevel (7 becomes 4,
// -1 becomes 0), and InitLightEditors passes it as both level limits of the panel.
constexpr int kMaxLevel = 4;

// Null for no device or for a light panel that is not a CLightControlUI; ChangeLight and
// ChooseCustomGroup then do nothing.
editors::CLightControlUI* LightPanelOf(devices::CTarvolenUSBDevice* device) {
  return device != nullptr ? dynamic_cast<editors::CLightControlUI*>(device->GetLightPanel())
                           : nullptr;
}

// The kind the lighting panel lays itself out for (a device reached through its receiver uses
// its cabled kind's rules).
int PanelKindOf(const devices::CTarvolenUSBDevice& device) {
  switch (device.LightingKind()) {
    case lighting::DeviceKind::kKeyboard:
      return editors::kLightKindKeyboard;
    case lighting::DeviceKind::kMouse:
      return editors::kLightKindMouse;
    case lighting::DeviceKind::kMousePad:
      return editors::kLightKindMousePad;
    case lighting::DeviceKind::kHeadset:
      return editors::kLightKindHeadset;
  }
  return 0;
}

// Keyboards and any kind not listed here use the keyboard's mode list through the default; the
// result indexes the four-entry arrays in InitLightEditors.
int ModelIndexOf(int panelKind) {
  switch (panelKind) {
    case editors::kLightKindMouse:
      return data::kModelMouse;
    case editors::kLightKindMousePad:
      return data::kModelMousePad;
    case editors::kLightKindHeadset:
      return data::kModelHeadset;
    default:
      return data::kModelKeyboard;
  }
}

// kClear turns the device's synchronised lighting off before the edit; kKeep, used by the sub-mode
// combo and the swatch clicks, leaves that flag as it is.
enum class Sync { kKeep, kClear };

// Reads the device's light record, lets `change` edit it, then stores, applies and writes it.
void ChangeLight(CommandContext& c, Sync sync,
                 const std::function<void(data::LightInfoRecord&, editors::CLightControlUI&)>& change) {
  devices::CTarvolenUSBDevice* device = c.device;
  editors::CLightControlUI* panel = LightPanelOf(device);
  // Without a lighting panel nothing changes, not even the sync flag.
  if (panel == nullptr) return;
  if (sync == Sync::kClear) device->SetSyncLighting(false);
  // The record travels as four packed words: it is unpacked here, edited, and packed again, so
  // fields the change does not touch keep their values.
  const data::LightInfoWords before = device->GetEffectWords();
  data::LightInfoRecord light = data::UnpackLightInfo(before.w1, before.w2, before.w3, before.w4);
  change(light, *panel);
  const data::LightInfoWords words = data::PackLightInfo(light);
  device->SetEffectParams(words.w1, words.w2, words.w3, words.w4);
  // The record is stored, then saved to the profile, applied and written, in that order, even when
  // the change edited nothing.
  device->SaveProfileData();
  device->ApplyLighting();
  const ui::Size screen = c.wnd->ScreenSize();
  device->WriteDeviceSettings(0, 0, 0, screen.cx, screen.cy);
}

uint8_t Level(int value) { return static_cast<uint8_t>(std::clamp(value, 0, kMaxLevel)); }

void SetColor(data::LightInfoRecord& light, editors::CLightControlUI& panel, ui::Color color) {
  // The colour is split as 0xRRGGBB: 0x123456 gives Red 0x12, Green 0x34 and Blue 0x56, and the
  // casts drop any higher bits.
  light.Red = static_cast<uint8_t>(color >> 16);
  light.Green = static_cast<uint8_t>(color >> 8);
  light.Blue = static_cast<uint8_t>(color);
  // A single chosen colour turns the multi-colour option off, and the panel then shows the new
  // colour.
  light.MultiColor = 0;
  panel.ShowChosenColor(light.Red, light.Green, light.Blue);
}

void ColorField(CommandContext& c, editors::ColorComponent component) {
  // Runs when an R, G or B box loses the focus: the panel's value replaces that one channel, the
  // other two stay, and multi-colour is turned off as in SetColor.
  ChangeLight(c, Sync::kClear, [component](data::LightInfoRecord& l, editors::CLightControlUI& p) {
    const uint8_t value = p.TakeColorField(component);
    // Any component other than red or green writes blue.
    uint8_t* target = component == editors::ColorComponent::kRed     ? &l.Red
                      : component == editors::ColorComponent::kGreen ? &l.Green
                                                                     : &l.Blue;
    *target = value;
    l.MultiColor = 0;
    p.ShowChosenColor(l.Red, l.Green, l.Blue);
  });
}

devices::CTarvolenKeyboardDevice* KeyboardOf(CommandContext& c) {
  return dynamic_cast<devices::CTarvolenKeyboardDevice*>(c.device);
}

// The custom group chosen in the panel: the keyboard remembers it, the light record takes it and
// is written (the lighting is not re-applied and synchronisation is kept), then the group's
// per-key colours are shown and the mask written.
void ChooseCustomGroup(CommandContext& c) {
  devices::CTarvolenKeyboardDevice* keyboard = KeyboardOf(c);
  editors::CLightControlUI* panel = LightPanelOf(c.device);
  // Returns early when the device is not a keyboard, has no CLightControlUI, or the panel has no
  // group chosen (a negative value).
  if (keyboard == nullptr || panel == nullptr || panel->GetCustomGroup() < 0) return;
  const int group = panel->GetCustomGroup();
  keyboard->TakeCustomGroup(group);
  const data::LightInfoWords before = keyboard->GetEffectWords();
  // Only CustomGroup changes in the record; the other fields keep their packed values.
  data::LightInfoRecord light = data::UnpackLightInfo(before.w1, before.w2, before.w3, before.w4);
  light.CustomGroup = static_cast<uint8_t>(group);
  const data::LightInfoWords words = data::PackLightInfo(light);
  keyboard->SetEffectParams(words.w1, words.w2, words.w3, words.w4);
  keyboard->SaveProfileData();
  const ui::Size screen = c.wnd->ScreenSize();
  keyboard->WriteDeviceSettings(0, 0, 0, screen.cx, screen.cy);
  keyboard->ShowCustomGroup(group);
}

void FillCustomKeys(CommandContext& c, bool lit) {
  devices::CTarvolenKeyboardDevice* keyboard = KeyboardOf(c);
  editors::CLightControlUI* panel = LightPanelOf(c.device);
  if (keyboard == nullptr) return;
  // Passes the button's lit flag and the panel's custom group to the keyboard; with no
  // CLightControlUI the group is -1, and devices that are not keyboards are ignored.
  keyboard->FillCustomKeys(lit, panel != nullptr ? panel->GetCustomGroup() : -1);
}

}  // namespace

// Registers each lighting control under its notification type and name; most go through
// ChangeLight, the custom group and fill buttons work on the keyboard directly, and deng_same_mode
// hands over to the window.
void AddLightingCommands(CommandTable& table) {
  using ui::NotifyType;
  using Light = data::LightInfoRecord;
  using Panel = editors::CLightControlUI;
  table.Add(NotifyType::kItemSelect, "light_combo_modeSelect", [](CommandContext& c) {
    ChangeLight(c, Sync::kClear, [](Light& l, Panel& p) {
      // A negative mode (no selection) leaves the record as it was, yet ChangeLight has already
      // cleared sync and still stores, applies and writes the record.
      if (p.GetMode() < 0) return;
      l.SelectItem = static_cast<uint8_t>(p.GetMode());
      // The panel lays itself out again for the chosen mode.
      p.ApplyLayout(l.SelectItem);
    });
  });
  table.Add(NotifyType::kItemSelect, "light_combo_ZZCCmodeSelect", [](CommandContext& c) {
    ChangeLight(c, Sync::kKeep, [](Light& l, Panel& p) {
      // The sub-mode keeps synchronised lighting on, and a negative sub-mode is ignored.
      if (p.GetSubMode() >= 0) l.ZZCCLedMode = static_cast<uint8_t>(p.GetSubMode());
    });
  });
  table.Add(NotifyType::kValueChanged, "deng_light_slider", [](CommandContext& c) {
    // Slider values pass through Level, so they always fit 0..kMaxLevel.
    ChangeLight(c, Sync::kClear, [](Light& l, Panel& p) { l.Light = Level(p.GetBrightness()); });
  });
  table.Add(NotifyType::kValueChanged, "deng_speed_slider", [](CommandContext& c) {
    ChangeLight(c, Sync::kClear, [](Light& l, Panel& p) { l.Speed = Level(p.GetSpeed()); });
  });
  // The left and right checks set Fx to 1 and 0 respectively.
  table.Add(NotifyType::kSelectChanged, "deng_FXL_check", [](CommandContext& c) {
    ChangeLight(c, Sync::kClear, [](Light& l, Panel&) { l.Fx = 1; });
  });
  table.Add(NotifyType::kSelectChanged, "deng_FXR_check", [](CommandContext& c) {
    ChangeLight(c, Sync::kClear, [](Light& l, Panel&) { l.Fx = 0; });
  });
  table.Add(NotifyType::kSelectChanged, "deng_7color_check", [](CommandContext& c) {
    ChangeLight(c, Sync::kClear,
                [](Light& l, Panel& p) { l.MultiColor = p.GetSevenColor() ? 1 : 0; });
  });
  table.Add(NotifyType::kColorChanged, "deng_Color_Pallet", [](CommandContext& c) {
    ChangeLight(c, Sync::kClear,
                [](Light& l, Panel& p) { SetColor(l, p, p.GetPaletteColor()); });
  });
  table.AddNumbered(NotifyType::kClick, "color_option_", [](CommandContext& c) {
    const int n = c.number;
    // The swatch number is copied into the lambda; the swatch's colour replaces all three channels
    // without clearing sync.
    ChangeLight(c, Sync::kKeep, [n](Light& l, Panel& p) { SetColor(l, p, p.SwatchColor(n)); });
  });
  table.Add(NotifyType::kKillFocus, "deng_edit_R",
            [](CommandContext& c) { ColorField(c, editors::ColorComponent::kRed); });
  table.Add(NotifyType::kKillFocus, "deng_edit_G",
            [](CommandContext& c) { ColorField(c, editors::ColorComponent::kGreen); });
  table.Add(NotifyType::kKillFocus, "deng_edit_B",
            [](CommandContext& c) { ColorField(c, editors::ColorComponent::kBlue); });
  table.Add(NotifyType::kItemSelect, "light_combo_custommodeSelect", ChooseCustomGroup);
  table.Add(NotifyType::kClick, "custom_bright_color_btn",
            [](CommandContext& c) { FillCustomKeys(c, true); });
  table.Add(NotifyType::kClick, "custom_off_color_btn",
            [](CommandContext& c) { FillCustomKeys(c, false); });
  // The window handles this button rather than ChangeLight, so the current device's own record is
  // not edited here.
  table.Add(NotifyType::kClick, "deng_same_mode",
            [](CommandContext& c) { c.wnd->SynchroniseLighting(); });
}

void InitLightEditors(CMainWnd& wnd) {
  data::ModeList lists[4];
  bool loaded[4] = {};
  for (devices::CTarvolenUSBDevice* device : wnd.AllDevices()) {
    editors::CLightControlUI* panel = LightPanelOf(device);
    if (panel == nullptr) continue;
    const int kind = PanelKindOf(*device);
    const int model = ModelIndexOf(kind);
    // Each model's mode list is loaded at most once and reused for every device of that model;
    // lists and loaded have four entries, so every model index must be below 4.
    if (!loaded[model]) {
      lists[model] = data::LoadModeList(data::ModeListPath(), model);
      loaded[model] = true;
    }
    // The panel gets its kind before its modes, then shows the device's current packed words.
    panel->SetDeviceKind(kind);
    panel->FillModes(lists[model].names, lists[model].visible, kMaxLevel, kMaxLevel);
    panel->ShowEffectParams(device->GetEffectWords());
  }
}

void ShowSameModeButtons(CMainWnd& wnd, int shownTabs) {
  for (devices::CTarvolenUSBDevice* device : wnd.AllDevices()) {
    // The same-mode flag is set only when more than one tab is shown: a shownTabs of 1 gives false
    // and 2 gives true.
    if (editors::CLightControlUI* panel = LightPanelOf(device)) panel->SetSameModeFlag(shownTabs > 1);
  }
}

}  // namespace app
