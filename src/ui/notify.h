// Notifications (what a control tells its window: "click", "itemselect", ...) and control events
// (what the window tells a control: mouse, keys, focus, timers).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/types.h"

namespace ui {

class CControlUI;

// Every notification type the toolkit raises. NotifyTypeName gives the string carried in
// TNotifyUI::sType; custom controls may send other strings ("dbclick", "click_select_end").
enum class NotifyType {
  kWindowInit,       // "windowinit": the window's controls are built and laid out
  kWindowSize,       // "windowsize": the root control was sized
  kClick,            // "click": button activated
  kDbClick,          // "dbclick"
  kSelectChanged,    // "selectchanged": option/check box selection changed
  kItemSelect,       // "itemselect": combo/list selection changed (wParam new, lParam old)
  kItemClick,        // "itemclick": a list row was clicked
  kItemActivate,     // "itemactivate": a list row was activated (double click, Return)
  kValueChanged,     // "valuechanged": slider released / value set by the user
  kMoveValueChanged, // "movevaluechanged": slider thumb dragged
  kColorChanged,     // "colorchanged": colour palette picked a colour
  kTextChanged,      // "textchanged": edit text changed by typing
  kSetFocus,         // "setfocus"
  kKillFocus,        // "killfocus"
  kReturn,           // "return": Return pressed in an edit
  kMenu,             // "menu": context menu requested over a control
  kMouseEnter,       // "msenter"
  kMouseLeave,       // "msleave"
  kTimer,            // "timer": control timer fired (wParam = timer id)
  kDropDown,         // "dropdown": combo list opened
  kScroll,           // "scroll": a scroll bar moved
  kTabSelect,        // "tabselect": tab layout switched (wParam new, lParam old)
  kCount
};

// The one table of notification strings.
const char* NotifyTypeName(NotifyType type);
// The type for a string; kCount when it is not one of the toolkit's.
NotifyType NotifyTypeFromName(std::string_view name);

struct TNotifyUI {
  std::string sType;
  std::string sVirtualWnd;   // the sender's virtual window name ("" = the window itself)
  CControlUI* pSender = nullptr;
  uint64_t dwTimestamp = 0;  // loop clock, ms
  Point ptMouse;
  WParam wParam = 0;
  LParam lParam = 0;

  bool Is(NotifyType type) const { return sType == NotifyTypeName(type); }
};

class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Events a control receives from its paint manager (DoEvent).
enum class UiEvent {
  kMouseMove, kMouseLeave, kMouseEnter, kMouseHover, kButtonDown, kButtonUp, kRButtonDown,
  kRButtonUp, kDblClick, kContextMenu, kScrollWheel, kKeyDown, kKeyUp, kChar, kSetFocus,
  kKillFocus, kTimer, kSetCursor,
};

struct TEventUI {
  UiEvent Type = UiEvent::kMouseMove;
  CControlUI* pSender = nullptr;
  uint64_t dwTimestamp = 0;
  Point ptMouse;             // client coordinates of the window
  int chKey = 0;             // key code (KeyCode) for key events
  std::string text;          // UTF-8 for kChar
  uint32_t wKeyState = 0;    // InputModifiers
  WParam wParam = 0;         // timer id for kTimer; wheel delta for kScrollWheel
  LParam lParam = 0;
};

}  // namespace ui
