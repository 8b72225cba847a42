// The mouse's transactions: connection, button table, settings record, macros, recoil patterns,
// power status, profile switches and the frame tick.
#include <algorithm>

#include "data/data_paths.h"
#include "data/factory_tables.h"
#include "data/macro_store.h"
#include "data/recoil_store.h"
#include "devices/device_key_button.h"
#include "devices/mouse_device.h"
#include "devices/power_status.h"
#include "devices/profile_files.h"
#include "plat/debug_log.h"
#include "ui/message_loop.h"
#include "ui/slider.h"

namespace devices {

namespace {

constexpr uint16_t kUsageReactive = 0x403;
constexpr uint16_t kUsageFirstSwitch = 0x403;

bool Ok(int32_t result) {
  return result == device::kResultOk;
}

uint16_t Length(size_t size) {
  return static_cast<uint16_t>(std::min<size_t>(size, 0xFFFF));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Presence check

bool CTarvolenMouseDevice::LinkPresent() {
  device::DeviceChannel& channel = CommandChannel();
  if (!channel.ReceiverMode()) return true;
  return channel.IsOpen() && channel.QueryReceiverLink();
}

template <typename Command>
int32_t CTarvolenMouseDevice::Checked(Command command) {
  if (!LinkPresent()) return device::kResultNoWireless;
  return command();
}

int32_t CTarvolenMouseDevice::ReadInfoChecked() {
  DeviceInfoBlock info{};
  const int32_t result = Checked([&] { return CommandChannel().CmdReadInfo(info.data()); });
  if (Ok(result)) info_ = info;
  return result;
}

// ---------------------------------------------------------------------------------------------
// Connection

void CTarvolenMouseDevice::OnConnected() {
  ReadKeyTable();
  LoadProfile();
  RefreshPage();
  StartPreview();
}

void CTarvolenMouseDevice::OnDeviceResync() {
  int32_t activeProfile = 0;
  ReadDeviceSettings(&activeProfile);
  RefreshPage();
}

int32_t CTarvolenMouseDevice::ReadKeyTable() {
  device::DeviceChannel& channel = CommandChannel();
  if (!channel.IsOpen()) return device::kResultNoReply;
  if (!LinkPresent()) return device::kResultNoWireless;
  int32_t result = channel.CmdBegin();
  if (!Ok(result)) return result;
  DeviceInfoBlock info{};
  result = channel.CmdReadInfo(info.data());
  if (!Ok(result)) {
    channel.CmdEnd();
    return result;
  }
  info_ = info;
  const int keyCount = info[info_block::kKeyCount];
  // A button table larger than the transfer buffer ends the read here; no finish is sent.
  if (static_cast<size_t>(keyCount) * 3 > kKeyImageSize) return device::kResultNoReply;

  channel.SetBlockSize(static_cast<uint16_t>(keyCount * 3));
  KeyImage image{};
  result = channel.CmdReadKeyTable(image.data());
  if (!Ok(result)) {
    channel.CmdEnd();
    return result;
  }
  const int32_t finish = channel.CmdEnd();
  keySlots_ = keyCount;
  keyImage_ = image;
  buttonMap_ =
      BuildButtonMap(std::span<const uint8_t>(keyImage_.data(), keyImage_.size()), keyCount);
  // The edits take any number; what is typed there is brought into 0..N x S when it is read.
  const DpiScale scale = Scale();
  for (int i = 0; i < mouse_record::kStageCount; ++i) {
    if (auto* slider = dynamic_cast<ui::CProgressUI*>(StageControl("DPI_slider_", i))) {
      slider->SetMinValue(0);
      slider->SetMaxValue(scale.steps);
    }
  }
  return Ok(finish) ? device::kResultOk : finish;
}

// ---------------------------------------------------------------------------------------------
// Settings record

MouseSettingsRead CTarvolenMouseDevice::Mirror() const {
  std::lock_guard<std::mutex> lock(mirrorLock_);
  return mirror_;
}

int32_t CTarvolenMouseDevice::ReadDeviceSettings(int32_t* activeProfile) {
  namespace r = mouse_record;
  device::DeviceChannel& channel = CommandChannel();
  SetSyncLighting(false);
  {
    std::lock_guard<std::mutex> lock(mirrorLock_);
    mirrorBackup_ = mirror_;
  }
  if (activeProfile) *activeProfile = activeProfile_.load();
  if (!channel.IsOpen()) return device::kResultNoReply;
  if (!LinkPresent()) return device::kResultNoWireless;

  // Both reads must succeed, by cable as through the receiver: a record of zeros from a failed
  // read would otherwise become the live state and be saved into the profile.
  uint8_t profile = 0;
  int32_t result = channel.CmdReadBlock(&profile, 1, r::kActiveProfileOffset);
  if (!Ok(result)) return result;
  MouseSettingsRead record{};
  result = channel.CmdReadBlock(record.data(), static_cast<uint16_t>(record.size()),
                                static_cast<uint16_t>(profile * r::kStride));
  if (!Ok(result)) return result;

  if (modes_.codes.empty()) LoadNameLists();
  record[r::kValue] = profile;
  const int position = modes_.PositionOfCode(record[r::kMode]);
  if (position >= 0) record[r::kMode] = static_cast<uint8_t>(position);
  record[r::kCleared] = 0;
  liveLight_.SelectItem = record[r::kMode];
  liveLight_.Light = record[r::kLight];
  liveLight_.Speed = record[r::kSpeed] <= r::kMaxSpeed
                         ? static_cast<uint8_t>(r::kMaxSpeed - record[r::kSpeed])
                         : 0;
  liveLight_.MultiColor = record[r::kMultiColor];
  liveLight_.Red = record[r::kRed];
  liveLight_.Green = record[r::kGreen];
  liveLight_.Blue = record[r::kBlue];
  activeStage_ = record[r::kActiveStage];
  {
    std::lock_guard<std::mutex> lock(mirrorLock_);
    mirror_ = record;
  }
  activeProfile_.store(profile);
  if (activeProfile) *activeProfile = profile;

  PushEffectParams();
  profile_.SetActiveDpiStage(activeStage_);
  profile_.SetLightInfo(liveLight_);
  profile_.SaveCurrentObject();
  return device::kResultOk;
}

int32_t CTarvolenMouseDevice::WriteDeviceSettings(int32_t profile, int32_t value, int32_t flag,
                                                  int32_t screenWidth, int32_t screenHeight) {
  namespace r = mouse_record;
  if (modes_.codes.empty()) LoadNameLists();
  screenWidth_ = screenWidth;
  screenHeight_ = screenHeight;
  MouseRecordInput input;
  input.value = static_cast<uint8_t>(value);
  input.light = profile_.GetLightInfo();
  input.modeCode = static_cast<uint8_t>(modes_.CodeOf(RecordModePosition(input.light.SelectItem)));
  input.system = UnpackMouseSystem(profile_.GetMouseSystem());
  input.stages = profile_.GetDpiStages();
  input.activeStage = profile_.GetActiveDpiStage();
  input.flag = static_cast<uint8_t>(flag);
  input.screenWidth = screenWidth;
  input.screenHeight = screenHeight;
  input.presets = profile_.GetCorrectionPresets();
  const MouseSettingsRecord record = BuildMouseSettingsRecord(input);

  device::DeviceChannel& channel = CommandChannel();
  const auto offset = static_cast<uint16_t>(std::clamp(profile, 0, 255) * r::kStride);
  int32_t result = Checked([&] { return channel.CmdBegin(); });
  if (result == device::kResultNoWireless) return result;
  result = Checked([&] {
    return channel.CmdWriteBlock(record.data(), static_cast<uint16_t>(record.size()), offset);
  });
  if (result == device::kResultNoWireless) return result;
  if (!Ok(result)) plat::DebugLog("鼠标设置写入失败 %d\n", result);
  const int32_t finish = Checked([&] { return channel.CmdEnd(); });
  return Ok(result) ? finish : result;
}

int32_t CTarvolenMouseDevice::WriteCurrentSettings() {
  return WriteDeviceSettings(0, 0, 1, screenWidth_, screenHeight_);
}

// ---------------------------------------------------------------------------------------------
// Buttons and macros

std::vector<int> CTarvolenMouseDevice::CollectMacroSlots() {
  const int macroCount = std::max(0, MacroLibraryCount(UserDataFolder()));
  std::vector<int> used;
  for (int j = 0; j < kMouseButtonCount && j < static_cast<int>(workingKeys_.size()); ++j) {
    if (buttonMap_[j] != kNoButtonSlot) NoteUsedMacro(workingKeys_[j].current, macroCount, used);
  }
  usedMacros_ = used;
  return used;
}

int32_t CTarvolenMouseDevice::WriteKeyAssignments(const std::vector<data::KeyEntry>& keys) {
  device::DeviceChannel& channel = CommandChannel();
  if (!channel.IsOpen()) return device::kResultNoReply;
  // Without the button table read at connection the working buffer would be zeros, and writing
  // it would wipe every slot the list does not name.
  if (keySlots_ <= 0) return device::kResultNoReply;
  const int32_t infoResult = ReadInfoChecked();
  if (!Ok(infoResult)) return infoResult;

  KeyImage buffer = keyImage_;
  const int macroCount = std::max(0, MacroLibraryCount(UserDataFolder()));
  usedMacros_.clear();
  for (int j = 0; j < kMouseButtonCount && j < static_cast<int>(keys.size()); ++j) {
    const int slot = buttonMap_[j];
    if (slot == kNoButtonSlot || slot >= keySlots_) continue;
    const data::Assignment code = WireAssignment(keys[j], macroCount, usedMacros_);
    buffer[3 * slot] = code.type;
    buffer[3 * slot + 1] = code.p1;
    buffer[3 * slot + 2] = code.p2;
  }

  int32_t result = Checked([&] { return channel.CmdBegin(); });
  if (result == device::kResultNoWireless) return result;
  channel.SetBlockSize(static_cast<uint16_t>(keySlots_ * 3));
  result = Checked([&] { return channel.CmdWriteKeyTable(buffer.data(), 0); });
  if (result == device::kResultNoWireless) return result;
  const int32_t finish = Checked([&] { return channel.CmdEnd(); });
  if (Ok(result)) keyImage_ = buffer;
  return Ok(result) ? finish : result;
}

int32_t CTarvolenMouseDevice::WriteProfileKeyTable(int32_t profile) {
  (void)profile;
  return WriteKeyAssignments(workingKeys_);
}

int32_t CTarvolenMouseDevice::UploadMacros(const std::vector<int>& macroSlots) {
  device::DeviceChannel& channel = CommandChannel();
  if (channel.IsOpen() && ReadInfoChecked() == device::kResultNoWireless) return 0;
  const size_t capacity = size_t{info_[info_block::kMacroUnits]} * info_block::kMacroUnitBytes;
  const MacroUpload upload = PrepareMacroUpload(UserDataFolder(), macroSlots, capacity);
  if (upload.result != 0 || upload.block.empty()) return upload.result;
  if (!channel.IsOpen()) return 0;
  if (Checked([&] { return channel.CmdBegin(); }) == device::kResultNoWireless) return 0;
  const int32_t result = Checked(
      [&] { return channel.CmdWriteMacros(upload.block.data(), Length(upload.block.size())); });
  if (result == device::kResultNoWireless) return 0;
  if (!Ok(result)) plat::DebugLog("宏数据写入失败 %d\n", result);
  Checked([&] { return channel.CmdEnd(); });
  return 0;
}

int32_t CTarvolenMouseDevice::UploadRecoil() {
  device::DeviceChannel& channel = CommandChannel();
  if (!channel.IsOpen()) return device::kResultNoReply;
  const int32_t info = ReadInfoChecked();
  if (info == device::kResultNoWireless) return info;
  data::RecoilStore store(UserDataFolder(), data::DefaultDataFolder());
  store.EnsureFiles();
  // A gun whose file cannot be read keeps its record, empty, so the others stay in place.
  EventRecords guns;
  for (int g = 0; g < kRecoilRecords; ++g) {
    std::optional<std::vector<data::MacroEvent>> events = store.LoadGunEvents(g);
    guns.push_back(events ? std::move(*events) : std::vector<data::MacroEvent>{});
  }
  const std::vector<uint8_t> block = BuildRecoilBlock(guns);
  if (block.empty()) return device::kResultNoReply;
  int32_t result = Checked([&] { return channel.CmdBegin(); });
  if (result == device::kResultNoWireless) return result;
  result = Checked([&] { return channel.CmdWriteRecoil(block.data(), Length(block.size())); });
  if (result == device::kResultNoWireless) return result;
  if (!Ok(result)) plat::DebugLog("压枪数据写入失败 %d\n", result);
  const int32_t finish = Checked([&] { return channel.CmdEnd(); });
  return Ok(result) ? finish : result;
}

// ---------------------------------------------------------------------------------------------
// Frame tick: the page's LED buttons ("light_" N) and the logo show the preview; the base then
// paints the LEDs and, by cable, sends the frame.

void CTarvolenMouseDevice::StreamLightFrame() {
  if (mouseValue_ >= 0 && mouseValue_ < GetLedCount()) {
    auto* logo = dynamic_cast<CDeviceKeyButtonUI*>(FindSubControl("logo"));
    if (logo != nullptr && logo->IsVisible()) {
      const LedState led = GetLedEntry(mouseValue_);
      const uint32_t color = uint32_t{led.red} << 16 | uint32_t{led.green} << 8 | led.blue;
      logo->SetLight(color, led.brightness, true);
    }
  }
  CTarvolenUSBDevice::StreamLightFrame();
}

// ---------------------------------------------------------------------------------------------
// Power status, wireless link, events from the mouse

void CTarvolenMouseDevice::ReadPowerStatus() {
  ReadAndShowPowerStatus(*this);
}

int32_t CTarvolenMouseDevice::CheckWirelessLink(device::DeviceChannel& channel) {
  return CheckReceiverPresence(channel);
}

void CTarvolenMouseDevice::ApplyProfileSwitch(uint32_t usage) {
  if (!CommandChannel().IsOpen()) return;
  const ProfileSwitch change = DecodeProfileSwitch(usage);
  if (!change.valid) return;
  activeProfile_.store(change.profile);
  if (change.hasValue) {
    std::lock_guard<std::mutex> lock(mirrorLock_);
    mirror_[mouse_record::kActiveStage] = change.value;
  }
  RefreshPageOnWindowThread();
}

void CTarvolenMouseDevice::OnDeviceEvent(uint16_t usage) {
  if (usage == kUsageReactive) RestartReactiveFade();
  if (usage >= kUsageFirstSwitch) ApplyProfileSwitch(usage);
}

void CTarvolenMouseDevice::RefreshPageOnWindowThread() {
  if (ui::IsWindowThread()) {
    RefreshPage();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  ui::PostTask([this, alive] {
    if (alive.lock()) RefreshPage();
  });
}

// ---------------------------------------------------------------------------------------------
// Profile

void CTarvolenMouseDevice::LoadProfileFiles() {
  LoadDeviceProfileFiles(*this, profile_, profileName_);
}

void CTarvolenMouseDevice::LoadNameLists() {
  data::MacroLibrary library(UserDataFolder());
  library.Load();
  macroNames_ = library.Names();
  modes_ = data::LoadModeList(data::ModeListPath(), data::kModelMouse);
}

int32_t CTarvolenMouseDevice::LoadProfile() {
  LoadProfileFiles();
  LoadNameLists();
  workingKeys_ = profile_.GetKeyList();
  stages_ = profile_.GetDpiStages();
  activeStage_ = profile_.GetActiveDpiStage();
  system_ = UnpackMouseSystem(profile_.GetMouseSystem());
  ApplyLighting();
  return 1;
}

int32_t CTarvolenMouseDevice::ApplyLighting() {
  const uint8_t oldMode = liveLight_.SelectItem;
  liveLight_ = profile_.GetLightInfo();
  audioLight_ = profile_.GetAudioLightInfo();
  PushEffectParams();
  ApplyPreviewLighting(oldMode, profile_.GetLightList(), profile_.GetCustomEffect());
  return 1;
}

void CTarvolenMouseDevice::PushEffectParams() {
  const data::LightInfoWords words = data::PackLightInfo(liveLight_);
  CTarvolenUSBDevice::SetEffectParams(words.w1, words.w2, words.w3, words.w4);
}

void CTarvolenMouseDevice::SaveProfileData() {
  profile_.SetKeyList(workingKeys_);
  profile_.SetDpiStages(stages_);
  profile_.SetActiveDpiStage(activeStage_);
  profile_.SetMouseSystem(PackMouseSystem(system_));
  profile_.SaveCurrentObject();
}

}  // namespace devices
