#include "hook/device_hook.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "data/assign_code.h"
#include "plat/key_codes.h"
#include "support/pump_until.h"
#include "ui/headless/headless_backend.h"
#include "ui/key_capture.h"
#include "ui/window.h"
// Xlib's macros (None, CursorShape, ...) after the toolkit's headers.
#include "hook/x_session.h"
#include <X11/keysym.h>

namespace hook {
namespace {

using namespace std::chrono_literals;
constexpr auto kTimeout = 5000ms;

struct Received {
  uint32_t message = 0;
  ui::WParam wParam = 0;
  KeyHookEvent key;
  MouseHookEvent mouse;
};

// The window the capture delivers to: records the hook messages (copying the records, which
// are valid during the call only).
class CaptureWindow : public ui::CWindowWnd {
 public:
  explicit CaptureWindow(const HookMessages& messages) : messages_(messages) {}
  std::string GetWindowClassName() const override { return "CaptureWnd"; }
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override {
    if (message == messages_.keySingleKey || message == messages_.keyKbMacro) {
      received.push_back({message, wParam, *reinterpret_cast<const KeyHookEvent*>(lParam), {}});
      return 0;
    }
    if (message == messages_.keyMsMacro) {
      received.push_back({message, wParam, {}, *reinterpret_cast<const MouseHookEvent*>(lParam)});
      return 0;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }
  std::vector<Received> received;

 private:
  HookMessages messages_;
};

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.Create(ui::kNullWindow, "capture", 0, 0);
    backend_.RunPending();
  }

  // Runs the loop until `done` or the time-out.
  bool PumpUntil(const std::function<bool()>& done) {
    return testing_support::PumpUntil(backend_, done, static_cast<int>(kTimeout.count()));
  }
  // The first received message of the kind with the key-up flag as given.
  const Received* FindKey(uint32_t message, bool up) const {
    for (const Received& r : window_.received) {
      if (r.message == message && ((r.key.flags & kKeyFlagUp) != 0) == up) return &r;
    }
    return nullptr;
  }

  ui::headless::HeadlessBackend backend_;
  HookMessages messages_ = RegisterHookMessages();
  CaptureWindow window_{messages_};
};

// Desktop capture against a private X server, with xdotool as the keyboard.
class XCaptureTest : public CaptureTest {
 protected:
  void SetUp() override {
    if (!hook_test::OnPath("Xvfb") || !hook_test::OnPath("xdotool")) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    ASSERT_TRUE(server_.Start());
    CaptureTest::SetUp();
    client_ = std::make_unique<hook_test::OtherClient>();
    ASSERT_TRUE(client_->ok());
  }

  // Presses and releases a key; true when the other client saw the press.
  bool ClientGets(const char* keyName, unsigned long keysym) {
    return hook_test::Xdotool({"key", keyName}) && client_->WaitForKeyPress(client_->Keycode(keysym), kTimeout);
  }

  hook_test::XvfbServer server_;
  std::unique_ptr<hook_test::OtherClient> client_;
};

TEST_F(XCaptureTest, SingleKeyCaptureKeepsKeysFromOtherWindowsUntilRemoved) {
  ASSERT_TRUE(ClientGets("a", XK_a));  // before capture the other client has the keyboard

  CDeviceHook hook(true);
  ASSERT_TRUE(hook.CapturesDesktop());
  ASSERT_EQ(hook.InstallHooks(CAPTURE_SINGLEKEY, window_.GetHWND(), true, true), 1);
  // By key code: xdotool presses Left Ctrl too when given the Control_R key name.
  ASSERT_TRUE(hook_test::Xdotool({"key", std::to_string(client_->Keycode(XK_Control_R))}));
  ASSERT_TRUE(PumpUntil([&] { return FindKey(messages_.keySingleKey, true) != nullptr; }));

  // Right Ctrl arrives as the extended scan code 0x1D, the key editor's Ctrl option.
  const Received* down = FindKey(messages_.keySingleKey, false);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->wParam, kWmKeyDown);
  EXPECT_EQ(down->key.scanCode, 0x1Du);
  EXPECT_EQ(down->key.flags & kKeyFlagExtended, kKeyFlagExtended);
  EXPECT_EQ(down->key.vkCode, 0xA3u);
  const int row = data::FindCapturedKey(static_cast<uint8_t>(down->key.scanCode),
                                        (down->key.flags & kKeyFlagExtended) != 0);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(data::ModifierOptionOf(row), 1);
  EXPECT_EQ(FindKey(messages_.keySingleKey, true)->wParam, kWmKeyUp);
  // The server delivered the release to us before this round trip: the other client got nothing.
  EXPECT_EQ(client_->PendingKeyPresses(), 0);

  EXPECT_EQ(hook.RemoveHooks(), 1);
  EXPECT_EQ(hook.RemoveHooks(), 0);  // a second removal is harmless
  EXPECT_TRUE(ClientGets("b", XK_b));
}

TEST_F(XCaptureTest, CapsLockStillTogglesWhileCaptured) {
  CDeviceHook hook(true);
  ASSERT_EQ(hook.InstallHooks(CAPTURE_SINGLEKEY, window_.GetHWND(), true, true), 1);
  const bool before = client_->CapsLocked();
  ASSERT_TRUE(hook_test::Xdotool({"key", "Caps_Lock"}));
  ASSERT_TRUE(PumpUntil([&] { return FindKey(messages_.keySingleKey, true) != nullptr; }));
  EXPECT_EQ(FindKey(messages_.keySingleKey, false)->key.scanCode, 0x3Au);  // captured too
  EXPECT_NE(client_->CapsLocked(), before);
  EXPECT_EQ(client_->PendingKeyPresses(), 0);
  hook.RemoveHooks();
  ASSERT_TRUE(hook_test::Xdotool({"key", "Caps_Lock"}));  // leave the server as it was
}

TEST_F(XCaptureTest, MacroRecordingObservesKeysAndButtonsAndReplacesSingleKeyCapture) {
  CDeviceHook hook(true);
  ASSERT_EQ(hook.InstallHooks(CAPTURE_SINGLEKEY, window_.GetHWND(), true, true), 1);
  ASSERT_EQ(hook.InstallHooks(CAPTURE_KBMACRO, window_.GetHWND(), true, true), 1);
  EXPECT_TRUE(hook.MouseCaptureOn());

  // Recording only observes: the key still reaches the other client (the grab is gone).
  EXPECT_TRUE(ClientGets("a", XK_a));
  ASSERT_TRUE(PumpUntil([&] { return FindKey(messages_.keyKbMacro, true) != nullptr; }));
  EXPECT_EQ(FindKey(messages_.keyKbMacro, false)->key.scanCode, 0x1Eu);
  EXPECT_EQ(FindKey(messages_.keySingleKey, false), nullptr);

  ASSERT_TRUE(hook_test::Xdotool({"mousemove", "30", "40", "click", "9"}));
  auto button = [&](uint32_t mouseMessage) -> const Received* {
    for (const Received& r : window_.received) {
      if (r.message == messages_.keyMsMacro && r.wParam == mouseMessage) return &r;
    }
    return nullptr;
  };
  ASSERT_TRUE(PumpUntil([&] { return button(kWmXButtonUp) != nullptr; }));
  const Received* down = button(kWmXButtonDown);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->mouse.mouseData >> 16, 2u);  // the second extra button (forward)
  EXPECT_EQ(down->mouse.x, 30);
  EXPECT_EQ(down->mouse.y, 40);

  // After removal nothing more arrives: a key release would come after the press.
  hook.RemoveHooks();
  const size_t seen = window_.received.size();
  EXPECT_TRUE(ClientGets("c", XK_c));
  backend_.RunPending();
  EXPECT_EQ(window_.received.size(), seen);
}

// The grab lives on a connection of the capturing process: when that process dies without
// cleaning up, the keyboard is free again.
TEST_F(XCaptureTest, GrabEndsWithACrashedProcess) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    XCapture capture;
    XCaptureRequest request;
    request.grabKeyboard = true;
    const char ok = capture.Start(request, [](const XCapturedEvent&) {}) ? '1' : '0';
    (void)!write(ready[1], &ok, 1);
    pause();  // killed by the parent
    _exit(0);
  }
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, '1');
  EXPECT_TRUE(hook_test::Xdotool({"key", "d"}));
  EXPECT_EQ(client_->PendingKeyPresses(), 0);  // held by the child's grab
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(ClientGets("e", XK_e));
}

// Without an X server keys are captured from the program's own windows, and the automation
// channel's keys take the same path.
TEST_F(CaptureTest, InWindowCaptureTakesOurKeysAndDropsEventsOfEndedCapture) {
  CDeviceHook hook(false);
  EXPECT_FALSE(hook.CapturesDesktop());
  EXPECT_FALSE(hook.InjectKey(0x1D, true, true));  // capture off
  EXPECT_FALSE(ui::OfferKeyToCapture(ui::KeyInput{}));

  ASSERT_EQ(hook.InstallHooks(CAPTURE_SINGLEKEY, window_.GetHWND(), true, true), 1);
  ui::KeyInput rightCtrl;
  rightCtrl.kind = ui::KeyInput::Kind::kDown;
  rightCtrl.key = ui::kKeyControl;
  rightCtrl.physicalKey = KEY_RIGHTCTRL;
  EXPECT_TRUE(ui::OfferKeyToCapture(rightCtrl));  // taken from the focused control
  ui::KeyInput typed;
  typed.kind = ui::KeyInput::Kind::kChar;
  typed.text = "x";
  EXPECT_TRUE(ui::OfferKeyToCapture(typed));  // typing is swallowed, not delivered
  EXPECT_TRUE(hook.InjectKey(0x1C, true, false));  // Num Enter released
  ASSERT_TRUE(PumpUntil([&] { return window_.received.size() >= 2; }));
  ASSERT_EQ(window_.received.size(), 2u);
  EXPECT_EQ(window_.received[0].key.scanCode, 0x1Du);
  EXPECT_EQ(window_.received[0].key.flags, kKeyFlagExtended);
  EXPECT_EQ(window_.received[0].key.vkCode, 0xA3u);
  EXPECT_EQ(window_.received[1].wParam, kWmKeyUp);
  EXPECT_EQ(window_.received[1].key.flags, kKeyFlagExtended | kKeyFlagUp);
  EXPECT_EQ(window_.received[1].key.vkCode, 0x0Du);

  // A key still queued when capture ends is dropped, and the keys are the toolkit's again.
  EXPECT_TRUE(hook.InjectKey(0x1E, false, true));
  EXPECT_EQ(hook.RemoveHooks(), 1);
  backend_.RunPending();
  EXPECT_EQ(window_.received.size(), 2u);
  EXPECT_FALSE(ui::OfferKeyToCapture(rightCtrl));
}

// Without an X server, macro recording sees the left, right and middle buttons pressed in our
// own windows, where they were pressed on the screen; other capture modes see no buttons.
TEST_F(CaptureTest, InWindowMacroCaptureObservesMouseButtons) {
  CDeviceHook hook(false);
  auto press = [](ui::MouseInput::Kind kind, ui::MouseInput::Button button) {
    ui::MouseInput input;
    input.kind = kind;
    input.button = button;
    ui::ObserveMouseForCapture(input, ui::Point{120, 45});
  };
  ASSERT_EQ(hook.InstallHooks(CAPTURE_SINGLEKEY, window_.GetHWND(), true, true), 1);
  EXPECT_FALSE(hook.MouseCaptureOn());
  press(ui::MouseInput::Kind::kDown, ui::MouseInput::Button::kLeft);

  ASSERT_EQ(hook.InstallHooks(CAPTURE_KBMACRO, window_.GetHWND(), true, true), 1);
  EXPECT_TRUE(hook.MouseCaptureOn());
  press(ui::MouseInput::Kind::kDown, ui::MouseInput::Button::kRight);
  press(ui::MouseInput::Kind::kMove, ui::MouseInput::Button::kNone);
  press(ui::MouseInput::Kind::kUp, ui::MouseInput::Button::kMiddle);
  ASSERT_TRUE(PumpUntil([&] { return window_.received.size() >= 2; }));
  ASSERT_EQ(window_.received.size(), 2u);
  EXPECT_EQ(window_.received[0].message, messages_.keyMsMacro);
  EXPECT_EQ(window_.received[0].wParam, kWmRButtonDown);
  EXPECT_EQ(window_.received[0].mouse.x, 120);
  EXPECT_EQ(window_.received[0].mouse.y, 45);
  EXPECT_EQ(window_.received[1].wParam, kWmMButtonUp);

  // Queued when capture ends: dropped; afterwards nothing is observed.
  press(ui::MouseInput::Kind::kDown, ui::MouseInput::Button::kLeft);
  hook.RemoveHooks();
  press(ui::MouseInput::Kind::kDown, ui::MouseInput::Button::kLeft);
  backend_.RunPending();
  EXPECT_EQ(window_.received.size(), 2u);
  EXPECT_FALSE(hook.MouseCaptureOn());
}

}  // namespace
}  // namespace hook
