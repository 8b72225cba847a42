/*
 * Performs user actions on controls for tests and automation. Each action fails with kNoControl
 * for nullptr, and with kNotApplicable for a control of the wrong type or one that is hidden or
 * disabled. Mouse actions go through the manager's input router when the control has a manager, so
 * routing and notifications follow the real path. Key actions go through the manager's key
 * handling to the focused control.
 */
#include "ui/user_actions.h"

#include "ui/button.h"
#include "ui/container.h"
#include "ui/edit.h"
#include "ui/input_router.h"
#include "ui/list.h"
#include "ui/paint_manager.h"
#include "ui/palette.h"
#include "ui/slider.h"

namespace ui::actions {

namespace {

bool Usable(CControlUI* control) { return control->IsVisible() && control->IsEnabled(); }

// Without a manager there is no router, so a bare event carrying only the type, sender and point
// is handed to the control itself.
void Deliver(CControlUI* control, UiEvent type, Point pt) {
  CPaintManagerUI* manager = control->GetManager();
  if (manager) {
    manager->Input().Deliver(control, type, pt, 0);
    return;
  }
  TEventUI event;
  event.Type = type;
  event.pSender = control;
  event.ptMouse = pt;
  control->Event(event);
}

}  // namespace

Result Click(CControlUI* control) {
  if (!control) return Result::kNoControl;
  if (!Usable(control)) return Result::kNotApplicable;
  CPaintManagerUI* manager = control->GetManager();
  // A pending layout is done first, so GetPos below holds the rectangle the click is aimed at.
  if (manager && manager->IsUpdateNeeded()) manager->UpdateLayout();
  // Focus moves before the down/up pair, so the control already holds it when it handles the
  // press.
  if (manager && (control->IsKeyboardEnabled() || control->WantsFocus())) {
    manager->SetFocus(control);
  }
  if (control->GetPos().IsEmpty()) {
    // Never laid out (no window size yet): what the click would have done.
    control->Activate();
    return Result::kOk;
  }
  // Example: pos {10,20,110,50} gives the centre (60,35), and both events use that point.
  Point center = control->GetPos().Center();
  Deliver(control, UiEvent::kButtonDown, center);
  Deliver(control, UiEvent::kButtonUp, center);
  return Result::kOk;
}

Result SelectItem(CControlUI* control, int index) {
  if (!control) return Result::kNoControl;
  auto* owner = dynamic_cast<IListOwnerUI*>(control);
  auto* container = dynamic_cast<CContainerUI*>(control);
  if (!owner || !container || !Usable(control)) return Result::kNotApplicable;
  if (index < 0 || index >= container->GetCount()) return Result::kNotApplicable;
  if (!dynamic_cast<IListItemUI*>(container->GetItemAt(index))) return Result::kNotApplicable;
  return owner->SelectItem(index, false, true) ? Result::kOk : Result::kNotApplicable;
}

Result Check(CControlUI* control, bool selected) {
  if (!control) return Result::kNoControl;
  auto* option = dynamic_cast<COptionUI*>(control);
  if (!option || !Usable(control)) return Result::kNotApplicable;
  // Selected is called only when the state differs, so asking for the current state returns kOk
  // and sends no notification.
  if (option->IsSelected() != selected) option->Selected(selected, true);
  return Result::kOk;
}

Result Focus(CControlUI* control) {
  if (!control) return Result::kNoControl;
  CPaintManagerUI* manager = control->GetManager();
  if (!manager || !Usable(control)) return Result::kNotApplicable;
  manager->SetFocus(control);
  // The focus is read back from the manager, so kOk means the control really holds the focus now.
  return manager->GetFocus() == control ? Result::kOk : Result::kNotApplicable;
}

Result Blur(CControlUI* control) {
  if (!control) return Result::kNoControl;
  CPaintManagerUI* manager = control->GetManager();
  if (!manager) return Result::kNotApplicable;
  // The focus is cleared only when this control holds it; otherwise the call succeeds and changes
  // nothing.
  if (manager->GetFocus() == control) manager->SetFocus(nullptr);
  return Result::kOk;
}

Result SetTextAndLeave(CControlUI* control, std::string_view text) {
  if (!control) return Result::kNoControl;
  auto* edit = dynamic_cast<CEditUI*>(control);
  if (!edit || edit->IsReadOnly()) return Result::kNotApplicable;
  // If the focus cannot be taken, that result is returned before any text changes.
  Result focused = Focus(edit);
  if (focused != Result::kOk) return focused;
  edit->ReplaceTextAsUser(text);
  return Blur(edit);
}

Result SetSliderValue(CControlUI* control, int value) {
  if (!control) return Result::kNoControl;
  auto* slider = dynamic_cast<CSliderUI*>(control);
  if (!slider || !Usable(control)) return Result::kNotApplicable;
  slider->MoveValueAsUser(value);
  slider->SetValueAsUser(value);
  return Result::kOk;
}

Result PickColor(CControlUI* control, Color color) {
  if (!control) return Result::kNoControl;
  auto* palette = dynamic_cast<CColorPaletteUI*>(control);
  if (!palette || !Usable(control)) return Result::kNotApplicable;
  palette->SelectColorAsUser(color);
  return Result::kOk;
}

Result Key(CPaintManagerUI* manager, int keyCode, uint32_t modifiers) {
  if (!manager) return Result::kNoControl;
  KeyInput input;
  input.key = keyCode;
  input.modifiers = modifiers;
  // Down and up are two separate inputs with the same key and modifiers; the result is kOk
  // whatever the manager did with them.
  input.kind = KeyInput::Kind::kDown;
  manager->HandleKey(input);
  input.kind = KeyInput::Kind::kUp;
  manager->HandleKey(input);
  return Result::kOk;
}

Result Type(CPaintManagerUI* manager, std::string_view text) {
  if (!manager) return Result::kNoControl;
  if (!manager->GetFocus()) return Result::kNotApplicable;
  KeyInput input;
  input.kind = KeyInput::Kind::kChar;
  input.text = std::string(text);
  manager->HandleKey(input);
  return Result::kOk;
}

Result Hover(CControlUI* control, bool enter) {
  if (!control) return Result::kNoControl;
  if (!control->IsVisible()) return Result::kNotApplicable;
  // Unlike Click, only visibility is checked, so disabled controls still get enter and leave.
  Deliver(control, enter ? UiEvent::kMouseEnter : UiEvent::kMouseLeave, control->GetPos().Center());
  return Result::kOk;
}

CControlUI* Find(CPaintManagerUI* manager, std::string_view name, int index) {
  if (!manager || index < 0) return nullptr;
  // Index 0 uses FindControl, and index n takes the n-th entry of FindControls; an index past the
  // count gives nullptr.
  if (index == 0) return manager->FindControl(name);
  std::vector<CControlUI*> all = manager->FindControls(name);
  return index < static_cast<int>(all.size()) ? all[index] : nullptr;
}

}  // namespace ui::actions
