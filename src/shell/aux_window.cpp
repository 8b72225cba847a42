/*
 * Shared behaviour of the shell's small windows, built on WindowImplBase. InitWindow looks up the
 * caption buttons by name and applies the checked DPI. Notify turns clicks on those buttons into
 * OnCloseButton or system commands. HandleMessage handles the system close, the language-change
 * message and DPI changes itself, and passes everything else to the base class.
 */
#include "shell/aux_window.h"

#include "plat/debug_log.h"
#include "shell/shell_messages.h"
#include "ui/control.h"
#include "ui/dpi.h"

namespace shell {

int CheckedWindowDpi(int dpi, const char* errorText) {
  // Any unsupported value becomes 96, with errorText written to the debug log.
  if (ui::CDPI::IsSupportedDpi(dpi)) return dpi;
  plat::DebugLog("%s\n", errorText);
  return 96;
}

CAuxWindow::CAuxWindow(int dpi, const char* dpiErrorText)
    : dpi_(CheckedWindowDpi(dpi, dpiErrorText)), dpiErrorText_(dpiErrorText) {}

void CAuxWindow::InitWindow() {
  closeBtn_ = m_pm.FindControl("closebtn");
  maxBtn_ = m_pm.FindControl("maxbtn");
  restoreBtn_ = m_pm.FindControl("restorebtn");
  minBtn_ = m_pm.FindControl("minbtn");
  menuBtn_ = m_pm.FindControl("menubtn");
  // The DPI is set only when it differs from what the paint manager already has.
  if (dpi_ != m_pm.GetDPI()) m_pm.SetDPI(dpi_);
}

void CAuxWindow::Notify(ui::TNotifyUI& msg) {
  if (msg.Is(ui::NotifyType::kClick) && msg.pSender != nullptr) {
    if (msg.pSender == closeBtn_) {
      OnCloseButton();
    } else if (msg.pSender == minBtn_) {
      SendMessage(ui::kWmSysCommand, ui::kScMinimize);
    } else if (msg.pSender == maxBtn_) {
      SendMessage(ui::kWmSysCommand, ui::kScMaximize);
    } else if (msg.pSender == restoreBtn_) {
      SendMessage(ui::kWmSysCommand, ui::kScRestore);
    }
  }
  // The base Notify runs for every notification, including the caption clicks handled above.
  WindowImplBase::Notify(msg);
}

void CAuxWindow::OnNativeCloseRequest() {
  // Routing through the system close command makes a window-manager close run OnSystemClose, as
  // HandleMessage does for that command.
  SendMessage(ui::kWmSysCommand, ui::kScClose);
}

void CAuxWindow::OnLanguageChanged() {
  m_pm.NeedUpdate();
  m_pm.Invalidate();
}

ui::LResult CAuxWindow::HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
  switch (message) {
    case ui::kWmSysCommand:
      // The low four bits of the command are masked off before comparing.
      if ((wParam & 0xFFF0) == ui::kScClose) {
        // This window only: the program and its other windows go on.
        OnSystemClose();
        Close(ui::kIdCancel);
        return 0;
      }
      break;
    case kMsgLanguageChanged:
      OnLanguageChanged();
      return 0;
    case ui::kWmDpiChanged:
      // The new DPI is taken from the low 16 bits of wParam and checked like the starting one.
      dpi_ = CheckedWindowDpi(static_cast<int>(wParam & 0xFFFF), dpiErrorText_);
      m_pm.SetDPI(dpi_);
      return 0;
    default:
      break;
  }
  return WindowImplBase::HandleMessage(message, wParam, lParam);
}

}  // namespace shell
