// Windows: CWindowWnd wraps one native window of the backend and its message handling;
// WindowImplBase builds the window's controls from a layout file and routes notifications.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/backend.h"
#include "ui/dialog_builder.h"
#include "ui/message_loop.h"
#include "ui/notify_pump.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace ui {

// Style bits of Create (the subset with a meaning here).
enum WindowStyle : uint32_t {
  kWsPopup = 0x80000000,
  kWsChild = 0x40000000,
  kWsMinimize = 0x20000000,
  kWsVisible = 0x10000000,
  kWsCaption = 0x00C00000,
  kWsSysMenu = 0x00080000,
  kWsThickFrame = 0x00040000,
  kWsMinimizeBox = 0x00020000,
  kWsMaximizeBox = 0x00010000,
};
enum WindowExStyle : uint32_t {
  kWsExTopmost = 0x00000008,
  kWsExToolWindow = 0x00000080,
};

// Modal results.
enum DialogResult : int { kIdCancel = 0, kIdOk = 1 };

class CWindowWnd : public INativeWindowSink {
 public:
  CWindowWnd();
  ~CWindowWnd() override;
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  // The window class name ("MainWnd"); the automation channel names windows by it.
  virtual std::string GetWindowClassName() const = 0;

  // Creates the native window (client rectangle in screen pixels) and sends kWmCreate. With
  // kWsVisible it is shown. `parent` makes it an owned window (stays above, not top-level).
  WindowHandle Create(WindowHandle parent, std::string_view title, uint32_t style,
                      uint32_t exStyle, int x = 0, int y = 0, int cx = 0, int cy = 0);
  WindowHandle Create(WindowHandle parent, std::string_view title, uint32_t style,
                      uint32_t exStyle, const Rect& rc);
  WindowHandle GetHWND() const { return handle_; }
  NativeWindowId GetNativeId() const { return native_; }
  WindowHandle GetParentHWND() const { return parent_; }
  const std::string& GetTitle() const { return title_; }
  void SetTitle(std::string_view title);

  void ShowWindow(bool show = true, bool takeFocus = true);
  bool IsVisible() const;
  bool IsMinimized() const;
  // Shows the window and runs a nested loop until Close; returns Close's code. The owner is
  // disabled meanwhile.
  int ShowModal();
  bool IsModal() const { return modal_; }
  // Ends the window: kWmClose is posted; its default handling destroys the window (and ends a
  // modal loop with `code`).
  void Close(int code = kIdOk);
  // Destroys at once (kWmDestroy, then OnFinalMessage).
  void DestroyWindow();
  // Centres over the owner, or on the work area of its screen for a top-level window.
  void CenterWindow();
  void ResizeClient(int cx = -1, int cy = -1);
  void MoveWindow(const Rect& screenRect);
  Rect GetWindowRect() const;
  void SetIcon(const std::string& imagePath);
  void BringToFront();
  void SetTopmost(bool topmost);

  LResult SendMessage(uint32_t message, WParam wParam = 0, LParam lParam = 0);
  bool PostMessage(uint32_t message, WParam wParam = 0, LParam lParam = 0);

  // Every message of the window passes here (window thread). The default handles kWmClose
  // (destroys the window) and kWmSysCommand (minimise, maximise, restore, close).
  virtual LResult HandleMessage(uint32_t message, WParam wParam, LParam lParam);
  // Last call after kWmDestroy; the object may delete itself here.
  virtual void OnFinalMessage(WindowHandle window) { (void)window; }

  // For the message loop only: delivers one message (HandleMessage) and does the bookkeeping.
  LResult DispatchMessage(uint32_t message, WParam wParam, LParam lParam);
  bool IsBeingDestroyed() const { return destroying_; }

 protected:
  // The next destruction does not call OnFinalMessage (destructors use it).
  void SkipFinalMessage() { skipFinal_ = true; }

 public:

  // --- INativeWindowSink (the default hands input to nothing; WindowImplBase routes it)
  void OnNativePaint(IRender& render, const Rect& dirty) override;
  void OnNativeResize(Size clientSize) override;
  void OnNativeMouse(const MouseInput& input) override;
  void OnNativeKey(const KeyInput& input) override;
  void OnNativeActivate(bool active) override;
  void OnNativeCloseRequest() override;
  void OnNativeDpiChanged(int dpi) override;

 private:
  WindowHandle handle_ = kNullWindow;
  WindowHandle parent_ = kNullWindow;
  NativeWindowId native_ = 0;
  std::string title_;
  uint32_t style_ = 0;
  struct ModalState {
    bool ended = false;
    int result = kIdCancel;
  };
  bool modal_ = false;
  ModalState* modalState_ = nullptr;  // lives on ShowModal's stack
  int modalResult_ = kIdCancel;
  bool destroying_ = false;
  bool skipFinal_ = false;
};

// The usual window: its controls come from a layout file; its notifications go through the
// message map (CNotifyPump) and Notify; CreateControl builds custom classes for the builder.
class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IDialogBuilderCallback {
 public:
  WindowImplBase();
  ~WindowImplBase() override;

  // Layout file (relative to the skin folder, or a resource id of "res.xml" such as "XML_MAIN").
  virtual std::string GetSkinFile() = 0;
  // Sub-folder of the resource path the skin file lives in ("" = the resource path itself).
  virtual std::string GetSkinFolder() { return {}; }

  // After the controls are built and attached, before "windowinit".
  virtual void InitWindow() {}
  // Default: NotifyPump (the message map and virtual windows).
  void Notify(TNotifyUI& msg) override;
  // Default: nullptr (the builder then reports an unknown class).
  CControlUI* CreateControl(std::string_view className) override;
  // Default: kWmCreate builds the layout; the rest goes to CWindowWnd.
  LResult HandleMessage(uint32_t message, WParam wParam, LParam lParam) override;

  CPaintManagerUI& PaintManager() { return m_pm; }

  // --- INativeWindowSink: routed to the paint manager
  void OnNativePaint(IRender& render, const Rect& dirty) override;
  void OnNativeResize(Size clientSize) override;
  void OnNativeMouse(const MouseInput& input) override;
  void OnNativeKey(const KeyInput& input) override;
  void OnNativeActivate(bool active) override;
  void OnNativeDpiChanged(int dpi) override;

 protected:
  // kWmCreate: builds GetSkinFile into m_pm, takes the DPI of the owner window or of the screen
  // (a lower one when the layout's size would not fit the work area; SetDPI still changes it
  // later), calls InitWindow, posts "windowinit". Returns -1 when the layout cannot be built.
  virtual LResult OnCreate();

  CPaintManagerUI m_pm;
};

}  // namespace ui
