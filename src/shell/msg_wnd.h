// CMsgWnd and ShowMessageBox: the one modal message window, used for every confirmation and
// report. It runs in a nested loop of the toolkit: posted messages, tasks and timers go on being
// handled while it is open (device results keep arriving), only the owner's input is held.
#pragma once

#include <string>

#include "ui/window.h"

namespace shell {

// Which buttons the window offers.
enum MessageButtons : int {
  kMessageOk = 0,        // "confirm_btn" only
  kMessageOkCancel = 1,  // "confirm_btn" and "cancel_btn"
};

class CMsgWnd : public ui::WindowImplBase {
 public:
  CMsgWnd() = default;
  std::string GetWindowClassName() const override { return "MsgWnd"; }
  std::string GetSkinFile() override { return "XML_MSG"; }
  void InitWindow() override;
  void Notify(ui::TNotifyUI& msg) override;
  void OnNativeKey(const ui::KeyInput& input) override;
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override;
  // The window deletes itself once destroyed.
  void OnFinalMessage(ui::WindowHandle window) override;

  // A non-empty title goes into "MessageTitle"; a non-empty text into "MessageText", translated
  // exactly when textIsKey.
  void SetMessage(const std::string& title, const std::string& text, bool textIsKey);
  void SetButtons(int buttons);
  // One of 48, 72, 96, 120, 144, 168, 192 (another value gives 96); sizes the window to match.
  void SetDpi(int dpi);
  int Dpi() const { return dpi_; }

 private:
  int dpi_ = 96;
};

// Shows the message window owned by `owner` (kNullWindow: no owner), centred on it, and returns
// 1 for "confirm_btn" (or Enter) and 0 for "cancel_btn", "closebtn" (or Escape).
int ShowMessageBox(ui::WindowHandle owner, const std::string& title, const std::string& text,
                   int dpi, bool textIsKey, int buttons);

// Makes ShowMessageBox the message window of the editors (their link below this library).
void InstallMessageBox();

}  // namespace shell
