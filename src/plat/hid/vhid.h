// The vhid bus: virtual HID interfaces served by other processes over UNIX stream sockets.
// Both sides (the host transport here and device programs such as the firmware simulator) use
// these constants and the framing helpers.
//
// Bus folder: $PELKA_VHID_DIR, else $XDG_RUNTIME_DIR/pelka-vhid, else /tmp/pelka-vhid-<uid>, as
// read at start-up (see TransportEnvironment).
// One interface = NAME.sock (listening) + NAME.json (identity, written after the socket listens).
// Messages both ways: 4-byte little-endian length L, then L bytes: type byte + payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plat/hid/transport.h"

namespace plat::hid {

constexpr uint8_t kVhidOutput = 1;  // host -> device: an output report
constexpr uint8_t kVhidInput = 2;   // device -> host: an input report
constexpr uint8_t kVhidHello = 3;   // device -> host: the identity JSON, first on every connection
constexpr uint32_t kVhidMaxMessage = 65536;
// How long opening waits for the HELLO message.
constexpr uint32_t kVhidHelloTimeoutMs = 1000;

std::string VhidBusDirectory();
// Letters, digits, '-', '_', '.'; not empty, not "." or "..".
bool IsVhidName(std::string_view name);

// One framed message: length prefix, type, payload.
std::string VhidFrame(uint8_t type, const uint8_t* payload, size_t length);

// Identity JSON as written in NAME.json and sent in HELLO.
std::string VhidIdentityJson(const NodeInfo& info, std::string_view name);
// Parses the identity; false when a field is missing or out of range or the descriptor is not hex.
bool ParseVhidIdentity(std::string_view json, NodeInfo* info);

// Reassembles messages from a byte stream.
class VhidMessageReader {
 public:
  // Appends received bytes.
  void Append(const uint8_t* data, size_t length);
  // Takes the next complete message. False when none is complete yet; *broken is set (and stays)
  // when the stream announced a length of 0 or above kVhidMaxMessage.
  bool Next(uint8_t* type, std::vector<uint8_t>* payload);
  bool Broken() const { return broken_; }

 private:
  std::vector<uint8_t> buffer_;
  size_t start_ = 0;
  bool broken_ = false;
};

}  // namespace plat::hid
