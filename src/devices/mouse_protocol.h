// Payload formats the mouse exchanges with its firmware, beside the ones it shares with the
// keyboard (information block, key table, macro block, power status: keyboard_protocol.h and
// macro_block.h): the button map, the 66-byte settings record, the sensitivity-stage rules and
// the recoil block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/profile_records.h"
#include "devices/keyboard_protocol.h"
#include "devices/macro_block.h"

namespace devices {

// --- Buttons: the page's positions 0..10 and the device slot each one is found in.
constexpr int kMouseButtonCount = 11;
// A position whose factory code is in no slot; it is skipped when the table is written.
constexpr uint8_t kNoButtonSlot = 170;
using ButtonMap = std::array<uint8_t, kMouseButtonCount>;
// For each position j the first slot k (0..K-1) whose three bytes equal DefaultButtonTable[j],
// 170 when none. `image` holds at least K x 3 bytes.
ButtonMap BuildButtonMap(std::span<const uint8_t> image, int keyCount);

// --- Settings record (commands 0x05/0x06): 66 bytes written per profile at stride 128; 71 read
// back. Offset 0 of the settings memory holds the active profile number.
namespace mouse_record {
constexpr size_t kSize = 66;
constexpr size_t kReadSize = 71;
constexpr uint16_t kStride = 128;
constexpr uint16_t kActiveProfileOffset = 0;
constexpr size_t kValue = 0;
constexpr size_t kMode = 1;
constexpr size_t kLight = 2;
constexpr size_t kSpeed = 3;  // 4 - Speed
constexpr size_t kFx = 4;
constexpr size_t kMultiColor = 5;
constexpr size_t kRed = 6;
constexpr size_t kGreen = 7;
constexpr size_t kBlue = 8;
constexpr size_t kCleared = 9;  // cleared after a read
constexpr size_t kReportRate = 11;
constexpr size_t kActiveStage = 12;
constexpr size_t kStages = 14;  // five stages of 9 bytes
constexpr size_t kStageSize = 9;
constexpr int kStageCount = 5;
constexpr size_t kFlag = 59;
constexpr size_t kScreenWidth = 60;   // 16-bit
constexpr size_t kScreenHeight = 62;  // 16-bit
constexpr size_t kRecoilMinSq = 64;
constexpr size_t kRecoilPixThresh = 65;
// Lighting list positions from this one on are written as position 0.
constexpr uint8_t kModePositionLimit = 10;
constexpr uint8_t kMaxSpeed = 4;
// Stage bytes: enabled, separate X/Y, X (16-bit), Y (16-bit), red, green, blue.
constexpr size_t kStageActive = 0;
constexpr size_t kStageXY = 1;
constexpr size_t kStageX = 2;
constexpr size_t kStageY = 4;
constexpr size_t kStageRed = 6;
constexpr size_t kStageGreen = 7;
constexpr size_t kStageBlue = 8;
}  // namespace mouse_record
using MouseSettingsRecord = std::array<uint8_t, mouse_record::kSize>;
using MouseSettingsRead = std::array<uint8_t, mouse_record::kReadSize>;

// The mouse system settings ("SystemStages" and "ReportStages"), in the order they are kept.
// Only the report rate goes to the mouse.
struct MouseSystem {
  uint16_t DoubleClickTime = 0;
  uint16_t MouseSpeed = 0;
  uint16_t PointerPrecision = 0;
  uint16_t ScorllPage = 0;
  uint16_t WheelScorlllinse = 0;
  uint16_t ReportRate = 0;  // option 0..4
  bool operator==(const MouseSystem&) const = default;
};
MouseSystem UnpackMouseSystem(const data::SystemTriple& triple);
data::SystemTriple PackMouseSystem(const MouseSystem& system);

// Everything the record is built from.
struct MouseRecordInput {
  uint8_t value = 0;     // byte 0
  uint8_t modeCode = 0;  // the code of the light record's mode position (position 0 from 10 on)
  data::LightInfoRecord light;
  MouseSystem system;
  int activeStage = 0;
  std::vector<data::DpiStageRecord> stages;  // beyond five ignored; missing ones are zeros
  uint8_t flag = 1;
  int screenWidth = 0;
  int screenHeight = 0;
  std::vector<data::CorrectionPreset> presets;  // the first selected one goes to bytes 64, 65
};
MouseSettingsRecord BuildMouseSettingsRecord(const MouseRecordInput& input);
// The mode position written for a light record's `SelectItem`.
uint8_t RecordModePosition(uint8_t selectItem);

// --- Sensitivity stages: step indices 0..N shown as DPI and DPI entered back as a step.
struct DpiScale {
  uint16_t modelCode = 0;
  int step = 0;     // S
  int steps = 0;    // N
  int minimum = 0;  // D0
};
constexpr uint16_t kWideStepModel = 0x3325;  // its steps above 48 are 200 DPI wide
constexpr int kWideStepFrom = 48;
constexpr int kWideStepDpi = 200;
constexpr int kWideEntryFrom = 5000;
DpiScale ScaleFromInfo(const DeviceInfoBlock& info);
// The DPI shown for step `index`.
int ShownDpi(const DpiScale& scale, int index);
// The step for an entered DPI (values below the minimum count as the minimum), limited to
// 0..N once N is known.
int StepFromDpi(const DpiScale& scale, int dpi);

// --- Recoil block (command 0x17): the macro container with one record per gun.
constexpr int kRecoilRecords = 4;
std::vector<uint8_t> BuildRecoilBlock(const EventRecords& guns);

}  // namespace devices
