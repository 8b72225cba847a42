// Reading a keyboard's or a mouse's key table: one Begin/End group holding the information block
// (which gives the key count) and the table of 3 bytes per key (worker thread).
#pragma once

#include <array>
#include <cstdint>

#include "device/device_channel.h"
#include "devices/keyboard_protocol.h"

namespace devices {

struct KeyTableRead {
  device::CmdResult result;
  bool infoRead = false;
  DeviceInfoBlock info{};
  int keyCount = 0;
  bool tableRead = false;
  KeyImage image{};
  // One byte per key, read after the table when asked for (the keyboard's extra key bytes).
  std::array<uint8_t, kKeyImageSize / 3 + 1> extra{};
};

// Start, information block, key table (and the extra bytes when `withExtra`), finish. A key table
// larger than the transfer buffer ends the read with a bad reply and sends no finish. The caller
// checks that the channel is open (and anything else the link needs first).
KeyTableRead ReadKeyTableGroup(device::DeviceChannel& channel, bool withExtra);

}  // namespace devices
