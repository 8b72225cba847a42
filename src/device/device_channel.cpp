#include "device/device_channel.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "plat/debug_log.h"

namespace device {

namespace command_frame {

uint16_t Checksum(const uint8_t* frame) {
  uint32_t sum = 0;
  for (size_t i = kCommand; i < kSize; ++i) sum += frame[i];
  return static_cast<uint16_t>(sum & 0xFFFF);
}

void Seal(uint8_t* frame) {
  const uint16_t sum = Checksum(frame);
  frame[kChecksum] = static_cast<uint8_t>(sum & 0xFF);
  frame[kChecksum + 1] = static_cast<uint8_t>(sum >> 8);
}

void Start(uint8_t* frame, uint8_t command, uint8_t length, uint16_t offset) {
  std::memset(frame, 0, kSize);
  frame[kReportId] = kReportIdValue;
  frame[kCommand] = command;
  frame[kLength] = length;
  frame[kOffset] = static_cast<uint8_t>(offset & 0xFF);
  frame[kOffset + 1] = static_cast<uint8_t>(offset >> 8);
  frame[kStatus] = 0;
}

}  // namespace command_frame

namespace {

namespace cf = command_frame;

// Two lines of 32 bytes, grouped in fours, as the command traces have always looked.
#define PELKA_FRAME_LINE                                                                       \
  "%02x %02x %02x %02x   %02x %02x %02x %02x   %02x %02x %02x %02x   %02x %02x %02x %02x  " \
  "%02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x"

template <size_t... I>
void LogFrameBytes(const char* title, const uint8_t* frame, std::index_sequence<I...>) {
  // DebugLog formats nothing when no one listens, so the trace costs nothing when off.
  plat::DebugLog("%s\n" PELKA_FRAME_LINE "\n" PELKA_FRAME_LINE "\n", title,
                 static_cast<unsigned>(frame[I])...);
}

#undef PELKA_FRAME_LINE

void LogFrame(const char* title, const uint8_t* frame) {
  LogFrameBytes(title, frame, std::make_index_sequence<cf::kSize>{});
}

int32_t MapStatus(int32_t result, const uint8_t* reply) {
  if (result != kResultOk) return result;
  if (reply[cf::kStatus] == cf::kStatusFF) return kResultStatusFF;
  if (reply[cf::kStatus] == cf::kStatusFE) return kResultStatusFE;
  return kResultOk;
}

// Copies a request into a zero-padded 64-byte work frame; at most 64 bytes are taken.
void CopyPadded(uint8_t* work, const uint8_t* request, size_t requestLength) {
  std::memset(work, 0, cf::kSize);
  if (request && requestLength > 0) std::memcpy(work, request, std::min(requestLength, cf::kSize));
}

void CopyReply(uint8_t* reply, size_t replyLength, const uint8_t* frame) {
  if (reply && replyLength > 0) std::memcpy(reply, frame, std::min(replyLength, cf::kSize));
}

}  // namespace

DeviceChannel::DeviceChannel() = default;

DeviceChannel::~DeviceChannel() {
  SetOpen(false);
  std::lock_guard<std::recursive_mutex> io(ioLock_);
  cable_.CloseInterface();
  receiver_.CloseInterface();
}

bool DeviceChannel::SetBlockSize(uint16_t size) {
  if (size > kMaxBlockSize) return false;
  blockSize_ = size;
  return true;
}

void DeviceChannel::SetLinkMode(int32_t mode) {
  if (mode == kLinkReceiver) {
    receiverMode_.store(1);
    chunkSize_.store(kReceiverChunkSize);
  } else {
    receiverMode_.store(0);
    chunkSize_.store(kCableChunkSize);
  }
}

int32_t DeviceChannel::ReadReply(HidInterface& hid, uint8_t* reply, uint32_t timeoutMs) {
  // A fresh buffer per read: a reply that never came must not look like an earlier one.
  std::memset(reply, 0, cf::kSize);
  uint32_t got = 0;
  return hid.ReadReport(reply, cf::kSize, &got, timeoutMs) == 1 ? kResultOk : kResultNoReply;
}

int32_t DeviceChannel::Transact(const uint8_t* request, size_t requestLength, uint8_t* reply,
                                size_t replyLength, uint32_t* transferred) {
  busy_.fetch_add(1);
  if (transferred) *transferred = 0;
  int32_t result = kResultNoReply;
  uint8_t work[cf::kSize];
  uint8_t answer[cf::kSize] = {};
  if (IsOpen() && !IsSuspended()) {
    CopyPadded(work, request, requestLength);
    LogFrame("命令", work);
    // One hold of the I/O lock over the write and its reads, so no other exchange on this
    // channel can slip its report between them.
    std::lock_guard<std::recursive_mutex> io(ioLock_);
    const bool receiver = ReceiverMode();
    HidInterface& hid = receiver ? receiver_ : cable_;
    const uint32_t timeout = receiver ? kReceiverTimeoutMs : kCableTimeoutMs;
    uint32_t written = 0;
    if (hid.WriteReport(work, cf::kSize, &written, timeout) <= 0) {
      result = kResultWriteFailed;
    } else {
      // A reply that does not echo the command (a late answer to an earlier request) is
      // skipped once. When the second does not match either, the exchange has no reply.
      bool matched = false;
      for (int attempt = 0; attempt < 2 && !matched; ++attempt) {
        result = ReadReply(hid, answer, timeout);
        if (result != kResultOk) continue;
        if (answer[cf::kCommand] == work[cf::kCommand]) {
          matched = true;
        } else if (receiver && answer[cf::kCommand] == cf::kNoWirelessEcho) {
          result = kResultNoWireless;
          matched = true;
        }
      }
      if (!matched) result = kResultNoReply;
      if (result != kResultNoReply && transferred) *transferred = cf::kSize;
      CopyReply(reply, replyLength, answer);
      LogFrame("返回", answer);
    }
  }
  busy_.fetch_sub(1);
  return result;
}

int32_t DeviceChannel::TransactPlain(const uint8_t* request, size_t requestLength, uint8_t* reply,
                                     size_t replyLength, uint32_t* transferred) {
  if (transferred) *transferred = 0;
  if (!IsOpen() || IsSuspended()) return kResultNoReply;
  uint8_t work[cf::kSize];
  CopyPadded(work, request, requestLength);
  std::lock_guard<std::recursive_mutex> io(ioLock_);
  uint32_t written = 0;
  if (cable_.WriteReport(work, cf::kSize, &written, kCableTimeoutMs) <= 0) {
    return kResultWriteFailed;
  }
  uint8_t answer[cf::kSize];
  const int32_t result = ReadReply(cable_, answer, kCableTimeoutMs);
  if (result == kResultOk && transferred) *transferred = cf::kSize;
  CopyReply(reply, replyLength, answer);
  return result;
}

int32_t DeviceChannel::Exchange(uint8_t* request, uint8_t* reply, Locking locking) {
  cf::Seal(request);
  uint32_t transferred = 0;
  int32_t result;
  if (locking == Locking::kCommandLock) {
    std::lock_guard<std::recursive_mutex> command(commandLock_);
    result = Transact(request, cf::kSize, reply, cf::kSize, &transferred);
  } else {
    result = Transact(request, cf::kSize, reply, cf::kSize, &transferred);
  }
  return MapStatus(result, reply);
}

int32_t DeviceChannel::SingleReport(uint8_t command, uint8_t length, uint16_t offset,
                                    const uint8_t* data, uint8_t* replyData,
                                    size_t replyDataLength) {
  if (!IsOpen() || IsSuspended()) return kResultNoReply;
  uint8_t request[cf::kSize];
  uint8_t reply[cf::kSize] = {};
  cf::Start(request, command, length, offset);
  if (data && length > 0) std::memcpy(request + cf::kData, data, length);
  const int32_t result = Exchange(request, reply, Locking::kCommandLock);
  if (result == kResultOk && replyData) {
    std::memcpy(replyData, reply + cf::kData, std::min(replyDataLength, cf::kMaxData));
  }
  return result;
}

int32_t DeviceChannel::ChunkedRead(uint8_t command, uint8_t* destination, uint32_t total,
                                   uint16_t baseOffset) {
  if (!IsOpen() || IsSuspended() || (total > 0 && !destination)) return kResultNoReply;
  const uint32_t chunkSize = ChunkSize();
  if (chunkSize == 0) return kResultNoReply;
  uint8_t request[cf::kSize];
  uint8_t reply[cf::kSize];
  for (uint32_t position = 0; position < total; position += chunkSize) {
    const uint8_t chunk = static_cast<uint8_t>(std::min(chunkSize, total - position));
    cf::Start(request, command, chunk, static_cast<uint16_t>(baseOffset + position));
    const int32_t result = Exchange(request, reply, Locking::kCommandLock);
    if (result != kResultOk) return result;
    std::memcpy(destination + position, reply + cf::kData, chunk);
  }
  return kResultOk;
}

int32_t DeviceChannel::ChunkedWrite(uint8_t command, const uint8_t* source, uint32_t total,
                                    uint16_t baseOffset, uint8_t chunkSize, Locking locking) {
  if (!IsOpen() || IsSuspended() || (total > 0 && !source)) return kResultNoReply;
  if (chunkSize == 0) return kResultNoReply;
  uint8_t request[cf::kSize];
  uint8_t reply[cf::kSize];
  for (uint32_t position = 0; position < total; position += chunkSize) {
    const uint8_t chunk = static_cast<uint8_t>(std::min<uint32_t>(chunkSize, total - position));
    cf::Start(request, command, chunk, static_cast<uint16_t>(baseOffset + position));
    std::memcpy(request + cf::kData, source + position, chunk);
    const int32_t result = Exchange(request, reply, locking);
    if (result != kResultOk) return result;
  }
  return kResultOk;
}

int32_t DeviceChannel::CmdBegin() { return SingleReport(kCmdBegin, 0, 0, nullptr, nullptr, 0); }

int32_t DeviceChannel::CmdEnd() {
  if (!IsOpen() || IsSuspended()) return kResultNoReply;
  // The device needs a moment after the last write of a group before it takes the end.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return SingleReport(kCmdEnd, 0, 0, nullptr, nullptr, 0);
}

int32_t DeviceChannel::CmdReadInfo(uint8_t* info) {
  return ChunkedRead(kCmdReadInfo, info, kInfoBlockSize, 0);
}

int32_t DeviceChannel::CmdReadInfo(uint8_t* head, uint16_t* tail) {
  uint8_t info[kInfoBlockSize] = {};
  const int32_t result = CmdReadInfo(info);
  if (result == kResultOk) {
    std::memcpy(head, info, 32);
    if (tail) *tail = static_cast<uint16_t>(info[32] | (info[33] << 8));
  }
  return result;
}

int32_t DeviceChannel::CmdReadBlock(uint8_t* buffer, uint16_t length, uint16_t baseOffset) {
  return ChunkedRead(kCmdReadBlock, buffer, length, baseOffset);
}

int32_t DeviceChannel::CmdWriteBlock(const uint8_t* data, uint16_t length, uint16_t baseOffset) {
  return ChunkedWrite(kCmdWriteBlock, data, length, baseOffset, ChunkSize(), Locking::kCommandLock);
}

int32_t DeviceChannel::CmdReadKeyTable(uint8_t* buffer) {
  return ChunkedRead(kCmdReadKeyTable, buffer, blockSize_, 0);
}

int32_t DeviceChannel::CmdWriteKeyTable(const uint8_t* data, int32_t bank) {
  if (bank != 0) return kResultBadBank;
  const uint16_t base = static_cast<uint16_t>(bank * kMaxBlockSize);
  return ChunkedWrite(kCmdWriteKeyTable, data, blockSize_, base, ChunkSize(),
                      Locking::kCommandLock);
}

int32_t DeviceChannel::CmdWriteKeyEntry(const uint8_t* data, uint8_t length, uint16_t index) {
  if (length > cf::kMaxData) return kResultNoReply;
  return SingleReport(kCmdWriteKeyEntry, length, static_cast<uint16_t>(index * 3), data, nullptr,
                      0);
}

int32_t DeviceChannel::CmdLightFrame(const uint8_t* data, uint16_t length) {
  if (!IsOpen() || IsSuspended() || (length > 0 && !data)) return kResultNoReply;
  const uint32_t chunkSize = ChunkSize();
  if (chunkSize == 0) return kResultNoReply;
  uint8_t request[cf::kSize];
  uint8_t reply[cf::kSize];
  for (uint32_t position = 0; position < length; position += chunkSize) {
    const uint8_t chunk = static_cast<uint8_t>(std::min<uint32_t>(chunkSize, length - position));
    std::lock_guard<std::recursive_mutex> lighting(lightingLock_);
    if (ReceiverMode()) continue;  // frames are not streamed over the wireless link
    if (IsBusy()) {
      // A frame never waits for a command: this part of it is dropped.
      plat::DebugLog("%s\n", "放弃灯光数据");
      continue;
    }
    cf::Start(request, kCmdLightFrame, chunk, static_cast<uint16_t>(position));
    std::memcpy(request + cf::kData, data + position, chunk);
    cf::Seal(request);
    uint32_t transferred = 0;
    const int32_t result =
        MapStatus(TransactPlain(request, cf::kSize, reply, cf::kSize, &transferred), reply);
    if (result != kResultOk) return result;
  }
  return kResultOk;
}

int32_t DeviceChannel::CmdWriteMacros(const uint8_t* data, uint16_t length) {
  return ChunkedWrite(kCmdWriteMacros, data, length, 0, ChunkSize(), Locking::kCommandLock);
}

int32_t DeviceChannel::CmdWriteRecoil(const uint8_t* data, uint16_t length) {
  return ChunkedWrite(kCmdWriteRecoil, data, length, 0, kRecoilChunkSize, Locking::kIoLockOnly);
}

int32_t DeviceChannel::CmdReadStatus(uint8_t* buffer, uint8_t length, uint16_t offset) {
  if (length > cf::kMaxData) return kResultNoReply;
  return SingleReport(kCmdReadStatus, length, offset, nullptr, buffer, length);
}

int32_t DeviceChannel::CmdReadKeyExtra(uint8_t* buffer) {
  return ChunkedRead(kCmdReadKeyExtra, buffer, blockSize_ / 3u, 0);
}

int32_t DeviceChannel::CmdHostLighting() {
  return SingleReport(kCmdHostLighting, 0, 0, nullptr, nullptr, 0);
}

bool DeviceChannel::QueryReceiverLink() {
  if (!ReceiverMode()) return true;
  if (!IsOpen() || IsSuspended()) return false;
  uint8_t request[cf::kSize];
  uint8_t reply[cf::kSize] = {};
  cf::Start(request, kCmdReceiverLink, 0, 0);
  cf::Seal(request);
  uint32_t transferred = 0;
  int32_t result;
  {
    std::lock_guard<std::recursive_mutex> command(commandLock_);
    result = Transact(request, cf::kSize, reply, cf::kSize, &transferred);
  }
  return result == kResultOk && reply[cf::kStatus] != cf::kStatusFF &&
         reply[cf::kStatus] != cf::kStatusFE && reply[cf::kData] == 0xFF;
}

}  // namespace device
