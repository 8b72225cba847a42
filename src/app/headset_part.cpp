#include "app/headset_part.h"

#include "app/main_wnd.h"
#include "devices/headset_device.h"
#include "shell/msg_wnd.h"

namespace app {

namespace {
// "The name must not be empty, or it could not be saved."
constexpr char kCurveNotSaved[] = "message_text_5";

HeadsetMessageSink& Sink() {
  static HeadsetMessageSink sink;
  return sink;
}
}  // namespace

void SetHeadsetMessageSink(HeadsetMessageSink sink) { Sink() = std::move(sink); }

void ShowHeadsetMessage(CMainWnd& wnd, const std::string& key) {
  if (Sink()) {
    Sink()(wnd, key);
    return;
  }
  shell::ShowMessageBox(wnd.GetHWND(), std::string(), key, wnd.ChosenDpi(), true, shell::kMessageOk);
}

bool HeadsetPart::OnNotify(CMainWnd& wnd, ui::TNotifyUI& msg, devices::CTarvolenUSBDevice* device) {
  auto* headset = dynamic_cast<devices::CTarvolenZU6533Device*>(device);
  if (headset == nullptr) return false;
  int32_t saveResult = devices::kSaveCurveDone;
  if (!headset->RouteAudioNotify(msg, &saveResult)) return false;
  // A duplicate name, a full list, or no name with no curve chosen: the curve was not saved.
  if (saveResult != devices::kSaveCurveDone) ShowHeadsetMessage(wnd, kCurveNotSaved);
  return true;
}

}  // namespace app
