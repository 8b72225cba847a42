// The program's automation target: the toolkit's, plus a pseudo-window "PelkaApp" through which
// scripts and tests read the device manager's state and simulate suspend and resume.
//
//   {"op":"get","window":"PelkaApp","name":"keyboard"}  → the device page of that kind name
//       ("mouse", "keyboard", "MousePad", "HD"): "open", "receiver", "chunk", "shown",
//       "selected", "event_open", "path" (of the command interface in use), "value" (tab index),
//       "text" (identity type and role), "listeners" (running listener threads), "events"
//       (event reports read), "profile" (the keyboard's active on-board profile, else -1),
//       "io_pending" (I/O worker commands not yet completed), "switch_armed" (timer 1055 armed),
//       "page_shown", "preview_passes" (preview runs so far), "key_reports_open" (the keyboard's key reports are being read: a key-press lighting mode)
//   a device picture's key button ("key_N") also answers "light_on", "light_color" (0xRRGGBB)
//       and "light_brightness" (0-255): the light the page paints on it
//   {"op":"get","window":"PelkaApp","name":"awake"}     → "selected": the window-awake flag,
//       "scans": the device scanner's passes so far, "arrivals" and "removals": the slots it has
//       reported arrived and removed so far (acted on or not; a test waits for them, not for time)
//   {"op":"check","window":"PelkaApp","name":"awake","selected":false|true}
//       → delivers a suspend (false) or resume (true) power event to the main window
//   {"op":"click","window":"PelkaApp","name":"setwnd_menu"|"about_menu"|"exit"|...}
//       → chooses that item of the tray menu (after the answer, at the next loop turn)
#pragma once

#include "ui/automation/core_target.h"

namespace app {

class CMainWnd;

inline constexpr const char kAppPseudoWindow[] = "PelkaApp";

class AppAutomationTarget : public ui::automation::CoreAutomationTarget {
 public:
  void SetMainWindow(CMainWnd* window) { main_ = window; }

  ui::automation::Outcome Get(const ui::automation::ControlRef& ref, Json::Value* state) override;
  ui::automation::Outcome Check(const ui::automation::ControlRef& ref, bool selected) override;
  ui::automation::Outcome Click(const ui::automation::ControlRef& ref) override;

 private:
  CMainWnd* main_ = nullptr;
};

}  // namespace app
