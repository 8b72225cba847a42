// Desktop-wide input capture on an X server, on an X connection of its own (so whatever it holds,
// a keyboard grab above all, ends with the connection when the process ends or crashes):
// - a keyboard grab: every key goes to us and to no other window (lock keys still change the
//   server's lock state);
// - XInput2 raw key and button events: keys and mouse buttons observed desktop-wide.
// A worker reads the connection (poll on its socket and a stop event: no CPU while idle) and
// hands every event to a handler on the worker thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "plat/worker.h"

struct _XDisplay;  // Xlib's Display

namespace hook {

struct XCaptureRequest {
  bool grabKeyboard = false;  // take every key from the other windows
  bool rawKeys = false;       // observe keys
  bool rawButtons = false;    // observe mouse buttons
};

// One captured event, as the X server reported it.
struct XCapturedEvent {
  enum class Kind { kKey, kButton };
  Kind kind = Kind::kKey;
  bool down = false;
  int evdev = 0;   // kKey: Linux input code of the key
  int button = 0;  // kButton: X button number (1 left, 2 middle, 3 right, 8 back, 9 forward)
  int x = 0;       // kButton: pointer position on the screen
  int y = 0;
};

class XCapture {
 public:
  using Handler = std::function<void(const XCapturedEvent& event)>;  // called on the worker

  XCapture() = default;
  ~XCapture();  // Stop()
  XCapture(const XCapture&) = delete;
  XCapture& operator=(const XCapture&) = delete;

  // Opens the connection, takes the grab and selects the events, then starts the worker. False
  // (nothing held) when the display cannot be opened, the grab is refused or XInput2 is missing.
  bool Start(const XCaptureRequest& request, Handler handler);
  // Wakes and joins the worker, then closes the connection, which releases the grab.
  void Stop();
  bool Running() const { return display_ != nullptr; }

  // True when an X server can be reached on $DISPLAY (checked once per process).
  static bool ServerReachable();

 private:
  _XDisplay* display_ = nullptr;
  int xiOpcode_ = -1;
  plat::Worker worker_;
};

}  // namespace hook
