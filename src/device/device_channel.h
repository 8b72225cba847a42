// The command path to one device: the 64-byte command frame and its checksum, the transaction
// that writes a request and finds its reply, the command operations with their chunking, and the
// locks that keep commands, single transfers and lighting frames apart. One channel serves the
// device's cable link and its wireless-receiver link; the device manager opens one of the two.
//
// Lock order: the command lock before the I/O lock; the lighting lock before the I/O lock. The
// I/O lock is also what the device manager holds while it opens, reopens or closes an interface.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "device/hid_interface.h"
#include "device/io_status.h"
#include "plat/event.h"

namespace device {

// Result codes of the command operations. Callers treat anything but kResultOk as failure.
constexpr int32_t kResultOk = 1;
constexpr int32_t kResultNoReply = 0;       // not open, suspended, or no reply within the time-out
constexpr int32_t kResultWriteFailed = -1;  // the request was not written within the time-out
constexpr int32_t kResultNoWireless = -101;  // the receiver says its wireless device does not answer
constexpr int32_t kResultStatusFF = -102;
constexpr int32_t kResultStatusFE = -103;
constexpr int32_t kResultBadBank = -201;

// Command IDs (byte 3 of the frame).
enum CommandId : uint8_t {
  kCmdBegin = 0x01,
  kCmdEnd = 0x02,
  kCmdReadInfo = 0x03,
  kCmdReadBlock = 0x05,
  kCmdWriteBlock = 0x06,
  kCmdReadKeyTable = 0x07,
  kCmdWriteKeyTable = 0x09,
  kCmdWriteKeyEntry = 0x0B,
  kCmdLightFrame = 0x12,
  kCmdWriteMacros = 0x15,
  kCmdWriteRecoil = 0x17,
  kCmdReadStatus = 0x1A,
  kCmdReadKeyExtra = 0x1B,
  kCmdHostLighting = 0x1C,
  kCmdReceiverLink = 0xAA,
};

// The 64-byte frame, the same for a request and its reply; multi-byte fields little-endian.
namespace command_frame {
constexpr size_t kSize = 64;
constexpr size_t kReportId = 0;   // always 0x04 in a request
constexpr size_t kChecksum = 1;   // 16-bit: sum of bytes 3..63, low 16 bits (ignored in replies)
constexpr size_t kCommand = 3;    // command ID; its echo in a reply
constexpr size_t kLength = 4;     // data length of this report
constexpr size_t kOffset = 5;     // 16-bit offset of this report's data within the transfer
constexpr size_t kStatus = 7;     // 0 in a request; in a reply 0xFF and 0xFE are errors
constexpr size_t kData = 8;
constexpr size_t kMaxData = kSize - kData;  // 56
constexpr uint8_t kReportIdValue = 0x04;
constexpr uint8_t kStatusFF = 0xFF;
constexpr uint8_t kStatusFE = 0xFE;
constexpr uint8_t kNoWirelessEcho = 0xAA;  // byte 3 of a receiver's reply when its device is off

// Sum of bytes 3..63 of a 64-byte frame, low 16 bits.
uint16_t Checksum(const uint8_t* frame);
// Stores the checksum in bytes 1-2 (low byte first).
void Seal(uint8_t* frame);
// Zeroes the frame and fills report ID, command, length and offset; data and checksum follow.
void Start(uint8_t* frame, uint8_t command, uint8_t length, uint16_t offset);
}  // namespace command_frame

constexpr uint16_t kMaxBlockSize = 512;
constexpr size_t kInfoBlockSize = 34;
constexpr uint8_t kCableChunkSize = 56;
constexpr uint8_t kReceiverChunkSize = 24;
constexpr uint8_t kRecoilChunkSize = 56;
constexpr uint32_t kCableTimeoutMs = 1000;
constexpr uint32_t kReceiverTimeoutMs = 5000;
constexpr uint32_t kEndPauseMs = 10;

// The channel's waits: each write and each read by cable or through the receiver, and the pause
// before the end of a command group. The program uses the defaults; tests shorten them.
struct ChannelTiming {
  uint32_t cableTimeoutMs = kCableTimeoutMs;
  uint32_t receiverTimeoutMs = kReceiverTimeoutMs;
  uint32_t endPauseMs = kEndPauseMs;
};

// The outcome of a transaction or command operation: the numeric result code callers have always
// compared with kResultOk, and the reason behind it. Converts to the code, so code that only
// looks at the number reads it as before.
struct CmdResult {
  int32_t code = kResultNoReply;
  IoStatus status = IoStatus::kFailed;

  constexpr CmdResult() = default;
  constexpr CmdResult(int32_t c, IoStatus s) : code(c), status(s) {}
  constexpr operator int32_t() const { return code; }  // NOLINT: the old numeric result
  constexpr bool Ok() const { return code == kResultOk; }
};

enum LinkMode : int32_t { kLinkCable = 1, kLinkReceiver = 2 };

class DeviceChannel {
 public:
  explicit DeviceChannel(ChannelTiming timing = {});
  ~DeviceChannel();
  DeviceChannel(const DeviceChannel&) = delete;
  DeviceChannel& operator=(const DeviceChannel&) = delete;

  // --- sizes and modes ---------------------------------------------------------------------
  // Byte count of the key-table transfers (0x07, 0x09; 0x1B moves a third of it). Above 512 is
  // refused and changes nothing.
  bool SetBlockSize(uint16_t size);
  uint16_t BlockSize() const { return blockSize_; }
  uint16_t SecondSize() const { return secondSize_; }
  // 2: through the receiver (long time-out, 24-byte chunks); anything else: cable (56).
  void SetLinkMode(int32_t mode);
  bool ReceiverMode() const { return receiverMode_.load() != 0; }
  uint8_t ChunkSize() const { return chunkSize_.load(); }

  const ChannelTiming& Timing() const { return timing_; }
  // Replaces the waits; only while no transaction runs (before the channel is opened).
  void SetTiming(const ChannelTiming& timing) { timing_ = timing; }

  // --- waking ------------------------------------------------------------------------------
  // Wakes the transaction in progress at once (its result is 0 with IoStatus::kWoken) and makes
  // every later one end the same way without I/O, until Resume. Any thread; the device's I/O
  // worker uses it to stop.
  void Interrupt() { wake_.Set(); }
  void Resume() { wake_.Reset(); }
  bool Interrupted() const { return wake_.IsSet(); }
  // Waits ms unless the channel is interrupted (pauses a command group asks for).
  void Pause(uint32_t ms) { if (ms > 0) wake_.Wait(ms); }
  // Closes both interfaces without waiting for the I/O lock, so a transaction waiting on either
  // ends at once (kGone), and then closes them again under the lock. The open flag is cleared
  // first. Used when the device goes away.
  void CloseInterfaces();

  // --- flags -------------------------------------------------------------------------------
  bool IsOpen() const { return open_.load() != 0; }
  void SetOpen(bool open) { open_.store(open ? 1 : 0); }
  bool IsSuspended() const { return suspended_.load() != 0; }
  void SetSuspended(bool suspended) { suspended_.store(suspended ? 1 : 0); }
  // 1 while a logged transaction is in progress.
  bool IsBusy() const { return busy_.load() > 0; }
  // Read by the lighting workers only; no transaction looks at it.
  bool SyncLighting() const { return syncLighting_.load() != 0; }
  void SetSyncLighting(bool on) { syncLighting_.store(on ? 1 : 0); }

  // --- interfaces and locks ----------------------------------------------------------------
  HidInterface& CableInterface() { return cable_; }
  HidInterface& ReceiverInterface() { return receiver_; }
  // Held around each write and the reads of one transaction, and by whoever opens or closes the
  // interfaces.
  std::recursive_mutex& IoLock() { return ioLock_; }
  // Guards the receiver interface of an event channel; a command channel never takes it.
  std::recursive_mutex& EventLock() { return eventLock_; }
  std::recursive_mutex& CommandLock() { return commandLock_; }
  std::recursive_mutex& LightingLock() { return lightingLock_; }

  // --- transactions ------------------------------------------------------------------------
  // Writes the request (zero-padded to 64 bytes; at most 64 taken) and reads its reply, skipping
  // one reply that does not echo the command. Logged; sets the busy flag.
  CmdResult Transact(const uint8_t* request, size_t requestLength, uint8_t* reply,
                     size_t replyLength, uint32_t* transferred);
  // The same exchange on the cable interface with one read: no matching, no busy flag, no log.
  CmdResult TransactPlain(const uint8_t* request, size_t requestLength, uint8_t* reply,
                          size_t replyLength, uint32_t* transferred);

  // --- command operations ------------------------------------------------------------------
  CmdResult CmdBegin();
  CmdResult CmdEnd();  // pauses Timing().endPauseMs first (woken by Interrupt)
  // The 34-byte information block.
  CmdResult CmdReadInfo(uint8_t* info /* kInfoBlockSize bytes */);
  // The same block split as the device classes keep it: 32 bytes and one 16-bit word.
  CmdResult CmdReadInfo(uint8_t* head /* 32 bytes */, uint16_t* tail);
  CmdResult CmdReadBlock(uint8_t* buffer, uint16_t length, uint16_t baseOffset);
  CmdResult CmdWriteBlock(const uint8_t* data, uint16_t length, uint16_t baseOffset);
  // Block-size bytes.
  CmdResult CmdReadKeyTable(uint8_t* buffer);
  CmdResult CmdWriteKeyTable(const uint8_t* data, int32_t bank);
  // length <= 56 bytes at offset index * 3, one report; longer is refused with kResultNoReply.
  CmdResult CmdWriteKeyEntry(const uint8_t* data, uint8_t length, uint16_t index);
  // LED colours through TransactPlain under the lighting lock; dropped (as success) while a
  // command is in progress, not sent at all through the receiver.
  CmdResult CmdLightFrame(const uint8_t* data, uint16_t length);
  // One HID output report (first byte its report ID) to the cable interface under the I/O lock:
  // the headset's LED frame. Refused without I/O while the channel is not open, suspended or
  // interrupted; Interrupt wakes the write. kResultWriteFailed when it was not written.
  CmdResult CmdOutputReport(const uint8_t* report, uint32_t length);
  CmdResult CmdWriteMacros(const uint8_t* data, uint16_t length);
  // Fixed 56-byte chunks, no command lock.
  CmdResult CmdWriteRecoil(const uint8_t* data, uint16_t length);
  // length <= 56 bytes from the offset, one report; longer is refused with kResultNoReply.
  CmdResult CmdReadStatus(uint8_t* buffer, uint8_t length, uint16_t offset);
  // Block-size / 3 bytes.
  CmdResult CmdReadKeyExtra(uint8_t* buffer);
  CmdResult CmdHostLighting();
  // Through the receiver: whether the wireless device answers. By cable: true without I/O.
  bool QueryReceiverLink();
  // The same with the reason: kResultOk with kDone when it answers, otherwise the exchange's
  // result (kResultOk with kBadReply when the receiver answered "not there").
  CmdResult QueryReceiverLinkTyped();

 private:
  enum class Locking { kCommandLock, kIoLockOnly };

  // One report exchanged through Transact with its status mapped to a result code.
  CmdResult Exchange(uint8_t* request, uint8_t* reply, Locking locking);
  CmdResult SingleReport(uint8_t command, uint8_t length, uint16_t offset, const uint8_t* data,
                         uint8_t* replyData, size_t replyDataLength);
  CmdResult ChunkedRead(uint8_t command, uint8_t* destination, uint32_t total,
                        uint16_t baseOffset);
  CmdResult ChunkedWrite(uint8_t command, const uint8_t* source, uint32_t total,
                         uint16_t baseOffset, uint8_t chunkSize, Locking locking);
  IoStatus ReadReply(HidInterface& hid, uint8_t* reply, uint32_t timeoutMs);
  // Why no transaction can start now (not open, suspended, interrupted), or kDone when one can.
  IoStatus Refusal() const;

  ChannelTiming timing_;
  plat::Event wake_{plat::Event::Reset::kManual};
  uint16_t blockSize_ = kMaxBlockSize;
  uint16_t secondSize_ = kMaxBlockSize;
  // Counts the transactions in progress, so one that ends does not clear the flag for another
  // still running on a second thread.
  std::atomic<int32_t> busy_{0};
  std::atomic<uint32_t> suspended_{0};
  std::atomic<uint32_t> open_{0};
  std::atomic<uint32_t> syncLighting_{0};
  HidInterface cable_;
  HidInterface receiver_;
  std::recursive_mutex ioLock_;
  std::recursive_mutex eventLock_;
  std::recursive_mutex commandLock_;
  std::recursive_mutex lightingLock_;
  std::atomic<uint32_t> receiverMode_{0};
  uint32_t reserved_[2] = {0, 0};
  std::atomic<uint8_t> chunkSize_{kReceiverChunkSize};
};

}  // namespace device
