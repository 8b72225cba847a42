#include "shell/msg_wnd.h"

#include "editors/message_link.h"
#include "plat/debug_log.h"
#include "ui/control.h"
#include "ui/dpi.h"

namespace shell {
namespace {

constexpr char kTitle[] = "MessageTitle";
constexpr char kText[] = "MessageText";
constexpr char kConfirm[] = "confirm_btn";
constexpr char kCancel[] = "cancel_btn";
constexpr char kClose[] = "closebtn";

}  // namespace

void CMsgWnd::InitWindow() {
  // The caption buttons other than "closebtn" have nothing to do in this window.
  SetButtons(kMessageOk);
}

void CMsgWnd::SetMessage(const std::string& title, const std::string& text, bool textIsKey) {
  if (ui::CControlUI* label = m_pm.FindControl(kTitle); label && !title.empty()) {
    label->SetText(title);
  }
  if (ui::CControlUI* label = m_pm.FindControl(kText); label && !text.empty()) {
    label->SetResourceText(textIsKey);
    label->SetText(text);
  }
}

void CMsgWnd::SetButtons(int buttons) {
  if (ui::CControlUI* confirm = m_pm.FindControl(kConfirm)) confirm->SetVisible(true);
  if (ui::CControlUI* cancel = m_pm.FindControl(kCancel)) {
    cancel->SetVisible(buttons == kMessageOkCancel);
  }
}

void CMsgWnd::SetDpi(int dpi) {
  if (!ui::CDPI::IsSupportedDpi(dpi)) {
    plat::DebugLogText("MSG_WND DPI SET ERROR\n");
    dpi = 96;
  }
  dpi_ = dpi;
  m_pm.SetDPI(dpi);
  const ui::Size size = m_pm.GetInitSize();
  ResizeClient(m_pm.GetDPIObj()->Scale(size.cx), m_pm.GetDPIObj()->Scale(size.cy));
}

void CMsgWnd::Notify(ui::TNotifyUI& msg) {
  if (msg.Is(ui::NotifyType::kClick) && msg.pSender != nullptr) {
    const std::string& name = msg.pSender->GetName();
    if (name == kConfirm) {
      Close(ui::kIdOk);
      return;
    }
    if (name == kCancel || name == kClose) {
      Close(ui::kIdCancel);
      return;
    }
  }
  WindowImplBase::Notify(msg);
}

void CMsgWnd::OnNativeKey(const ui::KeyInput& input) {
  if (input.kind == ui::KeyInput::Kind::kDown && input.key == ui::kKeyReturn) {
    Close(ui::kIdOk);
    return;
  }
  if (input.kind == ui::KeyInput::Kind::kDown && input.key == ui::kKeyEscape) {
    Close(ui::kIdCancel);
    return;
  }
  WindowImplBase::OnNativeKey(input);
}

ui::LResult CMsgWnd::HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
  if (message == ui::kWmDpiChanged) {
    SetDpi(static_cast<int>(wParam & 0xFFFF));
    return 0;
  }
  return WindowImplBase::HandleMessage(message, wParam, lParam);
}

void CMsgWnd::OnFinalMessage(ui::WindowHandle window) {
  WindowImplBase::OnFinalMessage(window);
  delete this;
}

int ShowMessageBox(ui::WindowHandle owner, const std::string& title, const std::string& text,
                   int dpi, bool textIsKey, int buttons) {
  auto* window = new CMsgWnd();
  // An owned window stays off the task bar already; the tool-window style would make it a
  // pop-up of the toolkit (a drop list or menu that closes when it loses the focus).
  if (window->Create(owner, "msgwnd", ui::kWsPopup, 0) == ui::kNullWindow) {
    delete window;
    return ui::kIdCancel;
  }
  window->SetMessage(title, text, textIsKey);
  window->SetButtons(buttons);
  window->SetDpi(dpi);
  window->CenterWindow();
  // The window deletes itself when the modal loop has destroyed it.
  return window->ShowModal();
}

void InstallMessageBox() { editors::SetMessageBoxHandler(ShowMessageBox); }

}  // namespace shell
