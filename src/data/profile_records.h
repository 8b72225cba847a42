// Fixed-size records exchanged between the profile model and the device classes, and the packed
// argument words some of them travel in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/assign_code.h"
#include "lighting/led.h"

namespace data {

// Light settings of a profile ("LightInfo").
struct LightInfoRecord {
  uint8_t SelectItem = 0;  // position of the mode in the device's mode list
  uint8_t Light = 0;       // brightness step 0..4
  uint8_t Speed = 0;       // speed step 0..4
  uint8_t Fx = 0;          // 1 = first direction option
  uint8_t MultiColor = 0;  // 1 = seven-colour cycle
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  uint8_t Unstored[3] = {0, 0, 0};  // carried with the record, never stored in the profile
  uint8_t ZZCCLedMode = 0;
  uint8_t CustomGroup = 0;
  uint8_t OldLedmode = 0;
  bool operator==(const LightInfoRecord&) const = default;
};

// The four argument words of SetLightInfo (low byte first):
// w1 = SelectItem, Light, Speed, Fx; w2 = MultiColor, Red, Green, Blue;
// w3 = the three unstored bytes, ZZCCLedMode; w4 = CustomGroup, OldLedmode.
struct LightInfoWords {
  uint32_t w1 = 0, w2 = 0, w3 = 0, w4 = 0;
};
LightInfoWords PackLightInfo(const LightInfoRecord& record);
LightInfoRecord UnpackLightInfo(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4);

// Audio-reactive light settings of a keyboard profile ("AudioLightInfo").
struct AudioLightRecord {
  uint8_t AudioMode = 0;
  uint8_t BkColorR = 0, BkColorG = 0, BkColorB = 0;
  uint8_t FgColorR = 0, FgColorG = 0, FgColorB = 0;
  uint8_t SevenColorFlags = 0;  // "7ColorFlags"
  uint8_t ColorTypeFlags = 0;
  bool operator==(const AudioLightRecord&) const = default;
};

// Arguments of SetAudioLightInfo: w1 = AudioMode, BkColorR, BkColorG, BkColorB;
// w2 = FgColorR, FgColorG, FgColorB, 7ColorFlags; flags = ColorTypeFlags.
struct AudioLightWords {
  uint32_t w1 = 0, w2 = 0;
  uint8_t flags = 0;
};
AudioLightWords PackAudioLight(const AudioLightRecord& record);
AudioLightRecord UnpackAudioLight(uint32_t w1, uint32_t w2, uint8_t flags);

// The per-LED entries of "LightList" and the steps of a ".light" effect are the records the
// lighting engine plays.
using LedEffectRecord = lighting::LedEffectRecord;
using EffectStepRecord = lighting::EffectStepRecord;

// A key with its current and its default assignment.
struct KeyEntry {
  uint16_t index = 0;
  Assignment current;
  uint16_t defaultIndex = 0;
  Assignment defaults;
  bool operator==(const KeyEntry&) const = default;
};

struct CustomKeyColor {
  uint8_t Red = 0, Green = 0, Blue = 0, Alpha = 0, IsBright = 0;
  bool operator==(const CustomKeyColor&) const = default;
};

struct DpiStageRecord {
  uint8_t StageActive = 0;  // stage enabled
  uint8_t StageXY = 0;      // separate X and Y values
  uint16_t StageDPIX = 0;   // step index
  uint16_t StageDPIY = 0;
  uint8_t StageColorR = 0, StageColorG = 0, StageColorB = 0;
  bool operator==(const DpiStageRecord&) const = default;
};

struct CorrectionPreset {
  uint8_t CorrectPixThresh = 0, CorrectMinSq = 0, CorrectSelect = 0;
  std::string CorrectName;  // UTF-8
  bool operator==(const CorrectionPreset&) const = default;
};

// Three 32-bit words, each a low and a high 16-bit half.
using SystemTriple = std::array<uint32_t, 3>;
constexpr uint32_t PackHalves(uint32_t low, uint32_t high) {
  return (low & 0xFFFF) | ((high & 0xFFFF) << 16);
}

// Headset settings in the order of "SystemSetStages": MagicEnable, MagicType, EqType,
// CustomEqSeletIndex, MicInSelect, MicInValue, MicMoniterSelect, MicMoniterValue.
using HeadsetSystem = std::array<int32_t, 8>;

// Screen colour of a stored colour: opaque ARGB.
constexpr uint32_t ArgbOf(uint8_t red, uint8_t green, uint8_t blue) {
  return 0xFF000000u | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
}

}  // namespace data
