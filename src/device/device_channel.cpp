/*
 * Builds, seals and exchanges the 64-byte command reports of one device channel. Each command
 * operation first asks Refusal whether any I/O may start, fills a frame with command_frame::Start,
 * copies its data, and hands it to Exchange, which seals it and runs Transact for that one report
 * under the command lock unless the caller asks for the I/O lock only. MapStatus then turns the
 * reply's status byte into a result code. Transact holds the I/O lock across one write and up to
 * two reads, and keeps the busy count that CmdLightFrame checks before it sends each part of a
 * lighting frame through TransactPlain. Longer transfers are cut into chunks, and each chunk is
 * its own locked report, so another thread's command can run between two chunks.
 */
#include "device/device_channel.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "plat/debug_log.h"

namespace device {

namespace command_frame {

// Bytes 0 to 2 (report ID and the checksum itself) are left out of the sum, so sealing a frame
// twice gives the same bytes. For example, CmdBegin's frame has only byte 3 = 0x01 set from byte 3
// on, so the sum is 0x0001.
uint16_t Checksum(const uint8_t* frame) {
  uint32_t sum = 0;
  for (size_t i = kCommand; i < kSize; ++i) sum += frame[i];
  return static_cast<uint16_t>(sum & 0xFFFF);
}

// Must run after the data is in place, because the sum covers bytes 8 to 63. With the sum 0x0001,
// byte 1 becomes 0x01 and byte 2 becomes 0x00.
void Seal(uint8_t* frame) {
  const uint16_t sum = Checksum(frame);
  frame[kChecksum] = static_cast<uint8_t>(sum & 0xFF);
  frame[kChecksum + 1] = static_cast<uint8_t>(sum >> 8);
}

// Zeroing the whole frame keeps the unused data bytes at 0, so they add nothing to the checksum.
// An offset of 312 (0x0138) is stored as byte 5 = 0x38 and byte 6 = 0x01.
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

// The index sequence expands all 64 bytes into separate arguments, matching the 64 conversions of
// the two format lines.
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

// A failed exchange is returned unchanged. Only a delivered reply has its byte 7 checked: 0xFF
// gives -102 and 0xFE gives -103, both with kBadReply; any other value is success.
CmdResult MapStatus(CmdResult result, const uint8_t* reply) {
  if (result.code != kResultOk) return result;
  if (reply[cf::kStatus] == cf::kStatusFF) return {kResultStatusFF, IoStatus::kBadReply};
  if (reply[cf::kStatus] == cf::kStatusFE) return {kResultStatusFE, IoStatus::kBadReply};
  return {kResultOk, IoStatus::kDone};
}

// Copies a request into a zero-padded 64-byte work frame; at most 64 bytes are taken.
void CopyPadded(uint8_t* work, const uint8_t* request, size_t requestLength) {
  std::memset(work, 0, cf::kSize);
  if (request && requestLength > 0) std::memcpy(work, request, std::min(requestLength, cf::kSize));
}

// A null reply or a zero length copies nothing; a longer buffer receives only 64 bytes.
void CopyReply(uint8_t* reply, size_t replyLength, const uint8_t* frame) {
  if (reply && replyLength > 0) std::memcpy(reply, frame, std::min(replyLength, cf::kSize));
}

}  // namespace

DeviceChannel::DeviceChannel(ChannelTiming timing) : timing_(timing) {}

// The open flag is cleared first, so a transaction that is still waiting for the I/O lock finds
// kGone when it checks again after getting the lock.
DeviceChannel::~DeviceChannel() {
  SetOpen(false);
  std::lock_guard<std::recursive_mutex> io(ioLock_);
  cable_.CloseInterface();
  receiver_.CloseInterface();
}

void DeviceChannel::CloseInterfaces() {
  SetOpen(false);
  // Closing wakes a transfer in progress on either interface; the transaction then lets go of
  // the I/O lock at once instead of after its time-outs.
  cable_.CloseInterface();
  receiver_.CloseInterface();
  // The lock can only be taken once any exchange inside it has let go, so this second close runs
  // while no transfer is in progress on either interface.
  std::lock_guard<std::recursive_mutex> io(ioLock_);
  cable_.CloseInterface();
  receiver_.CloseInterface();
}

// Exactly 512 is accepted. A size of 0 is accepted too, and then the key-table transfers succeed
// without any I/O, because their chunk loops do not run.
bool DeviceChannel::SetBlockSize(uint16_t size) {
  if (size > kMaxBlockSize) return false;
  blockSize_ = size;
  return true;
}

// Any mode other than 2, including 0, selects the cable settings.
void DeviceChannel::SetLinkMode(int32_t mode) {
  if (mode == kLinkReceiver) {
    receiverMode_.store(1);
    chunkSize_.store(kReceiverChunkSize);
  } else {
    receiverMode_.store(0);
    chunkSize_.store(kCableChunkSize);
  }
}

// The order of the checks decides which reason is reported. A channel that is both closed and
// interrupted reports kGone.
IoStatus DeviceChannel::Refusal() const {
  if (!IsOpen()) return IoStatus::kGone;
  if (IsSuspended()) return IoStatus::kFailed;
  if (Interrupted()) return IoStatus::kWoken;
  return IoStatus::kDone;
}

// The received byte count is dropped; only the status tells the caller whether a reply arrived.
IoStatus DeviceChannel::ReadReply(HidInterface& hid, uint8_t* reply, uint32_t timeoutMs) {
  // A fresh buffer per read: a reply that never came must not look like an earlier one.
  std::memset(reply, 0, cf::kSize);
  uint32_t got = 0;
  return hid.Read(reply, cf::kSize, &got, timeoutMs, &wake_);
}

CmdResult DeviceChannel::Transact(const uint8_t* request, size_t requestLength, uint8_t* reply,
                                  size_t replyLength, uint32_t* transferred) {
  // The count is raised before the refusal check, so the channel reads as busy even during a
  // refused call. The function has no early return, so the decrement at the end always balances
  // it.
  busy_.fetch_add(1);
  if (transferred) *transferred = 0;
  // When the channel is refused, this is the final result: code 0 with the reason, and no I/O is
  // done.
  CmdResult result{kResultNoReply, Refusal()};
  uint8_t work[cf::kSize];
  uint8_t answer[cf::kSize] = {};
  if (result.status == IoStatus::kDone) {
    CopyPadded(work, request, requestLength);
    // The padded frame is logged before the lock, so a request that is refused after the lock
    // still appears in the trace.
    LogFrame("命令", work);
    // One hold of the I/O lock over the write and its reads, so no other exchange on this
    // channel can slip its report between them.
    std::lock_guard<std::recursive_mutex> io(ioLock_);
    // The link mode is read under the lock. It picks both the interface and the wait: 5000 ms
    // through the receiver, 1000 ms by cable with the default timing.
    const bool receiver = ReceiverMode();
    HidInterface& hid = receiver ? receiver_ : cable_;
    const uint32_t timeout = receiver ? timing_.receiverTimeoutMs : timing_.cableTimeoutMs;
    uint32_t written = 0;
    // The interface may have been closed or reopened while this waited for the lock.
    const IoStatus refused = Refusal();
    const IoStatus write =
        refused != IoStatus::kDone ? refused : hid.Write(work, cf::kSize, &written, timeout, &wake_);
    if (write != IoStatus::kDone) {
      // A refusal after the lock gives code 0; a failed write gives -1. Either way the status
      // carries the reason.
      result = {refused != IoStatus::kDone ? kResultNoReply : kResultWriteFailed, write};
    } else {
      // A reply that does not echo the command (a late answer to an earlier request) is
      // skipped once. When the second does not match either, the exchange has no reply.
      bool matched = false;
      bool foreign = false;
      IoStatus read = IoStatus::kNoReply;
      for (int attempt = 0; attempt < 2 && !matched; ++attempt) {
        read = ReadReply(hid, answer, timeout);
        // Woken, closed or broken: a second read could not do better.
        if (read != IoStatus::kDone && read != IoStatus::kNoReply) break;
        // A time-out uses up the first attempt and reads once more. A cable device that stays
        // silent therefore costs about 2000 ms and ends as code 0 with kNoReply.
        if (read != IoStatus::kDone) continue;
        if (answer[cf::kCommand] == work[cf::kCommand]) {
          matched = true;
          result = {kResultOk, IoStatus::kDone};
        } else if (receiver && answer[cf::kCommand] == cf::kNoWirelessEcho) {
          result = {kResultNoWireless, IoStatus::kNoReply};
          matched = true;
        } else {
          foreign = true;
        }
      }
      if (!matched) {
        // For example, a foreign reply followed by a time-out gives kBadReply, and two time-outs
        // give kNoReply. A woken or closed read passes its own status through.
        const bool ended = read != IoStatus::kDone && read != IoStatus::kNoReply;
        result = {kResultNoReply,
                  ended ? read : (foreign ? IoStatus::kBadReply : IoStatus::kNoReply)};
      }
      // Both a matched echo and the "no wireless" answer count as 64 bytes transferred.
      if (result.code != kResultNoReply && transferred) *transferred = cf::kSize;
      // The reply is copied even when nothing matched: the caller then gets whatever the last read
      // left in the buffer, so the result code must be checked first.
      CopyReply(reply, replyLength, answer);
      LogFrame("返回", answer);
    }
  }
  busy_.fetch_sub(1);
  return result;
}

// No echo matching is done, so a late reply to an earlier report is taken as this one's. The busy
// count is not raised, so lighting frames never make each other drop.
CmdResult DeviceChannel::TransactPlain(const uint8_t* request, size_t requestLength,
                                       uint8_t* reply, size_t replyLength,
                                       uint32_t* transferred) {
  if (transferred) *transferred = 0;
  if (const IoStatus refused = Refusal(); refused != IoStatus::kDone) {
    return {kResultNoReply, refused};
  }
  uint8_t work[cf::kSize];
  CopyPadded(work, request, requestLength);
  std::lock_guard<std::recursive_mutex> io(ioLock_);
  if (const IoStatus refused = Refusal(); refused != IoStatus::kDone) {
    return {kResultNoReply, refused};
  }
  uint32_t written = 0;
  const IoStatus write = cable_.Write(work, cf::kSize, &written, timing_.cableTimeoutMs, &wake_);
  if (write != IoStatus::kDone) return {kResultWriteFailed, write};
  uint8_t answer[cf::kSize];
  const IoStatus read = ReadReply(cable_, answer, timing_.cableTimeoutMs);
  if (read == IoStatus::kDone && transferred) *transferred = cf::kSize;
  // The copy happens whatever the read status was, so a failed read still hands back the zeroed
  // buffer or any partial data.
  CopyReply(reply, replyLength, answer);
  return {read == IoStatus::kDone ? kResultOk : kResultNoReply, read};
}

// The request is sealed in place in the caller's buffer, so every byte must be final before the
// call.
CmdResult DeviceChannel::Exchange(uint8_t* request, uint8_t* reply, Locking locking) {
  cf::Seal(request);
  uint32_t transferred = 0;
  CmdResult result;
  // With kIoLockOnly, only Transact's I/O lock protects the report, so command-locked reports from
  // other threads can come between two chunks.
  if (locking == Locking::kCommandLock) {
    std::lock_guard<std::recursive_mutex> command(commandLock_);
    result = Transact(request, cf::kSize, reply, cf::kSize, &transferred);
  } else {
    result = Transact(request, cf::kSize, reply, cf::kSize, &transferred);
  }
  return MapStatus(result, reply);
}

// The length must not exceed 56, because the data is copied into bytes 8 to 63. The public callers
// that take a length check this themselves.
CmdResult DeviceChannel::SingleReport(uint8_t command, uint8_t length, uint16_t offset,
                                      const uint8_t* data, uint8_t* replyData,
                                      size_t replyDataLength) {
  if (const IoStatus refused = Refusal(); refused != IoStatus::kDone) {
    return {kResultNoReply, refused};
  }
  uint8_t request[cf::kSize];
  uint8_t reply[cf::kSize] = {};
  cf::Start(request, command, length, offset);
  if (data && length > 0) std::memcpy(request + cf::kData, data, length);
  const CmdResult result = Exchange(request, reply, Locking::kCommandLock);
  if (result.Ok() && replyData) {
    // At most 56 bytes are copied from the reply's data area, and only when the exchange
    // succeeded.
    std::memcpy(replyData, reply + cf::kData, std::min(replyDataLength, cf::kMaxData));
  }
  return result;
}

CmdResult DeviceChannel::ChunkedRead(uint8_t command, uint8_t* destination, uint32_t total,
                                     uint16_t baseOffset) {
  if (const IoStatus refused = Refusal(); refused != IoStatus::kDone) {
    return {kResultNoReply, refused};
  }
  // The chunk size is read once, so a link-mode change during the transfer does not change how it
  // is cut. A total of 0 succeeds without I/O.
  const uint32_t chunkSize = ChunkSize();
  if ((total > 0 && !destination) || chunkSize == 0) return {kResultNoReply, IoStatus::kFailed};
  uint8_t request[cf::kSize];
  uint8_t reply[cf::kSize];
  for (uint32_t position = 0; position < total; position += chunkSize) {
    // For example, 512 bytes by cable go as nine 56-byte reports and a last report of 8 bytes
    // (offsets 0 to 504). Through the receiver they go as twenty-one 24-byte reports and a last
    // report of 8.
    const uint8_t chunk = static_cast<uint8_t>(std::min(chunkSize, total - position));
    cf::Start(request, command, chunk, static_cast<uint16_t>(baseOffset + position));
    const CmdResult result = Exchange(request, reply, Locking::kCommandLock);
    // The transfer stops at the first failure; the chunks read before it stay in the destination.
    if (!result.Ok()) return result;
    std::memcpy(destination + position, reply + cf::kData, chunk);
  }
  return {kResultOk, IoStatus::kDone};
}

CmdResult DeviceChannel::ChunkedWrite(uint8_t command, const uint8_t* source, uint32_t total,
                                      uint16_t baseOffset, uint8_t chunkSize, Locking locking) {
  if (const IoStatus refused = Refusal(); refused != IoStatus::kDone) {
    return {kResultNoReply, refused};
  }
  if ((total > 0 && !source) || chunkSize == 0) return {kResultNoReply, IoStatus::kFailed};
  uint8_t request[cf::kSize];
  uint8_t reply[cf::kSize];
  for (uint32_t position = 0; position < total; position += chunkSize) {
    // The offset is baseOffset plus position, cut to 16 bits.
    const uint8_t chunk = static_cast<uint8_t>(std::min<uint32_t>(chunkSize, total - position));
    cf::Start(request, command, chunk, static_cast<uint16_t>(baseOffset + position));
    std::memcpy(request + cf::kData, source + position, chunk);
    const CmdResult result = Exchange(request, reply, locking);
    if (!result.Ok()) return result;
  }
  return {kResultOk, IoStatus::kDone};
}

CmdResult DeviceChannel::CmdBegin() { return SingleReport(kCmdBegin, 0, 0, nullptr, nullptr, 0); }

// Refusal is checked before the pause, so a closed channel returns at once instead of waiting
// first.
CmdResult DeviceChannel::CmdEnd() {
  if (const IoStatus refused = Refusal(); refused != IoStatus::kDone) {
    return {kResultNoReply, refused};
  }
  // The device needs a moment after the last write of a group before it takes the end. The
  // pause ends early only when the channel is interrupted (the transaction is then refused).
  if (timing_.endPauseMs > 0) wake_.Wait(timing_.endPauseMs);
  return SingleReport(kCmdEnd, 0, 0, nullptr, nullptr, 0);
}

// 34 bytes fit in one cable report. Through the receiver they take two: 24 bytes, then 10.
CmdResult DeviceChannel::CmdReadInfo(uint8_t* info) {
  return ChunkedRead(kCmdReadInfo, info, kInfoBlockSize, 0);
}

CmdResult DeviceChannel::CmdReadInfo(uint8_t* head, uint16_t* tail) {
  uint8_t info[kInfoBlockSize] = {};
  const CmdResult result = CmdReadInfo(info);
  if (result.Ok()) {
    std::memcpy(head, info, 32);
    // The word is little-endian: bytes 0x34, 0x12 give 0x1234. On failure, neither output is
    // touched.
    if (tail) *tail = static_cast<uint16_t>(info[32] | (info[33] << 8));
  }
  return result;
}

CmdResult DeviceChannel::CmdReadBlock(uint8_t* buffer, uint16_t length, uint16_t baseOffset) {
  return ChunkedRead(kCmdReadBlock, buffer, length, baseOffset);
}

CmdResult DeviceChannel::CmdWriteBlock(const uint8_t* data, uint16_t length, uint16_t baseOffset) {
  return ChunkedWrite(kCmdWriteBlock, data, length, baseOffset, ChunkSize(), Locking::kCommandLock);
}

CmdResult DeviceChannel::CmdReadKeyTable(uint8_t* buffer) {
  return ChunkedRead(kCmdReadKeyTable, buffer, blockSize_, 0);
}

CmdResult DeviceChannel::CmdWriteKeyTable(const uint8_t* data, int32_t bank) {
  // Only bank 0 passes; any other bank gives -201. As a result, the base offset is always 0.
  if (bank != 0) return {kResultBadBank, IoStatus::kFailed};
  const uint16_t base = static_cast<uint16_t>(bank * kMaxBlockSize);
  return ChunkedWrite(kCmdWriteKeyTable, data, blockSize_, base, ChunkSize(),
                      Locking::kCommandLock);
}

CmdResult DeviceChannel::CmdWriteKeyEntry(const uint8_t* data, uint8_t length, uint16_t index) {
  if (length > cf::kMaxData) return {kResultNoReply, IoStatus::kFailed};
  // For example, index 10 writes at offset 30. The product is cut to 16 bits, so index 21846 lands
  // at offset 2.
  return SingleReport(kCmdWriteKeyEntry, length, static_cast<uint16_t>(index * 3), data, nullptr,
                      0);
}

CmdResult DeviceChannel::CmdLightFrame(const uint8_t* data, uint16_t length) {
  if (const IoStatus refused = Refusal(); refused != IoStatus::kDone) {
    return {kResultNoReply, refused};
  }
  const uint32_t chunkSize = ChunkSize();
  if ((length > 0 && !data) || chunkSize == 0) return {kResultNoReply, IoStatus::kFailed};
  uint8_t request[cf::kSize];
  uint8_t reply[cf::kSize];
  for (uint32_t position = 0; position < length; position += chunkSize) {
    const uint8_t chunk = static_cast<uint8_t>(std::min<uint32_t>(chunkSize, length - position));
    // The lighting lock is taken for one chunk at a time, so other lighting senders can take their
    // turn between chunks.
    std::lock_guard<std::recursive_mutex> lighting(lightingLock_);
    // Through the receiver every chunk is skipped, so the whole frame returns success with no I/O.
    if (ReceiverMode()) continue;  // frames are not streamed over the wireless link
    if (IsBusy()) {
      // A frame never waits for a command: this part of it is dropped.
      plat::DebugLog("%s\n", "放弃灯光数据");
      continue;
    }
    cf::Start(request, kCmdLightFrame, chunk, static_cast<uint16_t>(position));
    std::memcpy(request + cf::kData, data + position, chunk);
    // TransactPlain does not seal, so the frame is sealed here after its data is copied in.
    cf::Seal(request);
    uint32_t transferred = 0;
    const CmdResult result =
        MapStatus(TransactPlain(request, cf::kSize, reply, cf::kSize, &transferred), reply);
    // A failure ends the frame partway, and the chunks already sent stay applied.
    if (!result.Ok()) return result;
  }
  return {kResultOk, IoStatus::kDone};
}

CmdResult DeviceChannel::CmdOutputReport(const uint8_t* report, uint32_t length) {
  if (const IoStatus refused = Refusal(); refused != IoStatus::kDone) {
    return {kResultNoReply, refused};
  }
  std::lock_guard<std::recursive_mutex> io(ioLock_);
  // The interface may have been closed or reopened while this waited for the lock.
  if (const IoStatus refused = Refusal(); refused != IoStatus::kDone) {
    return {kResultNoReply, refused};
  }
  // The report is sent exactly as given: no frame header and no checksum are added.
  const IoStatus sent = cable_.SendOutputReport(report, length, &wake_);
  return {sent == IoStatus::kDone ? kResultOk : kResultWriteFailed, sent};
}

CmdResult DeviceChannel::CmdWriteMacros(const uint8_t* data, uint16_t length) {
  return ChunkedWrite(kCmdWriteMacros, data, length, 0, ChunkSize(), Locking::kCommandLock);
}

CmdResult DeviceChannel::CmdWriteRecoil(const uint8_t* data, uint16_t length) {
  // The chunk size is a fixed 56 even through the receiver, and no command lock is taken around
  // the reports.
  return ChunkedWrite(kCmdWriteRecoil, data, length, 0, kRecoilChunkSize, Locking::kIoLockOnly);
}

CmdResult DeviceChannel::CmdReadStatus(uint8_t* buffer, uint8_t length, uint16_t offset) {
  if (length > cf::kMaxData) return {kResultNoReply, IoStatus::kFailed};
  return SingleReport(kCmdReadStatus, length, offset, nullptr, buffer, length);
}

CmdResult DeviceChannel::CmdReadKeyExtra(uint8_t* buffer) {
  // With the default block size this is 512 / 3 = 170 bytes. By cable that is three 56-byte
  // reports and a last report of 2 bytes.
  return ChunkedRead(kCmdReadKeyExtra, buffer, blockSize_ / 3u, 0);
}

CmdResult DeviceChannel::CmdHostLighting() {
  return SingleReport(kCmdHostLighting, 0, 0, nullptr, nullptr, 0);
}

bool DeviceChannel::QueryReceiverLink() {
  const CmdResult result = QueryReceiverLinkTyped();
  // Only an answer whose status is kDone counts, so the "not there" answer (kResultOk with
  // kBadReply) gives false.
  return result.Ok() && result.status == IoStatus::kDone;
}

CmdResult DeviceChannel::QueryReceiverLinkTyped() {
  // By cable this succeeds without checking whether the channel is open.
  if (!ReceiverMode()) return {kResultOk, IoStatus::kDone};
  if (const IoStatus refused = Refusal(); refused != IoStatus::kDone) {
    return {kResultNoReply, refused};
  }
  uint8_t request[cf::kSize];
  uint8_t reply[cf::kSize] = {};
  cf::Start(request, kCmdReceiverLink, 0, 0);
  cf::Seal(request);
  uint32_t transferred = 0;
  CmdResult result;
  {
    std::lock_guard<std::recursive_mutex> command(commandLock_);
    // Transact is called directly rather than through Exchange, so MapStatus is not applied. A
    // reply status of 0xFF or 0xFE becomes the kBadReply answer below instead of -102 or -103.
    result = Transact(request, cf::kSize, reply, cf::kSize, &transferred);
  }
  if (!result.Ok()) return result;
  // The decision rests on data byte 8: any value other than 0xFF, or an error status, reads as
  // "wireless device not there".
  if (reply[cf::kStatus] == cf::kStatusFF || reply[cf::kStatus] == cf::kStatusFE ||
      reply[cf::kData] != 0xFF) {
    return {kResultOk, IoStatus::kBadReply};  // answered: the wireless device is not there
  }
  return {kResultOk, IoStatus::kDone};
}

}  // namespace device
