/*
 * Answers automation requests aimed at the pseudo-window kAppPseudoWindow, and hands requests for
 * every other window to CoreAutomationTarget. Get reads either the main window's awake flag and
 * scanner counters or the state of one device page. That page is picked by kind name and index.
 * Check turns the awake flag into a power-broadcast message, and Click passes a tray-menu command
 * to the main window. Until SetMainWindow has given a window that still exists, every
 * pseudo-window request answers kNoWindow.
 */
#include "app/app_automation.h"

#include "app/main_wnd.h"
#include "devices/device_key_button.h"
#include "devices/device_object.h"
#include "devices/event_listener.h"
#include "devices/keyboard_device.h"
#include "shell/device_option.h"
#include "ui/menu.h"
#include "ui/message_loop.h"

namespace app {

using ui::automation::Outcome;
using ui::automation::Status;

Outcome AppAutomationTarget::Get(const ui::automation::ControlRef& ref, Json::Value* state) {
  if (ref.window != kAppPseudoWindow) {
    const Outcome outcome = CoreAutomationTarget::Get(ref, state);
    ui::CControlUI* control = nullptr;
    // The key-button light fields are added only when the base Get succeeded and the control can
    // be found again. In every case the base outcome is returned unchanged.
    if (outcome.ok() && FindControl(ref, &control).ok()) {
      if (auto* key = dynamic_cast<devices::CDeviceKeyButtonUI*>(control)) {
        (*state)["light_on"] = key->IsLightOn();
        (*state)["light_color"] = static_cast<Json::UInt>(key->GetLightColor());
        (*state)["light_brightness"] = static_cast<Json::UInt>(key->GetLightBrightness());
      }
    }
    return outcome;
  }
  // Both a null main_ and a destroyed main window make every pseudo-window request fail here.
  if (main_ == nullptr || !ui::IsWindow(main_->GetHWND())) return {Status::kNoWindow, ref.window};
  if (ref.name == "awake") {
    (*state)["class"] = "AppState";
    (*state)["selected"] = main_->IsAwake();
    (*state)["value"] = main_->IsAwake() ? 1 : 0;
    (*state)["scans"] = main_->ScannerPasses();
    (*state)["arrivals"] = main_->ScannerArrivals();
    (*state)["removals"] = main_->ScannerRemovals();
    return Outcome::Ok();
  }
  int seen = 0;
  for (devices::CTarvolenUSBDevice* device : main_->AllDevices()) {
    // Because of the short-circuit &&, seen counts only devices whose kind name matches. With
    // devices keyboard, mouse, keyboard and index 1, the first keyboard is skipped (seen becomes
    // 1), the mouse is not counted, and the second keyboard matches (1 == 1).
    if (device->GetDeviceKindName() != ref.name || seen++ != ref.index) continue;
    device::DeviceChannel& channel = device->CommandChannel();
    // The tab is null when the selector tab is not a CDeviceOptionUI, and then "shown" and
    // "selected" are false.
    auto* tab = dynamic_cast<shell::CDeviceOptionUI*>(device->GetSelectorTab());
    (*state)["class"] = "Device";
    (*state)["open"] = channel.IsOpen();
    (*state)["receiver"] = channel.ReceiverMode();
    (*state)["chunk"] = static_cast<int>(channel.ChunkSize());
    (*state)["path"] = channel.ReceiverMode() ? channel.ReceiverInterface().Path()
                                              : channel.CableInterface().Path();
    (*state)["event_open"] = device->EventChannel().IsOpen();
    (*state)["sync_lighting"] = channel.SyncLighting();
    // The preview starts at the end of the connection sequence.
    (*state)["preview"] = device->PreviewRunning();
    (*state)["page_shown"] = device->PageShown();
    (*state)["preview_passes"] = static_cast<Json::UInt64>(device->PreviewPasses());
    (*state)["listeners"] = device->EventListeners().ListeningCount();
    (*state)["events"] = device->EventListeners().ReportsRead();
    // For devices that are not keyboards, "profile" is -1 and "key_reports_open" is false.
    auto* keyboard = dynamic_cast<devices::CTarvolenKeyboardDevice*>(device);
    (*state)["profile"] = keyboard != nullptr ? keyboard->ActiveProfile() : -1;
    (*state)["key_reports_open"] = keyboard != nullptr && keyboard->KeyReports().Open();
    // Commands handed to the I/O worker whose completion has not run, and whether a choice in
    // the profile panel still waits for its switch (timer 1055): a test waits for both to end.
    (*state)["io_pending"] = device->IoOutstanding();
    (*state)["switch_armed"] = ui::HasWindowTimer(main_->GetHWND(), kTimerProfileSelect);
    (*state)["shown"] = tab != nullptr && tab->IsShown();
    (*state)["selected"] = tab != nullptr && tab->IsShown() && tab->IsButtonSelected();
    (*state)["value"] = main_->TabIndexOf(tab);
    (*state)["text"] = std::to_string(device->GetIdentity().type) + "/" +
                       std::to_string(device->GetIdentity().role);
    return Outcome::Ok();
  }
  // This is reached when no device of that kind name exists at that index.
  return {Status::kNoControl, ref.name};
}

Outcome AppAutomationTarget::Check(const ui::automation::ControlRef& ref, bool selected) {
  if (ref.window != kAppPseudoWindow) return CoreAutomationTarget::Check(ref, selected);
  if (main_ == nullptr || !ui::IsWindow(main_->GetHWND())) return {Status::kNoWindow, ref.window};
  // "awake" is the only pseudo-window control that can be checked.
  if (ref.name != "awake") return {Status::kNoControl, ref.name};
  // true delivers an automatic resume and false a suspend, both through the main window's
  // power-broadcast handling.
  main_->SendMessage(ui::kWmPowerBroadcast,
                     selected ? ui::kPbtApmResumeAutomatic : ui::kPbtApmSuspend, 0);
  return Outcome::Ok();
}

Outcome AppAutomationTarget::Click(const ui::automation::ControlRef& ref) {
  if (ref.window != kAppPseudoWindow) return CoreAutomationTarget::Click(ref);
  if (main_ == nullptr || !ui::IsWindow(main_->GetHWND())) return {Status::kNoWindow, ref.window};
  // As the menu does: the command arrives after the menu (here: the answer) is gone, so a
  // window it opens modally does not hold the answer back.
  const ui::WindowHandle window = main_->GetHWND();
  // The task copies the window handle and name, so it does not depend on ref or this after Click
  // returns. Click answers Ok before the task runs, so an unknown menu name is not reported as an
  // error.
  ui::PostTask([window, name = ref.name] {
    // The command lives on the task's stack. Its address in the LParam is valid only while this
    // SendMessage call runs.
    ui::MenuCommand command;
    command.name = name;
    ui::SendMessage(window, ui::kWmMenuClick, 0, reinterpret_cast<ui::LParam>(&command));
  });
  return Outcome::Ok();
}

}  // namespace app
