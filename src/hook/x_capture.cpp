#include "hook/x_capture.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>

#include <chrono>
#include <thread>

#include "plat/key_codes.h"

namespace hook {
namespace {

constexpr int kGrabAttempts = 20;
constexpr auto kGrabRetryDelay = std::chrono::milliseconds(10);

// A protocol error on our connection (a request the server refused) is answered where it
// matters by the request's status; it must not end the process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A lost connection ends the worker's loop (poll sees the hang-up); Xlib must not exit.
int NoteIoError(Display*) { return 0; }
void NoExitOnIoError(Display*, void*) {}

Display* OpenDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (display) XSetIOErrorExitHandler(display, NoExitOnIoError, nullptr);
  return display;
}

// XInput2 2.0 or later; its major opcode, or -1.
int QueryXInput2(Display* display) {
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return -1;
  int major = 2, minor = 0;
  if (XIQueryVersion(display, &major, &minor) != Success) return -1;
  return opcode;
}

bool GrabKeyboard(Display* display) {
  // Another client's grab (an open menu) lasts only a moment: try again briefly.
  for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
    if (XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync,
                      CurrentTime) == GrabSuccess) {
      return true;
    }
    std::this_thread::sleep_for(kGrabRetryDelay);
  }
  return false;
}

void SelectRawEvents(Display* display, const XCaptureRequest& request) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  if (request.rawKeys) {
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
  }
  if (request.rawButtons) {
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
  }
  XIEventMask mask;
  mask.deviceid = XIAllMasterDevices;
  mask.mask_len = sizeof(bits);
  mask.mask = bits;
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
}

bool KeyEvent(int xKeycode, bool down, XCapturedEvent* out) {
  const plat::KeyCodeRow* row = plat::FindKeyByXKeycode(xKeycode);
  out->kind = XCapturedEvent::Kind::kKey;
  out->down = down;
  out->evdev = row ? row->evdev : xKeycode - plat::kXKeycodeOffset;
  return true;
}

// Turns one X event into a captured event; false for events that carry none.
bool Translate(Display* display, int xiOpcode, XEvent& event, XCapturedEvent* out) {
  if (event.type == KeyPress || event.type == KeyRelease) {
    return KeyEvent(static_cast<int>(event.xkey.keycode), event.type == KeyPress, out);
  }
  if (event.type != GenericEvent || event.xcookie.extension != xiOpcode) return false;
  if (!XGetEventData(display, &event.xcookie)) return false;
  bool produced = false;
  const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
  switch (event.xcookie.evtype) {
    case XI_RawKeyPress:
    case XI_RawKeyRelease:
      produced = KeyEvent(raw->detail, event.xcookie.evtype == XI_RawKeyPress, out);
      break;
    case XI_RawButtonPress:
    case XI_RawButtonRelease: {
      // Wheel steps (buttons 4 to 7) are no button presses.
      if (raw->detail >= 4 && raw->detail <= 7) break;
      out->kind = XCapturedEvent::Kind::kButton;
      out->down = event.xcookie.evtype == XI_RawButtonPress;
      out->button = raw->detail;
      Window root = 0, child = 0;
      int winX = 0, winY = 0;
      unsigned int state = 0;
      XQueryPointer(display, DefaultRootWindow(display), &root, &child, &out->x, &out->y, &winX,
                    &winY, &state);
      produced = true;
      break;
    }
    default:
      break;
  }
  XFreeEventData(display, &event.xcookie);
  return produced;
}

void ReadEvents(Display* display, int xiOpcode, const XCapture::Handler& handler,
                plat::Event& stop) {
  const int fd = ConnectionNumber(display);
  while (!stop.IsSet()) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      XCapturedEvent captured;
      if (Translate(display, xiOpcode, event, &captured)) handler(captured);
    }
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;  // the server went away
  }
}

}  // namespace

XCapture::~XCapture() { Stop(); }

bool XCapture::ServerReachable() {
  static const bool reachable = [] {
    Display* display = OpenDisplay();
    if (!display) return false;
    XCloseDisplay(display);
    return true;
  }();
  return reachable;
}

bool XCapture::Start(const XCaptureRequest& request, Handler handler) {
  Stop();
  XSetErrorHandler(IgnoreXError);
  XSetIOErrorHandler(NoteIoError);
  Display* display = OpenDisplay();
  if (!display) return false;
  const int xiOpcode = (request.rawKeys || request.rawButtons) ? QueryXInput2(display) : -1;
  const bool ok = (!request.grabKeyboard || GrabKeyboard(display)) &&
                  (!(request.rawKeys || request.rawButtons) || xiOpcode >= 0);
  if (!ok) {
    XCloseDisplay(display);
    return false;
  }
  if (request.rawKeys || request.rawButtons) SelectRawEvents(display, request);
  XSync(display, False);
  display_ = display;
  xiOpcode_ = xiOpcode;
  worker_.Start([display, xiOpcode, handler = std::move(handler)](plat::Worker::StartBlock& block) {
    ReadEvents(display, xiOpcode, handler, block.stop);
  });
  return true;
}

void XCapture::Stop() {
  if (!display_) return;
  worker_.Stop(plat::kInfinite);
  // Closing the connection ends the grab and the event selection with it.
  XCloseDisplay(display_);
  display_ = nullptr;
  xiOpcode_ = -1;
}

}  // namespace hook
