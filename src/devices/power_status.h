// The power status read the keyboard and the mouse share (command 0x1A, six bytes at offset 0).
#pragma once

#include <cstdint>

namespace device {
class DeviceChannel;
}

namespace devices {

class CTarvolenUSBDevice;

// Only while the command channel is open, status reading is not paused and, through the
// receiver, the device answers the presence check: reads the status, puts the link's wireless
// flag into byte 3, shows it on the device's power panel and sends the main window the
// power-status message with byte 4.
void ReadAndShowPowerStatus(CTarvolenUSBDevice& device);

// 1 when the channel is open, works through the receiver and the receiver reports its wireless
// device present; else 0.
int32_t CheckReceiverPresence(device::DeviceChannel& channel);

}  // namespace devices
