/*
 * Implements the automation target on the toolkit's windows. Each control command finds a window
 * by class name, then a control by name and index through that window's paint manager. It then
 * hands the control to an actions:: helper and maps the result to an Outcome. ControlState builds
 * the JSON that "get" returns, choosing fields from the control's dynamic type. Windows come from
 * ui::ProgramWindows, with windows being destroyed left out.
 */
#include "ui/automation/core_target.h"

#include <algorithm>

#include "plat/json_file.h"
#include "ui/ui.h"

namespace ui::automation {
namespace {

// A result outside the named cases is reported as not-applicable with the same detail.
Outcome FromAction(actions::Result result, const std::string& what) {
  switch (result) {
    case actions::Result::kOk: return {};
    case actions::Result::kNoControl: return {Status::kNoControl, what};
    case actions::Result::kNotApplicable: return {Status::kNotApplicable, what};
  }
  return {Status::kNotApplicable, what};
}

// The text a row shows: its own, or the first text found inside it.
std::string RowText(CControlUI* row) {
  // The search is depth first through nested containers, so the first non-empty text in tree order
  // wins; an empty string means none was found.
  std::string text = row->GetText();
  if (!text.empty()) return text;
  if (auto* container = dynamic_cast<CContainerUI*>(row)) {
    for (int i = 0; i < container->GetCount(); ++i) {
      text = RowText(container->GetItemAt(i));
      if (!text.empty()) return text;
    }
  }
  return {};
}

}  // namespace

// Every control gets the common fields; the rest depend on its dynamic type, so a progress bar
// adds value, min and max, and any container adds count.
Json::Value ControlState(CControlUI* control) {
  Json::Value state(Json::objectValue);
  state["class"] = std::string(control->GetClass());
  state["text"] = control->GetText();
  state["visible"] = control->IsVisible();
  state["enabled"] = control->IsEnabled();
  state["userdata"] = control->GetUserData();
  state["tooltip"] = control->GetToolTip();
  state["bkimage"] = control->GetBkImage();
  state["bkcolor"] = plat::Hex8(control->GetBkColor());
  if (auto* option = dynamic_cast<COptionUI*>(control)) state["selected"] = option->IsSelected();
  if (auto* progress = dynamic_cast<CProgressUI*>(control)) {
    state["value"] = progress->GetValue();
    state["min"] = progress->GetMinValue();
    state["max"] = progress->GetMaxValue();
  }
  if (auto* container = dynamic_cast<CContainerUI*>(control)) state["count"] = container->GetCount();
  auto* combo = dynamic_cast<CComboUI*>(control);
  auto* list = dynamic_cast<CListUI*>(control);
  if (combo || list) {
    CContainerUI* rows = combo ? static_cast<CContainerUI*>(combo) : static_cast<CContainerUI*>(list);
    Json::Value items(Json::arrayValue);
    for (int i = 0; i < rows->GetCount(); ++i) {
      CControlUI* row = rows->GetItemAt(i);
      // Only rows that are list items are listed, so an item's position in "items" can differ from
      // its child index when other children are mixed in.
      if (dynamic_cast<IListItemUI*>(row)) items.append(RowText(row));
    }
    state["items"] = items;
    state["cursel"] = combo ? combo->GetCurSel() : list->GetCurSel();
  }
  return state;
}

std::vector<CWindowWnd*> CoreAutomationTarget::ProgramWindows() {
  // Drop lists and menus are parts of their owner, not windows of their own.
  std::vector<CWindowWnd*> windows = ui::ProgramWindows();
  // Windows already being destroyed are dropped, so a closing window is neither listed nor
  // targeted.
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [](CWindowWnd* window) { return window->IsBeingDestroyed(); }),
                windows.end());
  return windows;
}

CWindowWnd* CoreAutomationTarget::FindWindow(const std::string& className) const {
  const std::vector<CWindowWnd*> windows = ProgramWindows();
  // An empty class means the window whose class is mainClass_; if none matches, the first window
  // in the list stands in. A named class that matches nothing gives nullptr.
  const std::string& wanted = className.empty() ? mainClass_ : className;
  for (CWindowWnd* window : windows) {
    if (window->GetWindowClassName() == wanted) return window;
  }
  if (className.empty() && !windows.empty()) return windows.front();
  return nullptr;
}

Outcome CoreAutomationTarget::FindControl(const ControlRef& ref, CControlUI** control) const {
  CWindowWnd* window = FindWindow(ref.window);
  // A window that is not a WindowImplBase has no paint manager to search, so it counts as no
  // window, as does a null window, which casts to null.
  auto* built = dynamic_cast<WindowImplBase*>(window);
  if (!built) return {Status::kNoWindow, ref.window.empty() ? mainClass_ : ref.window};
  *control = actions::Find(&built->PaintManager(), ref.name, ref.index);
  if (!*control) {
    // Example: name "save" with index 2 in a window of class "Prefs" gives the detail "\"save\" #2
    // in Prefs"; index 0 leaves out the "#0".
    return {Status::kNoControl, "\"" + ref.name + "\"" + (ref.index ? " #" + std::to_string(ref.index) : "") +
                                    " in " + window->GetWindowClassName()};
  }
  return {};
}

Json::Value CoreAutomationTarget::Windows() {
  Json::Value list(Json::arrayValue);
  for (CWindowWnd* window : ProgramWindows()) {
    Json::Value entry(Json::objectValue);
    entry["class"] = window->GetWindowClassName();
    entry["title"] = window->GetTitle();
    entry["visible"] = window->IsVisible();
    entry["modal"] = window->IsModal();
    list.append(entry);
  }
  return list;
}

Outcome CoreAutomationTarget::Get(const ControlRef& ref, Json::Value* state) {
  CControlUI* control = nullptr;
  Outcome found = FindControl(ref, &control);
  if (!found.ok()) return found;
  *state = ControlState(control);
  return {};
}

Outcome CoreAutomationTarget::Click(const ControlRef& ref) {
  CControlUI* control = nullptr;
  Outcome found = FindControl(ref, &control);
  // A found control that the action rejects reports the action's mapped status with this detail; a
  // lookup failure is returned as it is.
  return found.ok() ? FromAction(actions::Click(control), ref.name + " cannot be clicked") : found;
}

Outcome CoreAutomationTarget::Select(const ControlRef& ref, int item) {
  CControlUI* control = nullptr;
  Outcome found = FindControl(ref, &control);
  if (!found.ok()) return found;
  return FromAction(actions::SelectItem(control, item),
                    ref.name + " is not a combo or list with item " + std::to_string(item));
}

Outcome CoreAutomationTarget::Check(const ControlRef& ref, bool selected) {
  CControlUI* control = nullptr;
  Outcome found = FindControl(ref, &control);
  return found.ok() ? FromAction(actions::Check(control, selected), ref.name + " is not an option") : found;
}

Outcome CoreAutomationTarget::SetText(const ControlRef& ref, const std::string& text) {
  CControlUI* control = nullptr;
  Outcome found = FindControl(ref, &control);
  return found.ok() ? FromAction(actions::SetTextAndLeave(control, text), ref.name + " is not an editable field")
                    : found;
}

Outcome CoreAutomationTarget::Focus(const ControlRef& ref, bool focus) {
  CControlUI* control = nullptr;
  Outcome found = FindControl(ref, &control);
  if (!found.ok()) return found;
  return FromAction(focus ? actions::Focus(control) : actions::Blur(control), ref.name + " cannot take the focus");
}

Outcome CoreAutomationTarget::SetValue(const ControlRef& ref, int value) {
  CControlUI* control = nullptr;
  Outcome found = FindControl(ref, &control);
  return found.ok() ? FromAction(actions::SetSliderValue(control, value),
                                 ref.name + " is not a slider taking " + std::to_string(value))
                    : found;
}

Outcome CoreAutomationTarget::Key(int scancode, bool extended, bool down) {
  // Without a key callback, or when the callback returns false, the key is refused as
  // not-applicable.
  if (!key_ || !key_(scancode, extended, down)) return {Status::kNotApplicable, "input capture is off"};
  return {};
}

Outcome CoreAutomationTarget::Screenshot(const std::string& windowClass, const std::string& path) {
  // Unlike the control commands, any program window can be rendered; it need not be a
  // WindowImplBase.
  CWindowWnd* window = FindWindow(windowClass);
  if (!window) return {Status::kNoWindow, windowClass.empty() ? mainClass_ : windowClass};
  IBackend* backend = Backend();
  // A missing backend and a failed render give the same not-applicable answer.
  if (!backend || !backend->RenderToPng(window->GetNativeId(), path)) {
    return {Status::kNotApplicable, "cannot render the window to " + path};
  }
  return {};
}

void CoreAutomationTarget::Quit() {
  // The quit_ callback is used when set; otherwise the loop gets PostQuitMessage(0).
  if (quit_) quit_();
  else PostQuitMessage(0);
}

}  // namespace ui::automation
