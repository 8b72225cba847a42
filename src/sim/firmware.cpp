/*
 * Simulates a device's firmware. It keeps a DeviceMemory image, answers command output reports
 * with checksummed replies, and makes the input reports for events and key presses. HandleOutput
 * takes each output report. It applies the unplug countdown and the set Fault, checks the frame,
 * and passes valid commands to Apply. Apply reads or writes the memory regions through ReadFrom,
 * WriteTo and WriteBlock. EventReport and KeyReport keep state between calls (profile bytes, held
 * keys and modifiers), and Dump writes out the memory and its logs as JSON.
 */
#include "sim/firmware.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "sim/sim_descriptors.h"

namespace sim {
namespace {

struct KindInfo {
  DeviceKind kind;
  const char* name;
};

// Serves both directions: KindName maps a kind to its name and KindFromName maps a name back. A
// kind not listed here is named "?".
constexpr KindInfo kKinds[] = {
    {DeviceKind::kKeyboard, "keyboard"},   {DeviceKind::kHeadset, "headset"},
    {DeviceKind::kMouse, "mouse"},         {DeviceKind::kMousepad, "mousepad"},
    {DeviceKind::kKeyboardReceiver, "kbreceiver"}, {DeviceKind::kMouseReceiver, "msreceiver"},
};

// Information block fields the host reads.
namespace info {
constexpr size_t kVersion = 0;  // 16-bit
constexpr size_t kKeyCount = 5;
constexpr size_t kMacroUnits = 6;  // units of 128 bytes
constexpr size_t kModelCode = 9;   // 16-bit
constexpr size_t kDpiStep = 11;
constexpr size_t kDpiSteps = 12;  // 16-bit
constexpr size_t kMinDpi = 14;    // 16-bit
}  // namespace info

// Per-profile settings records: keyboards keep profile p at p * 25, mice at p * 128.
constexpr size_t kKeyboardRecordStride = 25;
constexpr size_t kKeyboardSubProfileByte = 17;
constexpr size_t kMouseRecordStride = 128;
constexpr size_t kMouseActiveStageByte = 12;

bool IsKeyboardKind(DeviceKind kind) {
  return kind == DeviceKind::kKeyboard || kind == DeviceKind::kKeyboardReceiver;
}
bool IsMouseKind(DeviceKind kind) {
  return kind == DeviceKind::kMouse || kind == DeviceKind::kMouseReceiver;
}

// Little-endian: Put16(at, 0x0102) stores 0x02 then 0x01, and Get16 reads it back as 0x0102.
void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}
uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

// Lowercase, two digits per byte: {0x0A, 0xFF} gives "0aff".
std::string Hex(const uint8_t* data, size_t length) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (size_t i = 0; i < length; ++i) {
    text.push_back(digits[data[i] >> 4]);
    text.push_back(digits[data[i] & 0x0F]);
  }
  return text;
}
std::string Hex(const std::vector<uint8_t>& bytes) { return Hex(bytes.data(), bytes.size()); }

// Places the rows in a seeded random order over the first rows.size() slots.
template <size_t N>
void ShuffleInto(const std::array<KeyAssignment, N>& rows, uint32_t seed, uint8_t* table) {
  // A Fisher–Yates shuffle driven by mt19937, so the same seed always gives the same key table
  // order. Slot k receives the three bytes of rows[order[k]], so table must hold at least 3 * N
  // bytes.
  std::array<size_t, N> order;
  for (size_t i = 0; i < N; ++i) order[i] = i;
  std::mt19937 random(seed);
  for (size_t i = N - 1; i > 0; --i) std::swap(order[i], order[random() % (i + 1)]);
  for (size_t slot = 0; slot < N; ++slot) std::memcpy(table + 3 * slot, rows[order[slot]].data(), 3);
}

uint8_t WrongEcho(uint8_t command) {
  // Flipping the top bit makes the echo differ from the command. When that would equal
  // frame::kNoWireless, bit 6 is flipped instead, so a wrong echo is never read as the no-wireless
  // answer.
  uint8_t wrong = command ^ 0x80;
  if (wrong == frame::kNoWireless) wrong = command ^ 0x40;
  return wrong;
}

}  // namespace

const char* KindName(DeviceKind kind) {
  for (const KindInfo& entry : kKinds) {
    if (entry.kind == kind) return entry.name;
  }
  return "?";
}

std::optional<DeviceKind> KindFromName(const std::string& name) {
  for (const KindInfo& entry : kKinds) {
    if (name == entry.name) return entry.kind;
  }
  return std::nullopt;
}

bool IsReceiver(DeviceKind kind) {
  return kind == DeviceKind::kKeyboardReceiver || kind == DeviceKind::kMouseReceiver;
}

uint16_t frame::Checksum(const uint8_t* report) {
  // Adds up every byte from the command byte to the end of the frame and keeps the low 16 bits.
  uint32_t sum = 0;
  for (size_t i = kCommandByte; i < kSize; ++i) sum += report[i];
  return static_cast<uint16_t>(sum & 0xFFFF);
}

Firmware::Firmware(DeviceKind kind, uint32_t seed) : kind_(kind) { InitFactoryState(seed); }

void Firmware::InitFactoryState(uint32_t seed) {
  uint8_t* block = memory_.info.data();
  // Every kind reports version 0x0102. Only keyboard and mouse kinds, receivers included, get
  // keys, a model code and a macro area, and only mouse kinds get the DPI fields.
  Put16(block + info::kVersion, 0x0102);
  if (IsKeyboardKind(kind_)) {
    keyCount_ = static_cast<int>(KeyboardFactoryKeys().size());
    block[info::kMacroUnits] = 0x20;  // 4 KiB
    Put16(block + info::kModelCode, 0x0001);
    ShuffleInto(KeyboardFactoryKeys(), seed, memory_.keyTable.data());
  } else if (IsMouseKind(kind_)) {
    keyCount_ = static_cast<int>(MouseFactoryButtons().size());
    block[info::kMacroUnits] = 0x10;  // 2 KiB
    Put16(block + info::kModelCode, 0x3325);
    block[info::kDpiStep] = 100;
    Put16(block + info::kDpiSteps, 123);
    Put16(block + info::kMinDpi, 100);
    ShuffleInto(MouseFactoryButtons(), seed, memory_.keyTable.data());
  }
  // For headsets and mousepads keyCount_ is not set here, so the key count byte and keyExtra
  // follow its starting value.
  block[info::kKeyCount] = static_cast<uint8_t>(keyCount_);
  memory_.keyExtra.resize(static_cast<size_t>(keyCount_));
  // Each key's extra byte starts as its own index: 0, 1, 2 and so on.
  for (size_t k = 0; k < memory_.keyExtra.size(); ++k) memory_.keyExtra[k] = static_cast<uint8_t>(k);
  memory_.power = {100, 0, 0, 0, 0, 0};
}

// For example, a keyboard's 0x20 units give 32 * 128 = 4096 bytes.
size_t Firmware::macroCapacity() const { return size_t{memory_.info[info::kMacroUnits]} * 128; }

void Firmware::NoteCommand(uint8_t command) {
  if (command == kCmdLightFrame) return;  // counted apart: frames would drown everything else
  ++memory_.commandsTotal;
  memory_.commands.push_back(command);
  // Only the last kCommandsKept commands are kept, while commandsTotal keeps counting past that.
  if (memory_.commands.size() > DeviceMemory::kCommandsKept) memory_.commands.pop_front();
}

Response Firmware::HandleOutput(const uint8_t* report, size_t length) {
  ++memory_.reportsReceived;
  Response response;
  // A reportsUntilUnplug_ of -1 means no countdown. With 2, two more reports are handled; the
  // third returns only unplug, with no reply, and turns the countdown off. reportsReceived counts
  // that report all the same.
  if (reportsUntilUnplug_ >= 0) {
    if (reportsUntilUnplug_ == 0) {
      reportsUntilUnplug_ = -1;
      response.unplug = true;
      return response;
    }
    --reportsUntilUnplug_;
  }
  // An empty report gets a response with no reply.
  if (length == 0) return response;

  if (report[0] == kHeadsetLedReportId && kind_ == DeviceKind::kHeadset) {
    // LED reports are padded with zeros or cut to kHeadsetLedReportSize, and only the newest
    // kLedReportsKept are kept.
    std::vector<uint8_t> led(kHeadsetLedReportSize, 0);
    std::memcpy(led.data(), report, std::min(length, kHeadsetLedReportSize));
    memory_.ledReports.push_back(std::move(led));
    if (memory_.ledReports.size() > DeviceMemory::kLedReportsKept) memory_.ledReports.pop_front();
    return response;
  }
  if (report[0] != frame::kCommandReportId) return response;

  uint8_t request[frame::kSize] = {};
  // Copying into a zeroed, frame-sized buffer makes every field readable even when the report is
  // shorter than a frame.
  std::memcpy(request, report, std::min(length, frame::kSize));
  const uint8_t command = request[frame::kCommandByte];
  const uint8_t dataLength = request[frame::kLengthByte];
  const uint16_t offset = Get16(request + frame::kOffsetByte);
  NoteCommand(command);
  memory_.requests.push_back({command, dataLength, offset});
  if (memory_.requests.size() > DeviceMemory::kCommandsKept) memory_.requests.pop_front();
  // Worked out before the countdown. An afterReports of 1 leaves this command unfaulted and drops
  // to 0, so the next command is faulted. Only command reports count down.
  const bool faultActive = fault_.mode != Fault::Mode::kNone && fault_.afterReports == 0;
  if (fault_.mode != Fault::Mode::kNone && fault_.afterReports > 0) --fault_.afterReports;

  std::vector<uint8_t>& reply = response.reply;
  // The reply starts as an echo of the request's command, length and offset.
  reply.assign(frame::kSize, 0);
  reply[frame::kReportIdByte] = frame::kCommandReportId;
  reply[frame::kCommandByte] = command;
  reply[frame::kLengthByte] = dataLength;
  Put16(reply.data() + frame::kOffsetByte, offset);

  if (faultActive && fault_.mode == Fault::Mode::kNoReply) {
    reply.clear();
    return response;
  }
  // The checks run in this order: a forced status wins, then a checksum mismatch, then a receiver
  // with its wireless link off, then an over-long length. Only a request that passes them all
  // reaches Apply. In the no-wireless case the status stays OK and the echoed command is replaced
  // instead.
  uint8_t status = frame::kStatusOk;
  if (faultActive && fault_.mode == Fault::Mode::kStatus) {
    status = fault_.status;
  } else if (frame::Checksum(request) != Get16(request + frame::kChecksumByte)) {
    status = frame::kStatusRefused;
  } else if (IsReceiver(kind_) && !wireless_) {
    reply[frame::kCommandByte] = frame::kNoWireless;
  } else if (dataLength > frame::kMaxData) {
    status = frame::kStatusRefused;
  } else {
    status = Apply(command, dataLength, offset, request + frame::kDataByte,
                   reply.data() + frame::kDataByte);
  }
  reply[frame::kStatusByte] = status;
  // The wrong echo and the delay are applied on top of any status, refusals included.
  if (faultActive && fault_.mode == Fault::Mode::kWrongEcho) {
    reply[frame::kCommandByte] = WrongEcho(command);
  }
  if (faultActive && fault_.mode == Fault::Mode::kLate) response.delayMs = fault_.lateMs;
  // The checksum is written last so that it covers the final status and command byte.
  Put16(reply.data() + frame::kChecksumByte, frame::Checksum(reply.data()));
  return response;
}

uint8_t Firmware::ReadFrom(const uint8_t* source, size_t sourceSize, uint8_t length,
                           uint16_t offset, uint8_t* replyData) const {
  // size_t keeps the sum from wrapping. With a 16-byte source, offset 10 and length 6 is read,
  // while length 7 is refused.
  if (size_t{offset} + length > sourceSize) return frame::kStatusRefused;
  if (length > 0) std::memcpy(replyData, source + offset, length);
  return frame::kStatusOk;
}

uint8_t Firmware::WriteTo(uint8_t* target, size_t targetSize, uint8_t length, uint16_t offset,
                          const uint8_t* data) {
  if (size_t{offset} + length > targetSize) return frame::kStatusRefused;
  // A zero length succeeds without touching memory, as long as the offset lies within the region.
  if (length > 0) std::memcpy(target + offset, data, length);
  return frame::kStatusOk;
}

uint8_t Firmware::WriteBlock(std::vector<uint8_t>& block, size_t capacity, uint8_t length,
                             uint16_t offset, const uint8_t* data) {
  if (size_t{offset} + length > capacity) return frame::kStatusRefused;
  // A write at offset 0 starts a new block. A block sent in chunks at rising offsets is built up,
  // and resending from 0 drops any longer old content. Gaps left by skipped offsets are filled
  // with zeros.
  if (offset == 0) block.clear();
  if (block.size() < size_t{offset} + length) block.resize(size_t{offset} + length, 0);
  if (length > 0) std::memcpy(block.data() + offset, data, length);
  return frame::kStatusOk;
}

uint8_t Firmware::Apply(uint8_t command, uint8_t length, uint16_t offset, const uint8_t* data,
                        uint8_t* replyData) {
  // Key-related commands are refused for kinds that have no keys.
  const bool hasKeys = keyCount_ > 0;
  switch (command) {
    case kCmdBegin:
    case kCmdEnd:
      return frame::kStatusOk;
    case kCmdReadInfo:
      return ReadFrom(memory_.info.data(), memory_.info.size(), length, offset, replyData);
    case kCmdReadSettings:
      return ReadFrom(memory_.settings.data(), memory_.settings.size(), length, offset, replyData);
    case kCmdWriteSettings:
      return WriteTo(memory_.settings.data(), memory_.settings.size(), length, offset, data);
    case kCmdReadKeys:
      if (!hasKeys) return frame::kStatusRefused;
      return ReadFrom(memory_.keyTable.data(), memory_.keyTable.size(), length, offset, replyData);
    case kCmdWriteKeys:
      if (!hasKeys) return frame::kStatusRefused;
      return WriteTo(memory_.keyTable.data(), memory_.keyTable.size(), length, offset, data);
    case kCmdReadKeyExtra:
      if (!hasKeys) return frame::kStatusRefused;
      return ReadFrom(memory_.keyExtra.data(), memory_.keyExtra.size(), length, offset, replyData);
    case kCmdWriteKeyEntry:
      if (!hasKeys) return frame::kStatusRefused;
      // Each write replaces the stored mask and offset; the offset is not checked here.
      memory_.customKeyMask.assign(data, data + length);
      memory_.customKeyOffset = offset;
      return frame::kStatusOk;
    case kCmdLightFrame:
      // Counted before the bounds check, so refused light frames are counted too.
      ++memory_.lightFrameReports;
      return WriteBlock(memory_.lightFrame, DeviceMemory::kLightFrameCapacity, length, offset,
                        data);
    case kCmdWriteMacros:
      if (!hasKeys) return frame::kStatusRefused;
      return WriteBlock(memory_.macroBlock, macroCapacity(), length, offset, data);
    case kCmdWriteRecoil:
      if (!IsMouseKind(kind_)) return frame::kStatusRefused;
      // Only mouse and mouse receiver kinds take recoil data.
      return WriteBlock(memory_.recoilBlock, DeviceMemory::kRecoilCapacity, length, offset, data);
    case kCmdReadPower:
      return ReadFrom(memory_.power.data(), memory_.power.size(), length, offset, replyData);
    case kCmdHostLighting:
      // Nothing here clears the flag again.
      memory_.hostLighting = true;
      return frame::kStatusOk;
    case kCmdReceiverLink:
      if (!IsReceiver(kind_)) return frame::kStatusRefused;
      replyData[0] = 0xFF;  // the wireless device answers
      return frame::kStatusOk;
    default:
      return frame::kStatusRefused;
  }
}

std::vector<uint8_t> Firmware::EventReport(uint16_t usage) {
  const uint8_t high = static_cast<uint8_t>(usage >> 8);
  if (high == 0x10 || high == 0x11) {
    // For events with a high byte of 0x10 or 0x11, the low nibble is the profile and the next
    // nibble is a second value. For usage 0x1123 on a mouse, settings[0] becomes 3 and settings[3
    // * 128 + 12], that is settings[396], becomes 2. A 0x10 event only changes settings[0].
    const size_t profile = usage & 0x0F;
    const uint8_t second = static_cast<uint8_t>((usage >> 4) & 0x0F);
    memory_.settings[0] = static_cast<uint8_t>(profile);
    if (high == 0x11 && IsKeyboardKind(kind_)) {
      memory_.settings[profile * kKeyboardRecordStride + kKeyboardSubProfileByte] = second;
    } else if (high == 0x11 && IsMouseKind(kind_)) {
      memory_.settings[profile * kMouseRecordStride + kMouseActiveStageByte] = second;
    }
  }
  if (kind_ == DeviceKind::kHeadset) {
    // Headsets get a two-byte report with the low byte only. Other kinds get the low byte then the
    // high byte, so 0x1123 gives {kEventReportId, 0x23, 0x11}.
    return {kHeadsetButtonsReportId, static_cast<uint8_t>(usage & 0xFF)};
  }
  return {kEventReportId, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)};
}

std::vector<uint8_t> Firmware::KeyReport(uint8_t usage, bool down) {
  constexpr uint8_t kFirstModifier = 0xE0;
  constexpr uint8_t kLastModifier = 0xE7;
  // Headsets and usage 0 give no report and leave the held state unchanged.
  if (kind_ == DeviceKind::kHeadset || usage == 0) return {};
  if (usage >= kFirstModifier && usage <= kLastModifier) {
    // Modifiers 0xE0 to 0xE7 map to bits 0 to 7, so 0xE1 sets or clears 0x02.
    const auto bit = static_cast<uint8_t>(1u << (usage - kFirstModifier));
    heldModifiers_ = down ? (heldModifiers_ | bit) : (heldModifiers_ & ~bit);
  } else {
    // Other keys are kept in press order without duplicates. Releasing a key that is not held
    // changes nothing, but a report is still made.
    const auto held = std::find(heldKeys_.begin(), heldKeys_.end(), usage);
    if (down && held == heldKeys_.end()) heldKeys_.push_back(usage);
    if (!down && held != heldKeys_.end()) heldKeys_.erase(held);
  }
  std::vector<uint8_t> report(2 + kKeyReportSlots, 0);
  report[0] = kKeyReportId;
  report[1] = heldModifiers_;
  // When more keys are held than there are slots, every slot carries kKeyRollOver instead of any
  // key.
  const bool rollOver = heldKeys_.size() > kKeyReportSlots;
  for (size_t i = 0; i < kKeyReportSlots; ++i) {
    if (rollOver) {
      report[2 + i] = kKeyRollOver;
    } else if (i < heldKeys_.size()) {
      report[2 + i] = heldKeys_[i];
    }
  }
  return report;
}

Json::Value Firmware::Dump() const {
  Json::Value out(Json::objectValue);
  out["kind"] = KindName(kind_);
  out["key_count"] = keyCount_;
  out["wireless"] = wireless_;
  out["info"] = Hex(memory_.info.data(), memory_.info.size());
  // Only the first keyCount_ rows of three bytes are shown, not the whole table.
  out["key_table"] = Hex(memory_.keyTable.data(), static_cast<size_t>(keyCount_) * 3);
  out["key_extra"] = Hex(memory_.keyExtra);
  out["settings"] = Hex(memory_.settings.data(), memory_.settings.size());
  out["macro_block"] = Hex(memory_.macroBlock);
  out["recoil_block"] = Hex(memory_.recoilBlock);
  out["custom_key_mask"] = Hex(memory_.customKeyMask);
  out["custom_key_offset"] = memory_.customKeyOffset;
  out["power_status"] = Hex(memory_.power.data(), memory_.power.size());
  out["host_lighting"] = memory_.hostLighting;
  out["light_frame"] = Hex(memory_.lightFrame);
  out["light_frame_reports"] = Json::UInt64(memory_.lightFrameReports);
  Json::Value leds(Json::arrayValue);
  for (const std::vector<uint8_t>& led : memory_.ledReports) leds.append(Hex(led));
  out["led_reports"] = leds;
  Json::Value commands(Json::arrayValue);
  // The newest kCommandsKept command bytes, as numbers, oldest first.
  for (uint8_t command : memory_.commands) commands.append(command);
  out["commands"] = commands;
  out["commands_total"] = Json::UInt64(memory_.commandsTotal);
  out["reports_received"] = Json::UInt64(memory_.reportsReceived);
  return out;
}

}  // namespace sim
