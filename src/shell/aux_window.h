// What the settings and about windows share (and any other small modal window of the shell):
// the caption buttons ("closebtn", "minbtn", "maxbtn", "restorebtn"; "menubtn" does nothing),
// the DPI they keep, a close from the window manager or the system close command that ends
// this window only, and a repaint and relayout when the language changes (message 3089).
#pragma once

#include <string>

#include "ui/window.h"

namespace shell {

// The window's DPI: one of 48, 72, 96, 120, 144, 168, 192, else 96 with the debug line.
int CheckedWindowDpi(int dpi, const char* errorText);

class CAuxWindow : public ui::WindowImplBase {
 public:
  // The window manager's close: the system close command.
  void OnNativeCloseRequest() override;
  int Dpi() const { return dpi_; }

 protected:
  CAuxWindow(int dpi, const char* dpiErrorText);

  // Finds the caption buttons and applies the DPI; windows that override it call it first.
  void InitWindow() override;
  // The caption buttons' clicks; then the message map.
  void Notify(ui::TNotifyUI& msg) override;
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override;

  // The close button (default: close with "cancel").
  virtual void OnCloseButton() { Close(ui::kIdCancel); }
  // Before the system close ends the window.
  virtual void OnSystemClose() {}
  // Message 3089; the default relayouts and repaints.
  virtual void OnLanguageChanged();

  ui::CControlUI* closeBtn_ = nullptr;
  ui::CControlUI* maxBtn_ = nullptr;
  ui::CControlUI* restoreBtn_ = nullptr;
  ui::CControlUI* minBtn_ = nullptr;
  ui::CControlUI* menuBtn_ = nullptr;

 private:
  int dpi_ = 96;
  const char* dpiErrorText_;
};

}  // namespace shell
