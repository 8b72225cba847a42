// The headset's audio panels in the main window: notifications from the equaliser, curve,
// microphone, monitor, voice changer and surround controls go to the current device when it is
// the headset; a curve that could not be saved (a duplicate name, a full list, or no name with no
// curve chosen) is told to the user with "message_text_5".
#pragma once

#include <functional>
#include <string>

#include "app/main_parts.h"

namespace app {

// The one way the headset's messages reach the user: a language key shown in the program's
// message window, or handed to the sink given here instead (tests).
using HeadsetMessageSink = std::function<void(CMainWnd& wnd, const std::string& key)>;
void SetHeadsetMessageSink(HeadsetMessageSink sink);
void ShowHeadsetMessage(CMainWnd& wnd, const std::string& key);

class HeadsetPart : public IMainWindowPart {
 public:
  bool OnNotify(CMainWnd& wnd, ui::TNotifyUI& msg, devices::CTarvolenUSBDevice* device) override;
};

}  // namespace app
