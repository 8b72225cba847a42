/*
 * Two button types paint a picture of their own over the button's state image, and share one
 * handler that sets the hot state and notifies on mouse enter and leave. CHandImgButtonUI draws
 * its "handimage" whole. CHandImgSelectButtonUI loads the picture to learn its size and keeps
 * source_ as the part of it that is shown. It turns that part into an image description with a
 * source rectangle in shownImage_, which painting draws. FitSource sizes source_ to the control
 * when the picture is set and on relayout, Pan shifts it while the mouse drags, and a name table
 * gives the cursor set on kSetCursor.
 */
#include "editors/hand_img_buttons.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "ui/attributes.h"
#include "ui/paint_manager.h"
#include "ui/render_engine.h"

namespace editors {

namespace {

struct NamedCursor {
  const char* name;
  ui::CursorShape shape;
};

// The cursor names layouts use ("icon" has no shape of its own here and shows the arrow).
constexpr std::array<NamedCursor, 14> kCursors = {{
    {"arrow", ui::CursorShape::kArrow},
    {"ibeam", ui::CursorShape::kIBeam},
    {"wait", ui::CursorShape::kWait},
    {"cross", ui::CursorShape::kCross},
    {"uparrow", ui::CursorShape::kUpArrow},
    {"size", ui::CursorShape::kSize},
    {"icon", ui::CursorShape::kArrow},
    {"sizenwse", ui::CursorShape::kSizeNWSE},
    {"sizenesw", ui::CursorShape::kSizeNESW},
    {"sizewe", ui::CursorShape::kSizeWE},
    {"sizens", ui::CursorShape::kSizeNS},
    {"sizeall", ui::CursorShape::kSizeAll},
    {"no", ui::CursorShape::kNo},
    {"hand", ui::CursorShape::kHand},
}};

// The hot state and "msenter" / "msleave" of both buttons. True when the event was one of them.
bool EnterOrLeave(ui::CButtonUI& button, uint32_t& state, const ui::TEventUI& event) {
  // Both events are consumed even when the button is disabled: the function returns true, so the
  // caller never passes them on to CButtonUI::DoEvent, and a disabled button neither changes state
  // nor notifies.
  if (event.Type == ui::UiEvent::kMouseEnter) {
    if (button.IsEnabled()) {
      state |= ui::kStateHot;
      button.Notify(ui::NotifyType::kMouseEnter);
      button.Invalidate();
    }
    return true;
  }
  if (event.Type == ui::UiEvent::kMouseLeave) {
    if (button.IsEnabled()) {
      state &= ~ui::kStateHot;
      button.Notify(ui::NotifyType::kMouseLeave);
      button.Invalidate();
    }
    return true;
  }
  return false;
}

}  // namespace

// Linear search in table order, compared without case, so "HAND" and "hand" both give kHand;
// "icon" gives the arrow and an unlisted name gives nothing.
std::optional<ui::CursorShape> CursorByName(std::string_view name) {
  for (const NamedCursor& cursor : kCursors) {
    if (ui::EqualsNoCase(name, cursor.name)) return cursor.shape;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// CHandImgButtonUI

std::string_view CHandImgButtonUI::GetClass() const { return "HandImgButton"; }

bool CHandImgButtonUI::SetAttribute(std::string_view name, std::string_view value) {
  if (ui::EqualsNoCase(name, "handimage")) {
    handImage_ = std::string(value);
    Invalidate();
    return true;
  }
  if (ui::EqualsNoCase(name, "deletenormalimage")) {
    deleteNormalImage_ = std::string(value);
    return true;
  }
  if (ui::EqualsNoCase(name, "deletehotimage")) {
    deleteHotImage_ = std::string(value);
    return true;
  }
  return ui::CButtonUI::SetAttribute(name, value);
}

void CHandImgButtonUI::DoEvent(ui::TEventUI& event) {
  if (EnterOrLeave(*this, buttonState_, event)) return;
  ui::CButtonUI::DoEvent(event);
}

void CHandImgButtonUI::PaintStatusImage(ui::IRender& render) {
  // The state image is painted first, so the hand picture lies on top of it.
  ui::CButtonUI::PaintStatusImage(render);
  if (!handImage_.empty()) DrawImage(render, handImage_);
}

// ---------------------------------------------------------------------------------------------
// CHandImgSelectButtonUI

std::string_view CHandImgSelectButtonUI::GetClass() const { return "HandImgSelectButton"; }

bool CHandImgSelectButtonUI::SetAttribute(std::string_view name, std::string_view value) {
  if (ui::EqualsNoCase(name, "handimage")) {
    SetHandImage(value);
    return true;
  }
  // An empty value falls through to the button; an unknown name still returns true and leaves the
  // previous cursor in place.
  if (ui::EqualsNoCase(name, "cursor") && !value.empty()) {
    if (std::optional<ui::CursorShape> shape = CursorByName(value)) cursor_ = shape;
    return true;
  }
  return ui::CButtonUI::SetAttribute(name, value);
}

void CHandImgSelectButtonUI::SetHandImage(std::string_view image) {
  // The string is replaced before parsing, so when parsing, the backend or loading fails,
  // handImage_ holds the new value while picture_, source_ and shownImage_ keep their earlier
  // ones.
  handImage_ = std::string(image);
  ui::ImageDescription description;
  ui::IBackend* backend = ui::Backend();
  if (!ui::CRenderEngine::ParseImageString(handImage_, &description) || backend == nullptr) return;
  ui::ImagePtr picture = backend->LoadImage(ui::CRenderEngine::ResolveImagePath(description.file));
  if (!picture) return;
  picture_ = {picture->Width(), picture->Height()};
  // Before the first layout the control's size is its fixed size (a layout sets it again).
  const int width = GetFixedWidth() > 0 ? GetFixedWidth() : rcItem_.Width();
  const int height = GetFixedHeight() > 0 ? GetFixedHeight() : rcItem_.Height();
  // A new picture always starts at its top-left corner. Example: a 100x60 control and a 300x200
  // picture give source_ 0,0,100,60 and a cropped description; a 300x200 control shows the whole
  // picture as given.
  source_ = {};
  FitSource({width, height});
  Invalidate();
}

void CHandImgSelectButtonUI::FitSource(ui::Size size) {
  source_.right = source_.left + size.cx;
  source_.bottom = source_.top + size.cy;
  // Either dimension being smaller is enough: a 400x100 control on a 300x200 picture still gets
  // the source rectangle 0,0,400,100.
  if (size.cx < picture_.cx || size.cy < picture_.cy) {
    ShowSource();
  } else {
    shownImage_ = handImage_;
  }
}

void CHandImgSelectButtonUI::SetPos(const ui::Rect& rc, bool needInvalidate) {
  ui::CButtonUI::SetPos(rc, needInvalidate);
  // Nothing is refitted before a picture has been loaded; an unchanged size keeps the panned
  // position, and a new size keeps source_'s top-left point.
  if (handImage_.empty() || picture_.cx <= 0) return;
  if (source_.Width() == rcItem_.Width() && source_.Height() == rcItem_.Height()) return;
  FitSource({rcItem_.Width(), rcItem_.Height()});
}

void CHandImgSelectButtonUI::ShowSource() {
  ui::ImageDescription description;
  // The picture is parsed again only for its file name. With file a.png and source_ 0,0,100,60 the
  // description reads file='a.png' source='0,0,100,60'.
  ui::CRenderEngine::ParseImageString(handImage_, &description);
  char source[64];
  std::snprintf(source, sizeof(source), "source='%d,%d,%d,%d'", source_.left, source_.top,
                source_.right, source_.bottom);
  shownImage_ = "file='" + description.file + "' " + source;
}

void CHandImgSelectButtonUI::Pan(ui::Point point) {
  // Along each axis: towards the picture's far edge while the far edge is not shown yet, back
  // towards its near edge no further than the edge itself (the width shown stays the same).
  auto move = [](int now, int last, int& nearEdge, int& farEdge, int size) {
    if (now < last && farEdge < size) {
      nearEdge += last - now;
      farEdge += last - now;
    } else if (now >= last && nearEdge > 0) {
      const int step = now - last;
      if (step < nearEdge) {
        nearEdge -= step;
        farEdge -= step;
      } else {
        farEdge -= nearEdge;
        nearEdge = 0;
      }
    }
  };
  move(point.x, last_.x, source_.left, source_.right, picture_.cx);
  move(point.y, last_.y, source_.top, source_.bottom, picture_.cy);
  last_ = point;
  ShowSource();
}

void CHandImgSelectButtonUI::DoEvent(ui::TEventUI& event) {
  if (EnterOrLeave(*this, buttonState_, event)) return;
  switch (event.Type) {
    case ui::UiEvent::kButtonDown:
    case ui::UiEvent::kDblClick:
      // dragging_ turns on for any press this control receives, but last_ and the pushed and
      // captured states are only set for a press inside an enabled control.
      if (rcItem_.Contains(event.ptMouse) && IsEnabled()) {
        buttonState_ |= ui::kStatePushed | ui::kStateCaptured;
        last_ = event.ptMouse;
        Invalidate();
      }
      dragging_ = true;
      // Presses and releases return here and are not passed to CButtonUI::DoEvent.
      return;
    case ui::UiEvent::kButtonUp:
      if (buttonState_ & ui::kStateCaptured) {
        buttonState_ &= ~(ui::kStatePushed | ui::kStateCaptured);
        Invalidate();
      }
      dragging_ = false;
      return;
    case ui::UiEvent::kMouseMove:
      if (dragging_ && !handImage_.empty()) Pan(event.ptMouse);
      // While captured, the pushed state follows whether the mouse is over the control; every move
      // repaints.
      if (buttonState_ & ui::kStateCaptured) {
        if (rcItem_.Contains(event.ptMouse)) {
          buttonState_ |= ui::kStatePushed;
        } else {
          buttonState_ &= ~ui::kStatePushed;
        }
      }
      Invalidate();
      return;
    case ui::UiEvent::kSetCursor:
      // Without a named cursor, manager, backend or native window, the event goes on to the base
      // button.
      if (cursor_ && manager_ && ui::Backend() && manager_->GetNativeWindow()) {
        ui::Backend()->SetCursor(manager_->GetNativeWindow(), *cursor_);
        return;
      }
      break;
    default:
      break;
  }
  ui::CButtonUI::DoEvent(event);
}

void CHandImgSelectButtonUI::PaintStatusImage(ui::IRender& render) {
  ui::CButtonUI::PaintStatusImage(render);
  if (!shownImage_.empty()) DrawImage(render, shownImage_);
}

ui::CControlUI* CreateHandImgButton() { return new CHandImgButtonUI(); }
ui::CControlUI* CreateHandImgSelectButton() { return new CHandImgSelectButtonUI(); }

}  // namespace editors
