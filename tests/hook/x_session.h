// A private X server for capture tests: Xvfb on a display it picks itself (-displayfd), DISPLAY
// pointing at it for this process, xdotool as the keyboard and mouse, and a second X client with
// a focused window that records the keys it receives.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace hook_test {

// True when `program` is an executable on PATH.
bool OnPath(const std::string& program);

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Starts the server and waits until it accepts clients; false on failure.
  bool Start();
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Runs xdotool with the arguments against the current DISPLAY; true when it exited with 0.
bool Xdotool(const std::vector<std::string>& args);

// Another X client: a mapped, focused window that records the key presses it receives.
class OtherClient {
 public:
  OtherClient();
  ~OtherClient();
  bool ok() const { return display_ != nullptr; }

  // Waits for a key press of the X key code; false after the time-out.
  bool WaitForKeyPress(int keycode, std::chrono::milliseconds timeout);
  // Key presses received so far that are still queued (after a round trip to the server).
  int PendingKeyPresses();
  int Keycode(unsigned long keysym) const;
  bool CapsLocked();

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
};

}  // namespace hook_test
