/*
 * Connects each Qt widget to its toolkit window: QtWindowWidget turns Qt paint, mouse, key,
 * activation and close events into calls on the window's sink, and QtWindow owns that widget,
 * paints it through a QtRender and runs a QLineEdit or QPlainTextEdit overlay for text editing.
 * Input, activation and edit notifications go through QtBackend::Deliver and look the window up
 * again by id, so a window destroyed in between is skipped; painting alone is direct. EditWatcher
 * filters the overlay's events, redirecting Escape, Tab, Return and captured keys. The
 * editChanging flag, set by BeginEdit, EndEdit and the destructor, suppresses focus-loss and
 * text-change reports caused by the code's own setup and teardown.
 */
#include "ui/qt/qt_window.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QWheelEvent>

#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_input_map.h"
#include "ui/qt/qt_render.h"
#include "ui/key_capture.h"
#include "ui/window.h"

namespace ui::qt {
namespace {

// Builds a style-sheet colour from AARRGGBB: the RGB bytes as 0–255 and alpha as a fraction with
// three decimals, e.g. 0x80FF0000 gives rgba(255,0,0,0.502).
QString CssColor(Color color) {
  return QString("rgba(%1,%2,%3,%4)")
      .arg((color >> 16) & 0xFF)
      .arg((color >> 8) & 0xFF)
      .arg(color & 0xFF)
      .arg(((color >> 24) & 0xFF) / 255.0, 0, 'f', 3);
}

// Fractional positions are truncated toward zero, e.g. 10.7 becomes 10.
Point ToPoint(const QPointF& p) { return {static_cast<int>(p.x()), static_cast<int>(p.y())}; }

// Watches the overlay: focus leaving it, Escape, Return, and Tab (handed to the tab order).
class EditWatcher : public QObject {
 public:
  EditWatcher(QtBackend& backend, NativeWindowId id, QObject* parent) : QObject(parent), backend_(backend), id_(id) {}

  // Returning true swallows the event so the edit never sees it; when the window is gone every
  // event passes through unchanged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    QtWindow* window = backend_.FindWindow(id_);
    if (!window) return QObject::eventFilter(watched, event);
    if (KeyCaptureActive()) {
      // While keys are captured they go to the capture, not into the edit; and the window losing
      // activation to a keyboard grab of our own does not end the edit.
      if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        ToCapture(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress);
        return true;
      }
      // Other FocusOut reasons fall through and can end the edit below.
      if (event->type() == QEvent::FocusOut &&
          static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
        return true;
      }
    }
    // The sink is told, but the FocusOut itself still reaches the edit through the base filter.
    if (event->type() == QEvent::FocusOut && !window->editChanging()) {
      ToSink([](ITextEditSink& sink) { sink.OnEditFocusLost(); });
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape) {
        ToSink([](ITextEditSink& sink) { sink.OnEditFocusLost(); });
        return true;
      }
      // ORing kModShift makes Backtab read as Shift+Tab whatever modifiers Qt reports. The Tab
      // goes to the window's sink as a key-down, not to the edit sink, so the toolkit moves focus
      // in its own tab order.
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        uint32_t modifiers = ModifiersFromQt(key->modifiers(), {});
        if (key->key() == Qt::Key_Backtab) modifiers |= kModShift;
        QtBackend* backend = &backend_;
        const NativeWindowId id = id_;
        // The lambda holds the backend and id by value, so it does not depend on this watcher or
        // the window still existing when it runs.
        backend_.Deliver(id_, [backend, id, modifiers] {
          QtWindow* w = backend->FindWindow(id);
          if (!w) return;
          KeyInput tab;
          tab.kind = KeyInput::Kind::kDown;
          tab.key = kKeyTab;
          tab.modifiers = modifiers;
          w->sink()->OnNativeKey(tab);
        });
        return true;
      }
      // Return in a one-line edit is the edit's "return"; it must not reach the window too.
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QLineEdit*>(watched)) {
        ToSink([](ITextEditSink& sink) { sink.OnEditReturn(); });
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Captured keys go to the window's key handler, not to the edit sink.
  void ToCapture(QKeyEvent* event, bool down) {
    const KeyInput key = KeyInputFromQt(*event, down);
    QtBackend* backend = &backend_;
    const NativeWindowId id = id_;
    backend_.Deliver(id_, [backend, id, key] {
      if (QtWindow* window = backend->FindWindow(id)) window->sink()->OnNativeKey(key);
    });
  }

  // The call runs only if the window still has an edit sink when delivered; EndEdit clears it, so
  // a notification queued before EndEdit is dropped.
  void ToSink(std::function<void(ITextEditSink&)> fn) {
    QtBackend* backend = &backend_;
    const NativeWindowId id = id_;
    backend_.Deliver(id_, [backend, id, fn] {
      QtWindow* window = backend->FindWindow(id);
      if (window && window->editSink()) fn(*window->editSink());
    });
  }

  QtBackend& backend_;
  NativeWindowId id_;
};

}  // namespace

// Mouse tracking reports moves with no button held, StrongFocus lets the widget take keyboard
// focus, opaque painting tells Qt the paint covers the whole dirty area, and input methods stay
// off here; only the overlay editor enables them.
QtWindowWidget::QtWindowWidget(QtBackend& backend, NativeWindowId id, bool popup, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), backend_(backend), id_(id), popup_(popup) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

void QtWindowWidget::Send(std::function<void(QtWindow&)> fn) {
  QtBackend* backend = &backend_;
  const NativeWindowId id = id_;
  backend_.Deliver(id_, [backend, id, fn = std::move(fn)] {
    if (QtWindow* window = backend->FindWindow(id)) fn(*window);
  });
}

// Painting is not deferred through Deliver because the QPainter on a widget is only valid inside
// paintEvent.
void QtWindowWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (QtWindow* window = backend_.FindWindow(id_)) window->Paint(painter, event->rect());
}

void QtWindowWidget::resizeEvent(QResizeEvent*) {
  const Size size{width(), height()};
  Send([size](QtWindow& window) { window.sink()->OnNativeResize(size); });
}

void QtWindowWidget::SendMouse(MouseInput::Kind kind, QMouseEvent* event) {
  MouseInput input;
  input.kind = kind;
  input.button = ButtonFromQt(event->button());
  input.pt = ToPoint(event->position());
  input.modifiers = ModifiersFromQt(event->modifiers(), event->buttons());
  Send([input](QtWindow& window) { window.sink()->OnNativeMouse(input); });
}

void QtWindowWidget::mouseMoveEvent(QMouseEvent* event) { SendMouse(MouseInput::Kind::kMove, event); }
void QtWindowWidget::mousePressEvent(QMouseEvent* event) {
  // A click takes keyboard focus before the press is reported, unless the focus policy has been
  // set to NoFocus.
  if (focusPolicy() != Qt::NoFocus && !hasFocus()) setFocus(Qt::MouseFocusReason);
  SendMouse(MouseInput::Kind::kDown, event);
}
void QtWindowWidget::mouseReleaseEvent(QMouseEvent* event) { SendMouse(MouseInput::Kind::kUp, event); }
void QtWindowWidget::mouseDoubleClickEvent(QMouseEvent* event) { SendMouse(MouseInput::Kind::kDblClick, event); }

void QtWindowWidget::wheelEvent(QWheelEvent* event) {
  MouseInput input;
  input.kind = MouseInput::Kind::kWheel;
  input.pt = ToPoint(event->position());
  // Only the vertical wheel is reported, in Qt's eighths of a degree (120 per usual notch).
  input.wheelDelta = event->angleDelta().y();
  input.modifiers = ModifiersFromQt(event->modifiers(), event->buttons());
  Send([input](QtWindow& window) { window.sink()->OnNativeMouse(input); });
  // Accepting stops Qt from passing the wheel on to a parent widget.
  event->accept();
}

void QtWindowWidget::leaveEvent(QEvent*) {
  MouseInput input;
  input.kind = MouseInput::Kind::kLeave;
  Send([input](QtWindow& window) { window.sink()->OnNativeMouse(input); });
}

void QtWindowWidget::contextMenuEvent(QContextMenuEvent* event) {
  MouseInput input;
  input.kind = MouseInput::Kind::kContextMenu;
  input.button = MouseInput::Button::kRight;
  input.pt = {event->pos().x(), event->pos().y()};
  input.modifiers = ModifiersFromQt(event->modifiers(), {});
  Send([input](QtWindow& window) { window.sink()->OnNativeMouse(input); });
}

void QtWindowWidget::SendKey(QKeyEvent* event, bool down) {
  KeyInput key = KeyInputFromQt(*event, down);
  std::string text = event->text().toStdString();
  if (event->key() == Qt::Key_Backtab) key.modifiers |= kModShift;
  // A key press that maps to neither a key code nor a physical key sends no key event, though its
  // text may still become a character event.
  if (key.key != 0 || key.physicalKey != 0) {
    Send([key](QtWindow& window) { window.sink()->OnNativeKey(key); });
  }
  // Printable text follows its key press as a character event.
  if (down && !text.empty() && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7F) {
    KeyInput chars;
    chars.kind = KeyInput::Kind::kChar;
    chars.text = std::move(text);
    chars.modifiers = key.modifiers;
    Send([chars](QtWindow& window) { window.sink()->OnNativeKey(chars); });
  }
}

void QtWindowWidget::keyPressEvent(QKeyEvent* event) { SendKey(event, true); }
void QtWindowWidget::keyReleaseEvent(QKeyEvent* event) { SendKey(event, false); }

void QtWindowWidget::closeEvent(QCloseEvent* event) {
  // The toolkit decides; a popup asked to close (a click outside it) is a popup losing focus.
  event->ignore();
  if (popup_) {
    Send([](QtWindow& window) { window.sink()->OnNativeActivate(false); });
  } else {
    Send([](QtWindow& window) { window.sink()->OnNativeCloseRequest(); });
  }
}

// The activation state is read when the change arrives and the base handler still runs.
void QtWindowWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    const bool active = isActiveWindow();
    Send([active](QtWindow& window) { window.sink()->OnNativeActivate(active); });
  }
  QWidget::changeEvent(event);
}

// Returning false means Qt moved no focus, so the Tab press goes on to keyPressEvent and SendKey.
bool QtWindowWidget::focusNextPrevChild(bool) { return false; }

QtWindow::QtWindow(QtBackend& backend, NativeWindowId id, const NativeWindowParams& params,
                   INativeWindowSink* sink, QWidget* ownerWidget, int dpi)
    : backend_(backend), id_(id), sink_(sink), popup_(params.popup), dpi_(dpi) {
  // A popup gets frameless popup flags, a window with an owner becomes a Dialog, any other a plain
  // Window; topmost adds the stay-on-top hint to any of them.
  Qt::WindowFlags flags = Qt::Window;
  if (params.popup) flags = Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
  else if (ownerWidget) flags = Qt::Dialog;
  if (params.topmost) flags |= Qt::WindowStaysOnTopHint;
  widget_ = new QtWindowWidget(backend, id, params.popup, flags);
  // An owned window stays above its owner: with a parent and window flags it is still its own
  // top-level window.
  if (ownerWidget) widget_->setParent(ownerWidget, flags);
  widget_->setWindowTitle(QString::fromStdString(params.title));
  widget_->setObjectName(QString::fromStdString(params.className));
  const Rect& b = params.bounds;
  // Each side is at least one pixel, e.g. bounds 0 wide give a width of 1.
  widget_->setGeometry(b.left, b.top, std::max(1, b.Width()), std::max(1, b.Height()));
  if (!params.resizable && !params.popup) widget_->setFixedSize(widget_->size());
}

QtWindow::~QtWindow() {
  // The edit sink is cleared and editChanging set first, so focus and text signals raised while
  // the overlay goes away report nothing.
  editSink_ = nullptr;
  editChanging_ = true;
  // Owned windows parented to this one must not be deleted with it (the backend owns them).
  for (QObject* child : widget_->children()) {
    // Reparenting keeps each owned widget's own window flags.
    if (auto* owned = dynamic_cast<QtWindowWidget*>(child)) owned->setParent(nullptr, owned->windowFlags());
  }
  // The overlay's signals and filter must not reach this object any more.
  if (line_) QObject::disconnect(line_, &QLineEdit::textEdited, nullptr, nullptr);
  if (multi_) QObject::disconnect(multi_, &QPlainTextEdit::textChanged, nullptr, nullptr);
  widget_->hide();
  // We may be inside one of the widget's own event handlers: it goes at the next loop turn.
  widget_->deleteLater();
}

int QtWindow::SurfaceDpi() const {
  // The toolkit window's own DPI wins: the program may scale a window for its monitor itself.
  if (auto* window = dynamic_cast<WindowImplBase*>(sink_)) return window->PaintManager().GetDPI();
  return dpi_;
}

void QtWindow::Paint(QPainter& painter, const QRect& dirty) {
  QtRender render(painter, SurfaceDpi(), backend_.Fonts(), backend_.Images());
  // Qt's rect becomes a toolkit Rect with exclusive right and bottom, e.g. QRect(10,20,30,40)
  // gives {10,20,40,60}; the clip keeps the sink's drawing inside the dirty area until PopClip.
  render.PushClip({dirty.left(), dirty.top(), dirty.left() + dirty.width(), dirty.top() + dirty.height()});
  sink_->OnNativePaint(render, {dirty.left(), dirty.top(), dirty.left() + dirty.width(), dirty.top() + dirty.height()});
  render.PopClip();
}

QWidget* QtWindow::overlay() const {
  // The line edit wins if both were somehow visible; nullptr means no edit is running.
  if (line_ && line_->isVisible()) return line_;
  if (multi_ && multi_->isVisible()) return multi_;
  return nullptr;
}

// editChanging stays true for the whole setup, so setting the text and moving focus report
// nothing. Both editors are created on first use and reused, the other one is hidden, and one
// EditWatcher is shared by both.
void QtWindow::BeginEdit(const TextEditParams& params, ITextEditSink* sink) {
  editChanging_ = true;
  editSink_ = sink;
  if (!editFilter_) editFilter_ = new EditWatcher(backend_, id_, widget_);
  const QString style = QString("border: none; padding: 0px; margin: 0px; color: %1; background: %2;"
                                " selection-background-color: rgba(80,140,255,0.55); selection-color: white;")
                            .arg(CssColor(params.textColor), CssColor(params.bkColor));
  QWidget* editor = nullptr;
  if (params.multiLine) {
    if (line_) line_->hide();
    if (!multi_) {
      multi_ = new QPlainTextEdit(widget_);
      multi_->installEventFilter(editFilter_);
      // textChanged also fires for setPlainText, so the editChanging guard is what keeps
      // programmatic changes out; the text is copied into the delivered lambda.
      QObject::connect(multi_, &QPlainTextEdit::textChanged, multi_, [this] {
        if (editChanging_ || !editSink_) return;
        std::string text = multi_->toPlainText().toStdString();
        QtBackend* backend = &backend_;
        const NativeWindowId id = id_;
        backend_.Deliver(id_, [backend, id, text] {
          QtWindow* window = backend->FindWindow(id);
          if (window && window->editSink()) window->editSink()->OnEditTextChanged(text);
        });
      });
    }
    multi_->setPlainText(QString::fromStdString(params.text));
    multi_->setReadOnly(params.readOnly);
    multi_->setFrameStyle(0);
    editor = multi_;
  } else {
    if (multi_) multi_->hide();
    if (!line_) {
      line_ = new QLineEdit(widget_);
      line_->setFrame(false);
      line_->installEventFilter(editFilter_);
      // textEdited fires only for user edits, not for setText.
      QObject::connect(line_, &QLineEdit::textEdited, line_, [this](const QString& value) {
        if (editChanging_ || !editSink_) return;
        std::string text = value.toStdString();
        QtBackend* backend = &backend_;
        const NativeWindowId id = id_;
        backend_.Deliver(id_, [backend, id, text] {
          QtWindow* window = backend->FindWindow(id);
          if (window && window->editSink()) window->editSink()->OnEditTextChanged(text);
        });
      });
    }
    line_->setText(QString::fromStdString(params.text));
    line_->setReadOnly(params.readOnly);
    // A maxChars of zero or less falls back to 32767.
    line_->setMaxLength(params.maxChars > 0 ? params.maxChars : 32767);
    line_->setEchoMode(params.password ? QLineEdit::Password : QLineEdit::Normal);
    // The old validator is deleted before a new one replaces it; the pattern accepts digits only,
    // including empty text.
    delete line_->validator();
    line_->setValidator(params.numberOnly
                            ? new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line_)
                            : nullptr);
    int align = Qt::AlignVCenter;
    // Centre wins over right when both are set; the text is always vertically centred.
    align |= (params.align & kTextCenter) ? Qt::AlignHCenter : (params.align & kTextRight) ? Qt::AlignRight : Qt::AlignLeft;
    line_->setAlignment(static_cast<Qt::Alignment>(align));
    // The whole text is selected so the first keystroke replaces it.
    line_->selectAll();
    editor = line_;
  }
  editor->setFont(backend_.Fonts().Get(params.fontId));
  editor->setStyleSheet(style);
  editor->setAttribute(Qt::WA_InputMethodEnabled, true);
  editor->setGeometry(ToQRect(params.rect));
  editor->show();
  // The focus move happens while editChanging is still set, so the window losing focus to the
  // editor is not reported.
  editor->setFocus(Qt::OtherFocusReason);
  editChanging_ = false;
}

// The sink is cleared before hiding, so the FocusOut from hiding reports nothing.
void QtWindow::EndEdit() {
  editChanging_ = true;
  editSink_ = nullptr;
  const bool hadFocus = (line_ && line_->hasFocus()) || (multi_ && multi_->hasFocus());
  if (line_) line_->hide();
  if (multi_) multi_->hide();
  // Focus returns to the window only if the editor held it, so focus that has moved elsewhere is
  // not taken back.
  if (hadFocus) widget_->setFocus(Qt::OtherFocusReason);
  editChanging_ = false;
}

}  // namespace ui::qt
