/*
 * Turns a capture mode into live input capture and posts what it captures to a window.
 * InstallHooks first removes any capture. It then builds a Session holding the window and the
 * mode's messages, and either starts an X capture or installs in-window key and mouse sinks.
 * Callbacks reach the Session only through weak pointers, and queued tasks check its live flag,
 * which RemoveHooks clears. As a result, events from an ended capture are dropped instead of
 * reaching a stale window.
 */
#include "hook/device_hook.h"

#include <utility>

#include "plat/key_codes.h"
#include "ui/key_capture.h"

namespace hook {

// What a queued event checks on arrival: the capture it belongs to is still the live one.
struct CDeviceHook::Session {
  ui::WindowHandle window = ui::kNullWindow;
  uint32_t keyMessage = 0;
  uint32_t mouseMessage = 0;
  // Cleared by RemoveHooks. Tasks already queued keep the Session alive but see false and skip
  // delivery.
  bool live = true;
};

namespace {

// Delivery on the window thread, dropped when its capture has ended meanwhile; the record lives
// in the task for the synchronous call.
template <typename Record>
void PostToWindow(const std::shared_ptr<CDeviceHook::Session>& session, uint32_t message,
                  ui::WParam wParam, Record record) {
  if (message == 0) return;
  // The task owns a copy of the record, and the mutable lambda passes that copy's address, which
  // stays valid through the synchronous SendMessage.
  ui::PostTask([session, message, wParam, record]() mutable {
    if (!session->live) return;
    ui::SendMessage(session->window, message, wParam, reinterpret_cast<ui::LParam>(&record));
  });
}

struct MouseTranslation {
  uint32_t message = 0;
  uint32_t mouseData = 0;
};

MouseTranslation MouseMessageOfButton(int button, bool down) {
  switch (button) {
    case 1: return {down ? kWmLButtonDown : kWmLButtonUp, 0};
    case 2: return {down ? kWmMButtonDown : kWmMButtonUp, 0};
    case 3: return {down ? kWmRButtonDown : kWmRButtonUp, 0};
    // Both X buttons share one message; the high 16 bits of mouseData carry 1 or 2 to tell them
    // apart. Unknown buttons give message 0 and are dropped.
    case 8: return {down ? kWmXButtonDown : kWmXButtonUp, 1u << 16};
    case 9: return {down ? kWmXButtonDown : kWmXButtonUp, 2u << 16};
    default: return {};
  }
}

// The X button number of a toolkit mouse button (the numbers the desktop capture reports).
int XButtonOf(ui::MouseInput::Button button) {
  // Giving both capture paths the same numbers lets MouseMessageOfButton serve them both; any
  // other button gives 0 and is ignored.
  switch (button) {
    case ui::MouseInput::Button::kLeft: return 1;
    case ui::MouseInput::Button::kMiddle: return 2;
    case ui::MouseInput::Button::kRight: return 3;
    default: return 0;
  }
}

}  // namespace

bool IsSingleKeyMode(int32_t mode) {
  return mode == CAPTURE_SINGLEKEY || mode == CAPTURE_HITKEY || mode == CAPTURE_MOU_SINGLEKEY ||
         mode == CAPTURE_MOU_HITKEY;
}

KeyHookEvent MakeKeyHookEvent(int scanCode, bool extended, int virtualKey, bool down, uint32_t time) {
  KeyHookEvent event;
  event.vkCode = static_cast<uint32_t>(virtualKey);
  event.scanCode = static_cast<uint32_t>(scanCode);
  event.flags = (extended ? kKeyFlagExtended : 0u) | (down ? 0u : kKeyFlagUp);
  event.time = time;
  return event;
}

// Whether capture is desktop-wide is fixed here: only when it is asked for and an X server can be
// reached.
CDeviceHook::CDeviceHook(bool desktopWide)
    : desktop_(desktopWide && XCapture::ServerReachable()), messages_(RegisterHookMessages()) {}

CDeviceHook::~CDeviceHook() { RemoveHooks(); }

int CDeviceHook::InstallHooks(int32_t mode, ui::WindowHandle window, bool ownKeyboardHook,
                              bool libraryHook) {
  RemoveHooks();
  const bool singleKey = IsSingleKeyMode(mode);
  const uint32_t keyMessage = KeyboardMessageFor(messages_, mode);
  const uint32_t mouseMessage = MouseMessageFor(messages_, mode);
  auto session = std::make_shared<Session>();
  session->window = window;
  // A channel that was not asked for gets message 0, so its events are never posted.
  session->keyMessage = ownKeyboardHook ? keyMessage : 0;
  session->mouseMessage = libraryHook ? mouseMessage : 0;

  if (desktop_ && (ownKeyboardHook || (libraryHook && mouseMessage != 0))) {
    XCaptureRequest request;
    // Single-key modes grab the keyboard. Macro modes only observe raw keys, so other windows
    // still receive them.
    request.grabKeyboard = ownKeyboardHook && singleKey;
    request.rawKeys = ownKeyboardHook && !singleKey;
    request.rawButtons = libraryHook && mouseMessage != 0;
    std::weak_ptr<Session> weak = session;
    const bool started = x_.Start(request, [weak](const XCapturedEvent& event) {
      std::shared_ptr<Session> live = weak.lock();
      if (!live) return;
      const uint32_t time = static_cast<uint32_t>(ui::LoopNow());
      if (event.kind == XCapturedEvent::Kind::kKey) {
        // A key missing from the table is still posted, with virtual key 0xFF and scan code 0.
        const plat::KeyCodeRow* row = plat::FindKeyByEvdev(event.evdev);
        const KeyHookEvent record = row ? MakeKeyHookEvent(row->scanCode, row->extended != 0,
                                                           row->virtualKey, event.down, time)
                                        : MakeKeyHookEvent(0, false, 0xFF, event.down, time);
        PostToWindow(live, live->keyMessage, event.down ? kWmKeyDown : kWmKeyUp, record);
      } else {
        const MouseTranslation mouse = MouseMessageOfButton(event.button, event.down);
        if (mouse.message == 0) return;
        MouseHookEvent record;
        record.x = event.x;
        record.y = event.y;
        record.mouseData = mouse.mouseData;
        PostToWindow(live, live->mouseMessage, mouse.message, record);
      }
    });
    // The keyboard capture failing means nothing is installed; a missing mouse capture alone
    // leaves the keys captured.
    if (!started) {
      if (ownKeyboardHook) return 0;
    }
    // Without a keyboard hook, a failed start still returns 1, with mouse capture reported off.
    mouseOn_ = started && request.rawButtons;
    // While the grab runs, keys that still reach our windows are swallowed by an empty sink.
    if (singleKey && ownKeyboardHook) StartInWindowCapture(false);
  } else {
    if (ownKeyboardHook) StartInWindowCapture(true);
    if (libraryHook && mouseMessage != 0) StartInWindowMouseCapture(session);
  }
  // State is stored only on success, so a failed install keeps the old window and mode.
  session_ = std::move(session);
  window_ = window;
  mode_ = mode;
  keyboardOn_ = ownKeyboardHook;
  return 1;
}

void CDeviceHook::StartInWindowCapture(bool deliverKeys) {
  if (!deliverKeys) {
    // The keyboard grab takes every key; anything that still reaches our windows is dropped so
    // it cannot type into the key box.
    ui::SetKeyCaptureSink([](const ui::KeyInput&) {});
    return;
  }
  // The sink captures this; RemoveHooks, which the destructor also runs, clears it.
  ui::SetKeyCaptureSink([this](const ui::KeyInput& input) {
    const plat::KeyCodeRow* row = plat::FindKeyByEvdev(input.physicalKey);
    if (!row) return;
    DeliverKey(row->evdev, row->scanCode, row->extended != 0, input.kind == ui::KeyInput::Kind::kDown);
  });
}

void CDeviceHook::StartInWindowMouseCapture(const std::shared_ptr<Session>& session) {
  std::weak_ptr<Session> weak = session;
  ui::SetMouseCaptureObserver([weak](const ui::MouseInput& input, ui::Point screen) {
    std::shared_ptr<Session> live = weak.lock();
    if (!live) return;
    // A double click counts as a press; moves and other input kinds return early.
    const bool down = input.kind == ui::MouseInput::Kind::kDown ||
                      input.kind == ui::MouseInput::Kind::kDblClick;
    if (!down && input.kind != ui::MouseInput::Kind::kUp) return;
    const MouseTranslation mouse = MouseMessageOfButton(XButtonOf(input.button), down);
    if (mouse.message == 0) return;
    MouseHookEvent record;
    record.x = screen.x;
    record.y = screen.y;
    PostToWindow(live, live->mouseMessage, mouse.message, record);
  });
  mouseOn_ = true;
}

int CDeviceHook::RemoveHooks() {
  const int removed = keyboardOn_ ? 1 : 0;
  // Marking the old Session dead before releasing it stops the tasks already queued for it.
  if (session_) session_->live = false;
  session_.reset();
  x_.Stop();
  ui::SetKeyCaptureSink({});
  ui::SetMouseCaptureObserver({});
  keyboardOn_ = false;
  mouseOn_ = false;
  return removed;
}

bool CDeviceHook::InjectKey(int scanCode, bool extended, bool down) {
  // Works only while a keyboard capture is on; the scan code is kept as given even when the table
  // lacks it.
  if (!keyboardOn_ || !session_) return false;
  const plat::KeyCodeRow* row = plat::FindKeyByScanCode(scanCode, extended);
  DeliverKey(row ? row->evdev : 0, scanCode, extended, down);
  return true;
}

void CDeviceHook::DeliverKey(int evdev, int scanCode, bool extended, bool down) {
  if (!session_) return;
  const plat::KeyCodeRow* row = plat::FindKeyByEvdev(evdev);
  // An evdev code the table lacks gives virtual key 0xFF.
  const KeyHookEvent record =
      MakeKeyHookEvent(scanCode, extended, row ? row->virtualKey : 0xFF, down,
                       static_cast<uint32_t>(ui::LoopNow()));
  PostToWindow(session_, session_->keyMessage, down ? kWmKeyDown : kWmKeyUp, record);
}

}  // namespace hook
