/*
 * Runs the audio-lighting dialog on a private copy of an AudioStyle. ShowMusicWnd builds the
 * window on its own stack from a copy of the caller's style, creates it, sizes it for the DPI,
 * centres it and runs it modally. Notify routes the toolkit's events: window-init fills the
 * sliders, option and name edits from style_; selecting an option switches style_.index and
 * reloads the sliders; moving a slider writes that style's level; leaving a name edit stores the
 * name. Only a close with kIdOk copies style_ back through the caller's pointer.
 */
#include "shell/music_wnd.h"

#include <algorithm>

#include "plat/debug_log.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dpi.h"
#include "ui/message_loop.h"
#include "ui/slider.h"

namespace shell {

namespace {

constexpr char kOk[] = "okbtn";
constexpr char kClose[] = "closebtn";
constexpr char kOptionPrefix[] = "audio_select_tab";  // 1-4
constexpr char kNamePrefix[] = "audio_edit_name";     // 1-4
constexpr std::array<const char*, 3> kSliders = {"audio_r_slider", "audio_g_slider",
                                                 "audio_b_slider"};
constexpr char kMissingControl[] = "GetAudioLightInfo control is NULL";
constexpr uint32_t kStopTimer = 1;
constexpr int kWidth = 369;
constexpr int kHeight = 276;

// Control names are numbered from 1, so Numbered(kOptionPrefix, 0) gives "audio_select_tab1".
std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n + 1); }

// n when `name` is prefix + (n + 1) for n 0-3, else -1.
int StyleNumberOf(std::string_view name, std::string_view prefix) {
  // The length check admits only one trailing character, so "audio_edit_name12" gives -1;
  // "audio_edit_name3" gives '3' - '1' = 2, and "audio_edit_name0" gives -1 because n is negative.
  if (name.size() != prefix.size() + 1 || name.substr(0, prefix.size()) != prefix) return -1;
  const int n = name.back() - '1';
  return n >= 0 && n < kAudioStyleCount ? n : -1;
}

}  // namespace

CMusicWnd::CMusicWnd(int dpi, AudioStyle style) : dpi_(dpi), style_(std::move(style)) {
  // An out-of-range index (for example 7) becomes 0, so the option name built from it and every
  // levels[index] lookup stay inside the four styles.
  style_.index = static_cast<uint8_t>(style_.index < kAudioStyleCount ? style_.index : 0);
}

void CMusicWnd::SetDpi(int dpi) {
  if (!ui::CDPI::IsSupportedDpi(dpi)) dpi = 96;
  dpi_ = dpi;
  m_pm.SetDPI(dpi);
  ResizeClient(m_pm.GetDPIObj()->Scale(kWidth), m_pm.GetDPIObj()->Scale(kHeight));
}

// The slider range must be set before ShowLevels assigns values. Any missing slider or option ends
// initialisation there, leaving the name edits unfilled.
void CMusicWnd::OnWindowInit() {
  for (const char* name : kSliders) {
    auto* slider = dynamic_cast<ui::CSliderUI*>(m_pm.FindControl(name));
    if (slider == nullptr) {
      plat::DebugLogText(std::string(kMissingControl) + "\n");
      return;
    }
    slider->SetMinValue(0);
    slider->SetMaxValue(kAudioStyleLevelMax);
  }
  auto* option = dynamic_cast<ui::COptionUI*>(m_pm.FindControl(Numbered(kOptionPrefix, style_.index)));
  if (option == nullptr) {
    plat::DebugLogText(std::string(kMissingControl) + "\n");
    return;
  }
  option->Selected(true, false);
  ShowLevels(style_.index);
  for (int n = 0; n < kAudioStyleCount; ++n) {
    if (ui::CControlUI* edit = m_pm.FindControl(Numbered(kNamePrefix, n))) edit->SetText(style_.names[n]);
  }
}

bool CMusicWnd::ShowLevels(int n) {
  for (size_t c = 0; c < kSliders.size(); ++c) {
    auto* slider = dynamic_cast<ui::CSliderUI*>(m_pm.FindControl(kSliders[c]));
    if (slider == nullptr) {
      plat::DebugLogText(std::string(kMissingControl) + "\n");
      return false;
    }
    // Column c follows the order of kSliders: 0 red, 1 green, 2 blue.
    slider->SetValue(style_.levels[n][c]);
  }
  return true;
}

// A missing option control ends the scan with -1, even if a later option is selected.
int CMusicWnd::SelectedStyle() {
  for (int n = 0; n < kAudioStyleCount; ++n) {
    auto* option = dynamic_cast<ui::COptionUI*>(m_pm.FindControl(Numbered(kOptionPrefix, n)));
    if (option == nullptr) {
      plat::DebugLogText(std::string(kMissingControl) + "\n");
      return -1;
    }
    if (option->IsSelected()) return n;
  }
  return -1;
}

void CMusicWnd::OnSliderMoved(ui::CControlUI* control) {
  auto* slider = dynamic_cast<ui::CSliderUI*>(control);
  // The slider's column is its position in kSliders, so "audio_g_slider" writes column 1 of the
  // selected style.
  const auto it = std::find(kSliders.begin(), kSliders.end(), control->GetName());
  if (slider == nullptr || it == kSliders.end()) return;
  const int n = SelectedStyle();
  if (n < 0) return;
  // The value is clamped to 0..kAudioStyleLevelMax before narrowing to uint8_t, so an out-of-range
  // slider value cannot wrap.
  style_.levels[n][static_cast<size_t>(it - kSliders.begin())] =
      static_cast<uint8_t>(std::clamp(slider->GetValue(), 0, kAudioStyleLevelMax));
}

void CMusicWnd::OnNameLeft(ui::CControlUI* edit, int n) {
  // An emptied name falls back to the style's default, so style_ never holds an empty name.
  if (edit->GetTextRaw().empty()) edit->SetText(DefaultAudioStyleName(n));
  style_.names[n] = edit->GetTextRaw();
}

void CMusicWnd::Notify(ui::TNotifyUI& msg) {
  // Window-init is handled before the sender check because it is handled whatever its sender.
  if (msg.Is(ui::NotifyType::kWindowInit)) {
    OnWindowInit();
    return;
  }
  if (msg.pSender == nullptr) return WindowImplBase::Notify(msg);
  const std::string& name = msg.pSender->GetName();
  if (msg.Is(ui::NotifyType::kClick)) {
    if (name == kOk) return Close(ui::kIdOk);
    if (name == kClose) return Close(ui::kIdCancel);
  } else if (msg.Is(ui::NotifyType::kSelectChanged)) {
    const int n = StyleNumberOf(name, kOptionPrefix);
    if (n >= 0) {
      style_.index = static_cast<uint8_t>(n);
      ShowLevels(n);
      return;
    }
  } else if (msg.Is(ui::NotifyType::kValueChanged)) {
    OnSliderMoved(msg.pSender);
    return;
  } else if (msg.Is(ui::NotifyType::kKillFocus)) {
    const int n = StyleNumberOf(name, kNamePrefix);
    if (n >= 0) {
      OnNameLeft(msg.pSender, n);
      return;
    }
  }
  WindowImplBase::Notify(msg);
}

ui::LResult CMusicWnd::HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
  switch (message) {
    case ui::kWmDpiChanged:
      SetDpi(static_cast<int>(wParam & 0xFFFF));
      return 0;
    case ui::kWmSysCommand:
      // The system close closes this window as its close button does (not the program).
      if ((wParam & 0xFFF0) == ui::kScClose) {
        Close(ui::kIdCancel);
        return 0;
      }
      break;
    case ui::kWmTimer:
      // Timer kStopTimer is killed on its first firing, so it never fires twice.
      if (wParam == kStopTimer) {
        ui::KillWindowTimer(GetHWND(), kStopTimer);
        return 0;
      }
      break;
    default:
      break;
  }
  return WindowImplBase::HandleMessage(message, wParam, lParam);
}

int ShowMusicWnd(ui::WindowHandle owner, int dpi, AudioStyle* style) {
  if (style == nullptr) return 0;
  // The window lives on this stack frame, so it ends when the function returns; *style is
  // untouched until the OK path.
  CMusicWnd window(dpi, *style);
  // Owned, it stays off the task bar; the tool-window style would make it a pop-up of the toolkit
  // that closes when it loses the focus.
  if (window.Create(owner, "  ", ui::kWsPopup | ui::kWsVisible, 0) == ui::kNullWindow) {
    return 0;
  }
  // SetDpi comes after Create because it scales and resizes the created window.
  window.SetDpi(dpi);
  window.CenterWindow();
  const int result = window.ShowModal();
  // Cancel, close and every other result leave *style as the caller passed it.
  if (result != ui::kIdOk) return 0;
  *style = window.Style();
  return 1;
}

}  // namespace shell
