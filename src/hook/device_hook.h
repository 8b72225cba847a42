// CDeviceHook: switches input capture on and off for one capture mode at a time and hands what it
// captures to a window as the registered hook messages (hook_messages.h).
//
// Where an X server is reachable, capture is desktop-wide on an X connection of its own:
// - the own keyboard hook of a single-key mode (1, 2, 256, 512) is a keyboard grab: every key
//   reaches us and no other window; Caps, Num and Scroll Lock still change the lock state;
// - the own keyboard hook of a macro mode (4, 8, 16, 32, 1024) observes keys through XInput2 raw
//   events, and the library hook observes mouse buttons the same way.
// Elsewhere (no X server, or windows that are not X windows) keys are captured, and the left,
// right and middle buttons observed, inside our own windows only (ui/key_capture.h);
// CapturesDesktop() says which.
//
// Captured events reach the window thread as posted tasks; each is handed to the window with
// SendMessage there, lParam pointing at a KeyHookEvent or MouseHookEvent valid during the call.
// An event still queued when capture ends or changes is dropped. Captured keys are never logged.
#pragma once

#include <cstdint>
#include <memory>

#include "hook/hook_messages.h"
#include "hook/x_capture.h"
#include "ui/message_loop.h"

namespace hook {

class CDeviceHook {
 public:
  // desktopWide: capture on the whole desktop when an X server is reachable; false keeps
  // capture inside our own windows (windows that are not on X, tests on offscreen windows).
  explicit CDeviceHook(bool desktopWide);
  virtual ~CDeviceHook();  // RemoveHooks
  CDeviceHook(const CDeviceHook&) = delete;
  CDeviceHook& operator=(const CDeviceHook&) = delete;

  // Removes what was installed, then installs capture for `mode`, delivered to `window`: keys
  // when ownKeyboardHook, mouse buttons (macro modes) when libraryHook. 1 on success; 0 when the
  // keyboard capture could not be installed (nothing is installed then, and the window and mode
  // keep their old values). Window thread.
  int InstallHooks(int32_t mode, ui::WindowHandle window, bool ownKeyboardHook, bool libraryHook);
  // Removes all capture. 1 when a keyboard capture was removed, 0 when there was none. Harmless
  // when nothing is installed. Window thread.
  int RemoveHooks();

  // True when capture works desktop-wide, false when it stays inside our own windows.
  bool CapturesDesktop() const { return desktop_; }
  bool KeyboardCaptureOn() const { return keyboardOn_; }
  bool MouseCaptureOn() const { return mouseOn_; }
  int32_t Mode() const { return mode_; }
  ui::WindowHandle Window() const { return window_; }

  // Delivers a key as the keyboard capture would have (the automation channel's "key"). False
  // when no keyboard capture is on. Window thread.
  bool InjectKey(int scanCode, bool extended, bool down);

  const HookMessages& Messages() const { return messages_; }

  // One capture from install to removal (internal).
  struct Session;

 private:

  void DeliverKey(int evdev, int scanCode, bool extended, bool down);
  void StartInWindowCapture(bool deliverKeys);
  void StartInWindowMouseCapture(const std::shared_ptr<Session>& session);

  const bool desktop_;
  HookMessages messages_;
  XCapture x_;
  // The live capture; queued events of an earlier one see a different session and are dropped.
  std::shared_ptr<Session> session_;
  ui::WindowHandle window_ = ui::kNullWindow;
  int32_t mode_ = 0;
  bool keyboardOn_ = false;
  bool mouseOn_ = false;
};

// True for the modes whose keyboard capture takes the keys away from the other windows.
bool IsSingleKeyMode(int32_t mode);

// The key record a captured key gives: virtual key and scan code from the key table (virtual key
// 0xFF and no scan code when the table does not know the key).
KeyHookEvent MakeKeyHookEvent(int scanCode, bool extended, int virtualKey, bool down, uint32_t time);

}  // namespace hook
