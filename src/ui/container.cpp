/*
 * Owns a list of child controls and places them through a swappable ILayout strategy, with
 * optional vertical and horizontal scroll bars created on demand. AddAt and RemoveAt keep each
 * child's manager and parent in step and request a relayout with NeedUpdate; removal either
 * deletes at once, defers to the manager, or detaches. SetPos is where layout happens: it measures
 * the children, sizes the scroll bars, shifts by the scroll position and arranges. Painting,
 * control search and events walk items_, and CTabLayoutUI keeps one selected index that decides
 * which child is visible.
 */
#include "ui/container.h"

#include <algorithm>

#include "ui/attributes.h"
#include "ui/paint_manager.h"
#include "ui/scrollbar.h"
#include "ui/thread_check.h"

namespace ui {

CContainerUI::CContainerUI() : layout_(std::make_unique<StackLayout>()) {}

// items_ is emptied before the deletes, so anything that queries this container while a child is
// destroyed finds no children; the scroll bars are owned and deleted here too.
CContainerUI::~CContainerUI() {
  std::vector<CControlUI*> items;
  items.swap(items_);
  for (CControlUI* item : items) delete item;
  delete vScroll_;
  delete hScroll_;
}

std::string_view CContainerUI::GetClass() const { return "Container"; }

// --- children

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CContainerUI::AddAt(CControlUI* control, int index) {
  AssertWindowThread();
  // Rejects null, an index past the end (index == count appends) and a control already held by
  // this container.
  if (!control || index < 0 || index > GetCount()) return false;
  if (std::find(items_.begin(), items_.end(), control) != items_.end()) return false;
  items_.insert(items_.begin() + index, control);
  // With a manager the child is initialised for that window; without one only its parent is set.
  if (manager_) {
    manager_->InitControls(control, this);
  } else {
    control->SetManager(nullptr, this, false);
  }
  // A child added to a hidden container starts hidden too.
  if (!IsVisible()) control->SetInternVisible(false);
  NeedUpdate();
  return true;
}

void CContainerUI::DestroyChild(CControlUI* control) {
  // Deferred only when delayed destroy is on and a manager exists; otherwise deleted at once.
  if (delayedDestroy_ && manager_) {
    manager_->AddDelayedCleanup(control);
  } else {
    delete control;
  }
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
  AssertWindowThread();
  auto it = std::find(items_.begin(), items_.end(), control);
  if (it == items_.end()) return false;
  return RemoveAt(static_cast<int>(it - items_.begin()), doNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
  AssertWindowThread();
  if (index < 0 || index >= GetCount()) return false;
  CControlUI* control = items_[index];
  // items_ changes and the relayout is requested before the child is deleted or detached.
  items_.erase(items_.begin() + index);
  NeedUpdate();
  if (doNotDestroy) {
    // Detached: it no longer belongs to this window.
    control->SetManager(nullptr, nullptr, false);
  } else {
    DestroyChild(control);
  }
  return true;
}

void CContainerUI::RemoveAll() {
  AssertWindowThread();
  std::vector<CControlUI*> items;
  items.swap(items_);
  // Each child goes through DestroyChild, so the delayed-destroy rule applies to all of them.
  for (CControlUI* item : items) DestroyChild(item);
  NeedUpdate();
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  // Out-of-range indexes, including -1 for no selection, give nullptr.
  return index >= 0 && index < GetCount() ? items_[index] : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  auto it = std::find(items_.begin(), items_.end(), control);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  int current = GetItemIndex(control);
  // index is the final position after removal. Example: [A, B, C] with A moved to 2 erases to [B,
  // C] and inserts to give [B, C, A].
  if (current < 0 || index < 0 || index >= GetCount()) return false;
  items_.erase(items_.begin() + current);
  items_.insert(items_.begin() + index, control);
  NeedUpdate();
  return true;
}

// --- spacing

void CContainerUI::SetInset(const Rect& inset) {
  inset_ = inset;
  NeedUpdate();
}
void CContainerUI::SetChildPadding(int padding) {
  childPadding_ = padding;
  NeedUpdate();
}
void CContainerUI::SetChildAlign(ChildAlign align) {
  childAlign_ = align;
  NeedUpdate();
}
void CContainerUI::SetChildVAlign(ChildAlign align) {
  childVAlign_ = align;
  NeedUpdate();
}

void CContainerUI::SetLayout(std::unique_ptr<ILayout> layout) {
  // A null layout is ignored, keeping layout_ non-null as GetLayout requires.
  if (!layout) return;
  layout_ = std::move(layout);
  NeedUpdate();
}

CControlUI* CContainerUI::FindSubControl(std::string_view name) {
  // An empty name gives nullptr at once, so unnamed controls are never matched. Children are
  // searched in order, each before its own children; the container itself is not checked.
  if (name.empty()) return nullptr;
  for (CControlUI* item : items_) {
    CControlUI* found = item->FindControl(
        [name](CControlUI* c) -> CControlUI* { return c->GetName() == name ? c : nullptr; },
        kFindMeFirst);
    if (found) return found;
  }
  return nullptr;
}

// --- scrolling

void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
  // Each flag creates its bar when missing or deletes it when present; an existing bar is kept as
  // is. A bar made without a manager is styled and attached later by SetManager.
  if (vertical && !vScroll_) {
    vScroll_ = new CScrollBarUI();
    vScroll_->SetOwner(this);
    vScroll_->SetHorizontal(false);
    StyleScrollBar(vScroll_);
    if (manager_) vScroll_->SetManager(manager_, this, true);
  } else if (!vertical && vScroll_) {
    delete vScroll_;
    vScroll_ = nullptr;
  }
  if (horizontal && !hScroll_) {
    hScroll_ = new CScrollBarUI();
    hScroll_->SetOwner(this);
    hScroll_->SetHorizontal(true);
    StyleScrollBar(hScroll_);
    if (manager_) hScroll_->SetManager(manager_, this, true);
  } else if (!horizontal && hScroll_) {
    delete hScroll_;
    hScroll_ = nullptr;
  }
  NeedUpdate();
}

void CContainerUI::SetScrollBarStyle(bool vertical, std::string_view attributes) {
  (vertical ? vScrollStyle_ : hScrollStyle_) = std::string(attributes);
  // Applied now when the bar exists, and again whenever it is created or the manager changes.
  StyleScrollBar(vertical ? vScroll_ : hScroll_);
}

void CContainerUI::StyleScrollBar(CScrollBarUI* bar) {
  if (!bar) return;
  if (manager_) {
    // Window defaults go first and this container's style after, so the container wins for any
    // attribute both set.
    std::string defaults = manager_->GetDefaultAttributeList(bar->GetClass());
    if (!defaults.empty()) bar->ApplyAttributeList(defaults);
  }
  const std::string& style = bar->IsHorizontal() ? hScrollStyle_ : vScrollStyle_;
  if (!style.empty()) bar->ApplyAttributeList(style);
}

Size CContainerUI::GetScrollPos() const {
  return {hScroll_ ? hScroll_->GetScrollPos() : 0, vScroll_ ? vScroll_->GetScrollPos() : 0};
}

Size CContainerUI::GetScrollRange() const {
  return {hScroll_ ? hScroll_->GetScrollRange() : 0, vScroll_ ? vScroll_->GetScrollRange() : 0};
}

void CContainerUI::SetScrollPos(Size pos) {
  Size old = GetScrollPos();
  if (vScroll_) vScroll_->SetScrollPos(pos.cy);
  if (hScroll_) hScroll_->SetScrollPos(pos.cx);
  // Children are re-arranged only when a position actually changed.
  if (GetScrollPos() == old) return;
  SetPos(rcItem_, true);
}

void CContainerUI::LineUp() {
  if (!vScroll_) return;
  // The line step is scaled by DPI before being applied.
  SetScrollPos({GetScrollPos().cx, GetScrollPos().cy - Scale(vScroll_->GetLineSize())});
}

void CContainerUI::LineDown() {
  if (!vScroll_) return;
  SetScrollPos({GetScrollPos().cx, GetScrollPos().cy + Scale(vScroll_->GetLineSize())});
}

Rect CContainerUI::GetInnerRect() const {
  Rect inner = rcItem_.Deflate(ScaleRect(inset_));
  // Only visible bars take room from the inner rectangle.
  if (vScroll_ && vScroll_->IsVisible()) inner.right -= Scale(vScroll_->GetThickness());
  if (hScroll_ && hScroll_->IsVisible()) inner.bottom -= Scale(hScroll_->GetThickness());
  return inner;
}

void CContainerUI::ProcessScrollBars(const Rect& inner, Size needed) {
  if (vScroll_) {
    // Range is the shortfall, clamped at zero. Example: needed height 300 in an inner height of
    // 200 gives range 100 and a visible bar; needed 150 gives 0 and hides it.
    int range = std::max(0, needed.cy - inner.Height());
    vScroll_->SetScrollRange(range);
    vScroll_->SetVisible(range > 0);
    int thickness = Scale(vScroll_->GetThickness());
    // The bar sits just outside the inner rectangle, in the strip SetPos already removed from it.
    vScroll_->SetPos(Rect{inner.right, inner.top, inner.right + thickness, inner.bottom}, false);
  }
  if (hScroll_) {
    int range = std::max(0, needed.cx - inner.Width());
    hScroll_->SetScrollRange(range);
    hScroll_->SetVisible(range > 0);
    int thickness = Scale(hScroll_->GetThickness());
    hScroll_->SetPos(Rect{inner.left, inner.bottom, inner.right, inner.bottom + thickness}, false);
  }
}

// --- CControlUI

void CContainerUI::SetVisible(bool visible) {
  bool was = IsVisible();
  CControlUI::SetVisible(visible);
  // Children are told only when visibility actually changed, and receive the container's
  // visibility as their inherited state.
  if (was == IsVisible()) return;
  for (CControlUI* item : items_) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  // Unlike SetVisible, this always pushes the new state to every child.
  CControlUI::SetInternVisible(visible);
  for (CControlUI* item : items_) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  Invalidate();
}

void CContainerUI::SetPos(const Rect& rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  // Nothing to arrange or scroll, so only the container's own rectangle changes.
  if (items_.empty() && !vScroll_ && !hScroll_) return;
  LayoutContext context;
  context.childPadding = Scale(childPadding_);
  context.align = childAlign_;
  context.valign = childVAlign_;
  // Without a manager the layout is told 96 DPI.
  context.dpi = manager_ ? manager_->GetDPI() : 96;
  Rect inner = rcItem_.Deflate(ScaleRect(inset_));
  // Room for the scroll bars when the children will not fit.
  if (vScroll_) {
    // The vertical need is measured against the full inner rectangle; the horizontal one against a
    // width already narrowed by the vertical bar, so that bar can make a horizontal one necessary.
    context.inner = inner;
    Size want = layout_->Measure(items_, context);
    if (want.cy > inner.Height()) inner.right -= Scale(vScroll_->GetThickness());
  }
  if (hScroll_) {
    context.inner = inner;
    Size want = layout_->Measure(items_, context);
    if (want.cx > inner.Width()) inner.bottom -= Scale(hScroll_->GetThickness());
  }
  if (vScroll_ || hScroll_) {
    context.inner = inner;
    // A final measure with both reductions gives the size the scroll ranges are based on.
    neededSize_ = layout_->Measure(items_, context);
    ProcessScrollBars(inner, neededSize_);
  }
  Size scroll = GetScrollPos();
  // Shifting by the negative scroll position moves the children up and left as the view scrolls
  // down and right.
  context.inner = inner.Offset(-scroll.cx, -scroll.cy);
  // Children that need scrolling keep their natural size instead of shrinking into the view.
  if (vScroll_ && vScroll_->IsVisible()) context.inner.bottom = context.inner.top + neededSize_.cy;
  if (hScroll_ && hScroll_->IsVisible()) context.inner.right = context.inner.left + neededSize_.cx;
  // Example: inner top 100, height 200, needed 300, scroll 50: context.inner runs from 50 to 350,
  // so children keep 300 pixels and show from 50 in.
  Size needed = layout_->Arrange(items_, context);
  // Without scroll bars the needed size comes from Arrange instead of a separate measure.
  if (!vScroll_ && !hScroll_) neededSize_ = needed;
}

Size CContainerUI::EstimateSize(Size available) {
  // Returns the base estimate; the children do not affect it.
  Size size = CControlUI::EstimateSize(available);
  return size;
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Compared before the base call overwrites manager_; bars are restyled only when moving to a
  // different, non-null manager.
  const bool newManager = manager != manager_;
  CControlUI::SetManager(manager, parent, init);
  for (CControlUI* item : items_) item->SetManager(manager, this, init);
  for (CScrollBarUI* bar : {vScroll_, hScroll_}) {
    if (!bar) continue;
    if (newManager && manager) StyleScrollBar(bar);  // the window's defaults are known now
    bar->SetManager(manager, this, init);
  }
}

CControlUI* CContainerUI::FindControl(const FindControlProc& proc, uint32_t flags) {
  // A hidden or disabled container hides its whole subtree when the matching flag is set.
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  if (flags & kFindMeFirst) {
    if (CControlUI* found = proc(this)) return found;
  }
  // kFindTopFirst searches children from last added to first.
  if (flags & kFindTopFirst) {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      if (CControlUI* found = (*it)->FindControl(proc, flags)) return found;
    }
  } else {
    for (CControlUI* item : items_) {
      if (CControlUI* found = item->FindControl(proc, flags)) return found;
    }
  }
  // Without kFindMeFirst the container is offered to proc only after all its children.
  if (!(flags & kFindMeFirst)) return proc(this);
  return nullptr;
}

void CContainerUI::DoEvent(TEventUI& event) {
  // The wheel scrolls only when the vertical bar is visible; a zero delta is still consumed
  // without moving.
  if (event.Type == UiEvent::kScrollWheel && vScroll_ && vScroll_->IsVisible()) {
    int delta = static_cast<int>(static_cast<intptr_t>(event.wParam));
    if (delta > 0) {
      LineUp();
    } else if (delta < 0) {
      LineDown();
    }
    return;
  }
  CControlUI::DoEvent(event);
}

bool CContainerUI::SetAttribute(std::string_view name, std::string_view value) {
  auto is = [&](const char* key) { return EqualsNoCase(name, key); };
  // Either word of a pair maps to the same value, so "left" and "top" both mean kStart on either
  // axis.
  auto align = [&](std::string_view v, ChildAlign* out) {
    if (EqualsNoCase(v, "left") || EqualsNoCase(v, "top")) { *out = ChildAlign::kStart; return true; }
    if (EqualsNoCase(v, "center")) { *out = ChildAlign::kCenter; return true; }
    if (EqualsNoCase(v, "right") || EqualsNoCase(v, "bottom")) { *out = ChildAlign::kEnd; return true; }
    return false;
  };
  if (is("inset")) {
    std::optional<Rect> rc = ParseRect(value);
    if (!rc) return false;
    SetInset(*rc);
    return true;
  }
  if (is("childpadding")) {
    std::optional<int> v = ParseInt(value);
    if (!v) return false;
    SetChildPadding(*v);
    return true;
  }
  if (is("childalign")) {
    ChildAlign a;
    if (!align(value, &a)) return false;
    SetChildAlign(a);
    return true;
  }
  if (is("childvalign")) {
    ChildAlign a;
    if (!align(value, &a)) return false;
    SetChildVAlign(a);
    return true;
  }
  if (is("vscrollbar")) {
    std::optional<bool> v = ParseBool(value);
    if (!v) return false;
    // Toggling one bar keeps the other bar's current state.
    EnableScrollBar(*v, hScroll_ != nullptr);
    return true;
  }
  if (is("hscrollbar")) {
    std::optional<bool> v = ParseBool(value);
    if (!v) return false;
    EnableScrollBar(vScroll_ != nullptr, *v);
    return true;
  }
  if (is("vscrollbarstyle") || is("hscrollbarstyle")) {
    // The list is parsed only to check it; a malformed list returns false and leaves the style
    // unchanged.
    if (!ForEachAttribute(value, [](std::string_view, std::string_view) {})) return false;
    SetScrollBarStyle(is("vscrollbarstyle"), value);
    return true;
  }
  return CControlUI::SetAttribute(name, value);
}

void CContainerUI::DoPaint(IRender& render, const Rect& rcPaint) {
  // Nothing is painted unless the dirty area touches this control.
  if (!rcPaint.Intersects(rcItem_)) return;
  CControlUI::DoPaint(render, rcPaint);
  Rect clip = rcPaint.Intersect(rcItem_);
  if (!items_.empty()) {
    Rect inner = GetInnerRect();
    render.PushClip(clip.Intersect(inner.Union(rcItem_)));
    for (CControlUI* item : items_) {
      if (!item->IsVisible()) continue;
      if (!clip.Intersects(item->GetPos())) continue;
      item->DoPaint(render, clip);
    }
    render.PopClip();
  }
  // Bars are painted after the clip is popped, on top of the children.
  if (vScroll_ && vScroll_->IsVisible()) vScroll_->DoPaint(render, clip);
  if (hScroll_ && hScroll_->IsVisible()) hScroll_->DoPaint(render, clip);
}

// --- layouts

CVerticalLayoutUI::CVerticalLayoutUI() { SetLayout(std::make_unique<VerticalLayout>()); }
std::string_view CVerticalLayoutUI::GetClass() const { return "VerticalLayout"; }

CHorizontalLayoutUI::CHorizontalLayoutUI() { SetLayout(std::make_unique<HorizontalLayout>()); }
std::string_view CHorizontalLayoutUI::GetClass() const { return "HorizontalLayout"; }

CTabLayoutUI::CTabLayoutUI() = default;
std::string_view CTabLayoutUI::GetClass() const { return "TabLayout"; }

void CTabLayoutUI::ApplySelection() {
  // Only curSel_ is shown; -1 or an index past the end hides every page.
  for (int i = 0; i < GetCount(); ++i) items_[i]->SetVisible(i == curSel_);
  NeedUpdate();
}

bool CTabLayoutUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  int oldCount = GetCount();
  if (!CContainerUI::AddAt(control, index)) return false;
  // The first page becomes selected. Example: pages [A, B], selection 1, insert at 0 gives
  // selection 2, still B. A stored selectedid of 2 with no pages stays 2 while pages 0 and 1 are
  // added, so nothing is shown until the third arrives.
  if (curSel_ < 0) {
    curSel_ = 0;
  } else if (index <= curSel_ && curSel_ < oldCount) {
    // A page inserted before the selected one: the same page stays selected.
    ++curSel_;
  }
  ApplySelection();
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy) {
  int index = GetItemIndex(control);
  if (index < 0) return false;
  if (!CContainerUI::Remove(control, doNotDestroy)) return false;
  // Examples with [A, B, C]: selection 2 and C removed gives 1; selection 1 and A removed gives 0,
  // still B; removing the last page leaves -1.
  if (curSel_ >= GetCount()) curSel_ = GetCount() - 1;
  else if (index < curSel_) --curSel_;
  ApplySelection();
  return true;
}

void CTabLayoutUI::RemoveAll() {
  // Reset before the pages go, so no selection survives them.
  curSel_ = -1;
  CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index, bool triggerEvent) {
  if (index < 0 || index >= GetCount()) return false;
  // Reselecting the current page succeeds without a notification.
  if (index == curSel_) return true;
  int old = curSel_;
  curSel_ = index;
  ApplySelection();
  if (triggerEvent) Notify(NotifyType::kTabSelect, static_cast<WParam>(curSel_), old);
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control, bool triggerEvent) {
  int index = GetItemIndex(control);
  return index >= 0 && SelectItem(index, triggerEvent);
}

bool CTabLayoutUI::SetAttribute(std::string_view name, std::string_view value) {
  if (EqualsNoCase(name, "selectedid")) {
    std::optional<int> v = ParseInt(value);
    if (!v) return false;
    // An index in range is selected without a notification; any other value is stored and takes
    // effect as pages are added.
    if (*v >= 0 && *v < GetCount()) {
      SelectItem(*v, false);
    } else {
      curSel_ = *v;  // applied as the pages are added
    }
    return true;
  }
  return CContainerUI::SetAttribute(name, value);
}

}  // namespace ui
