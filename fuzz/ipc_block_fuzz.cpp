// A record arriving on the program's ipc endpoint is untrusted: the header, the hello names and
// the message payload, and the int32 arrays read from data blocks.
#include <cstddef>
#include <algorithm>
#include <cstdint>

#include "plat/ipc/block.h"
#include "plat/ipc/recorder_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::ipc::Block block;
  if (plat::ipc::ParseBlock(data, size, &block) != plat::ipc::ParseError::kNone) return 0;
  plat::ipc::PeerName name;
  plat::ipc::Message message;
  plat::ipc::DecodeHello(block.payload, &name);
  plat::ipc::DecodeMessage(block.payload, &message);
  int32_t values[plat::ipc::recorder::kSpectrumCount];
  plat::ipc::UnpackInt32(block.payload, values, plat::ipc::recorder::kSpectrumCount);
  // What is parsed encodes back to the same bytes.
  std::vector<uint8_t> again = plat::ipc::EncodeBlock(block);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
  return 0;
}
