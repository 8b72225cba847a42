// Payload formats the keyboard exchanges with its firmware, kept apart from the device object so
// they can be built and checked without a device: the information block, the key map built from
// the key table, the per-profile settings record, the macro block, the custom key mask and the
// power status. The mouse and the mousepad use the same information block, key table, macro
// block and power status.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/assign_code.h"
#include "data/macro_store.h"
#include "data/profile_records.h"
#include "devices/device_power_panel.h"
#include "devices/macro_block.h"

namespace devices {

// --- Information block (command 0x03, 34 bytes). Bytes not listed are kept as read.
namespace info_block {
constexpr size_t kSize = 34;
constexpr size_t kFirmwareVersion = 0;  // 16-bit: the firmware version the update list shows
constexpr size_t kKeyCount = 5;    // device key slots K (the key table is K x 3 bytes)
constexpr size_t kMacroUnits = 6;  // macro memory in units of 128 bytes
constexpr size_t kModelCode = 9;   // 16-bit
constexpr size_t kDpiStep = 11;
constexpr size_t kDpiSteps = 12;  // 16-bit
constexpr size_t kMinDpi = 14;    // 16-bit
constexpr size_t kMacroUnitBytes = 128;
}  // namespace info_block
using DeviceInfoBlock = std::array<uint8_t, info_block::kSize>;

// Key table transfers never exceed this many bytes (K x 3 <= 512).
constexpr size_t kKeyImageSize = 512;
using KeyImage = std::array<uint8_t, kKeyImageSize>;

// Logical key positions of the keyboard page ("key_N"), the Fn key's position and the slot it
// takes when the key table has no Fn entry.
constexpr int kLogicalKeyCount = 170;
constexpr int kFnPosition = 110;
constexpr uint8_t kFnFallbackSlot = 113;
constexpr uint8_t kNoSlot = 255;
// Positions whose assignments are written to the device and scanned for macros.
constexpr int kAssignablePositions = 126;
using SlotMap = std::array<uint8_t, kLogicalKeyCount>;

// Builds KeyMap: for each logical position the first device slot (0..K-1) whose three bytes
// equal the position's factory code, 255 when none; the Fn key takes slot 113 when no slot
// matches. `image` holds at least K x 3 bytes.
SlotMap BuildKeyMap(std::span<const uint8_t> image, int keyCount);
// LightMap: starts all 255 and takes every KeyMap entry that is not 255.
SlotMap BuildLightMap(const SlotMap& keyMap);

// --- Settings record (commands 0x05/0x06): 26 bytes per profile at stride 25; offset 0 holds
// the active profile number.
namespace settings_record {
constexpr size_t kSize = 26;
constexpr uint16_t kStride = 25;
constexpr uint16_t kActiveProfileOffset = 0;
constexpr size_t kValue = 0;  // the caller's value; the profile number when read back
constexpr size_t kMode = 1;   // lighting mode code
constexpr size_t kLight = 2;
constexpr size_t kSpeed = 3;  // 4 - Speed
constexpr size_t kFx = 4;
constexpr size_t kMultiColor = 5;
constexpr size_t kRed = 6;
constexpr size_t kGreen = 7;
constexpr size_t kBlue = 8;
constexpr size_t kCleared = 16;      // cleared after a read
constexpr size_t kDeviceValue = 17;  // the keyboard may report its own value here
constexpr size_t kZZCCLedMode = 18;
constexpr size_t kWFlag = 19;
constexpr size_t kKey6Flag = 20;
constexpr size_t kWinFlag = 21;
constexpr size_t kPollingRate = 22;
constexpr size_t kCustomGroup = 25;
// Mode codes the keyboard takes as "keep the current mode", and the byte sent for them.
constexpr uint8_t kHostModeA = 0x1D;
constexpr uint8_t kHostModeB = 0x1E;
constexpr uint8_t kKeepMode = 0xFE;
constexpr uint8_t kMaxSpeed = 4;
}  // namespace settings_record
using DeviceSettingsRecord = std::array<uint8_t, settings_record::kSize>;

// The keyboard system settings ("SystemStages"), in the order they are kept.
struct KeyboardSystem {
  uint16_t Repeat = 0;
  uint16_t RepeatDelay = 0;  // option index 0..3, shown as (index + 1) x 250 ms
  uint16_t Key6Flag = 0;
  uint16_t PollingRate = 0;  // option index 0..3
  uint16_t WFlag = 0;
  uint16_t WinFlag = 0;
  bool operator==(const KeyboardSystem&) const = default;
};
KeyboardSystem UnpackKeyboardSystem(const data::SystemTriple& triple);
data::SystemTriple PackKeyboardSystem(const KeyboardSystem& system);

// The record as written: `modeCode` is the code of the light record's mode position.
DeviceSettingsRecord BuildSettingsRecord(uint8_t value, uint8_t modeCode,
                                         const data::LightInfoRecord& light,
                                         const KeyboardSystem& system);

// --- Custom key mask (command 0x0B, 21 bytes at offset 0).
constexpr size_t kCustomKeyMaskSize = 21;
constexpr int kCustomMaskMaxSlot = 170;
using CustomKeyMask = std::array<uint8_t, kCustomKeyMaskSize>;
// For each lit LED whose LightMap slot u is not 255 (and not above 170), byte u mod 21 gets bit
// u div 21.
CustomKeyMask BuildCustomKeyMask(const std::vector<bool>& lit, const SlotMap& lightMap);

// --- Power status (command 0x1A, 6 bytes at offset 0): byte positions in device_power_panel.h.
using PowerStatus = std::array<uint8_t, power_status::kSize>;

// A profile switch the device reports as an event usage: high byte 0x10 selects profile
// usage & 0x0F; 0x11 also carries a value in bits 4..7. Other usages are no switch.
struct ProfileSwitch {
  bool valid = false;
  int profile = 0;
  bool hasValue = false;
  uint8_t value = 0;
};
ProfileSwitch DecodeProfileSwitch(uint32_t usage);

// Main-window message carrying power-status byte 4 in wParam.
constexpr uint32_t kMsgPowerStatus = 0xD01;

// --- Lighting frame (command 0x12) in the streaming modes.
constexpr int kStreamModeA = 29;
constexpr int kStreamModeB = 30;
constexpr int kCustomLightMode = 21;
// The audio visualiser, and its audio mode whose ripples the sound seeds.
constexpr int kAudioLightMode = 29;
constexpr int kAudioRippleMode = 2;
// One brightness byte per device slot: K bytes, byte k = the brightness of the LED whose
// LightMap slot is k (see keyboard_device_ops.cpp for why).
std::vector<uint8_t> BuildStreamFrame(std::span<const uint8_t> ledLevels, const SlotMap& lightMap,
                                      int keyCount);

}  // namespace devices
