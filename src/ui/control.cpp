/*
 * Implements the base control: its setters, layout hints, default event handling, attribute
 * parsing and painting. Setters that change the look call Invalidate, which asks the paint manager
 * to repaint the current rectangle. Setters that change size or placement call NeedParentUpdate,
 * which marks the parent (or the control itself at the root) for a new layout pass. SetManager
 * attaches the control to a paint manager, adds it to that manager's name index and runs DoInit
 * the first time init is requested. DoPaint draws its steps in a fixed order over rcItem_, and
 * most public entry points assert that they run on the window thread.
 */
#include "ui/control.h"

#include "plat/debug_log.h"
#include "ui/attributes.h"
#include "ui/control_index.h"
#include "ui/paint_manager.h"
#include "ui/render_engine.h"
#include "ui/resource_manager.h"
#include "ui/thread_check.h"

namespace ui {

namespace {

// "120" → fixed; "50%" → percent. False when malformed.
bool ParseSizeSpec(std::string_view value, SizeSpec* out) {
  // A trailing '%' selects a relative size, so "50%" gives percent 50 and fixed 0, while "150%" or
  // "-5%" fails and leaves out untouched.
  if (!value.empty() && value.back() == '%') {
    std::optional<int> percent = ParseInt(value.substr(0, value.size() - 1));
    if (!percent || *percent < 0 || *percent > 100) return false;
    out->percent = *percent;
    out->fixed = 0;
    return true;
  }
  // Without '%', the whole value must be a non-negative integer, so "120" gives fixed 120 and
  // percent 0.
  std::optional<int> fixed = ParseInt(value);
  if (!fixed || *fixed < 0) return false;
  out->fixed = *fixed;
  out->percent = 0;
  return true;
}

}  // namespace

CControlUI::CControlUI() { AssertWindowThread(); }

CControlUI::~CControlUI() {
  AssertWindowThread();
  // A control still attached passes itself to the manager's ReapObjects; SetManager does the same
  // when the control moves to a different manager.
  if (manager_) manager_->ReapObjects(this);
}

std::string_view CControlUI::GetClass() const { return "Control"; }

void CControlUI::SetName(std::string_view name) {
  AssertWindowThread();
  // Equal names are a no-op. The old name is kept so the manager can be told which index key the
  // control was filed under.
  if (name == name_) return;
  std::string old = name_;
  name_ = std::string(name);
  if (manager_) manager_->RenameControl(this, old);
}

std::string CControlUI::GetText() const {
  // With resource text on, text_ is a key that is looked up on every call; otherwise it is
  // returned as stored.
  if (!resourceText_) return text_;
  return CResourceManager::GetInstance()->GetText(text_);
}

void CControlUI::SetText(std::string_view text) {
  AssertWindowThread();
  if (text == text_) return;
  text_ = std::string(text);
  Invalidate();
}

void CControlUI::SetResourceText(bool on) {
  if (on == resourceText_) return;
  resourceText_ = on;
  Invalidate();
}

std::string CControlUI::GetToolTip() const {
  // Unlike GetText, an empty tooltip is returned directly, with no lookup of an empty key.
  if (!resourceText_ || toolTip_.empty()) return toolTip_;
  return CResourceManager::GetInstance()->GetText(toolTip_);
}

void CControlUI::SetToolTip(std::string_view tip) { toolTip_ = std::string(tip); }

std::string CControlUI::GetVirtualWnd() const {
  // Walks up the parent chain, and the first non-empty name wins; an empty string means no control
  // on the chain has one.
  for (const CControlUI* c = this; c; c = c->parent_) {
    if (!c->virtualWnd_.empty()) return c->virtualWnd_;
  }
  return {};
}

// --- state

void CControlUI::SetVisible(bool visible) {
  AssertWindowThread();
  if (visible_ == visible) return;
  // Compares effective visibility (own flag and internVisible_) before and after the change. If a
  // parent has hidden this control through SetInternVisible, toggling visible_ changes nothing on
  // screen and asks for no new layout.
  bool wasVisible = IsVisible();
  visible_ = visible;
  // A focused control that stops being visible gives up the focus by clearing the manager's focus.
  if (focused_ && !IsVisible() && manager_) manager_->SetFocus(nullptr);
  if (wasVisible != IsVisible()) NeedParentUpdate();
}

void CControlUI::SetInternVisible(bool visible) {
  internVisible_ = visible;
  if (focused_ && !IsVisible() && manager_) manager_->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enabled) {
  AssertWindowThread();
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Disabling the focused control also clears the manager's focus.
  if (!enabled && focused_ && manager_) manager_->SetFocus(nullptr);
  Invalidate();
}

void CControlUI::SetFocus() {
  AssertWindowThread();
  if (manager_) manager_->SetFocus(this);
}

// --- look

void CControlUI::SetBkColor(Color color) {
  // Only the background colour and the two images skip unchanged values; the border setters always
  // invalidate.
  if (bkColor_ == color) return;
  bkColor_ = color;
  Invalidate();
}
void CControlUI::SetBorderColor(Color color) {
  borderColor_ = color;
  Invalidate();
}
void CControlUI::SetFocusBorderColor(Color color) {
  focusBorderColor_ = color;
  Invalidate();
}
void CControlUI::SetBorderSize(int size) {
  // Negative sizes clamp to 0, which turns border painting off.
  borderSize_ = size < 0 ? 0 : size;
  Invalidate();
}
void CControlUI::SetBorderRound(Size round) {
  borderRound_ = round;
  Invalidate();
}
void CControlUI::SetBkImage(std::string_view image) {
  if (image == bkImage_) return;
  bkImage_ = std::string(image);
  Invalidate();
}
void CControlUI::SetForeImage(std::string_view image) {
  if (image == foreImage_) return;
  foreImage_ = std::string(image);
  Invalidate();
}

// --- geometry

void CControlUI::SetPos(const Rect& rc, bool needInvalidate) {
  AssertWindowThread();
  Rect fixed = rc;
  // Inverted rectangles collapse onto their left or top edge, so {10,10,5,20} becomes
  // {10,10,10,20}.
  if (fixed.right < fixed.left) fixed.right = fixed.left;
  if (fixed.bottom < fixed.top) fixed.bottom = fixed.top;
  // The old rectangle is invalidated before it is replaced and the new one after, so both the
  // vacated area and the new area repaint.
  if (needInvalidate && manager_) manager_->Invalidate(rcItem_);
  rcItem_ = fixed;
  // Receiving a position counts as a finished layout for this control.
  updateNeeded_ = false;
  if (needInvalidate && manager_) manager_->Invalidate(rcItem_);
}

void CControlUI::SetPadding(const Rect& padding) {
  padding_ = padding;
  NeedParentUpdate();
}
void CControlUI::SetFixedWidth(int cx) {
  width_ = SizeSpec{cx < 0 ? 0 : cx, 0};
  NeedParentUpdate();
}
void CControlUI::SetFixedHeight(int cy) {
  height_ = SizeSpec{cy < 0 ? 0 : cy, 0};
  NeedParentUpdate();
}
// The percent is stored without a range check, unlike the "width" and "height" attributes, which
// reject values outside 0..100.
void CControlUI::SetRelativeWidth(int percent) {
  width_ = SizeSpec{0, percent};
  NeedParentUpdate();
}
void CControlUI::SetRelativeHeight(int percent) {
  height_ = SizeSpec{0, percent};
  NeedParentUpdate();
}
// Negative limits clamp to 0; these setters do not compare the min and max limits with each other.
void CControlUI::SetMinWidth(int cx) { minWidth_ = cx < 0 ? 0 : cx; NeedParentUpdate(); }
void CControlUI::SetMaxWidth(int cx) { maxWidth_ = cx < 0 ? 0 : cx; NeedParentUpdate(); }
void CControlUI::SetMinHeight(int cy) { minHeight_ = cy < 0 ? 0 : cy; NeedParentUpdate(); }
void CControlUI::SetMaxHeight(int cy) { maxHeight_ = cy < 0 ? 0 : cy; NeedParentUpdate(); }
void CControlUI::SetFloat(bool on) {
  float_ = on;
  NeedParentUpdate();
}
void CControlUI::SetFloatPos(const Rect& pos) {
  floatPos_ = pos;
  NeedParentUpdate();
}

Size CControlUI::EstimateSize(Size available) {
  // Fixed sizes are layout units scaled by DPI, while percent sizes are shares of the available
  // room, which is already in pixels. For example, 50% of an available width of 300 gives 150. Min
  // and max limits are not applied here.
  Size size{Scale(width_.fixed), Scale(height_.fixed)};
  if (width_.percent > 0) size.cx = available.cx * width_.percent / 100;
  if (height_.percent > 0) size.cy = available.cy * height_.percent / 100;
  return size;
}

int CControlUI::Scale(int value) const {
  // Without a manager, values pass through unchanged.
  return manager_ ? manager_->GetDPIObj()->Scale(value) : value;
}

Rect CControlUI::ScaleRect(const Rect& rc) const {
  return manager_ ? manager_->GetDPIObj()->Scale(rc) : rc;
}

// --- tree

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  AssertWindowThread();
  // When the control moves to another manager, it is released from the old one first. Re-attaching
  // to the same manager only updates the parent and the index, because Add ignores duplicates.
  if (manager_ && manager_ != manager) manager_->ReapObjects(this);
  manager_ = manager;
  parent_ = parent;
  // A null manager detaches the control, but parent_ is still set from the argument.
  if (!manager) return;
  manager->Index().Add(this);
  // initialised_ makes DoInit run at most once in the control's life, even if it later moves
  // between managers.
  if (init && !initialised_) {
    initialised_ = true;
    DoInit();
  }
}

CControlUI* CControlUI::FindControl(const FindControlProc& proc, uint32_t flags) {
  // The base control has no children, so the flags only filter this control before proc decides.
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  return proc(this);
}

// --- update

void CControlUI::Invalidate() {
  AssertWindowThread();
  // Hidden or detached controls request no repaint.
  if (manager_ && IsVisible()) manager_->Invalidate(rcItem_);
}

void CControlUI::NeedUpdate() {
  AssertWindowThread();
  updateNeeded_ = true;
  // Sets this control's own flag and tells the manager that a layout pass is pending.
  if (manager_) manager_->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  // A size change affects the parent's layout, so the parent is marked; a root control marks
  // itself.
  if (parent_) {
    parent_->NeedUpdate();
  } else {
    NeedUpdate();
  }
}

// --- events

void CControlUI::Event(TEventUI& event) {
  AssertWindowThread();
  DoEvent(event);
}

void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UiEvent::kSetCursor:
      // The arrow cursor is set only when a manager, a backend and a native window all exist.
      if (manager_ && Backend() && manager_->GetNativeWindow()) {
        Backend()->SetCursor(manager_->GetNativeWindow(), CursorShape::kArrow);
      }
      return;
    case UiEvent::kSetFocus:
    // Focus changes repaint so that PaintBorder can switch between the border colour and the focus
    // border colour.
    case UiEvent::kKillFocus:
      Invalidate();
      return;
    case UiEvent::kTimer:
      Notify(NotifyType::kTimer, event.wParam, event.lParam);
      return;
    // With "menu" off, the context request falls through to the bubbling below.
    case UiEvent::kContextMenu:
      if (contextMenu_) {
        Notify(NotifyType::kMenu, event.wParam, event.lParam);
        return;
      }
      break;
    default:
      break;
  }
  // Unhandled scroll wheel and context events go up the tree.
  if (parent_ && (event.Type == UiEvent::kScrollWheel || event.Type == UiEvent::kContextMenu)) {
    // Calls the parent's DoEvent directly, so an ancestor that uses the base handling passes the
    // event further up.
    parent_->DoEvent(event);
  }
}

// The base activation does nothing; it only reports whether the control could act.
bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::Notify(NotifyType type, WParam wParam, LParam lParam, bool async) {
  AssertWindowThread();
  if (manager_) manager_->SendNotify(this, type, wParam, lParam, async);
}

void CControlUI::NotifyNamed(std::string_view type, WParam wParam, LParam lParam, bool async) {
  if (manager_) manager_->SendNotify(this, type, wParam, lParam, async);
}

// --- attributes

bool CControlUI::SetAttribute(std::string_view name, std::string_view value) {
  AssertWindowThread();
  // Names match without case. Each helper parses the value and returns false without calling the
  // setter, so a malformed value leaves the control unchanged and is reported like an unknown
  // name.
  auto is = [&](const char* key) { return EqualsNoCase(name, key); };
  auto color = [&](auto setter) {
    std::optional<Color> c = ParseColor(value);
    if (!c) return false;
    (this->*setter)(*c);
    return true;
  };
  auto integer = [&](auto setter) {
    std::optional<int> v = ParseInt(value);
    if (!v) return false;
    (this->*setter)(*v);
    return true;
  };
  auto boolean = [&](auto setter) {
    std::optional<bool> v = ParseBool(value);
    if (!v) return false;
    (this->*setter)(*v);
    return true;
  };
  // Plain string attributes are always accepted.
  if (is("name")) { SetName(value); return true; }
  if (is("text")) { SetText(value); return true; }
  if (is("tooltip")) { SetToolTip(value); return true; }
  if (is("userdata")) { SetUserData(value); return true; }
  if (is("virtualwnd")) { SetVirtualWnd(value); return true; }
  if (is("tag")) {
    std::optional<int> v = ParseInt(value);
    if (!v) return false;
    // The int is converted to uintptr_t, so -1 becomes the largest uintptr_t value.
    SetTag(static_cast<uintptr_t>(*v));
    return true;
  }
  if (is("resourcetext")) return boolean(&CControlUI::SetResourceText);
  if (is("visible")) return boolean(&CControlUI::SetVisible);
  if (is("enabled")) return boolean(&CControlUI::SetEnabled);
  if (is("mouse")) return boolean(&CControlUI::SetMouseEnabled);
  if (is("keyboard")) return boolean(&CControlUI::SetKeyboardEnabled);
  if (is("menu")) {
    std::optional<bool> v = ParseBool(value);
    if (!v) return false;
    // Sets the flag directly, with no repaint.
    contextMenu_ = *v;
    return true;
  }
  if (is("float")) return boolean(&CControlUI::SetFloat);
  if (is("pos")) {
    std::optional<Rect> rc = ParseRect(value);
    if (!rc) return false;
    SetFloatPos(*rc);
    // "pos" also fixes the size from the rectangle's extents: left 10 and right 110 give a fixed
    // width of 100, and inverted extents give 0.
    width_ = SizeSpec{std::max(0, rc->right - rc->left), 0};
    height_ = SizeSpec{std::max(0, rc->bottom - rc->top), 0};
    return true;
  }
  if (is("padding")) {
    std::optional<Rect> rc = ParseRect(value);
    if (!rc) return false;
    SetPadding(*rc);
    return true;
  }
  if (is("width")) {
    SizeSpec spec;
    // Accepts a fixed or a percent size. The value is assigned directly, so negatives are rejected
    // rather than clamped.
    if (!ParseSizeSpec(value, &spec)) return false;
    width_ = spec;
    NeedParentUpdate();
    return true;
  }
  if (is("height")) {
    SizeSpec spec;
    if (!ParseSizeSpec(value, &spec)) return false;
    height_ = spec;
    NeedParentUpdate();
    return true;
  }
  if (is("minwidth")) return integer(&CControlUI::SetMinWidth);
  if (is("maxwidth")) return integer(&CControlUI::SetMaxWidth);
  if (is("minheight")) return integer(&CControlUI::SetMinHeight);
  if (is("maxheight")) return integer(&CControlUI::SetMaxHeight);
  if (is("bkcolor")) return color(&CControlUI::SetBkColor);
  if (is("bordercolor")) return color(&CControlUI::SetBorderColor);
  if (is("focusbordercolor")) return color(&CControlUI::SetFocusBorderColor);
  if (is("bordersize")) return integer(&CControlUI::SetBorderSize);
  if (is("borderround")) {
    std::optional<Size> size = ParseSize(value);
    if (!size) return false;
    SetBorderRound(*size);
    return true;
  }
  if (is("bkimage")) { SetBkImage(value); return true; }
  if (is("foreimage")) { SetForeImage(value); return true; }
  // Unknown names return false so that the caller can report them.
  return false;
}

bool CControlUI::ApplyAttributeList(std::string_view list) {
  bool allKnown = true;
  // Every pair is applied even after a failure; the result is false if the list is malformed or
  // any attribute is rejected.
  bool wellFormed = ForEachAttribute(list, [&](std::string_view name, std::string_view value) {
    if (!SetAttribute(name, value)) allKnown = false;
  });
  return wellFormed && allKnown;
}

// --- painting

void CControlUI::DoPaint(IRender& render, const Rect& rcPaint) {
  // All steps are skipped when the dirty rectangle does not touch the control.
  if (!rcPaint.Intersects(rcItem_)) return;
  PaintBkColor(render);
  PaintBkImage(render);
  PaintStatusImage(render);
  PaintForeImage(render);
  PaintText(render);
  PaintBorder(render);
}

void CControlUI::PaintBkColor(IRender& render) {
  // Colour 0 means no background.
  if (bkColor_ == 0) return;
  Color color = OpaqueIfNoAlpha(bkColor_);
  // Either non-zero corner radius selects a rounded fill. The radii are DPI-scaled, but rcItem_ is
  // not, because it is already in window pixels.
  if (borderRound_.cx > 0 || borderRound_.cy > 0) {
    render.FillRoundRect(rcItem_, Scale(borderRound_.cx), Scale(borderRound_.cy), color);
  } else {
    render.FillRect(rcItem_, color);
  }
}

void CControlUI::PaintBkImage(IRender& render) {
  if (!bkImage_.empty()) DrawImage(render, bkImage_);
}

void CControlUI::PaintForeImage(IRender& render) {
  if (!foreImage_.empty()) DrawImage(render, foreImage_);
}

void CControlUI::PaintBorder(IRender& render) {
  if (borderSize_ <= 0) return;
  // The focus border colour is used only while the control is focused and that colour is non-zero.
  // If the chosen colour is 0, no border is drawn.
  Color color = (focused_ && focusBorderColor_ != 0) ? focusBorderColor_ : borderColor_;
  if (color == 0) return;
  color = OpaqueIfNoAlpha(color);
  // The scaled width is at least one pixel.
  int width = std::max(1, Scale(borderSize_));
  if (borderRound_.cx > 0 || borderRound_.cy > 0) {
    render.DrawRoundRect(rcItem_, Scale(borderRound_.cx), Scale(borderRound_.cy), width, color);
  } else {
    render.DrawBorder(rcItem_, width, color);
  }
}

bool CControlUI::DrawImage(IRender& render, std::string_view description, const ImageTint& tint) {
  return CRenderEngine::DrawImageString(render, manager_, rcItem_, rcItem_, description, tint);
}

}  // namespace ui
