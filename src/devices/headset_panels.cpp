/*
 * Gives the headset page's voice panel and voice changer panel typed access to their child
 * controls, looked up by name on every call rather than held. Each getter and setter accepts a
 * missing control: setters do nothing, and getters return -1, 0, false or an empty string.
 * ShowEqType and ShowType keep the shown choice in shownEqType_ and shownType_.
 * EnableAudioControls enables or disables every audio child with one shared tooltip, and disabling
 * also closes the dependent area.
 */
#include "devices/headset_panels.h"

#include "ui/button.h"
#include "ui/combo.h"
#include "ui/edit.h"
#include "ui/list.h"
#include "ui/slider.h"

namespace devices {

namespace {

constexpr char kEqOptionPrefix[] = "6533_eq_option_";
constexpr char kBandSliderPrefix[] = "6533_eq_hz_slider_";
constexpr char kCustomArea[] = "custom_eq_option_layout";
constexpr char kNameList[] = "custom_eq_name_combo";
constexpr char kNameEdit[] = "custom_eq_name_edit";
constexpr char kSaveButton[] = "hs_EQ_btn_save";
constexpr char kDeleteButton[] = "hs_EQ_btn_delete";
constexpr char kMicOption[] = "6533_MicIn_option";
constexpr char kMicSlider[] = "6533_MicIn_slider";
constexpr char kMonitorOption[] = "6533_MicMoniter_option";
constexpr char kMonitorSlider[] = "6533_MicMoniter_slider";
constexpr char kMagicEnable[] = "magic_enable_option";
constexpr char kMagicArea[] = "magic_option_layout";
constexpr char kMagicOptionPrefix[] = "magic_option_";

// The tooltip is replaced on every call, whether the control is being enabled or disabled.
void EnableWithTip(ui::CControlUI* control, bool enable, const std::string& tip) {
  if (!control) return;
  control->SetEnabled(enable);
  control->SetToolTip(tip);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CVoice6533ControlUI

template <typename T>
T* CVoice6533ControlUI::Child(const std::string& name) {
  // Returns null both when no child has that name and when the child is not a T, so a wrong type
  // is treated like an absent control.
  return dynamic_cast<T*>(FindSubControl(name));
}

ui::COptionUI* CVoice6533ControlUI::EqOption(int type) {
  // The name is the prefix plus the number, so type 3 looks up 6533_eq_option_3.
  return Child<ui::COptionUI>(kEqOptionPrefix + std::to_string(type));
}

ui::CSliderUI* CVoice6533ControlUI::BandSlider(int index) {
  return Child<ui::CSliderUI>(kBandSliderPrefix + std::to_string(index));
}

ui::CComboUI* CVoice6533ControlUI::NameList() { return Child<ui::CComboUI>(kNameList); }

void CVoice6533ControlUI::ShowEqType(int type) {
  // Every option is cleared first, so at most one stays selected.
  for (int t = 1; t <= kEqOptionCount; ++t) {
    if (ui::COptionUI* option = EqOption(t)) option->Selected(false, false);
  }
  shownEqType_ = 0;
  // A type out of range, such as 0 or kEqOptionCount + 1, leaves nothing selected and shownEqType_
  // at 0. shownEqType_ takes the type once the range check passes, even when that option is
  // missing.
  if (type < 1 || type > kEqOptionCount) return;
  if (ui::COptionUI* option = EqOption(type)) option->Selected(true, false);
  shownEqType_ = type;
}

void CVoice6533ControlUI::EnableCustomArea(bool enable) {
  if (ui::CControlUI* area = FindSubControl(kCustomArea)) area->SetEnabled(enable);
}

bool CVoice6533ControlUI::IsCustomAreaEnabled() {
  ui::CControlUI* area = FindSubControl(kCustomArea);
  return area && area->IsEnabled();
}

void CVoice6533ControlUI::SetBandSlider(int index, int value) {
  if (ui::CSliderUI* slider = BandSlider(index)) slider->SetValue(value);
}

int CVoice6533ControlUI::GetBandSlider(int index) {
  ui::CSliderUI* slider = BandSlider(index);
  // Returns -1 when the slider is absent; BandRange reports absence separately by returning false.
  return slider ? slider->GetValue() : -1;
}

bool CVoice6533ControlUI::BandRange(int index, int* minimum, int* maximum) {
  ui::CSliderUI* slider = BandSlider(index);
  // On false, *minimum and *maximum are left untouched, so callers keep their own defaults.
  if (!slider) return false;
  *minimum = slider->GetMinValue();
  *maximum = slider->GetMaxValue();
  return true;
}

void CVoice6533ControlUI::SetMicOn(bool on) {
  if (auto* option = Child<ui::COptionUI>(kMicOption)) option->Selected(on, false);
}

bool CVoice6533ControlUI::IsMicOn() {
  auto* option = Child<ui::COptionUI>(kMicOption);
  // A missing option reads as off; the same holds for the monitor and voice changer switches.
  return option && option->IsSelected();
}

void CVoice6533ControlUI::SetMicSlider(int value) {
  if (auto* slider = Child<ui::CSliderUI>(kMicSlider)) slider->SetValue(value);
}

int CVoice6533ControlUI::GetMicSlider() {
  auto* slider = Child<ui::CSliderUI>(kMicSlider);
  return slider ? slider->GetValue() : -1;
}

void CVoice6533ControlUI::SetMonitorOn(bool on) {
  if (auto* option = Child<ui::COptionUI>(kMonitorOption)) option->Selected(on, false);
}

bool CVoice6533ControlUI::IsMonitorOn() {
  auto* option = Child<ui::COptionUI>(kMonitorOption);
  return option && option->IsSelected();
}

void CVoice6533ControlUI::SetMonitorSlider(int value) {
  if (auto* slider = Child<ui::CSliderUI>(kMonitorSlider)) slider->SetValue(value);
}

int CVoice6533ControlUI::GetMonitorSlider() {
  auto* slider = Child<ui::CSliderUI>(kMonitorSlider);
  return slider ? slider->GetValue() : -1;
}

void CVoice6533ControlUI::SetNameText(const std::string& text) {
  if (ui::CControlUI* edit = FindSubControl(kNameEdit)) edit->SetText(text);
}

std::string CVoice6533ControlUI::GetNameText() {
  ui::CControlUI* edit = FindSubControl(kNameEdit);
  return edit ? edit->GetTextRaw() : std::string();
}

void CVoice6533ControlUI::AddName(const std::string& name) {
  ui::CComboUI* list = NameList();
  if (!list) return;
  // The name is stored both as the row's text and as its user data; GetName reads the user data.
  auto* row = new ui::CListLabelElementUI();
  row->SetResourceText(false);
  row->SetText(name);
  row->SetUserData(name);
  row->SetFixedHeight(kCustomEqRowHeight);
  list->Add(row);
}

int CVoice6533ControlUI::GetSelection() {
  ui::CComboUI* list = NameList();
  return list ? list->GetCurSel() : -1;
}

int CVoice6533ControlUI::GetCount() {
  ui::CComboUI* list = NameList();
  return list ? list->GetCount() : 0;
}

void CVoice6533ControlUI::Select(int index) {
  // The name edit is cleared on every call, even when the list is missing.
  if (ui::CComboUI* list = NameList()) list->SelectItem(index, false, false);
  SetNameText("");
}

void CVoice6533ControlUI::RemoveAt(int index) {
  ui::CComboUI* list = NameList();
  // Indexes out of range, including GetSelection's -1 for no selection, are ignored.
  if (list && index >= 0 && index < list->GetCount()) list->RemoveAt(index);
}

void CVoice6533ControlUI::RemoveAll() {
  if (ui::CComboUI* list = NameList()) list->RemoveAll();
}

std::string CVoice6533ControlUI::GetName(int index) {
  ui::CComboUI* list = NameList();
  // Returns an empty string for a missing list or an index out of range, such as -1.
  if (!list || index < 0 || index >= list->GetCount()) return {};
  ui::CControlUI* row = list->GetItemAt(index);
  return row ? row->GetUserData() : std::string();
}

void CVoice6533ControlUI::EnableAudioControls(bool enable, const std::string& tip) {
  for (int t = 1; t <= kEqOptionCount; ++t) EnableWithTip(EqOption(t), enable, tip);
  for (int i = 0; i < kEqSliderCount; ++i) EnableWithTip(BandSlider(i), enable, tip);
  // These eight controls get the same state and tip as the EQ options and band sliders above.
  for (const char* name : {kNameList, kNameEdit, kSaveButton, kDeleteButton, kMicOption,
                           kMicSlider, kMonitorOption, kMonitorSlider}) {
    EnableWithTip(FindSubControl(name), enable, tip);
  }
  // Disabling also disables the custom area, but enabling does not turn it back on; only
  // EnableCustomArea does that.
  if (!enable) EnableCustomArea(false);
}

// ---------------------------------------------------------------------------------------------
// CMagicControlUI

template <typename T>
T* CMagicControlUI::Child(const std::string& name) {
  return dynamic_cast<T*>(FindSubControl(name));
}

void CMagicControlUI::SetVoiceChangerOn(bool on) {
  if (auto* option = Child<ui::COptionUI>(kMagicEnable)) option->Selected(on, false);
  // The type area follows the switch, so turning the changer off also disables the type choices.
  EnableTypeArea(on);
}

bool CMagicControlUI::IsVoiceChangerOn() {
  auto* option = Child<ui::COptionUI>(kMagicEnable);
  return option && option->IsSelected();
}

void CMagicControlUI::EnableTypeArea(bool enable) {
  if (ui::CControlUI* area = FindSubControl(kMagicArea)) area->SetEnabled(enable);
}

void CMagicControlUI::ShowType(int type) {
  for (int t = 1; t <= kMagicTypeCount; ++t) {
    if (auto* option = Child<ui::COptionUI>(kMagicOptionPrefix + std::to_string(t)))
      option->Selected(false, false);
  }
  shownType_ = 0;
  // As in ShowEqType, a type out of range leaves no option selected and shownType_ at 0.
  if (type < 1 || type > kMagicTypeCount) return;
  if (auto* option = Child<ui::COptionUI>(kMagicOptionPrefix + std::to_string(type)))
    option->Selected(true, false);
  shownType_ = type;
}

void CMagicControlUI::EnableAudioControls(bool enable, const std::string& tip) {
  EnableWithTip(FindSubControl(kMagicEnable), enable, tip);
  for (int t = 1; t <= kMagicTypeCount; ++t)
    EnableWithTip(FindSubControl(kMagicOptionPrefix + std::to_string(t)), enable, tip);
  // As with the custom area, enabling leaves the type area as it was; SetVoiceChangerOn or
  // EnableTypeArea turns it back on.
  if (!enable) EnableTypeArea(false);
}

}  // namespace devices
