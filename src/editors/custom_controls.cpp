/*
 * Implements the custom controls declared in the header. Each one overrides only the paint,
 * attribute or event hooks it needs and otherwise defers to its toolkit base class. The Create
 * functions at the end each allocate one new control of their kind with new.
 */
#include "editors/custom_controls.h"

#include <cstdio>

#include "ui/attributes.h"
#include "ui/container.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager.h"
#include "ui/render_engine.h"

namespace editors {

namespace {

constexpr ui::Color kWhite = 0xFFFFFFFF;
constexpr ui::Color kBlack = 0xFF000000;

// Width of the progress ring in pixels at 96 DPI.
constexpr int kRingWidth = 10;
// Fade steps of the pulsing macro button.
constexpr int kFadeStep = 20;
constexpr int kFadeLow = 80;
constexpr int kFadeHigh = 255;
// Room left under the bar view's shadow for the item texts.
constexpr int kChartTextRoom = 25;

}  // namespace

// ---------------------------------------------------------------------------------------------
// CCircleProgressUI

std::string_view CCircleProgressUI::GetClass() const { return "CircleProgress"; }

int CCircleProgressUI::SweepDegrees() const {
  const int range = max_ - min_;
  // An empty or inverted range gives no sweep instead of dividing by zero.
  if (range <= 0) return 0;
  // value_ is divided by the range as it stands, and the cast truncates: min 0, max 7 and value 1
  // give 1/7 x 360 = 51.4, so 51 degrees.
  return static_cast<int>(value_ * 1.0 / range * 360);
}

void CCircleProgressUI::PaintBkColor(ui::IRender& render) {
  // A background colour of 0 means none, so no disc is drawn.
  if (GetBkColor() == 0) return;
  render.FillPie(rcItem_, 0, 360, ui::OpaqueIfNoAlpha(GetBkColor()));
}

void CCircleProgressUI::PaintStatusImage(ui::IRender& render) {
  // The arc starts at 90 degrees and sweeps the value's share; the white disc drawn next, inset by
  // the DPI-scaled ring width, hollows the middle so only a ring stays visible.
  render.FillPie(rcItem_, 90, SweepDegrees(), ui::OpaqueIfNoAlpha(foreColor_));
  const int inset = Scale(kRingWidth);
  render.FillPie(rcItem_.Deflate({inset, inset, inset, inset}), 0, 360, kWhite);
}

// ---------------------------------------------------------------------------------------------
// CAudioRecordUI

CAudioRecordUI::CAudioRecordUI() {
  // A ramp over the first half until real samples arrive.
  for (int i = 0; i < 256; ++i) samples_[i] = i;
}

std::string_view CAudioRecordUI::GetClass() const { return "AudioRecord"; }

void CAudioRecordUI::SetSamples(const std::array<int32_t, kSampleCount>& samples) {
  samples_ = samples;
  Invalidate();
}

void CAudioRecordUI::PaintBkColor(ui::IRender& render) {
  render.FillRect(rcItem_, kWhite);
  const int64_t h = rcItem_.Height();
  // Bars are two pixels apart, so a narrower control shows fewer samples: at width 300, only
  // samples 0 to 149 are drawn.
  for (int i = 0; i < kSampleCount && 2 * i < rcItem_.Width(); ++i) {
    const int x = rcItem_.left + 2 * i;
    // Products are taken in 64 bits; with a height of 100, a sample of 4096 gives top + 100 - 4096
    // x 100 / 8192 = top + 50, a bar over the lower half.
    const int64_t top = rcItem_.top + (h - static_cast<int64_t>(samples_[i]) * h / kFullScale);
    render.DrawLine({x, static_cast<int>(top)}, {x, rcItem_.bottom - 1}, 1, kBlack);
  }
}

// ---------------------------------------------------------------------------------------------
// CRedioMacroButtonUI

std::string_view CRedioMacroButtonUI::GetClass() const { return "RedioMacroButton"; }

bool CRedioMacroButtonUI::SetAttribute(std::string_view name, std::string_view value) {
  // The attribute name is compared without case.
  if (ui::EqualsNoCase(name, "redioimage")) {
    redioImage_ = std::string(value);
    return true;
  }
  return CButtonUI::SetAttribute(name, value);
}

void CRedioMacroButtonUI::SetPulse(bool on) {
  pulse_ = on;
  // Without a manager only the flag is recorded, and no timer is armed until SetPulse runs again.
  if (GetManager() == nullptr) return;
  if (on) {
    GetManager()->SetTimer(this, kPulseTimer, kPulseMs);
  } else {
    GetManager()->KillTimer(this, kPulseTimer);
  }
}

void CRedioMacroButtonUI::DoEvent(ui::TEventUI& event) {
  if (event.Type == ui::UiEvent::kTimer && event.wParam == kPulseTimer) {
    // Each tick kills the timer and re-arms it only while pulse_ is set, so stopping takes effect
    // after the current step.
    GetManager()->KillTimer(this, kPulseTimer);
    // Without a pulse image the fade stays put while the timer keeps running.
    if (!redioImage_.empty()) Step();
    if (pulse_) GetManager()->SetTimer(this, kPulseTimer, kPulseMs);
    return;
  }
  CButtonUI::DoEvent(event);
}

void CRedioMacroButtonUI::Step() {
  if (falling_) {
    fade_ -= kFadeStep;
    // From 255 the fade falls 235, 215 … 95, then 75 is clamped to 80 and the direction turns.
    if (fade_ <= kFadeLow) {
      fade_ = kFadeLow;
      falling_ = false;
    }
  } else {
    fade_ += kFadeStep;
    // Rising from 80 the fade runs 100 … 240; 260 exceeds 254, is clamped to 255 and the fade
    // falls again.
    if (fade_ > kFadeHigh - 1) {
      fade_ = kFadeHigh;
      falling_ = true;
    }
  }
  // The normal image is rebuilt as a toolkit image string carrying the picture and the current
  // fade.
  SetNormalImage("res='" + redioImage_ + "' fade='" + std::to_string(fade_) + "'");
}

// ---------------------------------------------------------------------------------------------
// CChartViewUI

bool CChartViewUI::SetAttribute(std::string_view name, std::string_view value) {
  // The base result is kept for names this control does not handle.
  const bool taken = CControlUI::SetAttribute(name, value);
  // A value that fails to parse falls back to the given default.
  const auto number = [value](int fallback) { return ui::ParseInt(value).value_or(fallback); };
  if (name == "view") {
    // Any other value leaves the view unchanged.
    if (value == "pie") view_ = View::kPie;
    else if (value == "histpgram") view_ = View::kBars;
  } else if (name == "shadowimage") {
    shadowImage_ = std::string(value);
  } else if (name == "shadowimageheight") {
    shadowHeight_ = number(0);
  } else if (name == "pillarimage") {
    pillarImage_ = std::string(value);
  } else if (name == "pillarimagewidth") {
    pillarWidth_ = number(0);
  } else if (name == "showhtml") {
    showHtml_ = value == "true";
  } else if (name == "showtext") {
    showText_ = value == "true";
  } else if (name == "font") {
    font_ = number(-1);
  } else {
    // Unhandled names return the base's answer without a repaint.
    return taken;
  }
  // Handled names always repaint and report success, whatever the base returned.
  Invalidate();
  return true;
}

void CChartViewUI::PaintStatusImage(ui::IRender& render) {
  if (view_ != View::kBars || shadowImage_.empty()) return;
  // With texts shown, 25 DPI-scaled pixels are reserved under the shadow for item labels.
  const int bottom = rcItem_.bottom - (showText_ ? Scale(kChartTextRoom) : 0);
  const ui::Rect shadow{rcItem_.left, bottom - Scale(shadowHeight_), rcItem_.right, bottom};
  if (!ui::CRenderEngine::DrawImageString(render, GetManager(), shadow, rcItem_, shadowImage_)) {
    // A failed draw clears the image, so later paints stop trying it.
    shadowImage_.clear();
  }
}

// ---------------------------------------------------------------------------------------------
// CWndUI

std::string_view CWndUI::GetClass() const { return "Wnd"; }

void CWndUI::Attach(ui::NativeWindowId window) {
  attached_ = window;
  Follow();
}

void CWndUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  Follow();
}

void CWndUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  Follow();
}

void CWndUI::SetPos(const ui::Rect& rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  Follow();
}

void CWndUI::Follow() {
  ui::IBackend* backend = ui::Backend();
  // 0 means no window is attached.
  if (attached_ == 0 || backend == nullptr) return;
  // Native windows here are top-level: place it over the control in screen coordinates.
  ui::Rect screen = rcItem_;
  if (GetManager() != nullptr && GetManager()->GetNativeWindow() != 0) {
    const ui::Rect host = backend->GetNativeBounds(GetManager()->GetNativeWindow());
    // The control's rectangle is offset by the host window's native bounds; without a host window
    // the rectangle is used unchanged.
    screen = rcItem_.Offset(host.left, host.top);
  }
  backend->SetNativeBounds(attached_, screen);
  // The window is shown without activation, so focus stays where it was.
  backend->ShowNativeWindow(attached_, IsVisible() ? ui::ShowCommand::kShowNoActivate
                                                    : ui::ShowCommand::kHide);
}

// ---------------------------------------------------------------------------------------------
// CComboEditContainerElementUI

std::string_view CComboEditContainerElementUI::GetClass() const {
  return "ComboEditContainerElement";
}

void CComboEditContainerElementUI::DoInit() {
  // Clearing first lets DoInit run again without duplicating the row's children.
  RemoveAll();
  ui::CDialogBuilder builder;
  builder.Create(kLayoutFile, nullptr, GetManager(), this);
  ui::CPaintManagerUI* manager = GetManager();
  // Without a manager the three control pointers stay null.
  if (manager == nullptr) return;
  text1_ = manager->FindControl("text1");
  text2_ = manager->FindControl("text2");
  delayEdit_ = manager->FindControl("delay_edit");
}

bool CComboEditContainerElementUI::SetAttribute(std::string_view name, std::string_view value) {
  if (ui::EqualsNoCase(name, "normalimage") || ui::EqualsNoCase(name, "hotimage") ||
      ui::EqualsNoCase(name, "selectedimage")) {
    // These names count as handled, so the row's image attributes never change.
    return true;
  }
  return CListContainerElementUI::SetAttribute(name, value);
}

// ---------------------------------------------------------------------------------------------
// CCloudShareListItemUI

std::string_view CCloudShareListItemUI::GetClass() const { return "CloudShareListItemUI"; }

void CCloudShareListItemUI::PaintBorder(ui::IRender& render) {
  CListContainerElementUI::PaintBorder(render);
  // The frame appears only for a hot, unselected row that has an owning list.
  if (!hot_ || selected_ || owner_ == nullptr) return;
  const ui::Color frame = owner_->GetListInfo()->lineColor;
  // A line colour of 0 means no frame.
  if (frame != 0) render.DrawBorder(rcItem_, 1, ui::OpaqueIfNoAlpha(frame));
}

// ---------------------------------------------------------------------------------------------

ui::CControlUI* CreateCircleProgress() { return new CCircleProgressUI(); }
ui::CControlUI* CreateAudioRecord() { return new CAudioRecordUI(); }
ui::CControlUI* CreateRedioMacroButton() { return new CRedioMacroButtonUI(); }
ui::CControlUI* CreateChartView() { return new CChartViewUI(); }
ui::CControlUI* CreateWnd() { return new CWndUI(); }
ui::CControlUI* CreateComboEditContainerElement() { return new CComboEditContainerElementUI(); }
ui::CControlUI* CreateCloudShareListItem() { return new CCloudShareListItemUI(); }

}  // namespace editors
