// The Qt 6 backend of the toolkit: one QWidget per native window painted through QtRender,
// input forwarded to the toolkit, a real QLineEdit/QPlainTextEdit over a focused edit control,
// the tray icon, file dialogs, fonts, images and the loop (the toolkit's Pump driven by Qt's
// event loop). Construct it on the thread that will run the loop, after EnsureApplication().
//
// Calls from the toolkit may make Qt deliver events synchronously (a resize inside a geometry
// change, a focus change inside a hide); such events are handed to the toolkit at the next loop
// turn instead, so a sink is never entered from inside a backend call. Paint is the exception:
// painting always happens on the spot.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/backend.h"
#include "ui/qt/qt_fonts.h"
#include "ui/qt/qt_image_cache.h"
#include "ui/qt/qt_loop.h"

class QEventLoop;
class QTimer;
class QWidget;
class QImage;

namespace ui::qt {

class QtWindow;
class QtTray;

class QtBackend : public IBackend {
 public:
  QtBackend();
  ~QtBackend() override;

  // The DPI reported for the screen and given to new windows. Default: $PELKA_DPI when set to a
  // supported value, else the screen's logical DPI rounded to 96/120/144/192.
  void SetScreenDpi(int dpi);
  // Moves one window to another DPI (as a move to another screen would); the toolkit hears it
  // through OnNativeDpiChanged at the next loop turn.
  void SetWindowDpi(NativeWindowId id, int dpi);
  int WindowDpi(NativeWindowId id) const;

  QtLoop& Loop() { return *loop_; }
  FontTable& Fonts() { return fonts_; }
  ImageCache& Images() { return images_; }
  // The window's widget (tests, screenshots); nullptr for an unknown id.
  QWidget* Widget(NativeWindowId id) const;
  // The text-edit overlay of a window while editing, else nullptr.
  QWidget* EditOverlay(NativeWindowId id) const;
  // Renders the window's client area (and a visible edit overlay) into an image.
  QImage RenderToImage(NativeWindowId id);

  // --- IBackend
  NativeWindowId CreateNativeWindow(const NativeWindowParams& params, INativeWindowSink* sink) override;
  void DestroyNativeWindow(NativeWindowId id) override;
  void ShowNativeWindow(NativeWindowId id, ShowCommand command) override;
  bool IsNativeWindowVisible(NativeWindowId id) const override;
  bool IsNativeWindowMinimized(NativeWindowId id) const override;
  void SetNativeBounds(NativeWindowId id, const Rect& screenRect) override;
  Rect GetNativeBounds(NativeWindowId id) const override;
  void SetNativeTitle(NativeWindowId id, const std::string& title) override;
  void SetNativeIcon(NativeWindowId id, const std::string& imagePath) override;
  void BringToFront(NativeWindowId id) override;
  void SetTopmost(NativeWindowId id, bool topmost) override;
  void SetNativeEnabled(NativeWindowId id, bool enabled) override;
  void Invalidate(NativeWindowId id, const Rect& rc) override;
  void SetCapture(NativeWindowId id) override;
  void ReleaseCapture(NativeWindowId id) override;
  void SetCursor(NativeWindowId id, CursorShape shape) override;
  Point CursorPos() const override;

  void SetLoopSink(ILoopSink* sink) override;
  void RunLoop() override;
  void QuitLoop() override;
  void Wake() override;
  uint64_t NowMs() const override;
  void SetWakeTime(uint64_t atMs) override;

  void BeginTextEdit(NativeWindowId id, const TextEditParams& params, ITextEditSink* sink) override;
  void EndTextEdit(NativeWindowId id) override;

  TrayId CreateTrayIcon(const std::string& imagePath, const std::string& tip, ITraySink* sink) override;
  void SetTrayTip(TrayId id, const std::string& tip) override;
  void RemoveTrayIcon(TrayId id) override;

  bool PickFile(NativeWindowId owner, const FileDialogParams& params, std::string* path) override;

  bool AddFontFile(const std::string& path) override;
  int CreateFont(const FontSpec& spec) override;
  Size MeasureText(int fontId, std::string_view text, uint32_t flags, int maxWidth) override;

  ImagePtr LoadImage(const std::string& path) override;
  void PrefetchImage(const std::string& path) override;
  void FlushImageCache() override;

  Rect WorkArea(NativeWindowId id) const override;
  Size ScreenSize() const override;
  int ScreenDpi() const override;

  bool RenderToPng(NativeWindowId id, const std::string& path) override;

  // --- for QtWindow and the overlays
  // Runs fn now, or at the next loop turn when a backend call is in progress (fn is dropped if
  // the window is gone by then).
  void Deliver(NativeWindowId id, std::function<void()> fn);
  bool InBackendCall() const { return callDepth_ > 0; }
  // The window of an id, or nullptr once it is destroyed.
  QtWindow* FindWindow(NativeWindowId id) const { return Find(id); }

 private:
  friend class CallGuard;
  QtWindow* Find(NativeWindowId id) const;
  void PumpNow();

  std::unique_ptr<QtLoop> loop_;
  FontTable fonts_;
  ImageCache images_;
  std::map<NativeWindowId, std::unique_ptr<QtWindow>> windows_;
  NativeWindowId nextWindowId_ = 1;
  std::map<TrayId, std::unique_ptr<QtTray>> trays_;
  TrayId nextTrayId_ = 1;
  int screenDpi_ = 96;
  int callDepth_ = 0;

  ILoopSink* loopSink_ = nullptr;
  std::atomic<bool> pumpQueued_{false};
  std::atomic<uint64_t> wakeAt_{UINT64_MAX};
  QTimer* wakeTimer_ = nullptr;
  std::vector<QEventLoop*> loops_;
  int pendingQuits_ = 0;
};

// Renders a toolkit window that has no Qt widget (the headless backend's) with Qt's painter:
// the sink paints into an image of `size` at `dpi`, fonts resolved by `fontOf` (the font spec of
// the other backend's font id), pictures reloaded by path. Needs a QGuiApplication (offscreen is
// enough; EnsureApplication makes one). False when the file cannot be written.
bool RenderSinkToPng(INativeWindowSink& sink, Size size, int dpi,
                     const std::function<FontSpec(int)>& fontOf, const std::string& path);

// Writes an image as PNG atomically (temporary file, then rename).
bool SavePngAtomic(const QImage& image, const std::string& path);

}  // namespace ui::qt
