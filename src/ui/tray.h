// CTrayIcon: the notification-area icon. Its clicks reach the target window as a posted message
// (kWmTrayIcon by default) with lParam kWmLButtonUp, kWmRButtonUp or kWmLButtonDblClk.
#pragma once

#include <string>

#include "ui/backend.h"
#include "ui/message_loop.h"

namespace ui {

class CTrayIcon : public ITraySink {
 public:
  CTrayIcon() = default;
  ~CTrayIcon() override;
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;

  // Image path relative to the resource path or absolute. False without a backend tray.
  bool CreateTrayIcon(WindowHandle target, const std::string& imagePath, const std::string& tip,
                      uint32_t message = kWmTrayIcon);
  void DeleteTrayIcon();
  void SetTooltipText(const std::string& tip);
  bool IsVisible() const { return id_ != 0; }
  const std::string& GetTooltipText() const { return tip_; }

  void OnTrayEvent(TrayEvent event) override;

 private:
  TrayId id_ = 0;
  WindowHandle target_ = kNullWindow;
  uint32_t message_ = kWmTrayIcon;
  std::string tip_;
};

}  // namespace ui
