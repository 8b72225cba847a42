#include "app/headset_part.h"

#include "devices/headset_device.h"
#include "plat/debug_log.h"

namespace app {

namespace {
constexpr char kDuplicateCurveName[] = "message_text_5";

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
  plat::DebugLog("headset message %s\n", key.c_str());
}

bool HeadsetPart::OnNotify(CMainWnd& wnd, ui::TNotifyUI& msg, devices::CTarvolenUSBDevice* device) {
  auto* headset = dynamic_cast<devices::CTarvolenZU6533Device*>(device);
  if (headset == nullptr) return false;
  int32_t saveResult = devices::kSaveCurveDone;
  if (!headset->RouteAudioNotify(msg, &saveResult)) return false;
  if (saveResult == devices::kSaveCurveDuplicate) ShowHeadsetMessage(wnd, kDuplicateCurveName);
  return true;
}

}  // namespace app
