// The key box on a real Qt window on X: while the keyboard grab captures keys, the edit keeps its
// focus (the window losing activation to our own grab does not end the edit) and types nothing;
// afterwards it types again. Runs in a child process, which owns the X-platform QApplication.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "hook/device_hook.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_loop.h"
#include "ui/ui.h"
// Xlib's macros after Qt's and the toolkit's headers.
#include "hook/x_session.h"

namespace hook {
namespace {

// The edit's name is the one Notify filters on and Find looks up. It starts with "abc" so that any
// typing during capture would show.
const char kLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="240,80"><VerticalLayout inset="10,10,10,10">
  <Edit name="keyset_keyboard_text_edit" text="abc" height="26" />
</VerticalLayout></Window>)";

class KeyBoxWindow : public ui::WindowImplBase {
 public:
  KeyBoxWindow(std::string skin, uint32_t singleKey) : skin_(std::move(skin)), singleKey_(singleKey) {}
  std::string GetWindowClassName() const override { return "KeyBoxWnd"; }
  std::string GetSkinFile() override { return skin_; }
  void Notify(ui::TNotifyUI& msg) override {
    // Only the edit's notifications are recorded, so step 7 can count "killfocus" from it alone.
    if (msg.pSender && msg.pSender->GetName() == "keyset_keyboard_text_edit") notes.push_back(msg.sType);
    WindowImplBase::Notify(msg);
  }
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override {
    // Captured single-key messages are recorded and consumed here instead of reaching the base
    // window handling.
    if (message == singleKey_) {
      keys.push_back(*reinterpret_cast<const KeyHookEvent*>(lParam));
      return 0;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam);
  }
  ui::CControlUI* Find(const char* name) { return m_pm.FindControl(name); }
  std::vector<std::string> notes;
  std::vector<KeyHookEvent> keys;

 private:
  std::string skin_;
  uint32_t singleKey_;
};

// Runs both loops until `done` or about five seconds.
bool SettleUntil(const std::function<bool()>& done, int ms = 5000) {
  // Each pass gives Qt up to 10 ms, then runs the toolkit's pending messages. It returns false
  // once `ms` has passed without `done` becoming true.
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ui::PumpPendingMessages();
  }
  return true;
}
// The condition is never true, so this simply runs both loops for `ms` milliseconds.
void Settle(int ms) { SettleUntil([] { return false; }, ms); }

int Count(const std::vector<std::string>& notes, const char* type) {
  return static_cast<int>(std::count(notes.begin(), notes.end(), type));
}

// The scenario; 0 when it held, else the number of the step that failed.
int RunKeyBoxScenario() {
  // The xcb platform is set before the application is created, since the platform is chosen at
  // that point.
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  ui::qt::EnsureApplication();
  ui::qt::QtBackend backend;
  ui::SetBackend(&backend);
  QTemporaryDir dir;
  // Points the resource path at the temporary directory, so "keybox.xml" below resolves to the
  // file written there.
  ui::CPaintManagerUI::SetResourcePath(dir.path().toStdString());
  FILE* file = fopen((dir.path() + "/keybox.xml").toLocal8Bit().constData(), "wb");
  fputs(kLayout, file);
  fclose(file);
  // Desktop capture only when the windows are X11. Otherwise step 3 fails.
  CDeviceHook hook(ui::qt::WindowsAreX11());
  KeyBoxWindow window("keybox.xml", hook.Messages().keySingleKey);
  window.Create(ui::kNullWindow, "key box", ui::kWsVisible, 0, 20, 20, 240, 80);
  QWidget* widget = backend.Widget(window.GetNativeId());
  widget->activateWindow();
  if (!SettleUntil([&] { return widget->isActiveWindow(); })) return 1;

  const ui::Point centre = window.Find("keyset_keyboard_text_edit")->GetPos().Center();
  // A press carrying the left button, then a release with no buttons held, sent directly to the
  // widget at the edit's centre.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, QPointF(centre.x, centre.y), widget->mapToGlobal(QPointF(centre.x, centre.y)),
                      Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &click);
  }
  auto* overlay = qobject_cast<QLineEdit*>(backend.EditOverlay(window.GetNativeId()));
  if (!overlay || !SettleUntil([&] { return overlay->hasFocus(); })) return 2;

  if (!hook.CapturesDesktop() || hook.InstallHooks(CAPTURE_SINGLEKEY, window.GetHWND(), true, true) != 1) return 3;
  Settle(300);  // the grab's focus change reaches Qt
  if (!hook_test::Xdotool({"key", "q"})) return 4;
  // Two keys are expected: the press and the release of "q".
  if (!SettleUntil([&] { return window.keys.size() >= 2; })) return 5;
  // The first key recorded must be the press, whose scan code is checked here.
  if (window.keys[0].scanCode != 0x10) return 6;  // Q
  // Captured keys must not type into the edit, and the edit must not lose focus.
  if (overlay->text() != "abc" || Count(window.notes, "killfocus") != 0) return 7;

  hook.RemoveHooks();
  // After the grab is removed, focus has to come back to the overlay before typing again.
  if (!SettleUntil([&] { return overlay->hasFocus(); })) return 8;
  if (!hook_test::Xdotool({"key", "x"})) return 9;
  if (!SettleUntil([&] { return overlay->text() == "x"; })) return 10;
  window.DestroyWindow();
  Settle(50);
  // The backend is unset only after the window is gone, since the window is destroyed through it.
  ui::SetBackend(nullptr);
  return 0;
}

TEST(XKeyBox, KeepsItsFocusWhileTheGrabCapturesAndTypesAgainAfterwards) {
  if (!hook_test::OnPath("Xvfb") || !hook_test::OnPath("xdotool")) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  hook_test::XvfbServer server;
  ASSERT_TRUE(server.Start());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child exits with the scenario's step code. _exit skips the parent's atexit handlers and
  // static destructors in the child.
  if (child == 0) _exit(RunKeyBoxScenario());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the scenario crashed";
  // The exit status carries the number of the failed step, or 0 when the whole scenario held.
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed at step " << WEXITSTATUS(status);
}

}  // namespace
}  // namespace hook
