/*
 * A modal colour picker on CAuxWindow. current_ is the shared state: the palette, the RGB fields,
 * the presets and the collected slots each set it, and they push it back to the palette and
 * preview. CollectCurrent copies current_ into the selected collected slot and saves the options
 * file. The remembered options are loaded once, by whichever comes first: InitWindow or the
 * windowinit notification. OK answers the palette's selected colour. OpenColorWindow creates the
 * window, runs it modally and turns the result into an optional colour.
 */
#include "shell/color_select_wnd.h"

#include "editors/light_control.h"
#include "plat/json_file.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dpi.h"
#include "ui/edit.h"
#include "ui/palette.h"

namespace shell {
namespace {

constexpr char kPalette[] = "Pallet";
constexpr char kPreview[] = "color_show_btn";
constexpr const char* kFields[3] = {"color_edit_r", "color_edit_g", "color_edit_b"};
constexpr char kPresetPrefix[] = "color_option_";
constexpr char kCollectedPrefix[] = "collect_color_option_";
constexpr char kSevenColor[] = "7color";
constexpr char kSevenColorLayout[] = "7color_layout";
constexpr char kSevenColorImage[] = "common/base1.png";
constexpr char kFilled[] = "1";
constexpr char kLaterButton[] = "laterbtn";
constexpr char kDpiError[] = "SET_WND DPI SET ERROR";

// For example, 0xFF123456 with shift 16 gives 0x12.
uint8_t Component(ui::Color color, int shift) { return static_cast<uint8_t>(color >> shift); }

}  // namespace

// The top byte is forced to 0xFF, whatever the caller passed.
CColorSelectWnd::CColorSelectWnd(ui::Color start, bool sevenColorAllowed, std::string memoryPath,
                                 std::string defaultMemoryPath, int dpi)
    : CAuxWindow(dpi, kDpiError),
      current_(start | 0xFF000000u),
      sevenColorAllowed_(sevenColorAllowed),
      memoryPath_(std::move(memoryPath)),
      defaultMemoryPath_(std::move(defaultMemoryPath)) {}

void CColorSelectWnd::InitWindow() {
  CAuxWindow::InitWindow();
  // 800 x 572 layout units at the window's DPI.
  ResizeClient(m_pm.GetDPIObj()->Scale(kColorWindowWidth), m_pm.GetDPIObj()->Scale(kColorWindowHeight));
  palette_ = dynamic_cast<ui::CColorPaletteUI*>(m_pm.FindControl(kPalette));
  preview_ = m_pm.FindControl(kPreview);
  // dynamic_cast yields null for a missing control or one of another type, and every later use
  // checks for that.
  for (int i = 0; i < 3; ++i) fields_[i] = dynamic_cast<ui::CEditUI*>(m_pm.FindControl(kFields[i]));
  sevenColor_ = dynamic_cast<ui::COptionUI*>(m_pm.FindControl(kSevenColor));
  if (palette_) palette_->SetSelectColor(current_);
  if (preview_) preview_->SetBkColor(current_);
  ShowFields();
  // When seven-colour mode is not allowed, its option is disabled and cleared, and its layout is
  // hidden.
  if (!sevenColorAllowed_) {
    if (sevenColor_) {
      sevenColor_->SetEnabled(false);
      sevenColor_->Selected(false, false);
    }
    if (ui::CControlUI* layout = m_pm.FindControl(kSevenColorLayout)) layout->SetVisible(false);
  }
  // The memory is read once the controls exist (here, in case "windowinit" came first).
  LoadMemory();
}

ui::COptionUI* CColorSelectWnd::Preset(int index) {
  return dynamic_cast<ui::COptionUI*>(m_pm.FindControl(kPresetPrefix + std::to_string(index)));
}

ui::COptionUI* CColorSelectWnd::Collected(int index) {
  return dynamic_cast<ui::COptionUI*>(m_pm.FindControl(kCollectedPrefix + std::to_string(index)));
}

void CColorSelectWnd::LoadMemory() {
  // LoadMemory is reached from both InitWindow and windowinit; the flag makes the second call do
  // nothing.
  if (loaded_) return;
  loaded_ = true;
  options_ = data::LoadColorOptions(memoryPath_, defaultMemoryPath_);
  for (int i = 0; i < data::kColorOptionCount; ++i) {
    if (ui::COptionUI* preset = Preset(i)) {
      preset->SetBkColor(options_.presets[i]);
      preset->SetSelectedBkColor(options_.presets[i]);
    }
    if (ui::COptionUI* slot = Collected(i)) {
      // The slot's user data, "1" or "0", records whether it is filled; ChooseCollected reads it
      // back.
      slot->SetUserData(options_.collectedFilled[i] ? kFilled : "0");
      if (options_.collectedFilled[i]) {
        slot->SetBkColor(options_.collected[i]);
        slot->SetSelectedBkColor(options_.collected[i]);
      }
    }
  }
  // An index with no matching control selects nothing.
  if (ui::COptionUI* preset = Preset(options_.presetIndex)) preset->Selected(true, false);
  if (ui::COptionUI* slot = Collected(options_.collectedIndex)) slot->Selected(true, false);
}

void CColorSelectWnd::ShowFields() {
  const int shifts[3] = {16, 8, 0};
  for (int i = 0; i < 3; ++i) {
    if (fields_[i]) fields_[i]->SetText(std::to_string(Component(current_, shifts[i])));
  }
}

void CColorSelectWnd::SetSevenColor(bool on) {
  if (!on && sevenColor_) sevenColor_->Selected(false, false);
  // An empty image name clears the seven-colour picture from the preview.
  if (preview_) preview_->SetBkImage(on ? kSevenColorImage : "");
}

void CColorSelectWnd::CollectCurrent() {
  const int index = options_.collectedIndex;
  ui::COptionUI* slot = Collected(index);
  // Only a selected slot takes the colour. Otherwise only the preview changes. Either way,
  // seven-colour mode is switched off.
  if (slot != nullptr && slot->IsSelected()) {
    slot->SetBkColor(current_);
    slot->SetSelectedBkColor(current_);
    slot->SetUserData(kFilled);
    slot->SetBorderSize(0);
    options_.collected[index] = current_;
    options_.collectedFilled[index] = true;
    data::SaveColorOptions(options_, memoryPath_);
  }
  if (preview_) preview_->SetBkColor(current_);
  SetSevenColor(false);
}

void CColorSelectWnd::ChoosePreset(int index) {
  ui::COptionUI* preset = Preset(index);
  if (preset == nullptr) return;
  options_.presetIndex = index;
  // The preset's colour is read back from its background, which LoadMemory set.
  current_ = preset->GetBkColor();
  if (palette_) palette_->SetSelectColor(current_);
  CollectCurrent();
  ShowFields();
  // CollectCurrent may already have saved; this save also records presetIndex.
  data::SaveColorOptions(options_, memoryPath_);
}

void CColorSelectWnd::ChooseCollected(int index) {
  ui::COptionUI* slot = Collected(index);
  if (slot == nullptr) return;
  options_.collectedIndex = index;
  // An empty slot only becomes the selected index, and the current colour stays as it was.
  if (slot->GetUserData() == kFilled) {
    current_ = slot->GetBkColor();
    if (preview_) preview_->SetBkColor(current_);
    if (palette_) palette_->SetSelectColor(current_);
    ShowFields();
    SetSevenColor(false);
  }
  data::SaveColorOptions(options_, memoryPath_);
}

void CColorSelectWnd::TakeFields() {
  uint8_t values[3] = {};
  for (int i = 0; i < 3; ++i) {
    if (fields_[i] == nullptr) continue;
    std::string shown;
    // A missing field leaves its component at 0. A non-empty `shown` replaces the field's text.
    values[i] = editors::ColorComponentFromText(fields_[i]->GetText(), &shown);
    if (!shown.empty()) fields_[i]->SetText(shown);
  }
  current_ = editors::ScreenColor(values[0], values[1], values[2]);
  if (palette_) palette_->SetSelectColor(current_);
  CollectCurrent();
}

void CColorSelectWnd::Notify(ui::TNotifyUI& msg) {
  if (msg.Is(ui::NotifyType::kWindowInit)) {
    LoadMemory();
  } else if (msg.pSender != nullptr) {
    const std::string& name = msg.pSender->GetName();
    int number = -1;
    std::string prefix;
    // The prefix comparisons below expect a name such as color_option_7 to split into
    // kPresetPrefix and 7.
    const bool numbered = plat::SplitNumberedName(name, &prefix, &number);
    if (msg.Is(ui::NotifyType::kClick) && name == kLaterButton) {
      Close(ui::kIdCancel);
      return;
    }
    if (msg.Is(ui::NotifyType::kClick) && name == "okbtn") {
      if (palette_ == nullptr) {
        // Without a palette the window answers kColorWindowNoPalette, so OpenColorWindow returns
        // nothing.
        Close(kColorWindowNoPalette);
        return;
      }
      // The answer is what the palette holds; the preset, filled-slot and field handlers, and
      // InitWindow, pass current_ to it with SetSelectColor.
      current_ = palette_->GetSelectColor();
      Close(ui::kIdOk);
      return;
    }
    if (msg.Is(ui::NotifyType::kSelectChanged)) {
      auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
      if (name == kSevenColor) {
        // Deselecting the option also clears the preview image.
        SetSevenColor(option != nullptr && option->IsSelected());
        return;
      }
      if (option != nullptr && option->IsSelected() && numbered && prefix == kPresetPrefix) {
        ChoosePreset(number);
        return;
      }
      if (option != nullptr && option->IsSelected() && numbered && prefix == kCollectedPrefix) {
        ChooseCollected(number);
        return;
      }
    }
    if (msg.Is(ui::NotifyType::kColorChanged) && name == kPalette && palette_ != nullptr) {
      current_ = palette_->GetSelectColor();
      CollectCurrent();
      ShowFields();
      return;
    }
    if (msg.Is(ui::NotifyType::kKillFocus) &&
        (name == kFields[0] || name == kFields[1] || name == kFields[2])) {
      TakeFields();
      return;
    }
  }
  // Everything not returned above reaches the base, including windowinit and the caption buttons.
  CAuxWindow::Notify(msg);
}

std::optional<ui::Color> OpenColorWindow(ui::WindowHandle owner, int dpi, ui::Color color,
                                         bool sevenColorAllowed) {
  CColorSelectWnd window(color, sevenColorAllowed, data::UserColorOptionsPath(),
                         data::DefaultColorOptionsPath(), dpi);
  // The window is created at unscaled size; InitWindow then resizes it to the size scaled for its
  // DPI.
  if (window.Create(owner, "PalletDialog", ui::kWsPopup, 0, 0, 0, kColorWindowWidth,
                    kColorWindowHeight) == ui::kNullWindow) {
    return std::nullopt;
  }
  window.CenterWindow();
  // Cancel, the later button and the no-palette answer all give nullopt.
  if (window.ShowModal() != ui::kIdOk) return std::nullopt;
  return window.CurrentColor();
}

}  // namespace shell
