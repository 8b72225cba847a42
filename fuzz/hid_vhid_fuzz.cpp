// What a vhid device sends is untrusted: the message stream and the identity JSON in HELLO.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "plat/hid/transport.h"
#include "plat/hid/vhid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::hid::VhidMessageReader reader;
  // Feed the stream in uneven pieces, as recv() would.
  size_t at = 0;
  size_t piece = 1;
  uint8_t type = 0;
  std::vector<uint8_t> payload;
  while (at < size) {
    size_t n = piece < size - at ? piece : size - at;
    reader.Append(data + at, n);
    at += n;
    piece = piece * 3 % 97 + 1;
    while (reader.Next(&type, &payload)) {
      if (type == plat::hid::kVhidHello) {
        plat::hid::NodeInfo info;
        std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
        if (plat::hid::ParseVhidIdentity(text, &info)) {
          std::vector<std::string> paths;
          plat::hid::AppendCollectionPaths("vhid", "fuzz", info, &paths);
        }
      }
    }
  }
  return 0;
}
