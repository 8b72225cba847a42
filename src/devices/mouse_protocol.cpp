/*
 * Converts between the mouse's byte formats and the program's structures. It builds the button map
 * by matching the read button table against the factory defaults, packs and unpacks the
 * system-settings triple, and lays out the settings record. It also converts between DPI values
 * and slider steps, using the scale read from the information block. Multi-byte fields are
 * little-endian, through Put16 and Get16.
 */
#include "devices/mouse_protocol.h"

#include <algorithm>

#include "data/factory_tables.h"

namespace devices {

namespace {

// Low byte first, then high byte; bits above the low sixteen are dropped.
void Put16(uint8_t* target, int value) {
  target[0] = static_cast<uint8_t>(value & 0xFF);
  target[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// Little-endian read of the two bytes at offset; the caller keeps offset + 1 inside the block.
int Get16(const DeviceInfoBlock& info, size_t offset) {
  return info[offset] | info[offset + 1] << 8;
}

}  // namespace

// map[j] is the first slot k whose three bytes equal factory assignment j; positions with no match
// keep kNoButtonSlot. Example: factory[0] found at bytes 6..8 gives map[0] = 2.
ButtonMap BuildButtonMap(std::span<const uint8_t> image, int keyCount) {
  ButtonMap map;
  map.fill(kNoButtonSlot);
  // Only whole 3-byte slots in the image count, so a keyCount larger than the image never reads
  // past its end.
  const int slots = std::clamp(keyCount, 0, static_cast<int>(image.size() / 3));
  std::span<const data::Assignment> factory = data::DefaultButtonTable();
  const int positions = std::min(kMouseButtonCount, static_cast<int>(factory.size()));
  for (int j = 0; j < positions; ++j) {
    const data::Assignment& code = factory[j];
    // Stopping below kNoButtonSlot keeps a stored slot index from equalling the no-slot marker.
    for (int k = 0; k < slots && k < kNoButtonSlot; ++k) {
      const uint8_t* slot = image.data() + 3 * k;
      if (slot[0] == code.type && slot[1] == code.p1 && slot[2] == code.p2) {
        map[j] = static_cast<uint8_t>(k);
        break;
      }
    }
  }
  return map;
}

// Each 32-bit word carries two fields, the first in the low half and the second in the high half.
MouseSystem UnpackMouseSystem(const data::SystemTriple& triple) {
  MouseSystem system;
  system.DoubleClickTime = static_cast<uint16_t>(triple[0] & 0xFFFF);
  system.MouseSpeed = static_cast<uint16_t>(triple[0] >> 16);
  system.PointerPrecision = static_cast<uint16_t>(triple[1] & 0xFFFF);
  system.ScorllPage = static_cast<uint16_t>(triple[1] >> 16);
  system.WheelScorlllinse = static_cast<uint16_t>(triple[2] & 0xFFFF);
  system.ReportRate = static_cast<uint16_t>(triple[2] >> 16);
  return system;
}

data::SystemTriple PackMouseSystem(const MouseSystem& system) {
  return {data::PackHalves(system.DoubleClickTime, system.MouseSpeed),
          data::PackHalves(system.PointerPrecision, system.ScorllPage),
          data::PackHalves(system.WheelScorlllinse, system.ReportRate)};
}

uint8_t RecordModePosition(uint8_t selectItem) {
  // Positions at or past the limit fall back to 0.
  return selectItem >= mouse_record::kModePositionLimit ? 0 : selectItem;
}

MouseSettingsRecord BuildMouseSettingsRecord(const MouseRecordInput& in) {
  namespace r = mouse_record;
  MouseSettingsRecord record{};
  record[r::kValue] = in.value;
  record[r::kMode] = in.modeCode;
  record[r::kLight] = in.light.Light;
  // Speed is stored inverted, so a speed of kMaxSpeed goes out as 0; ApplySettingsRecord turns it
  // back.
  record[r::kSpeed] = static_cast<uint8_t>(r::kMaxSpeed - in.light.Speed);
  record[r::kFx] = in.light.Fx;
  record[r::kMultiColor] = in.light.MultiColor;
  record[r::kRed] = in.light.Red;
  record[r::kGreen] = in.light.Green;
  record[r::kBlue] = in.light.Blue;
  record[r::kReportRate] = static_cast<uint8_t>(in.system.ReportRate & 0xFF);
  record[r::kActiveStage] = static_cast<uint8_t>(in.activeStage);
  // Stages past kStageCount are dropped, and stages the profile lacks stay zero.
  const size_t stages = std::min<size_t>(in.stages.size(), r::kStageCount);
  for (size_t i = 0; i < stages; ++i) {
    const data::DpiStageRecord& s = in.stages[i];
    uint8_t* at = record.data() + r::kStages + r::kStageSize * i;
    at[r::kStageActive] = s.StageActive;
    at[r::kStageXY] = s.StageXY;
    Put16(at + r::kStageX, s.StageDPIX);
    Put16(at + r::kStageY, s.StageDPIY);
    at[r::kStageRed] = s.StageColorR;
    at[r::kStageGreen] = s.StageColorG;
    at[r::kStageBlue] = s.StageColorB;
  }
  record[r::kFlag] = in.flag;
  Put16(record.data() + r::kScreenWidth, in.screenWidth);
  Put16(record.data() + r::kScreenHeight, in.screenHeight);
  // Only the first preset with CorrectSelect set is written; with none, both recoil bytes stay
  // zero.
  const auto selected =
      std::find_if(in.presets.begin(), in.presets.end(),
                   [](const data::CorrectionPreset& p) { return p.CorrectSelect; });
  if (selected != in.presets.end()) {
    record[r::kRecoilMinSq] = selected->CorrectMinSq;
    record[r::kRecoilPixThresh] = selected->CorrectPixThresh;
  }
  return record;
}

DpiScale ScaleFromInfo(const DeviceInfoBlock& info) {
  DpiScale scale;
  scale.modelCode = static_cast<uint16_t>(Get16(info, info_block::kModelCode));
  scale.step = info[info_block::kDpiStep];
  scale.steps = Get16(info, info_block::kDpiSteps);
  scale.minimum = Get16(info, info_block::kMinDpi);
  return scale;
}

int ShownDpi(const DpiScale& scale, int index) {
  // On the wide-step model, indices above kWideStepFrom advance by kWideStepDpi instead of
  // scale.step.
  if (scale.modelCode == kWideStepModel && index > kWideStepFrom) {
    return scale.step * kWideStepFrom + index * kWideStepDpi + scale.minimum -
           kWideStepFrom * kWideStepDpi;
  }
  return index * scale.step + scale.minimum;
}

// Inverse of ShownDpi. DPI below the minimum gives step 0, and a zero step also leaves index 0.
// The result is capped at scale.steps when that is positive.
int StepFromDpi(const DpiScale& scale, int dpi) {
  const int value = std::max(dpi, scale.minimum);
  int index = 0;
  if (scale.modelCode == kWideStepModel && value > kWideEntryFrom) {
    index = (value - scale.minimum - kWideEntryFrom) / kWideStepDpi + kWideStepFrom;
  } else if (scale.step > 0) {
    index = (value - scale.minimum) / scale.step;
  }
  index = std::max(index, 0);
  return scale.steps > 0 ? std::min(index, scale.steps) : index;
}

// Missing guns are padded with empty records and extra ones dropped, so the macro-format block
// always holds kRecoilRecords records.
std::vector<uint8_t> BuildRecoilBlock(const EventRecords& guns) {
  EventRecords records = guns;
  records.resize(kRecoilRecords);
  return BuildMacroBlock(records);
}

}  // namespace devices
