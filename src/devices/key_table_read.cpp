/*
 * Runs one Begin/End group on the channel, collecting the information block, the key table sized
 * from its key count and optionally the extra bytes, with flags for which parts arrived.
 */
#include "devices/key_table_read.h"

namespace devices {

KeyTableRead ReadKeyTableGroup(device::DeviceChannel& channel, bool withExtra) {
  KeyTableRead out;
  out.result = channel.CmdBegin();
  if (!out.result.Ok()) return out;
  out.result = channel.CmdReadInfo(out.info.data());
  if (!out.result.Ok()) {
    channel.CmdEnd();
    return out;
  }
  out.infoRead = true;
  out.keyCount = out.info[info_block::kKeyCount];
  if (static_cast<size_t>(out.keyCount) * 3 > kKeyImageSize) {
    out.result = {device::kResultNoReply, device::IoStatus::kBadReply};
    return out;
  }
  channel.SetBlockSize(static_cast<uint16_t>(out.keyCount * 3));
  out.result = channel.CmdReadKeyTable(out.image.data());
  if (out.result.Ok() && withExtra) out.result = channel.CmdReadKeyExtra(out.extra.data());
  // The finish is sent even after a failed table or extra read, but its result replaces the read's
  // only when both reads succeeded.
  const device::CmdResult finish = channel.CmdEnd();
  if (!out.result.Ok()) return out;
  out.tableRead = true;
  out.result = finish;
  return out;
}

}  // namespace devices
