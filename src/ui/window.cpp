/*
 * Wraps one backend native window. Create registers a handle with the loop core, makes the native
 * window, reports its size and sends kWmCreate. DestroyWindow undoes these steps in reverse order
 * and then calls OnFinalMessage. Messages reach HandleMessage through DispatchMessage, and backend
 * callbacks arrive on the INativeWindowSink methods. ShowModal runs nested loops until
 * DestroyWindow marks the ModalState on its stack as ended. WindowImplBase builds its controls
 * from a layout file on kWmCreate and hands paint, size, mouse, key and DPI input to its paint
 * manager.
 */
#include "ui/window.h"

#include "plat/debug_log.h"
#include "ui/control.h"
#include "ui/key_capture.h"
#include "ui/message_loop_core.h"
#include "ui/render_engine.h"

namespace ui {

// --- CWindowWnd

CWindowWnd::CWindowWnd() = default;

// A live window is destroyed without OnFinalMessage, because that call may delete the object that
// is already being destroyed; destroying_ prevents a second pass.
CWindowWnd::~CWindowWnd() {
  if (handle_ != kNullWindow && !destroying_) {
    skipFinal_ = true;
    DestroyWindow();
  }
}

WindowHandle CWindowWnd::Create(WindowHandle parent, std::string_view title, uint32_t style,
                                 uint32_t exStyle, int x, int y, int cx, int cy) {
  return Create(parent, title, style, exStyle, Rect{x, y, x + cx, y + cy});
}

WindowHandle CWindowWnd::Create(WindowHandle parent, std::string_view title, uint32_t style,
                                 uint32_t exStyle, const Rect& rc) {
  IBackend* backend = Backend();
  // A second Create on a live window returns the existing handle and changes nothing.
  if (handle_ != kNullWindow) return handle_;
  if (!backend) {
    plat::DebugLog("ui: window created without a backend\n");
    return kNullWindow;
  }
  parent_ = parent;
  title_ = std::string(title);
  style_ = style;
  bool popup = (exStyle & kWsExToolWindow) != 0;
  LoopCore& core = LoopCore::Instance();
  // The handle is registered before the native window exists, so a failed native creation must
  // unregister it again.
  handle_ = core.RegisterWindow(this, parent, popup);
  destroying_ = false;
  CWindowWnd* owner = WindowFromHandle(parent);
  NativeWindowParams params;
  params.owner = owner ? owner->native_ : 0;
  params.title = title_;
  params.className = GetWindowClassName();
  params.bounds = rc;
  params.popup = popup;
  params.topmost = (exStyle & kWsExTopmost) != 0;
  params.resizable = (style & kWsThickFrame) != 0;
  native_ = backend->CreateNativeWindow(params, this);
  if (!native_) {
    core.UnregisterWindow(handle_);
    handle_ = kNullWindow;
    return kNullWindow;
  }
  // The size is reported before kWmCreate, so a subclass that builds its contents there already
  // knows the client size.
  OnNativeResize(Size{rc.Width(), rc.Height()});
  // A -1 from kWmCreate destroys the window without OnFinalMessage and returns kNullWindow;
  // skipFinal_ is then reset so a later destroy delivers OnFinalMessage again.
  if (DispatchMessage(kWmCreate, 0, 0) == -1) {
    skipFinal_ = true;
    DestroyWindow();
    skipFinal_ = false;
    return kNullWindow;
  }
  if (style & kWsVisible) ShowWindow(true);
  return handle_;
}

void CWindowWnd::SetTitle(std::string_view title) {
  title_ = std::string(title);
  if (native_ && Backend()) Backend()->SetNativeTitle(native_, title_);
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
  if (!native_ || !Backend()) return;
  Backend()->ShowNativeWindow(native_, show ? (takeFocus ? ShowCommand::kShow
                                                         : ShowCommand::kShowNoActivate)
                                            : ShowCommand::kHide);
}

bool CWindowWnd::IsVisible() const {
  return native_ && Backend() && Backend()->IsNativeWindowVisible(native_);
}

bool CWindowWnd::IsMinimized() const {
  return native_ && Backend() && Backend()->IsNativeWindowMinimized(native_);
}

int CWindowWnd::ShowModal() {
  if (handle_ == kNullWindow || !Backend()) return -1;
  ModalState state;
  // DestroyWindow fills this stack state and clears the pointer when the window goes, which is
  // what ends the loop below.
  modalState_ = &state;
  modal_ = true;
  WindowHandle ownerHandle = parent_;
  if (CWindowWnd* owner = WindowFromHandle(ownerHandle)) {
    Backend()->SetNativeEnabled(owner->native_, false);
  }
  ShowWindow(true, true);
  LoopCore& core = LoopCore::Instance();
  while (!state.ended && !core.QuitRequested()) core.RunNested();
  // `this` may be gone now (OnFinalMessage may delete the window): only locals from here.
  if (CWindowWnd* owner = WindowFromHandle(ownerHandle)) {
    if (Backend()) {
      Backend()->SetNativeEnabled(owner->native_, true);
      Backend()->BringToFront(owner->native_);
    }
  }
  if (!state.ended) {
    // The loop was quit while the window was still open: it ends with "cancel".
    modalState_ = nullptr;
    return kIdCancel;
  }
  return state.result;
}

void CWindowWnd::Close(int code) {
  if (handle_ == kNullWindow) return;
  // The code is kept so DestroyWindow can hand it to a running ShowModal; if posting fails, the
  // window is destroyed at once.
  modalResult_ = code;
  if (!PostMessage(kWmClose, static_cast<WParam>(code), 0)) DestroyWindow();
}

void CWindowWnd::DestroyWindow() {
  // This guard makes a destroy started from inside a kWmDestroy handler or from OnFinalMessage
  // return at once.
  if (handle_ == kNullWindow || destroying_) return;
  destroying_ = true;
  WindowHandle handle = handle_;
  LoopCore& core = LoopCore::Instance();
  core.MarkDestroying(handle);
  // kWmDestroy is handled while the native window and the handle still exist; only after that is
  // the native window removed and the handle unregistered.
  DispatchMessage(kWmDestroy, 0, 0);
  if (native_ && Backend()) Backend()->DestroyNativeWindow(native_);
  native_ = 0;
  core.UnregisterWindow(handle);
  handle_ = kNullWindow;
  // A modal window ends its loop here. The result is Close's code, or kIdCancel if Close was never
  // called, and the innermost nested loop is told to quit.
  if (modalState_) {
    modalState_->ended = true;
    modalState_->result = modalResult_;
    modalState_ = nullptr;
    modal_ = false;
    core.QuitInnermost();
  }
  // OnFinalMessage comes last because it may delete this object; it receives the saved handle
  // because handle_ is already cleared.
  if (!skipFinal_) OnFinalMessage(handle);
}

Rect CWindowWnd::GetWindowRect() const {
  return native_ && Backend() ? Backend()->GetNativeBounds(native_) : Rect{};
}

void CWindowWnd::MoveWindow(const Rect& screenRect) {
  if (!native_ || !Backend()) return;
  Backend()->SetNativeBounds(native_, screenRect);
  OnNativeResize(Size{screenRect.Width(), screenRect.Height()});
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  Rect rc = GetWindowRect();
  // A negative size keeps that side as it is, so ResizeClient(400) changes only the width.
  if (cx >= 0) rc.right = rc.left + cx;
  if (cy >= 0) rc.bottom = rc.top + cy;
  MoveWindow(rc);
}

void CWindowWnd::CenterWindow() {
  if (!native_ || !Backend()) return;
  Rect rc = GetWindowRect();
  Rect area = Backend()->WorkArea(native_);
  // A visible owner that is not minimised replaces the work area as the area to centre on.
  if (CWindowWnd* owner = WindowFromHandle(parent_)) {
    if (owner->IsVisible() && !owner->IsMinimized()) area = owner->GetWindowRect();
  }
  // Example: area {0,0,1920,1080} and an 800x600 window give x 560 and y 240.
  int x = area.left + (area.Width() - rc.Width()) / 2;
  int y = area.top + (area.Height() - rc.Height()) / 2;
  MoveWindow(Rect{x, y, x + rc.Width(), y + rc.Height()});
}

void CWindowWnd::SetIcon(const std::string& imagePath) {
  if (native_ && Backend()) Backend()->SetNativeIcon(native_, CRenderEngine::ResolveImagePath(imagePath));
}

void CWindowWnd::BringToFront() {
  if (native_ && Backend()) Backend()->BringToFront(native_);
}

void CWindowWnd::SetTopmost(bool topmost) {
  if (native_ && Backend()) Backend()->SetTopmost(native_, topmost);
}

LResult CWindowWnd::SendMessage(uint32_t message, WParam wParam, LParam lParam) {
  return ui::SendMessage(handle_, message, wParam, lParam);
}

bool CWindowWnd::PostMessage(uint32_t message, WParam wParam, LParam lParam) {
  return ui::PostMessage(handle_, message, wParam, lParam);
}

LResult CWindowWnd::HandleMessage(uint32_t message, WParam wParam, LParam lParam) {
  (void)lParam;
  IBackend* backend = Backend();
  switch (message) {
    case kWmClose:
      DestroyWindow();
      return 0;
    case kWmSysCommand:
      if (!backend || !native_) return 0;
      switch (static_cast<uint32_t>(wParam & 0xFFF0)) {
        case kScMinimize: backend->ShowNativeWindow(native_, ShowCommand::kMinimize); break;
        case kScMaximize: backend->ShowNativeWindow(native_, ShowCommand::kMaximize); break;
        case kScRestore: backend->ShowNativeWindow(native_, ShowCommand::kRestore); break;
        // Close from the system menu uses kIdCancel, so a modal caller sees a cancel.
        case kScClose: Close(kIdCancel); break;
        default: break;
      }
      return 0;
    default:
      return 0;
  }
}

LResult CWindowWnd::DispatchMessage(uint32_t message, WParam wParam, LParam lParam) {
  return HandleMessage(message, wParam, lParam);
}

void CWindowWnd::OnNativePaint(IRender&, const Rect&) {}
void CWindowWnd::OnNativeResize(Size) {}
void CWindowWnd::OnNativeMouse(const MouseInput&) {}
void CWindowWnd::OnNativeKey(const KeyInput&) {}
void CWindowWnd::OnNativeActivate(bool active) { DispatchMessage(kWmActivate, active ? 1 : 0, 0); }
void CWindowWnd::OnNativeCloseRequest() {
  // A close request from the backend is posted as kWmClose with kIdCancel, so a HandleMessage
  // override can handle it without destroying; if posting fails, the window is destroyed at once.
  if (!PostMessage(kWmClose, kIdCancel, 0)) DestroyWindow();
}
void CWindowWnd::OnNativeDpiChanged(int dpi) {
  // The DPI's low 16 bits go into both halves of wParam; for example, 144 gives 0x00900090.
  WParam both = static_cast<WParam>((dpi & 0xFFFF) | ((dpi & 0xFFFF) << 16));
  DispatchMessage(kWmDpiChanged, both, 0);
}

// --- WindowImplBase

namespace {

// The DPI a new window starts with: its owner's, or the screen's as the backend reports it; a
// window whose layout size would not fit the work area at that DPI steps down (not below 96).
int InitialDpi(WindowHandle owner, NativeWindowId native, Size layoutSize) {
  // The DPI of an owner built from a layout is used as it is, without the fit check.
  if (auto* built = dynamic_cast<WindowImplBase*>(WindowFromHandle(owner))) {
    return built->PaintManager().GetDPI();
  }
  IBackend* backend = Backend();
  if (!backend) return 96;
  int dpi = backend->ScreenDpi();
  if (!CDPI::IsSupportedDpi(dpi)) return 96;
  const Rect area = backend->WorkArea(native);
  // With no work area or no layout size there is nothing to fit, so the screen DPI stays.
  if (area.IsEmpty() || layoutSize.cx <= 0 || layoutSize.cy <= 0) return dpi;
  // The DPI steps down through the listed values, skipping those above the screen DPI, until the
  // scaled layout fits the work area. 96 is kept even if the layout still does not fit.
  for (int lower : {192, 168, 144, 120, 96}) {
    if (lower > dpi) continue;
    dpi = lower;
    CDPI scale;
    scale.SetDPI(dpi);
    if (scale.Scale(layoutSize.cx) <= area.Width() && scale.Scale(layoutSize.cy) <= area.Height()) {
      break;
    }
  }
  return dpi;
}

}  // namespace

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() {
  // Destroy while the paint manager still exists; the final message is not delivered from here.
  if (GetHWND() != kNullWindow && !IsBeingDestroyed()) {
    SkipFinalMessage();
    DestroyWindow();
  }
}

void WindowImplBase::Notify(TNotifyUI& msg) { NotifyPump(msg); }

CControlUI* WindowImplBase::CreateControl(std::string_view) { return nullptr; }

LResult WindowImplBase::OnCreate() {
  // Init and AddNotifier run before the skin check, so a window without a layout file still has a
  // working paint manager and returns 0.
  m_pm.Init(this, GetWindowClassName());
  m_pm.AddNotifier(this);
  std::string skin = GetSkinFile();
  if (skin.empty()) return 0;
  std::string folder = GetSkinFolder();
  std::string file = folder.empty() ? skin : folder + "/" + skin;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(file, this, &m_pm);
  if (!root) {
    plat::DebugLog("ui: window %s: layout %s could not be built\n",
                   GetWindowClassName().c_str(), file.c_str());
    // This -1 makes Create destroy the window and return kNullWindow.
    return -1;
  }
  m_pm.AttachDialog(root);
  Size init = m_pm.GetInitSize();
  const int dpi = InitialDpi(GetParentHWND(), GetNativeId(), init);
  // The DPI is settled before the resize, so the initial size is scaled by the final DPI.
  if (dpi != m_pm.GetDPI()) m_pm.SetDPI(dpi);
  if (init.cx > 0 && init.cy > 0) {
    ResizeClient(m_pm.GetDPIObj()->Scale(init.cx), m_pm.GetDPIObj()->Scale(init.cy));
  }
  InitWindow();
  m_pm.SendNotify(m_pm.GetRoot(), NotifyType::kWindowInit, 0, 0, true);
  return 0;
}

LResult WindowImplBase::HandleMessage(uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kWmCreate:
      return OnCreate();
    case kWmDestroy:
      // Timers are removed while the paint manager still exists; kWmDestroy is not passed on to
      // CWindowWnd.
      m_pm.RemoveAllTimers();
      return 0;
    case kWmDpiChanged:
      m_pm.SetDPI(static_cast<int>(wParam & 0xFFFF));
      return 0;
    default:
      return CWindowWnd::HandleMessage(message, wParam, lParam);
  }
}

void WindowImplBase::OnNativePaint(IRender& render, const Rect& dirty) { m_pm.Paint(render, dirty); }
void WindowImplBase::OnNativeResize(Size clientSize) { m_pm.SetClientSize(clientSize); }
void WindowImplBase::OnNativeMouse(const MouseInput& input) {
  // For the capture check the point is offset by the window rectangle's top-left corner, while the
  // paint manager receives the input unchanged.
  const Rect client = GetWindowRect();
  ObserveMouseForCapture(input, Point{client.left + input.pt.x, client.top + input.pt.y});
  m_pm.HandleMouse(input);
}
void WindowImplBase::OnNativeKey(const KeyInput& input) {
  if (OfferKeyToCapture(input)) return;
  m_pm.HandleKey(input);
}
void WindowImplBase::OnNativeActivate(bool active) {
  // The paint manager learns of a deactivation before kWmActivate is dispatched.
  if (!active) m_pm.HandleDeactivate();
  CWindowWnd::OnNativeActivate(active);
}
void WindowImplBase::OnNativeDpiChanged(int dpi) { CWindowWnd::OnNativeDpiChanged(dpi); }

}  // namespace ui
