/*
 * Turns blocks into the bytes of one record and back. Every integer is written and read a byte at
 * a time in little-endian order, whatever the host's order. The Make functions build payloads that
 * the Decode functions read, and ParseBlock checks a record's header and then runs DecodeHello or
 * DecodeMessage on those two kinds, so a block it returns always decodes; data blocks pass through
 * with any payload. PackInt32 and UnpackInt32 handle the int32 arrays that data blocks carry.
 */
#include "plat/ipc/block.h"

#include <cstring>

namespace plat::ipc {
namespace {

void PutU16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutU64(uint8_t* at, uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// at[1] is promoted to int before the shift, so its bits are not lost.
uint16_t GetU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

uint32_t GetU32(const uint8_t* at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

uint64_t GetU64(const uint8_t* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

bool ValidName(std::string_view name, bool mayBeEmpty) {
  // A name of 255 bytes passes and one of 256 fails; an embedded NUL fails at any length.
  if (name.size() > kMaxNameLength || (!mayBeEmpty && name.empty())) return false;
  return name.find('\0') == std::string_view::npos;
}

}  // namespace

const char* ParseErrorText(ParseError error) {
  switch (error) {
    case ParseError::kNone: return "ok";
    case ParseError::kShort: return "shorter than a header";
    case ParseError::kBadMagic: return "bad magic";
    case ParseError::kBadKind: return "unknown kind";
    case ParseError::kBadFlags: return "reserved bits set";
    case ParseError::kSizeMismatch: return "size does not match the record";
    case ParseError::kOversize: return "payload too large";
    case ParseError::kBadPayload: return "malformed payload";
  }
  // Reached only for a value outside the enum.
  return "?";
}

std::vector<uint8_t> EncodeBlock(const Block& block) {
  std::vector<uint8_t> bytes(kHeaderSize + block.payload.size());
  PutU32(&bytes[kOffsetMagic], kBlockMagic);
  PutU16(&bytes[kOffsetKind], static_cast<uint16_t>(block.kind));
  // Flags are always written as 0, the only value ParseBlock accepts.
  PutU16(&bytes[kOffsetFlags], 0);
  PutU32(&bytes[kOffsetType], block.type);
  PutU32(&bytes[kOffsetSize], static_cast<uint32_t>(block.payload.size()));
  if (!block.payload.empty()) {
    std::memcpy(&bytes[kHeaderSize], block.payload.data(), block.payload.size());
  }
  return bytes;
}

ParseError ParseBlock(const uint8_t* data, size_t size, Block* block) {
  // Checks run in a fixed order and the first failure decides the error, so a 10-byte record
  // reports kShort without its magic being read.
  if (size < kHeaderSize) return ParseError::kShort;
  if (GetU32(data + kOffsetMagic) != kBlockMagic) return ParseError::kBadMagic;
  uint16_t kind = GetU16(data + kOffsetKind);
  // Only kinds 1 to 3 are accepted; any other uint16 is kBadKind.
  if (kind < static_cast<uint16_t>(BlockKind::kHello) ||
      kind > static_cast<uint16_t>(BlockKind::kMessage)) {
    return ParseError::kBadKind;
  }
  if (GetU16(data + kOffsetFlags) != 0) return ParseError::kBadFlags;
  uint32_t payloadSize = GetU32(data + kOffsetSize);
  // Testing the record's own length as well gives any record longer than kMaxRecord kOversize
  // whatever its header says; a header stating 70000 in a short record is also kOversize rather
  // than kSizeMismatch.
  if (payloadSize > kMaxPayload || size - kHeaderSize > kMaxPayload) return ParseError::kOversize;
  // The header must state the payload exactly: 16 header bytes plus 10 payload bytes need a size
  // field of 10, and 9 or 11 fail.
  if (payloadSize != size - kHeaderSize) return ParseError::kSizeMismatch;
  Block parsed;
  parsed.kind = static_cast<BlockKind>(kind);
  parsed.type = GetU32(data + kOffsetType);
  parsed.payload.assign(data + kHeaderSize, data + size);
  // A hello must carry kProtocolVersion and a message type 0; the decoded values are discarded
  // here, only success matters.
  if (parsed.kind == BlockKind::kHello) {
    PeerName name;
    if (parsed.type != kProtocolVersion || !DecodeHello(parsed.payload, &name)) {
      return ParseError::kBadPayload;
    }
  } else if (parsed.kind == BlockKind::kMessage) {
    Message message;
    if (parsed.type != 0 || !DecodeMessage(parsed.payload, &message)) {
      return ParseError::kBadPayload;
    }
  }
  *block = std::move(parsed);
  return ParseError::kNone;
}

Block MakeHello(const PeerName& name) {
  Block block{BlockKind::kHello, kProtocolVersion, {}};
  block.payload.assign(name.className.begin(), name.className.end());
  // DecodeHello splits at the first NUL, so the class name ends here and the title is whatever
  // follows; a hello with two empty names is one zero byte.
  block.payload.push_back(0);
  block.payload.insert(block.payload.end(), name.title.begin(), name.title.end());
  return block;
}

Block MakeData(uint32_t type, const void* data, size_t size) {
  Block block{BlockKind::kData, type, {}};
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (size != 0) block.payload.assign(bytes, bytes + size);
  return block;
}

Block MakeMessage(const Message& message) {
  // The payload starts as 16 zero bytes holding the two int64 slots, and the name follows without
  // a terminator, its length taken from the payload's.
  Block block{BlockKind::kMessage, 0, std::vector<uint8_t>(kOffsetMessageName)};
  // Negative values travel as their two's complement bits: -1 becomes eight 0xFF bytes and
  // DecodeMessage reads it back as -1.
  PutU64(&block.payload[kOffsetMessageWParam], static_cast<uint64_t>(message.wParam));
  PutU64(&block.payload[kOffsetMessageLParam], static_cast<uint64_t>(message.lParam));
  block.payload.insert(block.payload.end(), message.name.begin(), message.name.end());
  return block;
}

bool DecodeHello(const std::vector<uint8_t>& payload, PeerName* name) {
  std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
  size_t split = text.find('\0');
  // A payload without a NUL, an empty one included, is not a hello.
  if (split == std::string_view::npos) return false;
  std::string_view className = text.substr(0, split);
  std::string_view title = text.substr(split + 1);
  if (!ValidName(className, true) || !ValidName(title, true)) return false;
  name->className = std::string(className);
  name->title = std::string(title);
  return true;
}

bool DecodeMessage(const std::vector<uint8_t>& payload, Message* message) {
  // Anything shorter than the two int64 values fails; ValidName then rejects an empty name, so the
  // smallest valid payload is 17 bytes.
  if (payload.size() < kOffsetMessageName) return false;
  std::string_view name(reinterpret_cast<const char*>(payload.data()) + kOffsetMessageName,
                        payload.size() - kOffsetMessageName);
  if (!ValidName(name, false)) return false;
  message->wParam = static_cast<int64_t>(GetU64(&payload[kOffsetMessageWParam]));
  message->lParam = static_cast<int64_t>(GetU64(&payload[kOffsetMessageLParam]));
  message->name = std::string(name);
  return true;
}

std::vector<uint8_t> PackInt32(const int32_t* values, size_t count) {
  std::vector<uint8_t> bytes(count * 4);
  for (size_t i = 0; i < count; ++i) PutU32(&bytes[4 * i], static_cast<uint32_t>(values[i]));
  return bytes;
}

bool UnpackInt32(const std::vector<uint8_t>& payload, int32_t* values, size_t count) {
  // A longer payload is accepted and its extra bytes ignored; count 0 always succeeds.
  if (payload.size() < count * 4) return false;
  for (size_t i = 0; i < count; ++i) values[i] = static_cast<int32_t>(GetU32(&payload[4 * i]));
  return true;
}

}  // namespace plat::ipc
