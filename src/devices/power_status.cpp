/*
 * Reads the power status on the device's I/O worker and shows it on the window thread, and answers
 * the receiver presence check. In ReadAndShowPowerStatus, the first lambda given to RunOnDevice
 * only uses the channel and packs a PowerRead. The second lambda receives that result and sets the
 * wireless byte, fills the power panel and messages the main window. A failed read shows and sends
 * nothing.
 */
#include "devices/power_status.h"

#include "devices/device_object.h"
#include "devices/device_power_panel.h"
#include "devices/keyboard_protocol.h"
#include "ui/message_loop.h"

namespace devices {

void ReadAndShowPowerStatus(CTarvolenUSBDevice& device) {
  // A closed channel or paused status reading (the hidden-window flag) returns before any worker
  // job is queued.
  if (!device.CommandChannel().IsOpen() || device.GetWindowHidden()) return;
  struct PowerRead {
    device::CmdResult result;
    bool receiver = false;
    PowerStatus status{};
  };
  device.RunOnDevice<PowerRead>(
      [](device::DeviceChannel& channel) {
        PowerRead out;
        out.receiver = channel.ReceiverMode();
        // Through the receiver only while the device answers.
        if (out.receiver && !channel.QueryReceiverLink()) {
          // A silent receiver link counts as no reply, so the second lambda stops at its Ok()
          // check and shows nothing.
          out.result = {device::kResultNoReply, device::IoStatus::kNoReply};
          return out;
        }
        out.result = channel.CmdReadStatus(out.status.data(), out.status.size(), 0);
        return out;
      },
      [&device](PowerRead read) {
        if (!read.result.Ok()) return;
        // The link mode seen on the worker overrides whatever the device put in this byte.
        read.status[power_status::kWireless] = read.receiver ? 1 : 0;
        if (CMpDevicePowerUI* panel = device.GetPowerPanel()) {
          panel->ShowStatus(read.status.data(), read.status.size());
        }
        if (device.GetMainWindow() != ui::kNullWindow) {
          ui::SendMessage(device.GetMainWindow(), kMsgPowerStatus,
                          read.status[power_status::kMainWindowValue], 0);
        }
      });
}

int32_t CheckReceiverPresence(device::DeviceChannel& channel) {
  // A direct (non-receiver) connection counts as absent without querying the device.
  if (!channel.IsOpen() || !channel.ReceiverMode()) return 0;
  return channel.QueryReceiverLink() ? 1 : 0;
}

}  // namespace devices
