// Real Qt windows (offscreen platform) driven by Qt input events: hover, click, wheel, double
// click, the text-edit overlay with typing, Return and Tab order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>

#include "plat/key_codes.h"
#include "ui/key_capture.h"
#include "ui/qt/qt_backend.h"
#include "xml_window.h"

namespace {

// Eight 20-pixel rows in an 80-pixel list leave half the rows out of view, so a wheel notch has
// room to scroll; the two edits are neighbours in the focus order for the Tab test.
const char kLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="320,300">
  <Font id="0" name="Noto Sans" size="12" default="true" />
  <VerticalLayout bkcolor="#FF202228" inset="10,10,10,10" childpadding="6">
    <Button name="ok" text="OK" height="30" bkcolor="#FF3050A0" hotbkcolor="#FF4060C0" textcolor="#FFFFFFFF" />
    <Button name="close_now" text="Close" height="20" />
    <Edit name="name_edit" text="abc" height="26" bkcolor="#FF101010" textcolor="#FFFFFFFF" />
    <Edit name="other_edit" height="26" bkcolor="#FF101010" textcolor="#FFFFFFFF" />
    <List name="list" height="80">
      <ListLabelElement name="row0" text="row 0" height="20" />
      <ListLabelElement name="row1" text="row 1" height="20" />
      <ListLabelElement name="row2" text="row 2" height="20" />
      <ListLabelElement name="row3" text="row 3" height="20" />
      <ListLabelElement name="row4" text="row 4" height="20" />
      <ListLabelElement name="row5" text="row 5" height="20" />
      <ListLabelElement name="row6" text="row 6" height="20" />
      <ListLabelElement name="row7" text="row 7" height="20" />
    </List>
  </VerticalLayout>
</Window>)";

// Each test starts with the layout above shown in a real window, with widget_ as its Qt widget.
// Tear-down destroys the window and settles before the backend is removed, so the widget's
// deletion still goes through the backend.
class QtWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::SetBackend(&backend_);
    ui::ResetMessageLoop();
    ASSERT_TRUE(dir_.isValid());
    ui::CPaintManagerUI::SetResourcePath(dir_.path().toStdString());
    const std::string file = uitest::WriteFile(dir_.path().toStdString(), "window.xml", kLayout);
    window_ = std::make_unique<uitest::XmlWindow>("TestWnd", file);
    ASSERT_NE(window_->Create(ui::kNullWindow, "Test", ui::kWsVisible, 0, 40, 40, 320, 300), ui::kNullWindow);
    Settle();
    widget_ = backend_.Widget(window_->GetNativeId());
    ASSERT_NE(widget_, nullptr);
  }
  void TearDown() override {
    window_.reset();
    Settle();
    ui::SetBackend(nullptr);
  }
  // Lets both loops run what is pending.
  void Settle() {
    // Four rounds, since what one loop runs can queue work for the other.
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      ui::PumpPendingMessages();
    }
  }
  // Centre of a named control in the widget's client coordinates; a missing name fails the test
  // and gives the origin.
  QPoint CentreOf(const std::string& name) {
    ui::CControlUI* control = window_->Find(name);
    EXPECT_NE(control, nullptr) << name;
    if (!control) return {};
    const ui::Point c = control->GetPos().Center();
    return {c.x, c.y};
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    // Qt reports the buttons still held after the event: none after a release or during a move,
    // the given button for a press or double click.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button);
    // A move names no changed button; every other event names the given one.
    QMouseEvent event(type, QPointF(at), widget_->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget_, &event);
    Settle();
  }
  void Click(QPoint at) {
    Mouse(QEvent::MouseMove, at);
    Mouse(QEvent::MouseButtonPress, at);
    Mouse(QEvent::MouseButtonRelease, at);
  }
  // Press and release carry the same text, which is what a line edit types; keys such as Tab pass
  // none.
  void Key(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
    Settle();
  }

  ui::qt::QtBackend backend_;
  QTemporaryDir dir_;
  std::unique_ptr<uitest::XmlWindow> window_;
  QWidget* widget_ = nullptr;
};

TEST_F(QtWindowTest, MouseHoverClickWheelAndDoubleClickReachTheControls) {
  EXPECT_TRUE(widget_->isVisible());
  auto* ok = dynamic_cast<ui::CButtonUI*>(window_->Find("ok"));
  ASSERT_NE(ok, nullptr);
  Mouse(QEvent::MouseMove, CentreOf("ok"));
  EXPECT_TRUE(ok->GetButtonState() & ui::kStateHot);
  Mouse(QEvent::MouseButtonPress, CentreOf("ok"));
  Mouse(QEvent::MouseButtonRelease, CentreOf("ok"));
  EXPECT_EQ(window_->Count("click", "ok"), 1);
  // Pressed on the button, released elsewhere: no click.
  Mouse(QEvent::MouseButtonPress, CentreOf("ok"));
  Mouse(QEvent::MouseButtonRelease, CentreOf("list"));
  EXPECT_EQ(window_->Count("click", "ok"), 1);

  auto* list = dynamic_cast<ui::CListUI*>(window_->Find("list"));
  ASSERT_NE(list, nullptr);
  const QPoint inList = CentreOf("list");
  // A vertical delta of -120 is one wheel notch toward the user, which scrolls the list down.
  QWheelEvent wheel(QPointF(inList), widget_->mapToGlobal(QPointF(inList)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget_, &wheel);
  Settle();
  EXPECT_GT(list->GetScrollPos().cy, 0);

  const QPoint row = CentreOf("row3");
  Click(row);
  EXPECT_EQ(list->GetCurSel(), 3);
  // Qt sends a double click in place of the second press, then a release; the activation may be
  // reported by the row or by the list, so either counts.
  Mouse(QEvent::MouseButtonDblClick, row);
  Mouse(QEvent::MouseButtonRelease, row);
  EXPECT_GE(window_->Count("itemactivate", "row3") + window_->Count("itemactivate", "list"), 1);
}

TEST_F(QtWindowTest, EditOverlayTakesTypingReturnAndTabOrder) {
  Click(CentreOf("name_edit"));
  // Clicking the edit shows a QLineEdit over it that holds the control's text.
  auto* overlay = dynamic_cast<QLineEdit*>(backend_.EditOverlay(window_->GetNativeId()));
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->text(), "abc");
  const ui::Rect pos = window_->Find("name_edit")->GetPos();
  // The overlay's placement is checked by its centre lying inside the control's rectangle, not by
  // an exact match.
  EXPECT_TRUE(QRect(pos.left, pos.top, pos.Width(), pos.Height()).contains(overlay->geometry().center()));
  EXPECT_EQ(window_->Count("setfocus", "name_edit"), 1);

  // The whole text is selected: typing replaces it.
  Key(overlay, Qt::Key_X, "x");
  Key(overlay, Qt::Key_Y, "y");
  EXPECT_EQ(window_->Find("name_edit")->GetText(), "xy");
  EXPECT_GE(window_->Count("textchanged", "name_edit"), 1);
  Key(overlay, Qt::Key_Return, "\r");
  EXPECT_EQ(window_->Count("return", "name_edit"), 1);

  // Tab moves the focus to the next edit in the toolkit's order.
  Key(overlay, Qt::Key_Tab);
  EXPECT_EQ(window_->Count("killfocus", "name_edit"), 1);
  EXPECT_EQ(window_->Count("setfocus", "other_edit"), 1);
  // After Tab the window's overlay serves other_edit, whose text is empty.
  QWidget* second = backend_.EditOverlay(window_->GetNativeId());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<QLineEdit*>(second)->text(), "");

  // A click elsewhere ends editing.
  Click(CentreOf("ok"));
  // Once focus goes to a button no overlay remains, and the first edit still holds the typed text.
  EXPECT_EQ(backend_.EditOverlay(window_->GetNativeId()), nullptr);
  EXPECT_EQ(window_->Count("killfocus", "other_edit"), 1);
  EXPECT_EQ(window_->Find("name_edit")->GetText(), "xy");
}

// While keys are captured inside our windows, the focused edit neither types them nor loses the
// focus to the capture; the capture gets the physical key.
TEST_F(QtWindowTest, InWindowCaptureTakesKeysFromTheFocusedEdit) {
  Click(CentreOf("name_edit"));
  auto* overlay = dynamic_cast<QLineEdit*>(backend_.EditOverlay(window_->GetNativeId()));
  ASSERT_NE(overlay, nullptr);
  std::vector<ui::KeyInput> captured;
  ui::SetKeyCaptureSink([&](const ui::KeyInput& input) { captured.push_back(input); });
  // The native scan code is the X key code, evdev code plus 8, from which the capture tells right
  // Ctrl from left.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, KEY_RIGHTCTRL + 8, 0, 0);
  QCoreApplication::sendEvent(overlay, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, KEY_RIGHTCTRL + 8, 0, 0);
  QCoreApplication::sendEvent(overlay, &release);
  // Key adds a release, so Ctrl down, Ctrl up, Q down and Q up make the four captured inputs.
  Key(overlay, Qt::Key_Q, "q");
  // The window losing activation must not count as the edit losing focus while capture is on.
  QFocusEvent activationLost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(overlay, &activationLost);
  Settle();
  // Clearing the sink ends the capture before the results are checked.
  ui::SetKeyCaptureSink({});
  ASSERT_EQ(captured.size(), 4u);
  EXPECT_EQ(captured[0].kind, ui::KeyInput::Kind::kDown);
  EXPECT_EQ(captured[0].physicalKey, KEY_RIGHTCTRL);
  EXPECT_EQ(captured[1].kind, ui::KeyInput::Kind::kUp);
  EXPECT_EQ(captured[2].physicalKey, KEY_Q);
  EXPECT_EQ(overlay->text(), "abc");
  EXPECT_EQ(window_->Count("killfocus", "name_edit"), 0);
  // Capture over: typing reaches the edit again.
  Key(overlay, Qt::Key_X, "x");
  EXPECT_EQ(overlay->text(), "x");
}

TEST_F(QtWindowTest, AWindowDestroyedInsideItsOwnClickLeavesQtSafe) {
  // The click handler destroys its own window while that click is still being dispatched.
  window_->onNotify = [this](ui::TNotifyUI& msg) {
    if (msg.sType == "click" && msg.pSender->GetName() == "close_now") window_->DestroyWindow();
  };
  const ui::NativeWindowId id = window_->GetNativeId();
  Click(CentreOf("close_now"));
  // The backend forgets the widget and the window handle is cleared at once, before Qt has deleted
  // the widget.
  EXPECT_EQ(backend_.Widget(id), nullptr);
  EXPECT_EQ(window_->GetHWND(), ui::kNullWindow);
  Settle();  // the widget is deleted now
}

TEST_F(QtWindowTest, RendersTheWindowToAnImageOfItsClientSize) {
  const QImage image = backend_.RenderToImage(window_->GetNativeId());
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), widget_->size());
  // Pixel (2, 2) lies within the 10-pixel inset, where no child draws.
  EXPECT_EQ(image.pixel(2, 2), qRgb(0x20, 0x22, 0x28));  // the root's background
  const QPoint ok = CentreOf("ok");
  // Thirty pixels left of the OK centre is still on the button, so its own fill must differ from
  // the root's colour.
  EXPECT_NE(image.pixel(ok.x() - 30, ok.y()), qRgb(0x20, 0x22, 0x28));
}

}  // namespace

namespace {

// Raising a shown window through the topmost hint (on, then off) keeps its native window: it
// is not destroyed, unmapped and mapped again.
TEST_F(QtWindowTest, TopmostHintOnAShownWindowKeepsTheNativeWindow) {
  ASSERT_TRUE(widget_->isVisible());
  // The QWindow and its native id are kept to show that neither is replaced.
  const QWindow* native = widget_->windowHandle();
  const WId id = widget_->winId();
  int hides = 0;
  // The connection ends with this test's scope (the widget is hidden later, in the tear-down).
  QObject scope;
  // Counts each change to invisible; re-creating the native window would hide it at least once.
  QObject::connect(widget_->windowHandle(), &QWindow::visibleChanged, &scope,
                   [&hides](bool visible) { hides += visible ? 0 : 1; });
  // The hint must show in both the widget's flags and its QWindow's flags.
  window_->SetTopmost(true);
  Settle();
  EXPECT_TRUE(widget_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(widget_->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  window_->SetTopmost(false);
  Settle();
  EXPECT_FALSE(widget_->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(widget_->windowHandle(), native);
  EXPECT_EQ(widget_->winId(), id);
  EXPECT_TRUE(widget_->isVisible());
  EXPECT_EQ(hides, 0);
}

}  // namespace
