#include "devices/power_status.h"

#include "devices/device_object.h"
#include "devices/device_power_panel.h"
#include "devices/keyboard_protocol.h"
#include "ui/message_loop.h"

namespace devices {

void ReadAndShowPowerStatus(CTarvolenUSBDevice& device) {
  device::DeviceChannel& channel = device.CommandChannel();
  if (!channel.IsOpen() || device.GetWindowHidden()) return;
  const bool receiver = channel.ReceiverMode();
  if (receiver && !channel.QueryReceiverLink()) return;
  PowerStatus status{};
  if (channel.CmdReadStatus(status.data(), status.size(), 0) != device::kResultOk) return;
  status[power_status::kWireless] = receiver ? 1 : 0;
  if (CMpDevicePowerUI* panel = device.GetPowerPanel()) {
    panel->ShowStatus(status.data(), status.size());
  }
  if (device.GetMainWindow() != ui::kNullWindow) {
    ui::SendMessage(device.GetMainWindow(), kMsgPowerStatus, status[power_status::kMainWindowValue],
                    0);
  }
}

int32_t CheckReceiverPresence(device::DeviceChannel& channel) {
  if (!channel.IsOpen() || !channel.ReceiverMode()) return 0;
  return channel.QueryReceiverLink() ? 1 : 0;
}

}  // namespace devices
