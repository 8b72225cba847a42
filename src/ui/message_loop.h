// Window messages across threads, registered messages by name, window timers, quit.
//
// A window is known to other threads by its WindowHandle (never reused within a process). Any
// thread may post or send to a handle; the message is handled on the window thread by the
// window's HandleMessage. The window thread is the thread that runs the loop (the thread that
// called SetBackend).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "ui/types.h"

namespace ui {

class CWindowWnd;

using WindowHandle = uint64_t;
constexpr WindowHandle kNullWindow = 0;

// Message numbers (the values the device code was written against).
enum WindowMessage : uint32_t {
  kWmNull = 0x0000,
  kWmCreate = 0x0001,
  kWmDestroy = 0x0002,
  kWmMove = 0x0003,
  kWmSize = 0x0005,
  kWmActivate = 0x0006,
  kWmClose = 0x0010,
  kWmQuit = 0x0012,
  kWmShowWindow = 0x0018,
  kWmCopyData = 0x004A,
  kWmDisplayChange = 0x007E,
  kWmSysCommand = 0x0112,
  kWmTimer = 0x0113,
  kWmLButtonUp = 0x0202,
  kWmLButtonDblClk = 0x0203,
  kWmRButtonUp = 0x0205,
  kWmPowerBroadcast = 0x0218,
  kWmMouseHover = 0x02A1,
  kWmMouseLeave = 0x02A3,
  kWmDpiChanged = 0x02E0,
  kWmUser = 0x0400,
  kWmTrayIcon = kWmUser + 1,     // tray icon events; lParam kWmLButtonUp / kWmRButtonUp / ...
  kWmMenuClick = kWmUser + 121,  // menu item chosen; lParam = const MenuCommand* (sent)
  kWmApp = 0x8000,
  kFirstRegisteredMessage = 0xC000,
};

// kWmSysCommand wParam values.
enum SysCommand : uint32_t {
  kScMinimize = 0xF020,
  kScMaximize = 0xF030,
  kScClose = 0xF060,
  kScRestore = 0xF120,
};

// kWmPowerBroadcast wParam values.
enum PowerEvent : uint32_t { kPbtApmSuspend = 0x0004, kPbtApmResumeAutomatic = 0x0012 };

// kWmCopyData lParam points at this (valid during the call only).
struct CopyData {
  uintptr_t dwData = 0;
  const void* data = nullptr;
  uint32_t size = 0;
};

// A unique message number for the name (from kFirstRegisteredMessage up); the same name always
// gives the same number within the process. Any thread. 0 for an empty name.
uint32_t RegisterWindowMessage(std::string_view name);

// Any thread. False when the handle names no live window (or the loop has ended).
bool PostMessage(WindowHandle window, uint32_t message, WParam wParam = 0, LParam lParam = 0);
// Any thread. On the window thread: a direct call of the window's HandleMessage. From another
// thread: blocks until the window thread has handled it and returns its result; returns 0 at once
// when the window does not exist, is being destroyed, or the loop has ended, and returns 0 when
// the window is destroyed or the loop ends while the sender waits.
LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam = 0, LParam lParam = 0);
// Posts to every top-level window of the process (skips owned popups). Any thread.
void BroadcastMessage(uint32_t message, WParam wParam = 0, LParam lParam = 0);
// Ends the outermost RunMessageLoop with this code (after the current message). Any thread.
void PostQuitMessage(int exitCode = 0);
// Runs `task` on the window thread at the next loop turn. Any thread. False after the loop ended.
bool PostTask(std::function<void()> task);
bool IsWindowThread();
bool IsWindow(WindowHandle window);

// Window timers: kWmTimer with wParam = id every elapseMs until killed. Any thread.
bool SetWindowTimer(WindowHandle window, uint32_t id, uint32_t elapseMs);
bool KillWindowTimer(WindowHandle window, uint32_t id);
// Whether the window's timer `id` is armed. Any thread.
bool HasWindowTimer(WindowHandle window, uint32_t id);

// Runs the loop until PostQuitMessage; returns the exit code. Window thread.
int RunMessageLoop();
// Processes everything due now (posted messages, tasks, due timers) without blocking. For tests
// and the headless backend. Window thread.
void PumpPendingMessages();
// The loop clock in milliseconds (the backend's clock).
uint64_t LoopNow();

// Window thread: the live window of a handle, or nullptr.
CWindowWnd* WindowFromHandle(WindowHandle window);
// Window thread: top-level windows in creation order.
std::vector<CWindowWnd*> TopLevelWindows();
// Window thread: every window but popups (drop lists, menus) — top-level ones and owned ones such
// as dialogs and message boxes — in creation order.
std::vector<CWindowWnd*> ProgramWindows();

// Resets the loop state after a quit so another loop can run (tests). Window thread.
void ResetMessageLoop();

}  // namespace ui
