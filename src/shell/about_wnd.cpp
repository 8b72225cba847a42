#include "shell/about_wnd.h"

#include "ui/control.h"
#include "ui/resource_manager.h"

namespace shell {
namespace {

constexpr uint32_t kAboutTimer = 1;

}  // namespace

CAboutWnd::CAboutWnd(std::string version, int dpi)
    : CAuxWindow(dpi, "ABOUT_WND DPI SET ERROR"), version_(std::move(version)) {}

void CAboutWnd::InitWindow() {
  CAuxWindow::InitWindow();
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

void CAboutWnd::OnLanguageChanged() {
  FillVersionLine();
  CAuxWindow::OnLanguageChanged();
}

ui::LResult CAboutWnd::HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
  if (message == ui::kWmTimer && wParam == kAboutTimer) {
    ui::KillWindowTimer(GetHWND(), kAboutTimer);  // "homepage_btn" and the timer do nothing
    return 0;
  }
  return CAuxWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace shell
