/*
 * Implements button, option and checkbox behaviour. CButtonUI keeps hot, pushed and captured bits
 * in buttonState_ from pointer events, and a release inside the rectangle, or Return or Space,
 * calls Activate, which sends "click". COptionUI's Activate then goes through Selected, which
 * clears the other members of the manager's option group, switches a bound tab layout and reports
 * "selectchanged". Painting picks a background, image and text colour from the state bits and the
 * selection, and falls back to the base class when nothing specific is set.
 */
#include "ui/button.h"

#include "ui/attributes.h"
#include "ui/backend.h"
#include "ui/container.h"
#include "ui/paint_manager.h"

namespace ui {

// --- CButtonUI

CButtonUI::CButtonUI() { textStyle_ = kTextSingleLine | kTextVCenter | kTextCenter; }

std::string_view CButtonUI::GetClass() const { return "Button"; }

// The base Activate gates everything; its false return also lets COptionUI skip selecting.
bool CButtonUI::Activate() {
  if (!CControlUI::Activate()) return false;
  Notify(NotifyType::kClick);
  return true;
}

void CButtonUI::SetNormalImage(std::string_view image) { normalImage_ = std::string(image); Invalidate(); }
void CButtonUI::SetHotImage(std::string_view image) { hotImage_ = std::string(image); Invalidate(); }
void CButtonUI::SetPushedImage(std::string_view image) { pushedImage_ = std::string(image); Invalidate(); }
void CButtonUI::SetDisabledImage(std::string_view image) { disabledImage_ = std::string(image); Invalidate(); }
void CButtonUI::SetFocusedImage(std::string_view image) { focusedImage_ = std::string(image); Invalidate(); }

void CButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UiEvent::kButtonDown:
    case UiEvent::kDblClick:
      // A press captures the button, later moves track whether the pointer is inside, and only a
      // release inside activates, so dragging off a pressed button cancels the click.
      if (IsEnabled() && rcItem_.Contains(event.ptMouse)) {
        buttonState_ |= kStatePushed | kStateCaptured;
        Invalidate();
      }
      return;
    case UiEvent::kMouseMove:
      if (buttonState_ & kStateCaptured) {
        bool inside = rcItem_.Contains(event.ptMouse);
        uint32_t before = buttonState_;
        if (inside) buttonState_ |= kStatePushed; else buttonState_ &= ~kStatePushed;
        // Repaints only when the pushed bit actually flipped.
        if (before != buttonState_) Invalidate();
      }
      return;
    case UiEvent::kButtonUp:
      if (buttonState_ & kStateCaptured) {
        bool inside = rcItem_.Contains(event.ptMouse);
        // Inside is measured before the bits are cleared, so the button is drawn unpressed
        // whatever Activate does.
        buttonState_ &= ~(kStatePushed | kStateCaptured);
        Invalidate();
        // Activation may remove this control; nothing touches it afterwards.
        if (inside) Activate();
      }
      return;
    case UiEvent::kMouseEnter:
      if (IsEnabled()) {
        buttonState_ |= kStateHot;
        Invalidate();
      }
      return;
    case UiEvent::kMouseLeave:
      // Clears hot even when disabled, so a button disabled while hovered loses its highlight.
      buttonState_ &= ~kStateHot;
      Invalidate();
      return;
    case UiEvent::kKeyDown:
      // Return and Space are consumed here; other keys go on to CLabelUI::DoEvent.
      if (IsEnabled() && (event.chKey == kKeyReturn || event.chKey == kKeySpace)) {
        Activate();
        return;
      }
      break;
    case UiEvent::kSetCursor:
      // Without a manager, native window or backend, the event is swallowed and no cursor is set.
      if (manager_ && Backend() && manager_->GetNativeWindow()) {
        Backend()->SetCursor(manager_->GetNativeWindow(), CursorShape::kHand);
      }
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

bool CButtonUI::SetAttribute(std::string_view name, std::string_view value) {
  auto is = [&](const char* key) { return EqualsNoCase(name, key); };
  if (is("normalimage")) { SetNormalImage(value); return true; }
  if (is("hotimage")) { SetHotImage(value); return true; }
  if (is("pushedimage")) { SetPushedImage(value); return true; }
  if (is("disabledimage")) { SetDisabledImage(value); return true; }
  if (is("focusedimage")) { SetFocusedImage(value); return true; }
  // An unparsable colour returns false and leaves every field unchanged; unknown names go to
  // CLabelUI.
  if (is("hottextcolor") || is("pushedtextcolor") || is("hotbkcolor")) {
    std::optional<Color> c = ParseColor(value);
    if (!c) return false;
    if (is("hottextcolor")) hotTextColor_ = *c;
    else if (is("pushedtextcolor")) pushedTextColor_ = *c;
    else hotBkColor_ = *c;
    Invalidate();
    return true;
  }
  return CLabelUI::SetAttribute(name, value);
}

void CButtonUI::PaintBkColor(IRender& render) {
  // A zero colour counts as unset, as does any colour on a disabled button.
  if ((buttonState_ & kStateHot) && hotBkColor_ != 0 && IsEnabled()) {
    render.FillRect(rcItem_, OpaqueIfNoAlpha(hotBkColor_));
    return;
  }
  CLabelUI::PaintBkColor(render);
}

void CButtonUI::PaintStatusImage(IRender& render) {
  // Example: pushed with only hotImage_ and normalImage_ set draws hotImage_; any state whose
  // image is empty falls back to normalImage_, and nothing is drawn if that is empty too.
  const std::string* image = &normalImage_;
  if (!IsEnabled()) {
    if (!disabledImage_.empty()) image = &disabledImage_;
  } else if (buttonState_ & kStatePushed) {
    if (!pushedImage_.empty()) image = &pushedImage_;
    else if (!hotImage_.empty()) image = &hotImage_;
  } else if (buttonState_ & kStateHot) {
    if (!hotImage_.empty()) image = &hotImage_;
  } else if (IsFocused()) {
    if (!focusedImage_.empty()) image = &focusedImage_;
  }
  if (!image->empty()) DrawImage(render, *image);
}

void CButtonUI::PaintText(IRender& render) {
  // Pushed wins over hot; the colour is swapped only for the base paint and then restored.
  Color saved = textColor_;
  if (IsEnabled() && (buttonState_ & kStatePushed) && pushedTextColor_) {
    textColor_ = pushedTextColor_;
  } else if (IsEnabled() && (buttonState_ & kStateHot) && hotTextColor_) {
    textColor_ = hotTextColor_;
  }
  CLabelUI::PaintText(render);
  textColor_ = saved;
}

// --- COptionUI

COptionUI::COptionUI() = default;

COptionUI::~COptionUI() {
  // Takes this option out of the group list so the manager no longer refers to it.
  if (manager_ && !group_.empty()) manager_->RemoveOptionGroup(group_, this);
}

std::string_view COptionUI::GetClass() const { return "Option"; }

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  CButtonUI::SetManager(manager, parent, init);
  if (!manager || group_.empty()) return;
  manager->AddOptionGroup(group_, this);
  // A layout that marks several members selected keeps the last one.
  if (selected_) {
    // Iterates a copy of the member list, and deselects without events, so attaching sends
    // nothing.
    std::vector<CControlUI*> members = *manager->GetOptionGroup(group_);
    for (CControlUI* member : members) {
      auto* option = dynamic_cast<COptionUI*>(member);
      if (option && option != this && option->selected_) option->Selected(false, false);
    }
  }
}

void COptionUI::OnAttached() {
  // A negative index means no binding; the tab switches without an event.
  if (!selected_ || bindTabIndex_ < 0) return;
  if (CTabLayoutUI* tab = GetBindTabLayout()) tab->SelectItem(bindTabIndex_, false);
}

void COptionUI::SetGroup(std::string_view group) {
  // Same name is a no-op; an empty name just leaves the old group.
  if (group == group_) return;
  if (manager_ && !group_.empty()) manager_->RemoveOptionGroup(group_, this);
  group_ = std::string(group);
  if (manager_ && !group_.empty()) manager_->AddOptionGroup(group_, this);
  // Joining a group that already has a selected member: keep only one selected.
  if (selected_ && manager_ && !group_.empty()) {
    // Cleared first because Selected returns early on an unchanged state; Selected(true) then
    // deselects the new group's other members silently.
    selected_ = false;
    Selected(true, false);
  }
}

CTabLayoutUI* COptionUI::GetBindTabLayout() const {
  // Looked up on every call; nullptr when the named control is missing or not a CTabLayoutUI.
  if (!manager_ || bindTabName_.empty()) return nullptr;
  return dynamic_cast<CTabLayoutUI*>(manager_->FindControl(bindTabName_));
}

void COptionUI::Selected(bool selected, bool triggerEvent) {
  // The early return also stops the recursion when neighbours are deselected.
  if (selected_ == selected) return;
  selected_ = selected;
  Invalidate();
  if (selected && manager_ && !group_.empty()) {
    const std::vector<CControlUI*>* group = manager_->GetOptionGroup(group_);
    if (group) {
      std::vector<CControlUI*> members = *group;
      for (CControlUI* member : members) {
        auto* option = dynamic_cast<COptionUI*>(member);
        // Neighbours get the same triggerEvent, but as grouped deselections they send nothing.
        if (option && option != this) option->Selected(false, triggerEvent);
      }
    }
  }
  // Only selection drives the tab; deselecting leaves the page shown.
  if (selected && bindTabIndex_ >= 0) {
    if (CTabLayoutUI* tab = GetBindTabLayout()) tab->SelectItem(bindTabIndex_, triggerEvent);
  }
  // In a group only the newly selected member reports; leaving the group's selection is implied.
  if (!triggerEvent || !manager_) return;
  // Example: an ungrouped option toggled off still sends selectchanged, while a grouped member
  // cleared by its neighbour stays silent.
  if (group_.empty() || selected) Notify(NotifyType::kSelectChanged);
}

bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  // Clicking an already selected grouped option changes nothing and sends no selectchanged; an
  // ungrouped one flips on each click.
  if (!group_.empty()) {
    Selected(true);
  } else {
    Selected(!selected_);
  }
  return true;
}

void COptionUI::SetSelectedImage(std::string_view image) { selectedImage_ = std::string(image); Invalidate(); }
void COptionUI::SetSelectedHotImage(std::string_view image) { selectedHotImage_ = std::string(image); Invalidate(); }

bool COptionUI::SetAttribute(std::string_view name, std::string_view value) {
  auto is = [&](const char* key) { return EqualsNoCase(name, key); };
  if (is("group")) { SetGroup(value); return true; }
  if (is("selected")) {
    std::optional<bool> v = ParseBool(value);
    if (!v) return false;
    // Layout selection applies without an event.
    Selected(*v, false);
    return true;
  }
  if (is("selectedimage")) { SetSelectedImage(value); return true; }
  if (is("selectedhotimage")) { SetSelectedHotImage(value); return true; }
  if (is("selectedtextcolor") || is("selectedbkcolor")) {
    std::optional<Color> c = ParseColor(value);
    if (!c) return false;
    if (is("selectedtextcolor")) selectedTextColor_ = *c; else selectedBkColor_ = *c;
    Invalidate();
    return true;
  }
  if (is("bindtablayoutname")) { BindTabLayoutName(value); return true; }
  if (is("bindtabindex")) {
    std::optional<int> v = ParseInt(value);
    if (!v) return false;
    // A value that fails to parse returns false and keeps the old index.
    BindTabIndex(*v);
    return true;
  }
  return CButtonUI::SetAttribute(name, value);
}

void COptionUI::PaintBkColor(IRender& render) {
  // The selected background takes precedence over the hot one.
  if (selected_ && selectedBkColor_ != 0) {
    render.FillRect(rcItem_, OpaqueIfNoAlpha(selectedBkColor_));
    return;
  }
  CButtonUI::PaintBkColor(render);
}

void COptionUI::PaintStatusImage(IRender& render) {
  // Selected images apply only when enabled, so a disabled selected option falls through to
  // disabledImage_.
  if (selected_ && IsEnabled()) {
    if ((buttonState_ & kStateHot) && !selectedHotImage_.empty()) {
      DrawImage(render, selectedHotImage_);
      return;
    }
    if (!selectedImage_.empty()) {
      DrawImage(render, selectedImage_);
      return;
    }
  }
  CButtonUI::PaintStatusImage(render);
}

void COptionUI::PaintText(IRender& render) {
  // Calls CLabelUI directly, so hot and pushed colours cannot override the selected colour.
  if (selected_ && selectedTextColor_ != 0) {
    Color saved = textColor_;
    textColor_ = selectedTextColor_;
    CLabelUI::PaintText(render);
    textColor_ = saved;
    return;
  }
  CButtonUI::PaintText(render);
}

// A checkbox has no group, so each Activate toggles it.
std::string_view CCheckBoxUI::GetClass() const { return "CheckBox"; }

}  // namespace ui
