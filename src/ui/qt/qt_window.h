// One native window of the Qt backend: a QWidget that paints through QtRender and forwards its
// input to the toolkit window's sink, plus the text-edit overlay placed over a focused edit.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "ui/backend.h"

class QLineEdit;
class QPlainTextEdit;

namespace ui::qt {

class QtBackend;
class QtWindow;

// The widget of a window. It knows its window only by id: the toolkit may destroy the window
// from inside one of the widget's own event handlers, so the widget outlives it (deleted later)
// and looks the window up for every event.
class QtWindowWidget : public QWidget {
 public:
  QtWindowWidget(QtBackend& backend, NativeWindowId id, bool popup, Qt::WindowFlags flags);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Tab and Shift+Tab go to the toolkit, which keeps its own tab order.
  bool focusNextPrevChild(bool next) override;

 private:
  void SendMouse(MouseInput::Kind kind, QMouseEvent* event);
  void SendKey(QKeyEvent* event, bool down);
  // Hands fn the window (now or at the next loop turn, see QtBackend::Deliver) if it still exists.
  void Send(std::function<void(QtWindow&)> fn);

  QtBackend& backend_;
  NativeWindowId id_;
  bool popup_;
};

class QtWindow {
 public:
  QtWindow(QtBackend& backend, NativeWindowId id, const NativeWindowParams& params,
           INativeWindowSink* sink, QWidget* ownerWidget, int dpi);
  ~QtWindow();

  NativeWindowId id() const { return id_; }
  QtWindowWidget* widget() const { return widget_; }
  INativeWindowSink* sink() const { return sink_; }
  QtBackend& backend() const { return backend_; }
  bool popup() const { return popup_; }
  int dpi() const { return dpi_; }
  void set_dpi(int dpi) { dpi_ = dpi; }

  // The DPI the window is painted at: its toolkit window's, else the backend's for it.
  int SurfaceDpi() const;
  // Paints the client area through the sink (rect in client pixels).
  void Paint(QPainter& painter, const QRect& dirty);

  // The text-edit overlay.
  void BeginEdit(const TextEditParams& params, ITextEditSink* sink);
  void EndEdit();
  QWidget* overlay() const;
  ITextEditSink* editSink() const { return editSink_; }
  // True while the overlay is being set up or taken down (its focus changes are not the user's).
  bool editChanging() const { return editChanging_; }

 private:
  QtBackend& backend_;
  NativeWindowId id_;
  INativeWindowSink* sink_;
  bool popup_;
  int dpi_;
  QtWindowWidget* widget_;           // deleted later, when the window goes
  QLineEdit* line_ = nullptr;        // child of widget_
  QPlainTextEdit* multi_ = nullptr;  // child of widget_
  QObject* editFilter_ = nullptr;    // child of widget_
  ITextEditSink* editSink_ = nullptr;
  bool editChanging_ = false;
};

}  // namespace ui::qt
