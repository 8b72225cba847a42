/*
 * A scroll bar control that keeps a position in [0, range], draws a track and a thumb sized in
 * proportion to the visible share, and turns clicks, drags and wheel events into new positions.
 * When it has an owner container, each user-driven position goes to the owner's SetScrollPos with
 * only the matching axis changed. Without an owner, it sets its own position. Its look comes from
 * attributes: colours, a thumb image for each state, and a track image passed on as the control's
 * background image. It starts hidden.
 */
#include "ui/scrollbar.h"

#include <algorithm>

#include "ui/attributes.h"
#include "ui/container.h"
#include "ui/render_engine.h"

namespace ui {

CScrollBarUI::CScrollBarUI() { SetVisible(false); }

std::string_view CScrollBarUI::GetClass() const { return "ScrollBar"; }

void CScrollBarUI::SetScrollRange(int range) {
  // Negative ranges become 0. The position is clamped again, so a shrinking range pulls it back:
  // pos 300 with a new range of 120 becomes 120.
  range_ = std::max(0, range);
  pos_ = std::clamp(pos_, 0, range_);
  Invalidate();
}

void CScrollBarUI::SetScrollPos(int pos) {
  pos_ = std::clamp(pos, 0, range_);
  Invalidate();
}

Rect CScrollBarUI::GetThumbRect() const {
  const Rect& rc = rcItem_;
  int length = horizontal_ ? rc.Width() : rc.Height();
  if (length <= 0) return {};
  int visible = length;
  int total = visible + range_;
  // The visible length is taken to be the bar's own length, so thumb =
  // length·length/(length+range), with a minimum of 16 pixels or the whole bar when the bar is
  // shorter. The product is computed in 64 bits. For example, length 200 and range 600 give a
  // thumb of 200·200/800 = 50 and a travel of 150, and pos 300 then gives an offset of 150·300/600
  // = 75.
  int thumb = std::max(std::min(length, 16), static_cast<int>(1LL * length * visible / std::max(1, total)));
  int travel = length - thumb;
  int offset = range_ > 0 ? static_cast<int>(1LL * travel * pos_ / range_) : 0;
  if (horizontal_) return {rc.left + offset, rc.top, rc.left + offset + thumb, rc.bottom};
  return {rc.left, rc.top + offset, rc.right, rc.top + offset + thumb};
}

void CScrollBarUI::DoEvent(TEventUI& event) {
  // Sends the new position to the owner's SetScrollPos with the other axis unchanged. Without an
  // owner, only this bar's position changes and it is clamped there.
  auto apply = [&](int pos) {
    if (!owner_) {
      SetScrollPos(pos);
      return;
    }
    Size current = owner_->GetScrollPos();
    if (horizontal_) current.cx = pos; else current.cy = pos;
    owner_->SetScrollPos(current);
  };
  switch (event.Type) {
    case UiEvent::kButtonDown:
    case UiEvent::kDblClick: {
      Rect thumb = GetThumbRect();
      // A press on the thumb starts a drag that stores the starting point and position. Later
      // moves are measured from these, not from the previous move.
      if (thumb.Contains(event.ptMouse)) {
        dragging_ = true;
        dragStart_ = event.ptMouse;
        dragStartPos_ = pos_;
        return;
      }
      // A click on the track pages towards the point.
      int page = horizontal_ ? rcItem_.Width() : rcItem_.Height();
      bool before = horizontal_ ? event.ptMouse.x < thumb.left : event.ptMouse.y < thumb.top;
      apply(pos_ + (before ? -page : page));
      return;
    }
    case UiEvent::kMouseMove:
      if (dragging_) {
        int length = horizontal_ ? rcItem_.Width() : rcItem_.Height();
        Rect thumb = GetThumbRect();
        int travel = length - (horizontal_ ? thumb.Width() : thumb.Height());
        int moved = horizontal_ ? event.ptMouse.x - dragStart_.x : event.ptMouse.y - dragStart_.y;
        // Pixels moved are scaled by range/travel: with travel 150 and range 600, a 30-pixel drag
        // adds 120 to the start position. When travel is 0 (the thumb fills the bar), moves are
        // ignored.
        if (travel > 0) apply(dragStartPos_ + static_cast<int>(1LL * moved * range_ / travel));
      }
      return;
    case UiEvent::kButtonUp:
      // Ends any drag, so the next press again decides between thumb and track.
      dragging_ = false;
      Invalidate();
      return;
    case UiEvent::kMouseEnter:
    case UiEvent::kMouseLeave:
      // hot_ selects the hot thumb colour or image when painting.
      hot_ = event.Type == UiEvent::kMouseEnter;
      Invalidate();
      return;
    case UiEvent::kScrollWheel:
      // Wheel events go to the owner to scroll. Without an owner they are dropped and not passed
      // on to CControlUI.
      if (owner_) owner_->DoEvent(event);
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

bool CScrollBarUI::SetAttribute(std::string_view name, std::string_view value) {
  auto is = [&](const char* key) { return EqualsNoCase(name, key); };
  // linesize and thickness must be positive integers. A change asks the parent to lay out again,
  // since the bar's size depends on them.
  if (is("linesize") || is("thickness")) {
    std::optional<int> v = ParseInt(value);
    if (!v || *v <= 0) return false;
    if (is("linesize")) lineSize_ = *v; else thickness_ = *v;
    NeedParentUpdate();
    return true;
  }
  Color* color = is("thumbcolor") ? &thumbColor_ : is("thumbhotcolor") ? &thumbHotColor_
               : is("trackcolor") ? &trackColor_ : nullptr;
  if (color) {
    std::optional<Color> c = ParseColor(value);
    if (!c) return false;
    *color = *c;
    Invalidate();
    return true;
  }
  std::string* image = is("thumbimage") ? &thumbImage_ : is("thumbhotimage") ? &thumbHotImage_
                     : is("thumbpushedimage") ? &thumbPushedImage_ : nullptr;
  if (image) {
    *image = std::string(value);
    Invalidate();
    return true;
  }
  // The track image is handled as the control's bkimage attribute by CControlUI.
  if (is("trackimage")) return CControlUI::SetAttribute("bkimage", value);
  return CControlUI::SetAttribute(name, value);
}

void CScrollBarUI::PaintBkColor(IRender& render) {
  // A background colour set on the control takes precedence over trackColor_. A resulting colour
  // of 0 draws no track.
  Color track = GetBkColor() ? GetBkColor() : trackColor_;
  if (track != 0) render.FillRect(rcItem_, OpaqueIfNoAlpha(track));
}

void CScrollBarUI::PaintStatusImage(IRender& render) {
  Rect thumb = GetThumbRect();
  if (thumb.IsEmpty()) return;
  const std::string* image = &thumbImage_;
  // The image is chosen in this order: pushed while dragging, else hot while hovered or dragging,
  // else the normal image. An empty choice, or a DrawImageString that returns false, falls back to
  // the colours.
  if (dragging_ && !thumbPushedImage_.empty()) image = &thumbPushedImage_;
  else if ((hot_ || dragging_) && !thumbHotImage_.empty()) image = &thumbHotImage_;
  if (!image->empty() && CRenderEngine::DrawImageString(render, manager_, thumb, rcItem_, *image)) {
    return;
  }
  // A thumbHotColor_ of 0 means thumbColor_ is used.
  Color color = ((hot_ || dragging_) && thumbHotColor_ != 0) ? thumbHotColor_ : thumbColor_;
  if (color != 0) render.FillRect(thumb, OpaqueIfNoAlpha(color));
}

}  // namespace ui
