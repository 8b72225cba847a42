/*
 * Progress bar and slider controls. CProgressUI keeps min ≤ value ≤ max through every setter and
 * fills the share of its rectangle that the value covers: from the left when horizontal, from the
 * bottom otherwise. The fill uses a fore colour and a fore image clipped to that share. CSliderUI
 * adds a thumb placed on the same scale and maps mouse points back to values, rounded to its step.
 * It raises "movevaluechanged" during presses and drags when sendmove is on, and "valuechanged" on
 * release and on the wheel. thumbState_ holds hover in bit 0x1 and pressed in bit 0x2, and these
 * bits pick the thumb image.
 */
#include "ui/slider.h"

#include <algorithm>

#include "ui/attributes.h"
#include "ui/render_engine.h"

namespace ui {

// --- CProgressUI

CProgressUI::CProgressUI() { textStyle_ = kTextSingleLine | kTextVCenter | kTextCenter; }

std::string_view CProgressUI::GetClass() const { return "Progress"; }

void CProgressUI::SetHorizontal(bool on) {
  horizontal_ = on;
  Invalidate();
}

// Raising min past max drags max up with it before the value is clamped: min 0, max 100, value 50
// followed by SetMinValue(150) gives 150, 150, 150.
void CProgressUI::SetMinValue(int value) {
  min_ = value;
  if (max_ < min_) max_ = min_;
  value_ = std::clamp(value_, min_, max_);
  Invalidate();
}

// Mirrors SetMinValue: lowering max below min pulls min down with it.
void CProgressUI::SetMaxValue(int value) {
  max_ = value;
  if (min_ > max_) min_ = max_;
  value_ = std::clamp(value_, min_, max_);
  Invalidate();
}

void CProgressUI::SetValue(int value) {
  value = std::clamp(value, min_, max_);
  // An unchanged value skips the repaint. MoveValueAsUser compares value_ itself to decide whether
  // to notify.
  if (value == value_) return;
  value_ = value;
  Invalidate();
}

Rect CProgressUI::FilledRect() const {
  Rect rc = rcItem_;
  // An empty range (max equal to min) gives a zero-width fill. Otherwise the fill is proportional
  // and computed in 64 bits: width 200, range 0..100 and value 30 give right = left + 60. Vertical
  // fills grow up from the bottom.
  if (max_ <= min_) return {rc.left, rc.top, rc.left, rc.bottom};
  long long span = max_ - min_;
  long long part = value_ - min_;
  if (horizontal_) {
    rc.right = rc.left + static_cast<int>(rc.Width() * part / span);
  } else {
    rc.top = rc.bottom - static_cast<int>(rc.Height() * part / span);
  }
  return rc;
}

bool CProgressUI::SetAttribute(std::string_view name, std::string_view value) {
  auto is = [&](const char* key) { return EqualsNoCase(name, key); };
  if (is("hor") || is("horizontal")) {
    std::optional<bool> v = ParseBool(value);
    if (!v) return false;
    SetHorizontal(*v);
    return true;
  }
  if (is("min") || is("max") || is("value")) {
    std::optional<int> v = ParseInt(value);
    if (!v) return false;
    if (is("min")) SetMinValue(*v);
    else if (is("max")) SetMaxValue(*v);
    else SetValue(*v);
    return true;
  }
  if (is("forecolor")) {
    std::optional<Color> c = ParseColor(value);
    if (!c) return false;
    foreColor_ = *c;
    Invalidate();
    return true;
  }
  return CLabelUI::SetAttribute(name, value);
}

void CProgressUI::PaintStatusImage(IRender& render) {
  Rect filled = FilledRect();
  // Nothing is painted for an empty fill, neither the fore colour nor the fore image.
  if (filled.IsEmpty()) return;
  if (foreColor_ != 0) render.FillRect(filled, OpaqueIfNoAlpha(foreColor_));
  if (GetForeImage().empty()) return;
  // The fore image covers the filled part only.
  render.PushClip(filled);
  // The clip, not the image's own rectangle, limits the fore image to the filled part.
  DrawImage(render, GetForeImage());
  render.PopClip();
}

// --- CSliderUI

CSliderUI::CSliderUI() { textStyle_ = kTextSingleLine | kTextVCenter | kTextCenter; }

std::string_view CSliderUI::GetClass() const { return "Slider"; }

void CSliderUI::SetThumbSize(Size size) {
  thumbSize_ = size;
  Invalidate();
}

Rect CSliderUI::GetThumbRect() const {
  int cx = Scale(thumbSize_.cx);
  int cy = Scale(thumbSize_.cy);
  const Rect& rc = rcItem_;
  // Thumb travel is the control's length minus the DPI-scaled thumb size. span is at least 1, so
  // min == max puts the thumb at the start. For example, width 110, thumb 10 and value 25 of
  // 0..100 give left = rc.left + 100·25/100 = rc.left + 25. Vertical thumbs rise from the bottom.
  long long span = std::max(1, max_ - min_);
  long long part = value_ - min_;
  if (horizontal_) {
    int left = rc.left + static_cast<int>((rc.Width() - cx) * part / span);
    int top = rc.top + (rc.Height() - cy) / 2;
    return {left, top, left + cx, top + cy};
  }
  int top = rc.bottom - cy - static_cast<int>((rc.Height() - cy) * part / span);
  int left = rc.left + (rc.Width() - cx) / 2;
  return {left, top, left + cx, top + cy};
}

int CSliderUI::ValueAtPoint(Point pt) const {
  const Rect& rc = rcItem_;
  long long span = max_ - min_;
  int value;
  if (horizontal_) {
    int cx = Scale(thumbSize_.cx);
    int travel = std::max(1, rc.Width() - cx);
    // This is the inverse of GetThumbRect. The point is taken as the thumb's centre, clamped to
    // the travel, and rounded to the nearest value by adding half the travel before dividing. For
    // example, travel 100, range 0..100 and pt.x = rc.left + 5 + 30 give offset 30 and value 30.
    int offset = std::clamp(pt.x - rc.left - cx / 2, 0, travel);
    value = min_ + static_cast<int>((offset * span + travel / 2) / travel);
  } else {
    int cy = Scale(thumbSize_.cy);
    int travel = std::max(1, rc.Height() - cy);
    int offset = std::clamp(rc.bottom - pt.y - cy / 2, 0, travel);
    value = min_ + static_cast<int>((offset * span + travel / 2) / travel);
  }
  // Snaps to the nearest step counted from min: with step 5 and min 0, value 12 gives (12+2)/5·5 =
  // 10 and value 13 gives 15. The clamp that follows catches a snap past max.
  if (step_ > 1) value = min_ + (value - min_ + step_ / 2) / step_ * step_;
  return std::clamp(value, min_, max_);
}

void CSliderUI::SetValueAsUser(int value) {
  SetValue(value);
  Notify(NotifyType::kValueChanged);
}

void CSliderUI::MoveValueAsUser(int value) {
  int before = value_;
  SetValue(value);
  // Notifies only when the clamped value actually changed, so mouse moves within one value send
  // nothing.
  if (sendMove_ && value_ != before) Notify(NotifyType::kMoveValueChanged);
}

void CSliderUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UiEvent::kButtonDown:
    case UiEvent::kDblClick:
      // Any press or double-click, on the thumb or on the track, starts a drag and jumps the value
      // to the point.
      if (IsEnabled()) {
        dragging_ = true;
        thumbState_ |= 0x2;
        MoveValueAsUser(ValueAtPoint(event.ptMouse));
      }
      return;
    case UiEvent::kMouseMove:
      if (dragging_) MoveValueAsUser(ValueAtPoint(event.ptMouse));
      return;
    case UiEvent::kButtonUp:
      if (dragging_) {
        dragging_ = false;
        thumbState_ &= ~0x2u;
        // A release forced by deactivation (no real point) keeps the value the drag reached.
        if (event.ptMouse.x > -100000) SetValue(ValueAtPoint(event.ptMouse));
        // "valuechanged" is raised once per drag, on release, even when the value did not change.
        Notify(NotifyType::kValueChanged);
      }
      return;
    case UiEvent::kScrollWheel:
      if (IsEnabled()) {
        // The sign of wParam gives the wheel direction. Each event moves the value one step,
        // clamped by SetValue, and notifies even when the value is already at an end.
        int delta = static_cast<int>(static_cast<intptr_t>(event.wParam));
        SetValueAsUser(value_ + (delta > 0 ? step_ : -step_));
        return;
      }
      // A disabled slider passes the wheel on to CProgressUI::DoEvent.
      break;
    case UiEvent::kMouseEnter:
      // Hover only changes the thumb image; it raises no notification.
      thumbState_ |= 0x1;
      Invalidate();
      return;
    case UiEvent::kMouseLeave:
      thumbState_ &= ~0x1u;
      Invalidate();
      return;
    default:
      break;
  }
  CProgressUI::DoEvent(event);
}

bool CSliderUI::SetAttribute(std::string_view name, std::string_view value) {
  auto is = [&](const char* key) { return EqualsNoCase(name, key); };
  if (is("thumbimage")) { thumbImage_ = std::string(value); Invalidate(); return true; }
  if (is("thumbhotimage")) { thumbHotImage_ = std::string(value); Invalidate(); return true; }
  if (is("thumbpushedimage")) { thumbPushedImage_ = std::string(value); Invalidate(); return true; }
  if (is("thumbsize")) {
    std::optional<Size> size = ParseSize(value);
    if (!size) return false;
    SetThumbSize(*size);
    return true;
  }
  if (is("step")) {
    std::optional<int> v = ParseInt(value);
    if (!v) return false;
    // SetChangeStep turns 0 or negative steps into 1 rather than rejecting them.
    SetChangeStep(*v);
    return true;
  }
  if (is("sendmove")) {
    std::optional<bool> v = ParseBool(value);
    if (!v) return false;
    SetSendMove(*v);
    return true;
  }
  return CProgressUI::SetAttribute(name, value);
}

void CSliderUI::PaintStatusImage(IRender& render) {
  // The progress fill and fore image are painted first, so the thumb lies on top.
  CProgressUI::PaintStatusImage(render);
  const std::string* image = &thumbImage_;
  // Pushed takes precedence over hot, and each applies only when its image is set.
  if ((thumbState_ & 0x2) && !thumbPushedImage_.empty()) image = &thumbPushedImage_;
  else if ((thumbState_ & 0x1) && !thumbHotImage_.empty()) image = &thumbHotImage_;
  Rect thumb = GetThumbRect();
  if (image->empty()) {
    // Without any thumb image, a filled rounded rectangle in a fixed colour is drawn instead.
    render.FillRoundRect(thumb, thumb.Width() / 2, thumb.Height() / 2, 0xFF808080);
    return;
  }
  // The thumb image is clipped to the control rather than to a paint area. A failed draw leaves no
  // thumb.
  CRenderEngine::DrawImageString(render, manager_, thumb, rcItem_, *image);
}

}  // namespace ui
