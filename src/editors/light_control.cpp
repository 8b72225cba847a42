/*
 * Implements the lighting panel. Bind looks up the child controls by name once; the Fill and Show
 * methods put device data into combos, sliders, colour fields and options; ApplyLayout enables,
 * hides and relabels groups from the LightLayout that LightLayoutFor returns for the kind, the
 * mode and the same-mode flag. The getters read the controls back. Any control that was not found
 * is skipped, or read as a neutral value such as -1, 0 or opaque black. The audio-lighting record
 * is kept as a copy in audio_, and the panel's option and mode choices are laid over that copy
 * when it is read.
 */
#include "editors/light_control.h"

#include <algorithm>
#include <cctype>

#include "editors/light_layout.h"
#include "ui/button.h"
#include "ui/combo.h"
#include "ui/edit.h"
#include "ui/list.h"
#include "ui/palette.h"
#include "ui/slider.h"

namespace editors {
namespace {

// Fixed height of each item that AddItem puts into a combo.
constexpr int kModeItemHeight = 30;
// Swatch controls are named by one of these prefixes plus the swatch number, e.g. "color_option_3"
// or "audiocolor_option_3".
constexpr char kSwatchPrefix[] = "color_option_";
constexpr char kAudioSwatchPrefix[] = "audiocolor_option_";
// The audio-lighting mode without colours.
constexpr int kAudioModeWithoutColors = 3;

// The text is also stored as the item's user data, so a selected item carries the name it was
// filled with; resourceText is passed on to the item to decide how its text is taken.
void AddItem(ui::CComboUI* combo, const std::string& text, bool resourceText, bool visible) {
  auto* item = new ui::CListLabelElementUI();
  item->SetFixedHeight(kModeItemHeight);
  item->SetResourceText(resourceText);
  item->SetText(text);
  item->SetUserData(text);
  item->SetVisible(visible);
  combo->Add(item);
}

// Replaces every item with one item per name, in order; a missing combo is ignored. The selection
// is not kept here, so callers that need it save and restore it themselves.
void Fill(ui::CComboUI* combo, const std::vector<std::string>& names, bool resourceText) {
  if (combo == nullptr) return;
  combo->RemoveAll();
  for (const std::string& name : names) AddItem(combo, name, resourceText, true);
}

// Gives -1 both for a missing combo and for whatever the combo reports when nothing is selected.
int CurSel(const ui::CComboUI* combo) { return combo != nullptr ? combo->GetCurSel() : -1; }

// An index outside 0..count-1 (including -1) is passed on as -1 instead of the bad index.
void Select(ui::CComboUI* combo, int index) {
  if (combo == nullptr) return;
  combo->SelectItem(index >= 0 && index < combo->GetCount() ? index : -1, false, false);
}

void SetNumber(ui::CEditUI* edit, int value) {
  if (edit != nullptr) edit->SetText(std::to_string(value));
}

void SelectOption(ui::COptionUI* option, bool on) {
  if (option != nullptr) option->Selected(on, false);
}


}  // namespace

// Reads only leading decimal digits and stops at the first other character. "300" gives 255 with
// shown "255"; "" or "x" gives 0 with shown "0"; "007" gives 7 with shown left empty.
uint8_t ColorComponentFromText(std::string_view text, std::string* shown) {
  if (shown != nullptr) shown->clear();
  int value = 0;
  bool digits = false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    digits = true;
    // Capping at 256 while accumulating keeps long digit strings from overflowing int, and 256
    // still reaches the clamp below.
    value = std::min(value * 10 + (c - '0'), kMaxColorComponent + 1);
  }
  if (!digits) {
    if (shown != nullptr) *shown = "0";
    return 0;
  }
  if (value > kMaxColorComponent) {
    if (shown != nullptr) *shown = std::to_string(kMaxColorComponent);
    return kMaxColorComponent;
  }
  return static_cast<uint8_t>(value);
}

// Opaque ARGB, e.g. (255, 128, 0) gives 0xFFFF8000.
ui::Color ScreenColor(uint8_t red, uint8_t green, uint8_t blue) {
  return 0xFF000000u | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
}

CLightControlUI::~CLightControlUI() = default;

std::string_view CLightControlUI::GetClass() const { return "LightControlUI"; }

// bound_ is set even when every lookup fails, so the first call must come after the panel's
// children exist; later calls return at once. A name that is missing, or that names a control of
// another type, leaves its pointer null through dynamic_cast.
void CLightControlUI::Bind() {
  if (bound_) return;
  bound_ = true;
  auto combo = [this](const char* name) { return dynamic_cast<ui::CComboUI*>(FindSubControl(name)); };
  auto edit = [this](const char* name) { return dynamic_cast<ui::CEditUI*>(FindSubControl(name)); };
  auto option = [this](const char* name) { return dynamic_cast<ui::COptionUI*>(FindSubControl(name)); };
  auto slider = [this](const char* name) { return dynamic_cast<ui::CSliderUI*>(FindSubControl(name)); };
  auto palette = [this](const char* name) {
    return dynamic_cast<ui::CColorPaletteUI*>(FindSubControl(name));
  };
  modes_ = combo("light_combo_modeSelect");
  customGroups_ = combo("light_combo_custommodeSelect");
  subModes_ = combo("light_combo_ZZCCmodeSelect");
  audioModes_ = combo("light_combo_audiomodeSelect");
  brightness_ = slider("deng_light_slider");
  speed_ = slider("deng_speed_slider");
  red_ = edit("deng_edit_R");
  green_ = edit("deng_edit_G");
  blue_ = edit("deng_edit_B");
  palette_ = palette("deng_Color_Pallet");
  colorDisplay_ = FindSubControl("deng_colordp_btn");
  sevenColor_ = option("deng_7color_check");
  firstDirection_ = option("deng_FXL_check");
  secondDirection_ = option("deng_FXR_check");
  sameMode_ = FindSubControl("deng_same_mode");
  effectGroup_ = FindSubControl("lighteffect_layout");
  colorGroup_ = FindSubControl("deng_color_layout");
  paletteGroup_ = FindSubControl("colorpallet_layout");
  brightGroup_ = FindSubControl("deng_light_layout");
  speedGroup_ = FindSubControl("deng_speed_layout");
  dirGroup_ = FindSubControl("deng_fx_layout");
  customGroup_ = FindSubControl("lightcustom_layout");
  subModeGroup_ = FindSubControl("light_combo_ZZCCmodeSelectLayout");
  lightColorGroup_ = FindSubControl("light_color_layout");
  audioGroup_ = FindSubControl("light_combo_AudiomodeSelectLayout");
  colorTabs_ = dynamic_cast<ui::CTabLayoutUI*>(FindSubControl("light_color_tablayout"));
  audioSevenColor_ = option("deng_7audiocolor_check");
  audioBackground_ = option("audio_BkColor_check");
  audioForeground_ = option("audio_FgColor_check");
  audioRed_ = edit("deng_audioedit_R");
  audioGreen_ = edit("deng_audioedit_G");
  audioBlue_ = edit("deng_audioedit_B");
  audioPalette_ = palette("deng_audioColor_Pallet");
  audioDisplay_ = FindSubControl("deng_audiocolordp_btn");
  audioColorGroup_ = FindSubControl("light_audiocolor_layout");
  audioPaletteGroup_ = FindSubControl("audiocolorpallet_layout");
  // Option groups are window-wide and every page holds a panel: each panel's direction options
  // and audio colour options form groups of their own.
  static int panels = 0;
  // One static counter is shared by all panels, so the first panel's groups end in "_0", the next
  // in "_1", and so on; choosing a direction in one panel then leaves the other panels' options
  // alone.
  const std::string suffix = "_" + std::to_string(panels++);
  // The group names are set only when both options of the pair were found.
  if (firstDirection_ && secondDirection_) {
    firstDirection_->SetGroup("deng_fx_group" + suffix);
    secondDirection_->SetGroup("deng_fx_group" + suffix);
  }
  if (audioBackground_ && audioForeground_) {
    audioBackground_->SetGroup("audio_color_group" + suffix);
    audioForeground_->SetGroup("audio_color_group" + suffix);
  }
}

// Mode items use resource text, and an item is visible when its flag is missing because visible is
// shorter than names. The slider maxima are set even without a mode combo.
void CLightControlUI::FillModes(const std::vector<std::string>& names,
                                const std::vector<bool>& visible, int maxBrightness,
                                int maxSpeed) {
  Bind();
  if (modes_ != nullptr) {
    modes_->RemoveAll();
    for (size_t i = 0; i < names.size(); ++i) {
      AddItem(modes_, names[i], true, i < visible.size() ? visible[i] : true);
    }
  }
  if (brightness_ != nullptr) brightness_->SetMaxValue(maxBrightness);
  if (speed_ != nullptr) speed_->SetMaxValue(maxSpeed);
}

// The selected index survives the refill; if the new list is too short for it, Select clears the
// selection.
void CLightControlUI::FillCustomGroups(const std::vector<std::string>& names) {
  Bind();
  const int selected = CurSel(customGroups_);
  Fill(customGroups_, names, false);
  Select(customGroups_, selected);
}

// Unlike the custom groups, the sub-mode selection is not restored after the refill.
void CLightControlUI::FillSubModes(const std::vector<std::string>& names) {
  Bind();
  Fill(subModes_, names, true);
}

// The mode and its layout come first, then the values. ShowColor leaves the seven-colour option
// alone, so MultiColor decides it afterwards.
void CLightControlUI::ShowLightInfo(const data::LightInfoRecord& light) {
  Bind();
  Select(modes_, light.SelectItem);
  ApplyLayout(light.SelectItem);
  if (brightness_ != nullptr) brightness_->SetValue(light.Light);
  if (speed_ != nullptr) speed_->SetValue(light.Speed);
  ShowColor(light.Red, light.Green, light.Blue);
  SelectOption(sevenColor_, light.MultiColor != 0);
  Select(subModes_, light.ZZCCLedMode);
  SetDirection(light.Fx);
}

// The four packed words are unpacked into a light record and shown like any other record.
void CLightControlUI::ShowEffectParams(const data::LightInfoWords& words) {
  ShowLightInfo(data::UnpackLightInfo(words.w1, words.w2, words.w3, words.w4));
}

// FillCustomGroups restores the old selection first; the given index then replaces it.
void CLightControlUI::ShowCustomGroups(const std::vector<std::string>& names, int selected) {
  FillCustomGroups(names);
  Select(customGroups_, selected);
}

// Re-applies the layout for the mode now selected. With no mode, GetMode gives -1, which a
// keyboard treats like any unlisted mode.
void CLightControlUI::SetSameModeFlag(bool flag) {
  Bind();
  sameModeFlag_ = flag;
  ApplyLayout(GetMode());
}

// An unset optional leaves the control as it is, so a layout only changes the states it sets.
void CLightControlUI::SetEnabled(ui::CControlUI* control, const std::optional<bool>& on) {
  if (control != nullptr && on) control->SetEnabled(*on);
}

void CLightControlUI::SetShown(ui::CControlUI* control, const std::optional<bool>& on) {
  if (control != nullptr && on) control->SetVisible(*on);
}

// Every state comes from the rules of the kind. Kinds without rules get an all-unset layout, so
// nothing changes. The direction labels change only when the layout names them.
void CLightControlUI::ApplyLayout(int mode) {
  Bind();
  const LightLayout l = LightLayoutFor(kind_, mode, sameModeFlag_);
  SetShown(customGroup_, l.customShown);
  SetShown(sameMode_, l.sameModeShown);
  SetEnabled(dirGroup_, l.dirEnabled);
  SetShown(dirGroup_, l.dirShown);
  SetShown(speedGroup_, l.speedShown);
  SetShown(subModeGroup_, l.subModeShown);
  SetShown(audioGroup_, l.audioShown);
  SetEnabled(lightColorGroup_, l.colorGroupEnabled);
  // The keyboard's audio mode (29) selects page 1; the other keyboard modes select page 0.
  if (colorTabs_ != nullptr && l.colorTabPage) colorTabs_->SelectItem(*l.colorTabPage);
  if (l.firstDirectionText && firstDirection_) firstDirection_->SetText(l.firstDirectionText);
  if (l.secondDirectionText && secondDirection_) secondDirection_->SetText(l.secondDirectionText);
  SetEnabled(effectGroup_, l.effectEnabled);
  SetEnabled(sevenColor_, l.sevenColorEnabled);
  SetEnabled(colorGroup_, l.colorEnabled);
  SetEnabled(paletteGroup_, l.paletteEnabled);
  SetEnabled(brightGroup_, l.brightEnabled);
  SetEnabled(speedGroup_, l.speedEnabled);
}

int CLightControlUI::GetMode() const { return CurSel(modes_); }
void CLightControlUI::SelectMode(int mode) {
  Select(modes_, mode);
  ApplyLayout(mode);
}
int CLightControlUI::GetCustomGroup() const { return CurSel(customGroups_); }
void CLightControlUI::SelectCustomGroup(int group) { Select(customGroups_, group); }
int CLightControlUI::GetSubMode() const { return CurSel(subModes_); }
// Reads as 0 when the slider is missing.
int CLightControlUI::GetBrightness() const { return brightness_ ? brightness_->GetValue() : 0; }
void CLightControlUI::SetBrightness(int level) {
  if (brightness_) brightness_->SetValue(level);
}
int CLightControlUI::GetSpeed() const { return speed_ ? speed_->GetValue() : 0; }
void CLightControlUI::SetSpeed(int level) {
  if (speed_) speed_->SetValue(level);
}

// Falls back to opaque black, while the swatch getters below fall back to 0.
ui::Color CLightControlUI::GetPaletteColor() const {
  return palette_ != nullptr ? palette_->GetSelectColor() : 0xFF000000u;
}

// Each call looks the swatch up again by name; FindSubControl is called through a non-const
// pointer.
ui::Color CLightControlUI::SwatchColor(int n) const {
  auto* self = const_cast<CLightControlUI*>(this);
  const ui::CControlUI* swatch = self->FindSubControl(kSwatchPrefix + std::to_string(n));
  return swatch != nullptr ? swatch->GetBkColor() : 0;
}

ui::Color CLightControlUI::AudioSwatchColor(int n) const {
  auto* self = const_cast<CLightControlUI*>(this);
  const ui::CControlUI* swatch = self->FindSubControl(kAudioSwatchPrefix + std::to_string(n));
  return swatch != nullptr ? swatch->GetBkColor() : 0;
}

ui::Color CLightControlUI::GetAudioPaletteColor() const {
  return audioPalette_ != nullptr ? audioPalette_->GetSelectColor() : 0xFF000000u;
}

bool CLightControlUI::GetSevenColor() const { return sevenColor_ && sevenColor_->IsSelected(); }
void CLightControlUI::SetSevenColor(bool on) { SelectOption(sevenColor_, on); }

// Any nonzero direction selects the first option. Both options are set explicitly, so the result
// does not depend on option grouping.
void CLightControlUI::SetDirection(int direction) {
  SelectOption(direction != 0 ? firstDirection_ : secondDirection_, true);
  SelectOption(direction != 0 ? secondDirection_ : firstDirection_, false);
}

// An unlisted enum value gives nullptr, which TakeField reads as 0.
ui::CEditUI* CLightControlUI::Field(ColorComponent component) const {
  switch (component) {
    case ColorComponent::kRed:
      return red_;
    case ColorComponent::kGreen:
      return green_;
    case ColorComponent::kBlue:
      return blue_;
  }
  return nullptr;
}

uint8_t CLightControlUI::TakeColorField(ColorComponent component) {
  Bind();
  return TakeField(Field(component));
}

uint8_t CLightControlUI::TakeAudioColorField(ColorComponent component) {
  Bind();
  switch (component) {
    case ColorComponent::kRed:
      return TakeField(audioRed_);
    case ColorComponent::kGreen:
      return TakeField(audioGreen_);
    case ColorComponent::kBlue:
      return TakeField(audioBlue_);
  }
  return 0;
}

// The field is rewritten only when ColorComponentFromText asks for it, e.g. "300" becomes "255"
// and an empty field becomes "0".
uint8_t CLightControlUI::TakeField(ui::CEditUI* field) {
  if (field == nullptr) return 0;
  std::string shown;
  const uint8_t value = ColorComponentFromText(field->GetText(), &shown);
  if (!shown.empty()) field->SetText(shown);
  return value;
}

// The fields, the palette and the colour display all show the same colour.
void CLightControlUI::ShowColor(uint8_t red, uint8_t green, uint8_t blue) {
  SetNumber(red_, red);
  SetNumber(green_, green);
  SetNumber(blue_, blue);
  const ui::Color color = ScreenColor(red, green, blue);
  if (palette_ != nullptr) palette_->SetSelectColor(color);
  if (colorDisplay_ != nullptr) colorDisplay_->SetBkColor(color);
}

void CLightControlUI::ShowChosenColor(uint8_t red, uint8_t green, uint8_t blue) {
  Bind();
  ShowColor(red, green, blue);
  SelectOption(sevenColor_, false);
}

// ---------------------------------------------------------------------------------------------
// Audio lighting

void CLightControlUI::SetAudioLightInfo(const data::AudioLightRecord& record) {
  // The whole record is stored so that GetAudioLightInfo can return the parts the panel does not
  // show. ColorTypeFlags 1 means foreground, and any other value means background. The
  // seven-colour option is set only for foreground, so otherwise it keeps its previous state. The
  // fields show the colour being edited. Mode 3 disables both colour groups.
  Bind();
  audio_ = record;
  Select(audioModes_, record.AudioMode);
  const bool foreground = record.ColorTypeFlags == 1;
  SelectOption(foreground ? audioForeground_ : audioBackground_, true);
  SelectOption(foreground ? audioBackground_ : audioForeground_, false);
  if (foreground) SelectOption(audioSevenColor_, record.SevenColorFlags != 0);
  const uint8_t r = foreground ? record.FgColorR : record.BkColorR;
  const uint8_t g = foreground ? record.FgColorG : record.BkColorG;
  const uint8_t b = foreground ? record.FgColorB : record.BkColorB;
  SetNumber(audioRed_, r);
  SetNumber(audioGreen_, g);
  SetNumber(audioBlue_, b);
  if (audioPalette_ != nullptr) audioPalette_->SetSelectColor(ScreenColor(r, g, b));
  if (audioDisplay_ != nullptr) audioDisplay_->SetBkColor(ScreenColor(r, g, b));
  const bool colors = record.AudioMode != kAudioModeWithoutColors;
  if (audioColorGroup_ != nullptr) audioColorGroup_->SetEnabled(colors);
  if (audioPaletteGroup_ != nullptr) audioPaletteGroup_->SetEnabled(colors);
}

// Starts from GetAudioLightInfo, so ColorTypeFlags follows the options. The display colour is
// split from ARGB, e.g. 0xFFFF8000 gives 255, 128, 0, and written to the foreground colour when
// the flag is 1, otherwise to the background colour.
data::AudioLightRecord CLightControlUI::ReadAudioLightInfo(bool takeColor) const {
  data::AudioLightRecord record = GetAudioLightInfo();
  if (!takeColor || audioDisplay_ == nullptr) return record;
  const ui::Color color = audioDisplay_->GetBkColor();
  const auto red = static_cast<uint8_t>(color >> 16);
  const auto green = static_cast<uint8_t>(color >> 8);
  const auto blue = static_cast<uint8_t>(color);
  if (record.ColorTypeFlags == 1) {
    record.FgColorR = red;
    record.FgColorG = green;
    record.FgColorB = blue;
  } else {
    record.BkColorR = red;
    record.BkColorG = green;
    record.BkColorB = blue;
  }
  return record;
}

// The mode is taken only when one is selected. ColorTypeFlags is 0 only while the background
// option is selected, so with neither option selected it reads as 1. The colours stay those of the
// stored copy; ReadAudioLightInfo adds the displayed one.
data::AudioLightRecord CLightControlUI::GetAudioLightInfo() const {
  data::AudioLightRecord record = audio_;
  if (audioModes_ != nullptr && audioModes_->GetCurSel() >= 0) {
    record.AudioMode = static_cast<uint8_t>(audioModes_->GetCurSel());
  }
  if (audioSevenColor_ != nullptr) record.SevenColorFlags = audioSevenColor_->IsSelected() ? 1 : 0;
  if (audioBackground_ != nullptr) record.ColorTypeFlags = audioBackground_->IsSelected() ? 0 : 1;
  return record;
}

ui::CControlUI* CreateLightControl() { return new CLightControlUI(); }

}  // namespace editors
