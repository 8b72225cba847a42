// The headless backend for tests: no windows on screen, a fake clock that only moves when the
// test advances it, synthetic input by control name (see ui/user_actions.h), and rendering of a
// window to PNG through an offscreen renderer that the Qt backend supplies (SetRenderer).
//
// Usage in a test:
//   ui::headless::HeadlessBackend backend;   // installs itself as the process backend
//   MyWindow w; w.Create(ui::kNullWindow, "t", ui::kWsVisible, 0);
//   backend.RunPending();                    // "windowinit" and other posted work
//   backend.Click(w, "okbtn");
//   backend.AdvanceClock(500);               // timers due within 500 ms fire in order
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ui/backend.h"
#include "ui/user_actions.h"

namespace ui {
class CWindowWnd;
class CPaintManagerUI;
}

namespace ui::headless {

// Paints a window offscreen and writes a PNG. The Qt backend implements it over QImage/QPainter
// (QT_QPA_PLATFORM=offscreen); fonts and images are taken from the headless backend's tables.
class IOffscreenRenderer {
 public:
  virtual ~IOffscreenRenderer() = default;
  // Calls sink.OnNativePaint with a render target of `size` at `dpi`, then saves the PNG.
  virtual bool RenderToPng(INativeWindowSink& sink, Size size, int dpi,
                           const std::string& path) = 0;
  // The size of the text in the backend's font `fontId` as the renderer would draw it; false
  // when the renderer does not measure (the backend then estimates).
  virtual bool MeasureText(int fontId, std::string_view text, uint32_t flags, int maxWidth,
                           Size* size) {
    (void)fontId, (void)text, (void)flags, (void)maxWidth, (void)size;
    return false;
  }
};

// A window as the headless backend keeps it.
struct HeadlessWindow {
  NativeWindowParams params;
  INativeWindowSink* sink = nullptr;
  Rect bounds;
  bool visible = false;
  bool minimized = false;
  bool enabled = true;
  bool topmost = false;
  std::string title;
  std::string iconPath;
  CursorShape cursor = CursorShape::kArrow;
  int invalidations = 0;
  // Text-edit overlay, when one is open.
  bool editing = false;
  TextEditParams edit;
  ITextEditSink* editSink = nullptr;
};

struct HeadlessTray {
  std::string imagePath;
  std::string tip;
  ITraySink* sink = nullptr;
};

class HeadlessBackend : public IBackend {
 public:
  // Installs itself with SetBackend; the destructor uninstalls.
  HeadlessBackend();
  ~HeadlessBackend() override;

  // --- test controls
  // Processes posted messages, tasks and timers due at the current fake time until none is left.
  void RunPending();
  // Moves the fake clock forward by ms, firing each timer at its due time in order (and
  // processing what they post) — as if that much time had passed.
  void AdvanceClock(uint64_t ms);
  uint64_t Now() const;
  // Makes the clock follow real time from now on (for running a whole program without a
  // screen): timers then fire by themselves inside RunLoop. AdvanceClock still works and adds
  // to the real time.
  void UseRealClock(bool on);
  // Called whenever a RunLoop (the main loop or a modal loop) has nothing left to do; a test uses
  // it to act inside a modal loop. Without a hook an idle RunLoop waits for Wake from another
  // thread.
  void SetIdleHook(std::function<void()> hook);
  void SetRenderer(IOffscreenRenderer* renderer) { renderer_ = renderer; }
  void SetWorkArea(const Rect& rc) { workArea_ = rc; }
  void SetScreenDpi(int dpi) { screenDpi_ = dpi; }
  // Answers of the next file dialogs (in order); empty string = cancelled.
  void QueueFileDialogAnswer(const std::string& path);
  const std::vector<FileDialogParams>& FileDialogsShown() const { return fileDialogs_; }

  // Windows and trays as the backend sees them.
  const HeadlessWindow* Window(NativeWindowId id) const;
  std::vector<NativeWindowId> Windows() const;
  const HeadlessTray* Tray(TrayId id) const;
  void ClickTray(TrayId id, TrayEvent event);
  // The overlay: typing into / leaving the edit overlay of a window.
  bool TypeInOverlay(NativeWindowId id, const std::string& text);
  bool LeaveOverlay(NativeWindowId id);
  // Native input to a window (client coordinates).
  void SendMouse(NativeWindowId id, const MouseInput& input);
  void SendKey(NativeWindowId id, const KeyInput& input);
  void RequestClose(NativeWindowId id);

  // --- user actions by control name in a window (see ui/user_actions.h); each runs the pending
  // work afterwards so posted notifications have arrived when it returns.
  actions::Result Click(CWindowWnd& window, std::string_view name, int index = 0);
  actions::Result SelectItem(CWindowWnd& window, std::string_view name, int item, int index = 0);
  actions::Result Check(CWindowWnd& window, std::string_view name, bool selected, int index = 0);
  actions::Result SetText(CWindowWnd& window, std::string_view name, std::string_view text,
                          int index = 0);
  actions::Result SetSliderValue(CWindowWnd& window, std::string_view name, int value,
                                 int index = 0);
  actions::Result Key(CWindowWnd& window, int keyCode, uint32_t modifiers = 0);

  // --- IBackend
  NativeWindowId CreateNativeWindow(const NativeWindowParams& params,
                                    INativeWindowSink* sink) override;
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
  Point CursorPos() const override { return cursor_; }
  void SetCursorPos(Point pt) { cursor_ = pt; }

  void SetLoopSink(ILoopSink* sink) override;
  void RunLoop() override;
  void QuitLoop() override;
  void Wake() override;
  uint64_t NowMs() const override;
  void SetWakeTime(uint64_t atMs) override;

  void BeginTextEdit(NativeWindowId id, const TextEditParams& params,
                     ITextEditSink* sink) override;
  void EndTextEdit(NativeWindowId id) override;

  TrayId CreateTrayIcon(const std::string& imagePath, const std::string& tip,
                        ITraySink* sink) override;
  void SetTrayTip(TrayId id, const std::string& tip) override;
  void RemoveTrayIcon(TrayId id) override;

  bool PickFile(NativeWindowId owner, const FileDialogParams& params,
                std::string* path) override;

  bool AddFontFile(const std::string& path) override;
  int CreateFont(const FontSpec& spec) override;
  // Fonts by id, for the offscreen renderer.
  const FontSpec* FontById(int id) const;
  const std::vector<std::string>& FontFiles() const { return fontFiles_; }
  // The renderer's real font metrics when one is set; otherwise an estimate: each character is
  // half the font size wide, lines are the size high.
  Size MeasureText(int fontId, std::string_view text, uint32_t flags, int maxWidth) override;

  // Reads the picture size from the PNG header (other formats: 0 × 0 but still an image when the
  // file exists).
  ImagePtr LoadImage(const std::string& path) override;
  void FlushImageCache() override;

  Rect WorkArea(NativeWindowId id) const override;
  Size ScreenSize() const override;
  int ScreenDpi() const override { return screenDpi_; }

  bool RenderToPng(NativeWindowId id, const std::string& path) override;

 private:
  void PumpOnce();
  HeadlessWindow* Find(NativeWindowId id);

  // Under mutex_: the clock now (real-clock mode moves it forward to the real time).
  uint64_t NowLocked() const;

  mutable std::mutex mutex_;              // guards the fields touched from other threads
  std::condition_variable wakeCv_;
  bool woken_ = false;
  mutable uint64_t now_ = 1000;
  bool realClock_ = false;
  std::chrono::steady_clock::time_point realStart_;
  uint64_t realBase_ = 0;
  uint64_t wakeAt_ = UINT64_MAX;
  ILoopSink* loopSink_ = nullptr;
  int loopDepth_ = 0;
  std::vector<bool> quitRequested_;
  std::function<void()> idleHook_;
  IOffscreenRenderer* renderer_ = nullptr;

  std::map<NativeWindowId, HeadlessWindow> windows_;
  NativeWindowId nextWindow_ = 1;
  NativeWindowId capture_ = 0;
  std::map<TrayId, HeadlessTray> trays_;
  TrayId nextTray_ = 1;
  std::vector<std::string> fileAnswers_;
  std::vector<FileDialogParams> fileDialogs_;
  std::vector<std::string> fontFiles_;
  std::vector<FontSpec> fonts_;
  std::map<std::string, ImagePtr> images_;
  Rect workArea_{0, 0, 1920, 1040};
  int screenDpi_ = 96;
  Point cursor_;
};

}  // namespace ui::headless
