// The main window routes every user action and outside signal to the subsystem that owns it.
// Each subsystem plugs one handler object into the main window (CMainWnd::SetPart); the routing
// tables decide which subsystem a notification or message belongs to, so a subsystem adds its
// handlers without touching the routing.
#pragma once

#include <cstdint>
#include <string>

#include "ui/notify.h"
#include "ui/types.h"

namespace devices {
class CTarvolenUSBDevice;
}

namespace app {

class CMainWnd;

enum class MainPart {
  kNone,
  kSystemSettings,  // keyboard and mouse system settings, sensitivity stages, report rate
  kHeadset,         // "6533_", "magic_", equalizer names
  kKeyAssign,       // "keyset_", "key_" + n
  kLighting,        // "deng_", "light_", "custom_", "R_"/"G_"/"B_", "color_option_" + n
  kMacro,           // "macro_", the macro action menu, recording
  kRecoil,          // "bullet_", "shoot"
  kProfile,         // "device_profile_combo", function-tab numbers, timer 1055
  kCommands,        // the main window's named commands, message D, timer 1066
  kHook,            // capture and game messages, message 1054
  kSettingsWindow,  // "setbtn", messages A, 3089, 3093
  kAuxWindows,      // "skinbtn" and the other secondary windows
  kAudioLighting,   // "audiocolor_option_" + n, recorder data, "AudioFile.json"
  kListeners,       // device event interfaces
  kCount
};

const char* MainPartName(MainPart part);

class IMainWindowPart {
 public:
  virtual ~IMainWindowPart() = default;
  // A notification from a control this subsystem owns; `device` is the current device (the
  // device of the selected selector tab) or nullptr. True when handled.
  virtual bool OnNotify(CMainWnd& wnd, ui::TNotifyUI& msg, devices::CTarvolenUSBDevice* device) {
    (void)wnd, (void)msg, (void)device;
    return false;
  }
  // A window message this subsystem owns. True (with *result) when handled.
  virtual bool OnMessage(CMainWnd& wnd, uint32_t message, ui::WParam wParam, ui::LParam lParam,
                         ui::LResult* result) {
    (void)wnd, (void)message, (void)wParam, (void)lParam, (void)result;
    return false;
  }
  // A main-window timer this subsystem owns fired (it has been killed already).
  virtual void OnTimer(CMainWnd& wnd, uint32_t id) { (void)wnd, (void)id; }
  // A pop-up menu item other than the main window's own ("exit", "control_light_status").
  virtual bool OnMenuCommand(CMainWnd& wnd, const std::string& name) {
    (void)wnd, (void)name;
    return false;
  }
  // The number of shown selector tabs changed (lighting: synchronised lighting needs two).
  virtual void OnShownTabsChanged(CMainWnd& wnd, int shownTabs) { (void)wnd, (void)shownTabs; }
  // The selected device went away while the selector was locked (macro recording).
  virtual void OnSelectorUnlocked(CMainWnd& wnd) { (void)wnd; }
  // Input capture (CMainWnd::SetSwitchingEnabled): the key editor enables its save, cancel and
  // save-to-device buttons when `enableButtons` is true and disables them when false.
  virtual void OnKeyEditorButtons(CMainWnd& wnd, bool enableButtons) { (void)wnd, (void)enableButtons; }
  // Macro recording (CMainWnd::StartMacroCapture / StopMacroCapture): the current device's macro
  // editor begins recording with the timing option (1 real delays, 2 constant, 3 none), stops
  // recording (before capture ends), and stores the recorded macro (after it ended).
  virtual void OnMacroRecordingStart(CMainWnd& wnd, int timingOption) { (void)wnd, (void)timingOption; }
  virtual void OnMacroRecordingStop(CMainWnd& wnd) { (void)wnd; }
  virtual void OnMacroRecordingStore(CMainWnd& wnd) { (void)wnd; }
  // Window initialisation has finished / the window is shutting down.
  virtual void OnInit(CMainWnd& wnd) { (void)wnd; }
  // The pages of the offered devices were built after initialisation (after the first paint):
  // what OnInit does for the pages that exist is done for them now.
  virtual void OnOfferedPagesBuilt(CMainWnd& wnd) { (void)wnd; }
  virtual void OnShutdown(CMainWnd& wnd) { (void)wnd; }
};

// What the device manager hands to the listener subsystem. Without one plugged in, the main
// window opens and closes the event channel's interfaces itself (no listener threads).
class IEventInterfaces {
 public:
  virtual ~IEventInterfaces() = default;
  virtual void OpenEventInterface(devices::CTarvolenUSBDevice& device, const std::string& path,
                                  int type) = 0;
  virtual void ReopenEventInterface(devices::CTarvolenUSBDevice& device, const std::string& path,
                                    int type) = 0;
  virtual void CloseEventInterface(devices::CTarvolenUSBDevice& device, int type) = 0;
};

// The subsystem that owns a control name (the prefix rules of the routing table). Names the main
// window handles itself give kNone. A control that a device page handles itself (the keyboard's
// system settings) is not routed at all: the main window asks the pages first.
MainPart PartForName(std::string_view type, std::string_view name);

// "prefix" + decimal number (at least one digit, nothing else after the prefix).
bool IsNumberedName(std::string_view name, std::string_view prefix, int* number = nullptr);

}  // namespace app
