/*
 * Drives one update-list row from a state number. kLooks gives each state its text key, whether
 * the progress text and the done image show, whether the check box is enabled, and its colours.
 * SetState applies that look to the row's named child controls. Children are found by name through
 * Part, which caches each one it finds, and the setters do nothing for a name the row's layout
 * lacks. RegisterUpdateRow makes the row available to layouts under two class names.
 */
#include "shell/update_list_item.h"

#include "ui/button.h"
#include "ui/control_factory.h"
#include "ui/label.h"

namespace shell {
namespace {

constexpr ui::Color kWhite = 0xFFFFFFFF;
constexpr ui::Color kGrey = 0xFF666666;
constexpr ui::Color kBlue = 0xFF0099FF;
constexpr ui::Color kDarkBlue = 0xFF0078C8;

// Indexed by state. The fields are, in order: text key, progress shown, done image shown, check
// box enabled, text colour and disabled text colour. Entries 1 and 2 are identical.
constexpr UpdateStateLook kLooks[] = {
    {"LessUpdateText", false, false, false, kWhite, kGrey},
    {"NeedUpdateText", false, false, true, kBlue, kDarkBlue},
    {"NeedUpdateText", false, false, true, kBlue, kDarkBlue},
    {"DownloadWaitText", false, false, false, kBlue, kDarkBlue},
    {"DownloadIngText", true, false, false, kBlue, kDarkBlue},
    {"DownloadOkText", false, true, false, kBlue, kDarkBlue},
    {"UpdateIngText", true, false, false, kBlue, kDarkBlue},
    {"UpdateOkText", false, false, false, kWhite, kGrey},
    {"UpdateFailText", false, false, true, kBlue, kDarkBlue},
};

ui::CControlUI* CreateUpdateRow() { return new CUpdateInfoListItemUI(); }

}  // namespace

const UpdateStateLook& LookOfUpdateState(int state) {
  // For example, states -1 and 9 both get entry 0.
  if (state < 0 || state >= static_cast<int>(std::size(kLooks))) return kLooks[0];
  return kLooks[state];
}

ui::CControlUI* CUpdateInfoListItemUI::Part(const char* name) {
  // Only controls actually found are cached, so a missing part is searched for again on every
  // call.
  auto it = parts_.find(name);
  if (it != parts_.end()) return it->second;
  ui::CControlUI* part = FindSubControl(name);
  if (part != nullptr) parts_[name] = part;
  return part;
}

void CUpdateInfoListItemUI::SetProductName(std::string_view name) {
  if (ui::CControlUI* box = Part("check_name_select")) box->SetText(name);
}

void CUpdateInfoListItemUI::SetLocalVersion(std::string_view text) {
  if (ui::CControlUI* label = Part("OldRev")) label->SetText(text);
}

void CUpdateInfoListItemUI::SetServerVersion(std::string_view text) {
  if (ui::CControlUI* label = Part("updateRev")) {
    label->SetText(text);
    // An empty server version hides the label.
    label->SetVisible(!text.empty());
  }
}

void CUpdateInfoListItemUI::SetState(int state) {
  // state_ starts at -1, so the first call with any state from 0 to 8 applies its look.
  if (state == state_) return;
  state_ = state;
  const UpdateStateLook& look = LookOfUpdateState(state);
  if (ui::CControlUI* text = Part("update_state_text")) {
    text->SetResourceText(true);
    text->SetText(look.textKey);
    // Only a CLabelUI takes the colour; other control types just get the text.
    if (auto* label = dynamic_cast<ui::CLabelUI*>(text)) label->SetTextColor(look.textColor);
  }
  if (ui::CControlUI* progress = Part("update_progress_value")) progress->SetVisible(look.progress);
  if (ui::CControlUI* done = Part("update_done_image")) done->SetVisible(look.done);
  // The normal, selected and disabled colours are all set, so the name reads the same whether or
  // not the box is checked.
  if (auto* box = dynamic_cast<ui::COptionUI*>(Part("check_name_select"))) {
    box->SetEnabled(look.checkEnabled);
    box->SetTextColor(look.textColor);
    box->SetSelectedTextColor(look.textColor);
    box->SetDisabledTextColor(look.disabledTextColor);
  }
}

void CUpdateInfoListItemUI::SetProgress(int percent) {
  // For example, 42 becomes "42%". The value is not clamped.
  if (ui::CControlUI* label = Part("update_progress_value"))
    label->SetText(std::to_string(percent) + "%");
}

void CUpdateInfoListItemUI::EnableCheck(bool enabled) {
  if (ui::CControlUI* box = Part("check_name_select")) box->SetEnabled(enabled);
}

void CUpdateInfoListItemUI::SelectCheck(bool selected) {
  if (auto* box = dynamic_cast<ui::COptionUI*>(Part("check_name_select")))
    box->Selected(selected, false);
}

bool CUpdateInfoListItemUI::IsCheckSelected() {
  auto* box = dynamic_cast<ui::COptionUI*>(Part("check_name_select"));
  // A missing check box, or one that is not an option control, counts as not selected.
  return box != nullptr && box->IsSelected();
}

void RegisterUpdateRow(ui::CControlFactory& factory) {
  // Both names map to the same creator, so either can appear as the class in a layout.
  factory.RegistControl("UpdateInfoListItem", CreateUpdateRow);
  factory.RegistControl("CUpdateInfoListItemUI", CreateUpdateRow);
}

}  // namespace shell
