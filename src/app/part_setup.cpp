#include "app/part_setup.h"

#include <memory>

#include "app/headset_part.h"
#include "app/event_interfaces.h"
#include "app/main_commands.h"
#include "app/main_wnd.h"
#include "app/main_wnd_audio.h"
#include "app/shell_window_parts.h"
#include "shell/msg_wnd.h"

namespace app {

void InstallMainWindowParts(CMainWnd& wnd) {
  // One line per subsystem as it joins the program. Until then its notifications and messages
  // reach no handler.
  shell::InstallMessageBox();
  // The command table serves the named commands, the key assignment and macro editors' controls,
  // the macro row menu, what the capture delivers to both editors, and the lighting commands.
  auto commands = std::make_shared<MainCommands>();
  wnd.SetPart(MainPart::kCommands, commands);
  wnd.SetPart(MainPart::kKeyAssign, commands);
  wnd.SetPart(MainPart::kHook, commands);
  wnd.SetPart(MainPart::kLighting, commands);
  wnd.SetPart(MainPart::kSettingsWindow, std::make_shared<SettingsWindowPart>());
  wnd.SetPart(MainPart::kAuxWindows, std::make_shared<AuxWindowsPart>());
  wnd.SetPart(MainPart::kHeadset, std::make_shared<HeadsetPart>());
  wnd.SetPart(MainPart::kAudioLighting, std::make_shared<AudioLightingPart>());
  wnd.SetPart(MainPart::kMacro, commands);
  wnd.SetPart(MainPart::kProfile, commands);
  // The recoil editor's options and edits (its buttons are named commands).
  wnd.SetPart(MainPart::kRecoil, commands);
  // The device event listeners.
  wnd.SetEventInterfaces(std::make_shared<DeviceEventInterfaces>());
}

}  // namespace app
