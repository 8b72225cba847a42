// The registered messages through which captured input reaches the main window, the capture
// modes, and the records the capture messages point at.
#pragma once

#include <cstdint>

#include "ui/message_loop.h"

namespace hook {

// Capture modes: one bit, the mode of one capture at a time.
enum CaptureMode : int32_t {
  CAPTURE_SINGLEKEY = 1,
  CAPTURE_HITKEY = 2,
  CAPTURE_KBMACRO = 4,
  CAPTURE_KBMACROPREVIOUS = 8,
  CAPTURE_KBMACROLATER = 16,
  CAPTURE_KBMACROSINGLE = 32,
  CAPTURE_MOU_SINGLEKEY = 256,
  CAPTURE_MOU_HITKEY = 512,
  CAPTURE_MOU_KBMACRO = 1024,
};

// Private message the main window sends itself: wParam 1 starts single-key capture, 0 ends all
// capture; lParam 0.
constexpr uint32_t UM_HOOK_SWITCH = ui::kWmUser + 30;

// The registered capture and game messages, in registration order. Rows 15 and 19 share a name
// and so a number.
struct HookMessages {
  uint32_t keySingleKey = 0;           // "WM_HOOK_KEY_SINGLEKEY_MSG"
  uint32_t keyHitKey = 0;              // "WM_HOOK_KEY_HITKEY_MSG"
  uint32_t keyKbMacro = 0;             // "WM_HOOK_KEY_KBMACRO_MSG"
  uint32_t keyMsMacro = 0;             // "WM_HOOK_KEY_MSMACRO_MSG"
  uint32_t keyKbMacroSingle = 0;       // "WM_HOOK_KEY_KBMACROSINGLE_MSG"
  uint32_t keyKbMacroPrevious = 0;     // "WM_HOOK_KEY_KBMACROPREVIOUS_MSG"
  uint32_t keyKbMacroLater = 0;        // "WM_HOOK_KEY_KBMACROLATER_MSG"
  uint32_t mouSingleKey = 0;           // "WM_HOOK_MOU_SINGLEKEY_MSG"
  uint32_t mouHitKey = 0;              // "WM_HOOK_MOU_HITKEY_MSG"
  uint32_t mouKbMacro = 0;             // "WM_HOOK_MOU_KBMACRO_MSG"
  uint32_t mouMsMacro = 0;             // "WM_HOOK_MOU_MSMACRO_MSG"
  uint32_t keyMsMacroSingle = 0;       // "WM_HOOK_KEY_MSMACROSINGLE_MSG"
  uint32_t keyMsMacroPrevious = 0;     // "WM_HOOK_KEY_MSMACROPREVIOUS_MSG"
  uint32_t keyMsMacroLater = 0;        // "WM_HOOK_KEY_MSMACROLATER_MSG"
  uint32_t mouseRButtonDown = 0;       // "UWM_MOUSERBUTTONDOWN_USER_MSG"
  uint32_t mouseLButtonUp = 0;         // "UWM_MOUSELBUTTONUP_USER_MSG"
  uint32_t mouseLButtonDown = 0;       // "UWM_MOUSELBUTTONDOWN_USER_MSG"
  uint32_t mouseRButtonUp = 0;         // "UWM_MOUSERBUTTONUP_USER_MSG"
  uint32_t mouseRButtonDown2 = 0;      // "UWM_MOUSERBUTTONDOWN_USER_MSG" again
  uint32_t mouseMove = 0;              // "UWM_MOUSEMOVE_USER_MSG"
  uint32_t gameStart = 0;              // "Game_Start"
  uint32_t gameEnd = 0;                // "Game_End"
  uint32_t gameKill = 0;               // "Game_Kill"
  uint32_t gameDeath = 0;              // "Game_Death"
};

// Registers the 24 names (any thread; the same numbers every time).
HookMessages RegisterHookMessages();

// The keyboard message the capture sends for a mode (0 for a mode that sends none), and the
// mouse message of a macro-recording mode.
uint32_t KeyboardMessageFor(const HookMessages& messages, int32_t mode);
uint32_t MouseMessageFor(const HookMessages& messages, int32_t mode);

// wParam of the keyboard messages.
enum KeyboardMessage : uint32_t {
  kWmKeyDown = 0x0100,
  kWmKeyUp = 0x0101,
  kWmSysKeyDown = 0x0104,
  kWmSysKeyUp = 0x0105,
};

// wParam of the mouse messages.
enum MouseMessage : uint32_t {
  kWmLButtonDown = 0x0201,
  kWmLButtonUp = 0x0202,
  kWmRButtonDown = 0x0204,
  kWmRButtonUp = 0x0205,
  kWmMButtonDown = 0x0207,
  kWmMButtonUp = 0x0208,
  kWmXButtonDown = 0x020B,
  kWmXButtonUp = 0x020C,
};

// lParam of a keyboard message points at this (valid during the call only; receivers copy).
struct KeyHookEvent {
  uint32_t vkCode = 0;    // virtual key (0xFF: the key has none)
  uint32_t scanCode = 0;  // set-1 make code
  uint32_t flags = 0;     // KeyHookFlags
  uint32_t time = 0;      // milliseconds, the loop clock
  uintptr_t extraInfo = 0;
};
enum KeyHookFlags : uint32_t { kKeyFlagExtended = 0x01, kKeyFlagUp = 0x80 };

// lParam of a mouse message points at this (valid during the call only).
struct MouseHookEvent {
  int32_t x = 0;  // screen coordinates
  int32_t y = 0;
  uint64_t window = 0;
  uint32_t hitTest = 0;
  uintptr_t extraInfo = 0;
  uint32_t mouseData = 0;  // high 16 bits: 1 first extra button, 2 second (X-button messages)
};

}  // namespace hook
