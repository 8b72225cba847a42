// The firmware of one simulated product: its device memory and its answers to the 64-byte
// command reports. Pure logic with no I/O: the simulator feeds it the host's output reports and
// sends the replies it returns. It is written from the device's side of the protocol and shares
// no code with the host's command channel.
#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace sim {

enum class DeviceKind { kKeyboard, kHeadset, kMouse, kMousepad, kKeyboardReceiver, kMouseReceiver };

// "keyboard", "headset", "mouse", "mousepad", "kbreceiver", "msreceiver".
const char* KindName(DeviceKind kind);
std::optional<DeviceKind> KindFromName(const std::string& name);
bool IsReceiver(DeviceKind kind);

// Command frame as the firmware sees it.
namespace frame {
constexpr size_t kSize = 64;
constexpr size_t kReportIdByte = 0;
constexpr size_t kChecksumByte = 1;  // 16-bit, low byte first: sum of bytes 3..63
constexpr size_t kCommandByte = 3;
constexpr size_t kLengthByte = 4;
constexpr size_t kOffsetByte = 5;  // 16-bit, low byte first
constexpr size_t kStatusByte = 7;
constexpr size_t kDataByte = 8;
constexpr size_t kMaxData = kSize - kDataByte;  // 56
constexpr uint8_t kCommandReportId = 0x04;
constexpr uint8_t kStatusOk = 0x00;
constexpr uint8_t kStatusRefused = 0xFF;
constexpr uint8_t kStatusBusy = 0xFE;
constexpr uint8_t kNoWireless = 0xAA;  // receiver's answer while its device is off
uint16_t Checksum(const uint8_t* report);  // over a 64-byte frame
}  // namespace frame

// Commands the firmware understands.
enum Command : uint8_t {
  kCmdBegin = 0x01,
  kCmdEnd = 0x02,
  kCmdReadInfo = 0x03,
  kCmdReadSettings = 0x05,
  kCmdWriteSettings = 0x06,
  kCmdReadKeys = 0x07,
  kCmdWriteKeys = 0x09,
  kCmdWriteKeyEntry = 0x0B,
  kCmdLightFrame = 0x12,
  kCmdWriteMacros = 0x15,
  kCmdWriteRecoil = 0x17,
  kCmdReadPower = 0x1A,
  kCmdReadKeyExtra = 0x1B,
  kCmdHostLighting = 0x1C,
  kCmdReceiverLink = 0xAA,
};

constexpr uint8_t kEventReportId = 0x03;
// The keyboard collection's input report (boot layout): report ID, modifier bits (usages
// 0xE0-0xE7), then six key usages; more than six keys held fill all six with ErrorRollOver.
constexpr uint8_t kKeyReportId = 0x02;
constexpr size_t kKeyReportSlots = 6;
constexpr uint8_t kKeyRollOver = 0x01;
constexpr uint8_t kHeadsetButtonsReportId = 0x01;
constexpr uint8_t kHeadsetLedReportId = 0xFF;
constexpr size_t kHeadsetLedReportSize = 17;

// A fault injected into the answers of one device.
struct Fault {
  enum class Mode { kNone, kNoReply, kLate, kStatus, kWrongEcho };
  Mode mode = Mode::kNone;
  uint32_t lateMs = 0;
  uint8_t status = 0;
  // Command reports answered normally before the fault takes effect.
  uint32_t afterReports = 0;
};

// One command report as received: what tests look at to check chunking.
struct RequestRecord {
  uint8_t command = 0;
  uint8_t length = 0;
  uint16_t offset = 0;
};

// What the device does with one output report.
struct Response {
  std::vector<uint8_t> reply;  // empty: no answer
  uint32_t delayMs = 0;
  bool unplug = false;
};

struct DeviceMemory {
  static constexpr size_t kInfoSize = 34;
  static constexpr size_t kKeyTableSize = 512;
  static constexpr size_t kSettingsSize = 2048;
  static constexpr size_t kRecoilCapacity = 8192;
  static constexpr size_t kLightFrameCapacity = 1024;
  static constexpr size_t kPowerSize = 6;
  static constexpr size_t kLedReportsKept = 12;
  static constexpr size_t kCommandsKept = 4096;

  std::array<uint8_t, kInfoSize> info{};
  std::array<uint8_t, kKeyTableSize> keyTable{};
  std::vector<uint8_t> keyExtra;  // one byte per key slot (command 0x1B)
  std::array<uint8_t, kSettingsSize> settings{};
  std::vector<uint8_t> macroBlock;
  std::vector<uint8_t> recoilBlock;
  std::vector<uint8_t> customKeyMask;
  uint16_t customKeyOffset = 0;
  std::array<uint8_t, kPowerSize> power{};
  bool hostLighting = false;
  std::vector<uint8_t> lightFrame;
  uint64_t lightFrameReports = 0;
  std::deque<std::vector<uint8_t>> ledReports;  // last kLedReportsKept, oldest first
  std::deque<uint8_t> commands;                 // command IDs received, lighting frames excepted
  std::deque<RequestRecord> requests;           // every command report, lighting frames included
  uint64_t commandsTotal = 0;
  uint64_t reportsReceived = 0;
};

class Firmware {
 public:
  // seed shuffles the factory key table over the device's key slots.
  Firmware(DeviceKind kind, uint32_t seed);

  DeviceKind kind() const { return kind_; }
  int keyCount() const { return keyCount_; }
  size_t macroCapacity() const;

  // One output report from the host, first byte the report ID.
  Response HandleOutput(const uint8_t* report, size_t length);
  // The input report that carries an event usage on the event collection. Profile switches
  // (high byte 0x10 or 0x11) also change the active profile held in memory.
  std::vector<uint8_t> EventReport(uint16_t usage);
  // A key (keyboard-page usage) pressed or released: the keyboard collection's report of the
  // keys now held. Empty for kinds without a keyboard collection (the headset) and for usage 0.
  std::vector<uint8_t> KeyReport(uint8_t usage, bool down);
  // Forgets the keys held (the device was unplugged).
  void ReleaseKeys() {
    heldModifiers_ = 0;
    heldKeys_.clear();
  }

  void SetFault(const Fault& fault) { fault_ = fault; }
  const Fault& fault() const { return fault_; }
  // Answer this many more reports, then unplug when the next one arrives (that report goes
  // unanswered). Fires once; a negative count cancels it.
  void SetUnplugAfter(int reports) { reportsUntilUnplug_ = reports; }
  int unplugAfter() const { return reportsUntilUnplug_; }
  // Receivers: whether the wireless device behind them answers.
  void SetWireless(bool on) { wireless_ = on; }
  bool wireless() const { return wireless_; }

  DeviceMemory& memory() { return memory_; }
  const DeviceMemory& memory() const { return memory_; }
  // The memory as the JSON object printed by "dump".
  Json::Value Dump() const;

 private:
  // Applies one well-formed command; returns the status byte and fills reply data.
  uint8_t Apply(uint8_t command, uint8_t length, uint16_t offset, const uint8_t* data,
                uint8_t* replyData);
  uint8_t ReadFrom(const uint8_t* source, size_t sourceSize, uint8_t length, uint16_t offset,
                   uint8_t* replyData) const;
  uint8_t WriteTo(uint8_t* target, size_t targetSize, uint8_t length, uint16_t offset,
                  const uint8_t* data);
  // Blocks that a transfer from offset 0 starts anew and later chunks extend.
  uint8_t WriteBlock(std::vector<uint8_t>& block, size_t capacity, uint8_t length, uint16_t offset,
                     const uint8_t* data);
  void NoteCommand(uint8_t command);
  void InitFactoryState(uint32_t seed);

  DeviceKind kind_;
  int keyCount_ = 0;
  bool wireless_ = true;
  Fault fault_;
  int reportsUntilUnplug_ = -1;
  DeviceMemory memory_;
  uint8_t heldModifiers_ = 0;
  std::vector<uint8_t> heldKeys_;  // in the order they went down
};

}  // namespace sim
