/*
 * Builds and decodes the keyboard's firmware payloads from plain inputs, with no state kept
 * between calls. BuildKeyMap matches the device's key table against the factory table to place
 * each logical key at a device slot, and BuildLightMap copies the slots it found; the custom key
 * mask and the streaming frame are then laid out by those slots. The settings record joins a light
 * record with the system settings, whose six 16-bit fields are kept as three packed 32-bit words.
 */
#include "devices/keyboard_protocol.h"

#include <algorithm>

#include "data/factory_tables.h"

namespace devices {

SlotMap BuildKeyMap(std::span<const uint8_t> image, int keyCount) {
  SlotMap map;
  map.fill(kNoSlot);
  // K is clamped to the whole 3-byte entries the image holds, so a short image or a negative count
  // reads only what exists; for example, 100 bytes with K = 40 gives 33 slots.
  const int slots = std::clamp(keyCount, 0, static_cast<int>(image.size() / 3));
  std::span<const data::Assignment> factory = data::DefaultKeyTable();
  const int positions = std::min(kLogicalKeyCount, static_cast<int>(factory.size()));
  for (int j = 0; j < positions; ++j) {
    const data::Assignment& code = factory[j];
    // The k < kNoSlot bound keeps every stored slot below 255, so a match never reads as "no
    // slot". When two slots carry the same code, the first one wins.
    for (int k = 0; k < slots && k < kNoSlot; ++k) {
      const uint8_t* slot = image.data() + 3 * k;
      if (slot[0] == code.type && slot[1] == code.p1 && slot[2] == code.p2) {
        map[j] = static_cast<uint8_t>(k);
        break;
      }
    }
  }
  // Only Fn gets a fallback; any other unmatched position stays 255, and BuildLightMap and both
  // consumers skip it.
  if (map[kFnPosition] == kNoSlot) map[kFnPosition] = kFnFallbackSlot;
  return map;
}

SlotMap BuildLightMap(const SlotMap& keyMap) {
  SlotMap light;
  light.fill(kNoSlot);
  for (size_t j = 0; j < keyMap.size(); ++j) {
    if (keyMap[j] != kNoSlot) light[j] = keyMap[j];
  }
  return light;
}

KeyboardSystem UnpackKeyboardSystem(const data::SystemTriple& triple) {
  KeyboardSystem system;
  // The low half of each word is the first field and the high half the second; for example,
  // 0x00020005 gives Repeat 5 and RepeatDelay 2.
  system.Repeat = static_cast<uint16_t>(triple[0] & 0xFFFF);
  system.RepeatDelay = static_cast<uint16_t>(triple[0] >> 16);
  system.Key6Flag = static_cast<uint16_t>(triple[1] & 0xFFFF);
  system.PollingRate = static_cast<uint16_t>(triple[1] >> 16);
  system.WFlag = static_cast<uint16_t>(triple[2] & 0xFFFF);
  system.WinFlag = static_cast<uint16_t>(triple[2] >> 16);
  return system;
}

data::SystemTriple PackKeyboardSystem(const KeyboardSystem& system) {
  return {data::PackHalves(system.Repeat, system.RepeatDelay),
          data::PackHalves(system.Key6Flag, system.PollingRate),
          data::PackHalves(system.WFlag, system.WinFlag)};
}

DeviceSettingsRecord BuildSettingsRecord(uint8_t value, uint8_t modeCode,
                                         const data::LightInfoRecord& light,
                                         const KeyboardSystem& system) {
  namespace r = settings_record;
  DeviceSettingsRecord record{};
  record[r::kValue] = value;
  // The two host modes are never sent as they are; the keyboard gets the keep-mode byte in their
  // place.
  record[r::kMode] =
      (modeCode == r::kHostModeA || modeCode == r::kHostModeB) ? r::kKeepMode : modeCode;
  record[r::kLight] = light.Light;
  // The speed is sent inverted, so Speed 1 goes out as 3 and Speed 4 as 0.
  record[r::kSpeed] = static_cast<uint8_t>(r::kMaxSpeed - light.Speed);
  record[r::kFx] = light.Fx;
  record[r::kMultiColor] = light.MultiColor;
  record[r::kRed] = light.Red;
  record[r::kGreen] = light.Green;
  record[r::kBlue] = light.Blue;
  record[r::kZZCCLedMode] = light.ZZCCLedMode;
  // Only the low byte of each 16-bit system field fits its record byte.
  record[r::kWFlag] = static_cast<uint8_t>(system.WFlag & 0xFF);
  record[r::kKey6Flag] = static_cast<uint8_t>(system.Key6Flag & 0xFF);
  record[r::kWinFlag] = static_cast<uint8_t>(system.WinFlag & 0xFF);
  record[r::kPollingRate] = static_cast<uint8_t>(system.PollingRate & 0xFF);
  record[r::kCustomGroup] = light.CustomGroup;
  return record;
}

CustomKeyMask BuildCustomKeyMask(const std::vector<bool>& lit, const SlotMap& lightMap) {
  CustomKeyMask mask{};
  const size_t count = std::min(lit.size(), lightMap.size());
  for (size_t i = 0; i < count; ++i) {
    if (!lit[i]) continue;
    const int slot = lightMap[i];
    if (slot == kNoSlot || slot > kCustomMaskMaxSlot) continue;
    // For example, slot 45 sets bit 45 / 21 = 2 in byte 45 mod 21 = 3. Slots 168 to 170 give bit 8
    // and are dropped below.
    const int bit = slot / static_cast<int>(kCustomKeyMaskSize);
    if (bit > 7) continue;  // slots 168..170 have no bit in a byte
    mask[static_cast<size_t>(slot) % kCustomKeyMaskSize] |= static_cast<uint8_t>(1u << bit);
  }
  return mask;
}

ProfileSwitch DecodeProfileSwitch(uint32_t usage) {
  constexpr uint32_t kSwitch = 0x10;
  constexpr uint32_t kSwitchWithValue = 0x11;
  ProfileSwitch decoded;
  // For example, usage 0x1123 has high byte 0x11, so it selects profile 3 and carries value 2 with
  // hasValue set.
  const uint32_t high = (usage >> 8) & 0xFF;
  if (high != kSwitch && high != kSwitchWithValue) return decoded;
  decoded.valid = true;
  decoded.profile = static_cast<int>(usage & 0x0F);
  decoded.hasValue = high == kSwitchWithValue;
  decoded.value = static_cast<uint8_t>((usage >> 4) & 0x0F);
  return decoded;
}

std::vector<uint8_t> BuildStreamFrame(std::span<const uint8_t> ledLevels, const SlotMap& lightMap,
                                      int keyCount) {
  // The frame has one byte per device slot, at most 512 / 3 = 170. Slots that no LED maps to stay
  // 0, and an LED whose slot lies past the frame is left out.
  const int slots = std::clamp(keyCount, 0, static_cast<int>(kKeyImageSize / 3));
  std::vector<uint8_t> frame(static_cast<size_t>(slots), 0);
  const size_t count = std::min(ledLevels.size(), lightMap.size());
  for (size_t i = 0; i < count; ++i) {
    const int slot = lightMap[i];
    if (slot == kNoSlot || slot >= slots) continue;
    frame[static_cast<size_t>(slot)] = ledLevels[i];
  }
  return frame;
}

}  // namespace devices
