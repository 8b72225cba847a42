/*
 * Shows the skin drop-down and turns clicks on its buttons into skin changes. Notify goes by the
 * clicked control's name. Picture and reset buttons broadcast a picture through the process-wide
 * SkinBroadcaster and store it with RememberPicture. Colour buttons broadcast the button's
 * background colour, and the custom button runs a file dialog and broadcasts its answer. The frame
 * closes itself when it loses activation, except while that dialog is open, and deletes itself in
 * OnFinalMessage, so it has to be created with new.
 */
#include "shell/skin_frame.h"

#include <algorithm>

#include "plat/debug_log.h"
#include "plat/ini_file.h"
#include "plat/paths.h"
#include "ui/button.h"
#include "ui/container.h"

namespace shell {
namespace {

constexpr char kSkinSection[] = "SKINIMAGE";

// A function-local static, so the chooser exists on first use. It starts empty, and
// ChooseCustomPicture then falls back to PickPictureFile.
std::function<std::string(ui::NativeWindowId)>& PictureChooser() {
  static std::function<std::string(ui::NativeWindowId)> chooser;
  return chooser;
}

// Returns an empty string when there is no backend or PickFile reports no choice;
// ChooseCustomPicture treats that as nothing chosen.
std::string PickPictureFile(ui::NativeWindowId owner) {
  ui::IBackend* backend = ui::Backend();
  if (backend == nullptr) return {};
  ui::FileDialogParams params;
  params.defaultExt = "png";
  params.fileName = "*.png";
  params.filters = {{"(*.png)", "*.png"}, {"(*.*)", "*.*"}};
  std::string path;
  return backend->PickFile(owner, params, &path) ? path : std::string();
}

// Reads the file, sets FLAGS and IMAGE in the SKINIMAGE section and writes it back. A failed write
// is only logged, and the broadcast already made stands.
void RememberPicture(const char* flags, const std::string& picture) {
  const std::string path = SkinSettingsPath();
  plat::IniFile ini = plat::IniFile::Read(path);
  ini.Set(kSkinSection, "FLAGS", flags);
  ini.Set(kSkinSection, "IMAGE", picture);
  if (!ini.Write(path)) plat::DebugLog("%s could not be written\n", path.c_str());
}

}  // namespace

SkinBroadcaster& SkinBroadcaster::Instance() {
  static SkinBroadcaster broadcaster;
  return broadcaster;
}

void SkinBroadcaster::AddReceiver(ISkinReceiver* receiver) {
  if (std::find(receivers_.begin(), receivers_.end(), receiver) == receivers_.end())
    receivers_.push_back(receiver);
}

void SkinBroadcaster::RemoveReceiver(ISkinReceiver* receiver) {
  receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), receiver), receivers_.end());
}

void SkinBroadcaster::Broadcast(const SkinChangedParam& param) {
  // Looping over the copy keeps the loop valid when a Receive call adds or removes a receiver,
  // which would otherwise invalidate the iterators of receivers_.
  const std::vector<ISkinReceiver*> receivers = receivers_;  // a receiver may remove itself
  for (ISkinReceiver* receiver : receivers) receiver->Receive(param);
}

std::string SkinSettingsPath() {
  return plat::UserDataRoot() + "main.ini";
}

void CSkinFrame::SetPictureChooser(std::function<std::string(ui::NativeWindowId)> chooser) {
  PictureChooser() = std::move(chooser);
}

CSkinFrame::CSkinFrame(ui::WindowImplBase& owner, ui::CControlUI* skinButton) {
  // A drop-down: a popup of the owner (no frame, not in the task bar).
  if (Create(owner.GetHWND(), "", ui::kWsPopup, ui::kWsExTopmost | ui::kWsExToolWindow) ==
      ui::kNullWindow) {
    return;
  }
  SetIcon("common/app_icon.png");
  // Below the button, right edges aligned, in screen coordinates.
  const ui::Rect frame = GetWindowRect();
  const ui::Rect ownerRect = owner.GetWindowRect();
  const ui::Rect button = skinButton != nullptr ? skinButton->GetPos() : ui::Rect{};
  // The button's position is taken as relative to the owner's window. With the owner at left 100
  // and button.right 400, right is 500, and a 150-wide frame spans 350 to 500. Without a button
  // the rect is empty, and the frame's right edge sits at the owner's left.
  const int right = ownerRect.left + button.right;
  const int top = ownerRect.top + button.bottom;
  MoveWindow(ui::Rect{right - frame.Width(), top, right, top + frame.Height()});
  ShowWindow(true, true);
}

void CSkinFrame::Notify(ui::TNotifyUI& msg) {
  if (msg.Is(ui::NotifyType::kClick) && msg.pSender != nullptr) {
    const std::string& name = msg.pSender->GetName();
    if (name == "skin_image_btn") {
      const std::string picture = msg.pSender->GetUserData();
      SkinBroadcaster::Instance().Broadcast({false, 0, picture});
      RememberPicture("1", picture);
    } else if (name == "skin_color_btn") {
      SkinBroadcaster::Instance().Broadcast({true, msg.pSender->GetBkColor(), {}});
    } else if (name == "skin_color" || name == "skin_image") {
      // skin_color selects tab 1 and skin_image selects tab 0. Nothing happens if the layout has
      // no CTabLayoutUI named skin_tab.
      if (auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(m_pm.FindControl("skin_tab")))
        tabs->SelectItem(name == "skin_color" ? 1 : 0);
    } else if (name == "skin_reset") {
      SkinBroadcaster::Instance().Broadcast({false, 0, kDefaultBackground});
      RememberPicture("0", kDefaultBackground);
    } else if (name == "skin_Custom") {
      ChooseCustomPicture();
    }
  }
  // Every notification, handled or not, also goes to the base class.
  WindowImplBase::Notify(msg);
}

void CSkinFrame::ChooseCustomPicture() {
  // The dialog takes the focus; the frame stays until it is answered.
  choosing_ = true;
  const std::string path = PictureChooser() ? PictureChooser()(GetNativeId())
                                            : PickPictureFile(GetNativeId());
  choosing_ = false;
  if (!path.empty()) SkinBroadcaster::Instance().Broadcast({false, 0, path});
  // The frame closes with kIdOk even when the dialog returned no path.
  Close(ui::kIdOk);
}

void CSkinFrame::OnNativeActivate(bool active) {
  WindowImplBase::OnNativeActivate(active);
  // choosing_ stops the file dialog, which takes the activation, from closing the frame while
  // ChooseCustomPicture is still running on it.
  if (!active && !choosing_) Close(ui::kIdCancel);
}

void CSkinFrame::OnNativeCloseRequest() {
  Close(ui::kIdCancel);
}

void CSkinFrame::OnFinalMessage(ui::WindowHandle window) {
  (void)window;
  // The frame owns itself, so nothing else may delete it or use it after this call.
  delete this;
}

}  // namespace shell
