// What a user does to a control, done through the same paths the mouse and keyboard take, so
// the same notifications arise. Used by the headless test backend and the automation channel.
// Window thread only.
#pragma once

#include <string_view>

#include "ui/backend.h"
#include "ui/control.h"

namespace ui {

class CPaintManagerUI;

namespace actions {

enum class Result {
  kOk,
  kNoControl,      // nullptr given / no such name
  kNotApplicable,  // the control cannot take this action (wrong kind, disabled, hidden, range)
};

// A left click: button down and up at the control's centre ("click"; options select; a combo
// opens its drop list; an edit takes the focus). Hidden or disabled controls: kNotApplicable.
Result Click(CControlUI* control);
// Row `index` of a combo or list, as picking it ("itemselect" when the selection changes).
Result SelectItem(CControlUI* control, int index);
// Sets an option/check box ("selectchanged" when the state changes).
Result Check(CControlUI* control, bool selected);
// Focuses an edit ("setfocus"), replaces its text as typing would ("textchanged"), then moves
// the focus away ("killfocus").
Result SetTextAndLeave(CControlUI* control, std::string_view text);
// Focus to the control ("setfocus") / away from it ("killfocus").
Result Focus(CControlUI* control);
Result Blur(CControlUI* control);
// A slider dragged and released at value ("movevaluechanged", then "valuechanged").
Result SetSliderValue(CControlUI* control, int value);
// A colour picked on a palette ("colorchanged").
Result PickColor(CControlUI* control, Color color);
// A key pressed (and released) in the window: to the focused control.
Result Key(CPaintManagerUI* manager, int keyCode, uint32_t modifiers = 0);
// Typed text to the focused control (an edit appends it as typing would).
Result Type(CPaintManagerUI* manager, std::string_view text);
// Mouse enter then leave over the control ("msenter"/"msleave" where the control sends them).
Result Hover(CControlUI* control, bool enter);

// Finds by name in the manager's window (index-th of that name in tree order).
CControlUI* Find(CPaintManagerUI* manager, std::string_view name, int index = 0);

}  // namespace actions
}  // namespace ui
