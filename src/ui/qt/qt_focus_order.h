// Tab order for Qt windows: Tab and Shift+Tab move the keyboard focus to the next (previous)
// control in tree order that takes the focus (WantsFocus, visible, enabled, keyboard enabled),
// wrapping at the ends. The toolkit core does not move the focus on Tab itself, so the Qt
// backend does it when the key left the focus where it was.
#pragma once

#include "ui/backend.h"

namespace ui {
class CPaintManagerUI;
}

namespace ui::qt {

// Moves the focus in the window's tree; false when no control can take it.
bool MoveFocus(CPaintManagerUI& manager, bool forward);
// Delivers a Tab key to the window's sink and moves the focus when the toolkit did not.
void DeliverTab(INativeWindowSink* sink, uint32_t modifiers);

}  // namespace ui::qt
