// The keyboard system settings on the keyboard's page: showing them, and storing and writing a
// change made on one of their controls.
#include <string>

#include "devices/keyboard_device.h"
#include "devices/page_options.h"
#include "devices/select_panel.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/resource_manager.h"
#include "ui/slider.h"

namespace devices {
namespace {

constexpr char kSelectEnd[] = "click_select_end";
constexpr int32_t kLightingFunctionPage = 1;

constexpr int kOptionCount = 4;  // polling-rate and repeat-delay options
constexpr int kRepeatDelayStepMs = 250;
constexpr char kPollingPrefix[] = "polling_rate_option_";
constexpr char kDelayPrefix[] = "repeat_delay_check_";
constexpr char kWinLock[] = "winlockflag_option";
constexpr char kWFlag[] = "wflag_option";
constexpr char kKey6[] = "6flag_option";
constexpr char kRepeatSlider[] = "repeat_rate_slider";
constexpr char kDelayLabel[] = "repeat_delay_time_label1";
constexpr char kTryOutBox[] = "repeat_input_richedit";
constexpr char kResetRepeat[] = "reset_repeat_btn";
constexpr char kDelayText[] = "Repeat_Delay_Time";
constexpr char kTryOutTip[] = "Repeat_input_text";

// Index 0..3, or 0 for anything else.
int OptionIndex(uint16_t value) {
  return value < kOptionCount ? value : 0;
}

// For example, index 2 gives the resource text followed by "750ms".
std::string DelayLabelText(int delayIndex) {
  return ui::CResourceManager::GetInstance()->GetText(kDelayText) +
         std::to_string((delayIndex + 1) * kRepeatDelayStepMs) + "ms";
}

}  // namespace

// Shows system_ on the page. Each four-option group gets exactly one selected option, and a stored
// index outside 0..3 shows as option 0. The try-out box is emptied each time.
void CTarvolenKeyboardDevice::RefreshSystemSettings() {
  const int polling = OptionIndex(system_.PollingRate);
  const int delay = OptionIndex(system_.RepeatDelay);
  for (int i = 0; i < kOptionCount; ++i) {
    SelectOption(FindSubControl(kPollingPrefix + std::to_string(i)), i == polling);
    SelectOption(FindSubControl(kDelayPrefix + std::to_string(i)), i == delay);
  }
  SelectOption(FindSubControl(kWinLock), system_.WinFlag != 0);
  SelectOption(FindSubControl(kWFlag), system_.WFlag != 0);
  SelectOption(FindSubControl(kKey6), system_.Key6Flag != 0);
  if (auto* slider = dynamic_cast<ui::CSliderUI*>(FindSubControl(kRepeatSlider))) {
    slider->SetValue(system_.Repeat);
  }
  if (ui::CControlUI* label = FindSubControl(kDelayLabel)) {
    label->SetResourceText(false);
    label->SetText(DelayLabelText(delay));
  }
  if (ui::CControlUI* box = FindSubControl(kTryOutBox)) {
    box->SetText("");
    box->SetToolTip(kTryOutTip);
  }
}

// Works on a copy of system_ and commits only a real change. It returns true for every
// notification from a system control, even one that changes nothing; false tells Notify to pass
// the message on.
bool CTarvolenKeyboardDevice::HandleSystemSetting(ui::TNotifyUI& msg) {
  if (msg.pSender == nullptr) return false;
  const std::string& name = msg.pSender->GetName();
  KeyboardSystem changed = system_;
  int number = 0;
  // Reset only empties the try-out box; it does not change the repeat rate, and nothing is
  // written.
  if (msg.Is(ui::NotifyType::kClick) && name == kResetRepeat) {
    if (ui::CControlUI* box = FindSubControl(kTryOutBox)) box->SetText("");
    return true;
  }
  if (msg.Is(ui::NotifyType::kSelectChanged)) {
    const bool selected = IsOptionSelected(msg.pSender);
    if (NumberedOption(name, kPollingPrefix, kOptionCount, &number)) {
      if (!selected) return true;  // the option giving way to another of its group
      changed.PollingRate = static_cast<uint16_t>(number);
    } else if (NumberedOption(name, kDelayPrefix, kOptionCount, &number)) {
      // As with polling, only the newly selected option in the delay group counts.
      if (!selected) return true;
      changed.RepeatDelay = static_cast<uint16_t>(number);
      // The label follows the new delay at once; for example, option 1 shows the text with
      // "500ms".
      if (ui::CControlUI* label = FindSubControl(kDelayLabel)) {
        label->SetResourceText(false);
        label->SetText(DelayLabelText(number));
      }
    } else if (name == kWinLock) {
      changed.WinFlag = selected ? 1 : 0;
    } else if (name == kWFlag) {
      changed.WFlag = selected ? 1 : 0;
    } else if (name == kKey6) {
      changed.Key6Flag = selected ? 1 : 0;
    } else {
      return false;
    }
  } else if ((msg.Is(ui::NotifyType::kValueChanged) || msg.Is(ui::NotifyType::kMoveValueChanged)) &&
             name == kRepeatSlider) {
    auto* slider = dynamic_cast<ui::CSliderUI*>(msg.pSender);
    if (slider == nullptr) return true;
    // A negative slider value is stored as 0.
    changed.Repeat = static_cast<uint16_t>(std::max(0, slider->GetValue()));
  } else {
    return false;
  }
  if (changed == system_) return true;  // a thumb that did not move, a repeated selection
  system_ = changed;
  // The packed triple is stored in the profile and saved before the device write, so the profile
  // holds the change whatever the write does.
  profile_.SetKeyboardSystem(PackKeyboardSystem(system_));
  profile_.SaveCurrentObject();
  // The record the rest of the program writes: profile 0, value 0.
  WriteDeviceSettings(0, 0);
  return true;
}

// Matches the same control names HandleSystemSetting handles, but only for this page's own
// controls, and it does not check the notification type.
bool CTarvolenKeyboardDevice::OwnsNotification(const ui::TNotifyUI& msg) const {
  if (msg.pSender == nullptr || !IsOwnControl(msg.pSender)) return false;
  const std::string& name = msg.pSender->GetName();
  int number = 0;
  return NumberedOption(name, kPollingPrefix, kOptionCount, &number) || NumberedOption(name, kDelayPrefix, kOptionCount, &number) ||
         name == kWinLock || name == kWFlag || name == kKey6 || name == kRepeatSlider ||
         name == kResetRepeat;
}

void CTarvolenKeyboardDevice::Notify(ui::TNotifyUI& msg) {
  // System controls are tried first. When HandleSystemSetting returns false, for example for a
  // notification type it does not use, the message falls through to the checks below.
  if (IsOwnControl(msg.pSender) && HandleSystemSetting(msg)) return;
  // The end of a rubber band over the picture on the lighting page: the keys it took get the
  // current colour in the custom mode.
  if (msg.pSender != nullptr && msg.pSender == static_cast<ui::CControlUI*>(selectPanel_) && msg.sType == kSelectEnd &&
      GetFunctionPage() == kLightingFunctionPage) {
    // Only a rubber band ending on the lighting page, sent by this page's select panel, sets
    // custom keys.
    SetCustomKeys(SelectedKeyLeds());
    return;
  }
  // Every other notification goes to the base device.
  CTarvolenUSBDevice::Notify(msg);
}

}  // namespace devices
