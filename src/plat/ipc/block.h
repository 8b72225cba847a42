// The data blocks exchanged over the program's local socket: one block per SOCK_SEQPACKET record,
// a fixed 16-byte header and a payload whose length the header must state exactly. The layout is
// described in README.md beside this file. Everything here is pure (no I/O), so the parsers can be
// fuzzed and tested on bytes alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ipc {

// Header layout (little-endian).
inline constexpr size_t kOffsetMagic = 0;    // uint32, kBlockMagic
inline constexpr size_t kOffsetKind = 4;     // uint16, BlockKind
inline constexpr size_t kOffsetFlags = 6;    // uint16, 0 (reserved)
inline constexpr size_t kOffsetType = 8;     // uint32, meaning by kind
inline constexpr size_t kOffsetSize = 12;    // uint32, payload bytes
inline constexpr size_t kHeaderSize = 16;
inline constexpr uint32_t kBlockMagic = 0x3142'4B50;  // "PKB1" as stored bytes
// Largest payload accepted; a longer record is dropped whole.
inline constexpr size_t kMaxPayload = 64 * 1024;
inline constexpr size_t kMaxRecord = kHeaderSize + kMaxPayload;

enum class BlockKind : uint16_t {
  kHello = 1,    // type: kProtocolVersion; payload: class name, NUL, title
  kData = 2,     // type: the data type (the copy-data number); payload: the data
  kMessage = 3,  // type: 0; payload: int64 wParam, int64 lParam, message name
};
inline constexpr uint32_t kProtocolVersion = 1;
// Longest class name, title or message name (bytes of UTF-8).
inline constexpr size_t kMaxNameLength = 255;
// Message payload: two int64 values, then the name.
inline constexpr size_t kOffsetMessageWParam = 0;
inline constexpr size_t kOffsetMessageLParam = 8;
inline constexpr size_t kOffsetMessageName = 16;

struct Block {
  BlockKind kind = BlockKind::kData;
  uint32_t type = 0;
  std::vector<uint8_t> payload;
};

// What a peer says about itself in its hello block: the names a window would have.
struct PeerName {
  std::string className;
  std::string title;
};

// A window message carried by a kMessage block; the name is the registered message's name.
struct Message {
  std::string name;
  int64_t wParam = 0;
  int64_t lParam = 0;
};

enum class ParseError {
  kNone,
  kShort,          // fewer bytes than a header
  kBadMagic,
  kBadKind,
  kBadFlags,
  kSizeMismatch,   // the header's size is not the record's payload length
  kOversize,       // payload above kMaxPayload
  kBadPayload,     // a hello or message payload that does not decode
};
const char* ParseErrorText(ParseError error);

// The bytes of one record.
std::vector<uint8_t> EncodeBlock(const Block& block);
// Checks a whole record and fills *block (payload copied). Hello and message payloads are
// checked too, so a block that parses decodes.
ParseError ParseBlock(const uint8_t* data, size_t size, Block* block);

Block MakeHello(const PeerName& name);
Block MakeData(uint32_t type, const void* data, size_t size);
Block MakeMessage(const Message& message);
// Decoders for the payloads of the two structured kinds; false when malformed.
bool DecodeHello(const std::vector<uint8_t>& payload, PeerName* name);
bool DecodeMessage(const std::vector<uint8_t>& payload, Message* message);

// Little-endian int32 arrays, the form of the data blocks the recorder exchanges.
std::vector<uint8_t> PackInt32(const int32_t* values, size_t count);
// Reads count values; false when the payload is shorter.
bool UnpackInt32(const std::vector<uint8_t>& payload, int32_t* values, size_t count);

}  // namespace plat::ipc
