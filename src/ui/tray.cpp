/*
 * Keeps one backend tray icon and turns its clicks into a message posted to the target window. An
 * id of 0 means no icon, so deleting or changing the tip then leaves the backend alone.
 */
#include "ui/tray.h"

#include "ui/render_engine.h"

namespace ui {

CTrayIcon::~CTrayIcon() { DeleteTrayIcon(); }

bool CTrayIcon::CreateTrayIcon(WindowHandle target, const std::string& imagePath,
                               const std::string& tip, uint32_t message) {
  IBackend* backend = Backend();
  if (!backend) return false;
  DeleteTrayIcon();
  target_ = target;
  message_ = message;
  tip_ = tip;
  id_ = backend->CreateTrayIcon(CRenderEngine::ResolveImagePath(imagePath), tip, this);
  return id_ != 0;
}

void CTrayIcon::DeleteTrayIcon() {
  if (id_ == 0) return;
  if (Backend()) Backend()->RemoveTrayIcon(id_);
  id_ = 0;
}

void CTrayIcon::SetTooltipText(const std::string& tip) {
  tip_ = tip;
  if (id_ != 0 && Backend()) Backend()->SetTrayTip(id_, tip);
}

void CTrayIcon::OnTrayEvent(TrayEvent event) {
  // Any event other than a right button-up or a double-click is posted as a left button-up.
  LParam what = kWmLButtonUp;
  if (event == TrayEvent::kRightUp) what = kWmRButtonUp;
  else if (event == TrayEvent::kDoubleClick) what = kWmLButtonDblClk;
  PostMessage(target_, message_, 0, what);
}

}  // namespace ui
