// The mouse page's own controls: the five sensitivity stages, the report rate and the pointer
// settings. Showing the state on them, and storing and writing a change made on one of them.
#include <algorithm>
#include <charconv>
#include <string>

#include "devices/mouse_device.h"
#include "devices/page_options.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/slider.h"

namespace devices {

namespace {

// The control names run from prefix + "0" to prefix + "4"; this count bounds both the loops and
// the name matching.
constexpr int kStageCount = mouse_record::kStageCount;
constexpr int kReportRateOptions = 5;
constexpr char kSliderPrefix[] = "DPI_slider_";
constexpr char kEditPrefix[] = "DPI_edit_";
constexpr char kEnablePrefix[] = "DPI_enable_check_";
constexpr char kSelectPrefix[] = "DPI_select_check_";
constexpr char kLayoutPrefix[] = "DPI_layout_";
constexpr char kColourPrefix[] = "DPI_color_option_";
constexpr char kReportPrefix[] = "polling_rate_option_";
constexpr char kActiveThumb[] = "Control/SliderBar1_Thumb.png";
constexpr char kOtherThumb[] = "Control/SliderBar2_Thumb.png";
constexpr char kPointerSpeed[] = "pointer_speed_slider";
constexpr char kPointerPrecision[] = "pointer_precision_check";
constexpr char kScrollPage[] = "scrolls_page_check";
constexpr char kScrollSpeed[] = "scroll_speed_slider";
constexpr char kDoubleClick[] = "double_click_slider";
// It is ORed into every stage colour so the background is drawn fully opaque; it is also the
// fallback when the colour control is missing.
constexpr uint32_t kOpaque = 0xFF000000;

// A missing or non-progress control reads as 0, and negative slider values are lifted to 0.
int SliderValue(ui::CControlUI* control) {
  auto* slider = dynamic_cast<ui::CProgressUI*>(control);
  return slider ? std::max(0, slider->GetValue()) : 0;
}

void SetSliderValue(ui::CControlUI* control, int value) {
  if (auto* slider = dynamic_cast<ui::CProgressUI*>(control)) slider->SetValue(value);
}

// Decimal text as typed; empty counts as 0, anything after the digits is ignored.
int ParseDecimal(const std::string& text) {
  // from_chars stops at the first non-digit, so "1600dpi" gives 1600. Empty or non-numeric text
  // and overflow give 0. A leading minus is accepted, and StepFromDpi lifts values below the
  // minimum.
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  (void)ptr;
  return error == std::errc() ? value : 0;
}

}  // namespace

// For example, prefix "DPI_slider_" with i = 3 finds "DPI_slider_3".
ui::CControlUI* CTarvolenMouseDevice::StageControl(const char* prefix, int i) {
  return FindSubControl(prefix + std::to_string(i));
}

// Enables or disables the stage's layout and enable check, then recomputes every enable check from
// the current selection count.
void CTarvolenMouseDevice::ShowStage(int i, bool enabled) {
  if (i < 0 || i >= kStageCount) return;
  if (ui::CControlUI* layout = StageControl(kLayoutPrefix, i)) layout->SetEnabled(enabled);
  if (ui::CControlUI* check = StageControl(kEnablePrefix, i)) {
    SelectOption(check, enabled);
    check->SetEnabled(enabled);
  }
  // The active stage cannot be switched off, nor the last stage left on.
  int selected = 0;
  for (int s = 0; s < kStageCount; ++s)
    selected += IsOptionSelected(StageControl(kEnablePrefix, s));
  // This pass overrides the enabled state set above. A switched-off check becomes clickable again,
  // since `on` is false. A check stays locked when it is on and is either the active stage or the
  // only stage on. Example: stages 0 and 2 on, active 0: check 0 is locked and check 2 is free;
  // once 2 is turned off, selected = 1 and check 0 stays locked.
  for (int s = 0; s < kStageCount; ++s) {
    ui::CControlUI* check = StageControl(kEnablePrefix, s);
    if (check == nullptr) continue;
    const bool on = IsOptionSelected(check);
    check->SetEnabled(!(on && (s == activeStage_ || selected == 1)));
  }
}

// The slider holds the step index and the edit shows its DPI. The loop repaints every slider's
// thumb images (the active stage gets the first image), locks the active stage's enable check and
// leaves only the active stage's select option chosen.
void CTarvolenMouseDevice::SetStageValue(int i, int steps) {
  if (i < 0 || i >= kStageCount) return;
  SetSliderValue(StageControl(kSliderPrefix, i), steps);
  if (ui::CControlUI* edit = StageControl(kEditPrefix, i)) {
    edit->SetText(std::to_string(ShownDpi(Scale(), steps)));
  }
  for (int s = 0; s < kStageCount; ++s) {
    const bool active = s == activeStage_;
    if (ui::CControlUI* slider = StageControl(kSliderPrefix, s)) {
      slider->SetAttribute("thumbimage", active ? kActiveThumb : kOtherThumb);
      slider->SetAttribute("thumbhotimage", active ? kActiveThumb : kOtherThumb);
      slider->SetAttribute("thumbpushedimage", active ? kActiveThumb : kOtherThumb);
    }
    ui::CControlUI* enable = StageControl(kEnablePrefix, s);
    if (enable != nullptr && active) enable->SetEnabled(false);
    SelectOption(StageControl(kSelectPrefix, s), active);
  }
}

// Returns the step index, not DPI.
int CTarvolenMouseDevice::GetStageValue(int i) {
  return SliderValue(StageControl(kSliderPrefix, i));
}

// A missing edit passes DPI 0, which StepFromDpi treats as the minimum.
int CTarvolenMouseDevice::StageValueFromEdit(int i) {
  ui::CControlUI* edit = StageControl(kEditPrefix, i);
  return StepFromDpi(Scale(), edit ? ParseDecimal(edit->GetText()) : 0);
}

void CTarvolenMouseDevice::SetStageColour(int i, uint32_t argb) {
  if (ui::CControlUI* colour = StageControl(kColourPrefix, i)) colour->SetBkColor(kOpaque | argb);
}

uint32_t CTarvolenMouseDevice::GetStageColour(int i) {
  ui::CControlUI* colour = StageControl(kColourPrefix, i);
  return colour ? colour->GetBkColor() : kOpaque;
}

// Changes the member and the profile in memory only; callers persist it through
// StoreStagesAndWrite.
void CTarvolenMouseDevice::SelectStage(int i) {
  if (i < 0 || i >= kStageCount) return;
  activeStage_ = i;
  profile_.SetActiveDpiStage(i);
  for (int s = 0; s < kStageCount; ++s) SelectOption(StageControl(kSelectPrefix, s), s == i);
}

// Only the options change: an out-of-range option shows as option 0, and `system_` is left as it
// is.
void CTarvolenMouseDevice::SetReportRate(int option) {
  const int shown = option >= 0 && option < kReportRateOptions ? option : 0;
  for (int n = 0; n < kReportRateOptions; ++n) {
    SelectOption(FindSubControl(kReportPrefix + std::to_string(n)), n == shown);
  }
}

// While `refreshing_` is set, kSelectChanged notifications are swallowed in HandlePageSetting, so
// showing the state stores and writes nothing.
void CTarvolenMouseDevice::RefreshPage() {
  refreshing_ = true;
  CTarvolenUSBDevice::RefreshPage();
  RefreshKeyCaptions();
  // Stages beyond five are not shown, and missing stages leave their controls as they were.
  const int shown = std::min<int>(kStageCount, static_cast<int>(stages_.size()));
  for (int i = 0; i < shown; ++i) {
    const data::DpiStageRecord& stage = stages_[static_cast<size_t>(i)];
    ShowStage(i, stage.StageActive != 0);
    // Only X is shown; a separate Y value has no control here.
    SetStageValue(i, stage.StageDPIX);
    // The stage is packed as 0xRRGGBB, e.g. R 255, G 128, B 0 gives 0xFF8000; SetStageColour adds
    // the alpha.
    SetStageColour(i, uint32_t{stage.StageColorR} << 16 | uint32_t{stage.StageColorG} << 8 |
                          stage.StageColorB);
  }
  SetReportRate(system_.ReportRate);
  SetSliderValue(FindSubControl(kPointerSpeed), system_.MouseSpeed);
  SelectOption(FindSubControl(kPointerPrecision), system_.PointerPrecision != 0);
  SelectOption(FindSubControl(kScrollPage), system_.ScorllPage != 0);
  SetSliderValue(FindSubControl(kScrollSpeed), system_.WheelScorlllinse);
  SetSliderValue(FindSubControl(kDoubleClick), system_.DoubleClickTime);
  refreshing_ = false;
}

// The profile is updated and saved first, then the device is written from the saved settings.
void CTarvolenMouseDevice::StoreStagesAndWrite() {
  profile_.SetDpiStages(stages_);
  profile_.SetActiveDpiStage(activeStage_);
  profile_.SaveCurrentObject();
  WriteCurrentSettings();
}

void CTarvolenMouseDevice::ApplyStageColour(int i, uint8_t red, uint8_t green, uint8_t blue) {
  if (i < 0 || i >= kStageCount) return;
  // Indexes past the end are filled with default records so the colour has a stage to land in.
  if (static_cast<int>(stages_.size()) <= i) stages_.resize(static_cast<size_t>(i) + 1);
  data::DpiStageRecord& stage = stages_[static_cast<size_t>(i)];
  stage.StageColorR = red;
  stage.StageColorG = green;
  stage.StageColorB = blue;
  SetStageColour(i, uint32_t{red} << 16 | uint32_t{green} << 8 | blue);
  StoreStagesAndWrite();
}

bool CTarvolenMouseDevice::HandlePageSetting(ui::TNotifyUI& msg) {
  if (msg.pSender == nullptr) return false;
  const std::string& name = msg.pSender->GetName();
  int i = 0;
  // Grows `stages_` on demand, e.g. size 2 and index 4 resize it to 5, so a control for a stage
  // absent from the profile still has a record.
  auto stage = [this](int index) -> data::DpiStageRecord& {
    if (static_cast<int>(stages_.size()) <= index) stages_.resize(static_cast<size_t>(index) + 1);
    return stages_[static_cast<size_t>(index)];
  };
  // Y follows X only while the stage does not use separate X/Y values.
  auto setSteps = [&](int index, int steps) {
    data::DpiStageRecord& s = stage(index);
    s.StageDPIX = static_cast<uint16_t>(steps);
    if (s.StageXY == 0) s.StageDPIY = static_cast<uint16_t>(steps);
  };
  const bool moved =
      msg.Is(ui::NotifyType::kValueChanged) || msg.Is(ui::NotifyType::kMoveValueChanged);

  // The edit follows every slider move, but a write happens only when the step differs from the
  // stored one, so repeated notifications for the same position send nothing.
  if (moved && NumberedOption(name, kSliderPrefix, kStageCount, &i)) {
    const int steps = GetStageValue(i);
    if (ui::CControlUI* edit = StageControl(kEditPrefix, i)) {
      edit->SetText(std::to_string(ShownDpi(Scale(), steps)));
    }
    if (stage(i).StageDPIX == steps) return true;
    setSteps(i, steps);
    StoreStagesAndWrite();
    return true;
  }
  // A commit always writes, even when the value is unchanged. SetStageValue rewrites the edit with
  // the DPI of the step reached, so the typed value snaps to a step.
  if ((msg.Is(ui::NotifyType::kKillFocus) || msg.Is(ui::NotifyType::kReturn)) &&
      NumberedOption(name, kEditPrefix, kStageCount, &i)) {
    const int steps = StageValueFromEdit(i);
    SetStageValue(i, steps);
    setSteps(i, steps);
    StoreStagesAndWrite();
    return true;
  }
  if (msg.Is(ui::NotifyType::kSelectChanged)) {
    // It returns true rather than false so the base class does not act on changes made while
    // refreshing.
    if (refreshing_) return true;
    const bool selected = IsOptionSelected(msg.pSender);
    if (NumberedOption(name, kEnablePrefix, kStageCount, &i)) {
      // A notification that repeats the stored on/off state is dropped.
      if ((stage(i).StageActive != 0) == selected) return true;
      stage(i).StageActive = selected ? 1 : 0;
      ShowStage(i, selected);
      StoreStagesAndWrite();
      return true;
    }
    if (NumberedOption(name, kSelectPrefix, kStageCount, &i)) {
      // Choosing a new option also deselects the old one; only the newly selected, non-active
      // option is acted on.
      if (!selected || i == activeStage_) return true;  // the option giving way to another
      SelectStage(i);
      // Re-setting the current step repaints the thumbs and select options for the new active
      // stage.
      SetStageValue(i, GetStageValue(i));
      ShowStage(i, true);
      StoreStagesAndWrite();
      return true;
    }
    if (NumberedOption(name, kReportPrefix, kReportRateOptions, &i)) {
      // Only the report rate, among these system settings, triggers a device write.
      if (!selected || system_.ReportRate == i) return true;
      system_.ReportRate = static_cast<uint16_t>(i);
      profile_.SetMouseSystem(PackMouseSystem(system_));
      profile_.SaveCurrentObject();
      WriteCurrentSettings();
      return true;
    }
    // These two settings are stored in the profile only; nothing is written to the device.
    if (name == kPointerPrecision || name == kScrollPage) {
      (name == kPointerPrecision ? system_.PointerPrecision : system_.ScorllPage) =
          selected ? 1 : 0;
      profile_.SetMouseSystem(PackMouseSystem(system_));
      profile_.SaveCurrentObject();
      return true;
    }
    return false;
  }
  // The pointer, scroll and double-click sliders are saved to the profile on each move, without a
  // device write.
  if (moved && (name == kPointerSpeed || name == kScrollSpeed || name == kDoubleClick)) {
    const auto value = static_cast<uint16_t>(SliderValue(msg.pSender));
    if (name == kPointerSpeed) system_.MouseSpeed = value;
    if (name == kScrollSpeed) system_.WheelScorlllinse = value;
    if (name == kDoubleClick) system_.DoubleClickTime = value;
    profile_.SetMouseSystem(PackMouseSystem(system_));
    profile_.SaveCurrentObject();
    return true;
  }
  return false;
}

// Matches the same control names that HandlePageSetting handles, whatever the notification type,
// so a claimed notification may still be one that HandlePageSetting passes on.
bool CTarvolenMouseDevice::OwnsNotification(const ui::TNotifyUI& msg) const {
  if (msg.pSender == nullptr || !IsOwnControl(msg.pSender)) return false;
  const std::string& name = msg.pSender->GetName();
  int i = 0;
  return NumberedOption(name, kSliderPrefix, kStageCount, &i) ||
         NumberedOption(name, kEditPrefix, kStageCount, &i) ||
         NumberedOption(name, kEnablePrefix, kStageCount, &i) ||
         NumberedOption(name, kSelectPrefix, kStageCount, &i) ||
         NumberedOption(name, kReportPrefix, kReportRateOptions, &i) || name == kPointerSpeed ||
         name == kPointerPrecision || name == kScrollPage || name == kScrollSpeed ||
         name == kDoubleClick;
}

void CTarvolenMouseDevice::Notify(ui::TNotifyUI& msg) {
  // Own controls are tried first; anything not handled, or coming from another control, goes to
  // the base class.
  if (IsOwnControl(msg.pSender) && HandlePageSetting(msg)) return;
  CTarvolenUSBDevice::Notify(msg);
}

}  // namespace devices
