#include "shell/about_wnd.h"

#include "shell/set_wnd.h"
#include "shell/shell_messages.h"
#include "ui/control.h"
#include "ui/resource_manager.h"

namespace shell {
namespace {

constexpr uint32_t kAboutTimer = 1;

}  // namespace

CAboutWnd::CAboutWnd(std::string version, int dpi)
    : version_(std::move(version)), dpi_(CheckedWindowDpi(dpi, "ABOUT_WND DPI SET ERROR")) {}

void CAboutWnd::InitWindow() {
  if (dpi_ != m_pm.GetDPI()) m_pm.SetDPI(dpi_);
  FillVersionLine();
}

void CAboutWnd::FillVersionLine() {
  // A plain text built from the translated label and the version, so it follows the language
  // only when rebuilt (on message 3089).
  if (ui::CControlUI* label = m_pm.FindControl("software_ver_label")) {
    label->SetResourceText(false);
    label->SetText(ui::CResourceManager::GetInstance()->GetText("software_rev_text") +
                   version_);
  }
}

std::string CAboutWnd::VersionLine() const {
  ui::CControlUI* label = const_cast<ui::CPaintManagerUI&>(m_pm).FindControl("software_ver_label");
  return label != nullptr ? label->GetText() : std::string();
}

void CAboutWnd::Notify(ui::TNotifyUI& msg) {
  if (msg.Is(ui::NotifyType::kClick) && msg.pSender != nullptr) {
    const std::string& name = msg.pSender->GetName();
    if (name == "closebtn") {
      Close(ui::kIdCancel);
    } else if (name == "minbtn") {
      SendMessage(ui::kWmSysCommand, ui::kScMinimize);
    } else if (name == "maxbtn") {
      SendMessage(ui::kWmSysCommand, ui::kScMaximize);
    } else if (name == "restorebtn") {
      SendMessage(ui::kWmSysCommand, ui::kScRestore);
    }
    // "menubtn" and "homepage_btn" have no action.
  }
  WindowImplBase::Notify(msg);
}

void CAboutWnd::OnNativeCloseRequest() {
  SendMessage(ui::kWmSysCommand, ui::kScClose);
}

ui::LResult CAboutWnd::HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
  switch (message) {
    case ui::kWmSysCommand:
      if ((wParam & 0xFFF0) == ui::kScClose) {
        Close(ui::kIdCancel);  // this window only; the program goes on
        return 0;
      }
      break;
    case kMsgLanguageChanged:
      FillVersionLine();
      m_pm.NeedUpdate();
      m_pm.Invalidate();
      return 0;
    case ui::kWmTimer:
      if (wParam == kAboutTimer) ui::KillWindowTimer(GetHWND(), kAboutTimer);
      return 0;
    case ui::kWmDpiChanged:
      dpi_ = CheckedWindowDpi(static_cast<int>(wParam & 0xFFFF), "ABOUT_WND DPI SET ERROR");
      m_pm.SetDPI(dpi_);
      return 0;
    default:
      break;
  }
  return WindowImplBase::HandleMessage(message, wParam, lParam);
}

}  // namespace shell
