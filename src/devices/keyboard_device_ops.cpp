// The keyboard's transactions: connection, key table, settings record, macros, custom key mask,
// power status, profile switches and the frame tick.
#include <algorithm>
#include <chrono>
#include <thread>

#include "data/data_paths.h"
#include "data/factory_tables.h"
#include "data/macro_store.h"
#include "data/profile_list.h"
#include "devices/device_key_button.h"
#include "devices/device_power_panel.h"
#include "devices/keyboard_device.h"
#include "plat/debug_log.h"
#include "plat/file_util.h"
#include "plat/paths.h"
#include "ui/message_loop.h"

namespace devices {

namespace {

constexpr uint16_t kUsageResync = 0x401;
constexpr uint16_t kUsageProfilesChanged = 0x402;
constexpr uint32_t kSwitchProfile = 0x10;
constexpr uint32_t kSwitchProfileWithValue = 0x11;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint8_t kFull = 255;
constexpr char kDefaultLightPrefix[] = "vorna_light";

bool Ok(int32_t result) {
  return result == device::kResultOk;
}

void PauseAfterFailedFrame() {
  std::this_thread::sleep_for(std::chrono::milliseconds(kLightFrameRetryPauseMs));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Connection

void CTarvolenKeyboardDevice::OnConnected() {
  ReadKeyTable();
  LoadProfile();
  int32_t activeProfile = 0;
  ReadDeviceSettings(&activeProfile);
  RefreshPage();
  StartPreview();
}

void CTarvolenKeyboardDevice::OnDeviceResync() {
  // The keyboard's profiles changed: take the profile again before the settings.
  if (lastUsage_.load() == kUsageProfilesChanged) LoadProfile();
  int32_t activeProfile = 0;
  ReadDeviceSettings(&activeProfile);
  RefreshPage();
}

int32_t CTarvolenKeyboardDevice::ReadKeyTable() {
  device::DeviceChannel& channel = CommandChannel();
  if (!channel.IsOpen()) return device::kResultNoReply;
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
  // A key table larger than the transfer buffer ends the read here; no finish is sent.
  if (static_cast<size_t>(keyCount) * 3 > kKeyImageSize) return device::kResultNoReply;

  channel.SetBlockSize(static_cast<uint16_t>(keyCount * 3));
  KeyImage image{};
  result = channel.CmdReadKeyTable(image.data());
  std::array<uint8_t, kKeyImageSize / 3 + 1> extra{};
  if (Ok(result)) result = channel.CmdReadKeyExtra(extra.data());
  const int32_t finish = channel.CmdEnd();
  if (!Ok(result)) return result;

  keySlots_ = keyCount;
  keyImage_ = image;
  keyExtra_.assign(extra.begin(), extra.begin() + keyCount);
  slotMap_ = BuildKeyMap(std::span<const uint8_t>(keyImage_.data(), keyImage_.size()), keyCount);
  lightMap_ = BuildLightMap(slotMap_);
  return Ok(finish) ? device::kResultOk : finish;
}

// ---------------------------------------------------------------------------------------------
// Settings record

DeviceSettingsRecord CTarvolenKeyboardDevice::Mirror() const {
  std::lock_guard<std::mutex> lock(mirrorLock_);
  return mirror_;
}

DeviceSettingsRecord CTarvolenKeyboardDevice::MirrorBackup() const {
  std::lock_guard<std::mutex> lock(mirrorLock_);
  return mirrorBackup_;
}

int32_t CTarvolenKeyboardDevice::ReadDeviceSettings(int32_t* activeProfile) {
  namespace r = settings_record;
  device::DeviceChannel& channel = CommandChannel();
  SetSyncLighting(false);
  {
    std::lock_guard<std::mutex> lock(mirrorLock_);
    mirrorBackup_ = mirror_;
  }
  if (activeProfile) *activeProfile = activeProfile_.load();
  if (!channel.IsOpen()) return device::kResultNoReply;

  // Both reads must succeed before anything is applied: a record of zeros from a failed read
  // would otherwise become the live state and be saved into the profile.
  uint8_t profile = 0;
  int32_t result = channel.CmdReadBlock(&profile, 1, r::kActiveProfileOffset);
  if (!Ok(result)) return result;
  DeviceSettingsRecord record{};
  result = channel.CmdReadBlock(record.data(), static_cast<uint16_t>(record.size()),
                                static_cast<uint16_t>(profile * r::kStride));
  if (!Ok(result)) return result;

  if (modes_.codes.empty()) LoadNameLists();
  record[r::kValue] = profile;
  const int position = modes_.PositionOfCode(record[r::kMode]);
  if (position >= 0) record[r::kMode] = static_cast<uint8_t>(position);
  record[r::kCleared] = 0;

  const uint8_t oldMode = liveLight_.SelectItem;
  if (record[r::kMode] == r::kKeepMode) record[r::kMode] = oldMode;
  liveLight_.SelectItem = record[r::kMode];
  liveLight_.Light = record[r::kLight];
  liveLight_.Speed = record[r::kSpeed] <= r::kMaxSpeed
                         ? static_cast<uint8_t>(r::kMaxSpeed - record[r::kSpeed])
                         : 0;
  liveLight_.Fx = record[r::kFx];
  liveLight_.MultiColor = record[r::kMultiColor];
  liveLight_.Red = record[r::kRed];
  liveLight_.Green = record[r::kGreen];
  liveLight_.Blue = record[r::kBlue];
  liveLight_.ZZCCLedMode = record[r::kZZCCLedMode];
  liveLight_.CustomGroup = record[r::kCustomGroup];
  system_.Key6Flag = record[r::kKey6Flag];
  system_.WFlag = record[r::kWFlag];
  system_.WinFlag = record[r::kWinFlag];
  {
    std::lock_guard<std::mutex> lock(mirrorLock_);
    mirror_ = record;
  }
  activeProfile_.store(profile);
  if (activeProfile) *activeProfile = profile;

  PushEffectParams();
  if (liveLight_.SelectItem != oldMode || liveLight_.SelectItem == kCustomLightMode) {
    OnLightModeChanged();
    RequestLightModeChange();
  }
  profile_.SetKeyboardSystem(PackKeyboardSystem(system_));
  profile_.SetLightInfo(liveLight_);
  profile_.SaveCurrentObject();
  return device::kResultOk;
}

int32_t CTarvolenKeyboardDevice::WriteDeviceSettings(int32_t profile, int32_t value) {
  namespace r = settings_record;
  if (modes_.codes.empty()) LoadNameLists();
  const data::LightInfoRecord light = profile_.GetLightInfo();
  const KeyboardSystem system = UnpackKeyboardSystem(profile_.GetKeyboardSystem());
  const auto code = static_cast<uint8_t>(modes_.CodeOf(light.SelectItem));
  const DeviceSettingsRecord record =
      BuildSettingsRecord(static_cast<uint8_t>(value), code, light, system);
  device::DeviceChannel& channel = CommandChannel();
  if (channel.IsOpen()) {
    const int32_t slot = std::clamp(profile, 0, 255);
    channel.CmdBegin();
    const int32_t result =
        channel.CmdWriteBlock(record.data(), static_cast<uint16_t>(record.size()),
                              static_cast<uint16_t>(slot * r::kStride));
    if (!Ok(result)) plat::DebugLog("键盘设置写入失败 %d\n", result);
    channel.CmdEnd();
  }
  return 1;
}

int32_t CTarvolenKeyboardDevice::WriteDeviceSettings(int32_t profile, int32_t value, int32_t flag,
                                                     int32_t screenWidth, int32_t screenHeight) {
  (void)flag, (void)screenWidth, (void)screenHeight;
  return WriteDeviceSettings(profile, value);
}

// ---------------------------------------------------------------------------------------------
// Key table and macros

int CTarvolenKeyboardDevice::MacroLibraryCount() {
  data::MacroLibrary library(UserDataFolder());
  const std::string path = library.LibraryPath();
  if (!plat::FileExists(path)) return -1;
  library.Load();
  return library.Count();
}

std::vector<int> CTarvolenKeyboardDevice::CollectMacroSlots() {
  const int macroCount = std::max(0, MacroLibraryCount());
  std::vector<int> used;
  const int positions = std::min<int>(kAssignablePositions, static_cast<int>(workingKeys_.size()));
  for (int i = 0; i < positions; ++i) {
    if (slotMap_[i] == kNoSlot) continue;
    const data::Assignment& code = workingKeys_[i].current;
    if (!data::IsMacroType(code.type) || code.p1 >= macroCount) continue;
    if (std::find(used.begin(), used.end(), code.p1) == used.end()) used.push_back(code.p1);
  }
  usedMacros_ = used;
  return used;
}

int32_t CTarvolenKeyboardDevice::WriteKeyAssignments(const std::vector<data::KeyEntry>& keys) {
  device::DeviceChannel& channel = CommandChannel();
  if (!channel.IsOpen()) return device::kResultNoReply;
  // Without the key table read at connection the working buffer would be zeros, and writing it
  // would wipe every key the list does not name.
  if (keySlots_ <= 0) return device::kResultNoReply;
  DeviceInfoBlock info{};
  const int32_t infoResult = channel.CmdReadInfo(info.data());
  if (!Ok(infoResult)) return infoResult;
  info_ = info;

  KeyImage buffer = keyImage_;
  const int macroCount = std::max(0, MacroLibraryCount());
  usedMacros_.clear();
  const int positions = std::min<int>(kAssignablePositions, static_cast<int>(keys.size()));
  for (int i = 0; i < positions; ++i) {
    const int slot = slotMap_[i];
    if (slot == kNoSlot || slot >= keySlots_) continue;
    data::Assignment code = keys[i].current;
    if (data::IsMacroType(code.type)) {
      if (code.p1 < macroCount) {
        auto found = std::find(usedMacros_.begin(), usedMacros_.end(), code.p1);
        if (found == usedMacros_.end()) {
          usedMacros_.push_back(code.p1);
          found = usedMacros_.end() - 1;
        }
        code.p1 = static_cast<uint8_t>(found - usedMacros_.begin());
      } else {
        code = keys[i].defaults;
      }
    }
    buffer[3 * slot] = code.type;
    buffer[3 * slot + 1] = code.p1;
    buffer[3 * slot + 2] = code.p2;
  }

  if (!channel.IsOpen()) return device::kResultNoReply;
  channel.CmdBegin();
  channel.SetBlockSize(static_cast<uint16_t>(keySlots_ * 3));
  const int32_t result = channel.CmdWriteKeyTable(buffer.data(), 0);
  channel.CmdEnd();
  return result;
}

int32_t CTarvolenKeyboardDevice::WriteProfileKeyTable(int32_t profile) {
  (void)profile;
  return WriteKeyAssignments(workingKeys_);
}

int32_t CTarvolenKeyboardDevice::UploadMacros(const std::vector<int>& macroSlots) {
  device::DeviceChannel& channel = CommandChannel();
  if (channel.IsOpen()) {
    DeviceInfoBlock info{};
    if (Ok(channel.CmdReadInfo(info.data()))) info_ = info;
  }
  data::MacroLibrary library(UserDataFolder());
  if (!plat::FileExists(library.LibraryPath())) return 0;
  library.Load();
  if (macroSlots.empty()) return 0;

  // A macro whose file is missing or unreadable keeps its place with no events, so the numbers
  // the key table carries still point at the right records.
  std::vector<std::vector<data::MacroEvent>> macros;
  macros.reserve(macroSlots.size());
  for (int index : macroSlots) {
    std::optional<std::vector<data::MacroEvent>> events = library.LoadMacro(index);
    macros.push_back(events ? std::move(*events) : std::vector<data::MacroEvent>{});
  }
  const size_t length = MacroBlockLength(macros);
  const size_t capacity = size_t{info_[info_block::kMacroUnits]} * info_block::kMacroUnitBytes;
  if (const int32_t excess = MacroExcessCount(length, capacity); excess > 0) return excess;
  const std::vector<uint8_t> block = BuildMacroBlock(macros);
  if (block.empty()) return -1;
  if (channel.IsOpen()) {
    channel.CmdBegin();
    const int32_t result =
        channel.CmdWriteMacros(block.data(), static_cast<uint16_t>(block.size()));
    if (!Ok(result)) plat::DebugLog("宏数据写入失败 %d\n", result);
    channel.CmdEnd();
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Custom per-key lighting

void CTarvolenKeyboardDevice::LoadCustomColors() {
  std::lock_guard<std::mutex> lock(customColorLock_);
  customColors_ = profile_.GetCustomKeyColors(liveLight_.CustomGroup, GetLedCount());
  customColors_.resize(static_cast<size_t>(std::max(0, GetLedCount())));
}

CustomKeyMask CTarvolenKeyboardDevice::CurrentCustomMask() {
  std::vector<bool> lit;
  {
    std::lock_guard<std::mutex> lock(customColorLock_);
    lit.reserve(customColors_.size());
    for (const data::CustomKeyColor& color : customColors_) lit.push_back(color.IsBright != 0);
  }
  return BuildCustomKeyMask(lit, lightMap_);
}

void CTarvolenKeyboardDevice::OnLightModeChanged() {
  if (liveLight_.SelectItem != kCustomLightMode) return;
  LoadCustomColors();
  SendCustomKeyMask();
}

int32_t CTarvolenKeyboardDevice::SendCustomKeyMask() {
  if (liveLight_.SelectItem != kCustomLightMode) return 0;
  const CustomKeyMask mask = CurrentCustomMask();
  const int32_t result = CommandChannel().CmdWriteKeyEntry(mask.data(), mask.size(), 0);
  if (!Ok(result)) PauseAfterFailedFrame();
  return result;
}

int32_t CTarvolenKeyboardDevice::SetCustomKey(int ledIndex) {
  if (liveLight_.SelectItem != kCustomLightMode) return 0;
  {
    std::lock_guard<std::mutex> lock(customColorLock_);
    if (ledIndex < 0 || ledIndex >= static_cast<int>(customColors_.size())) return 0;
    data::CustomKeyColor& color = customColors_[static_cast<size_t>(ledIndex)];
    color.Red = liveLight_.Red;
    color.Green = liveLight_.Green;
    color.Blue = liveLight_.Blue;
    color.IsBright = 1;
    profile_.SetCustomKeyColors(customColors_, liveLight_.CustomGroup);
  }
  profile_.SaveCurrentObject();
  const CustomKeyMask mask = CurrentCustomMask();
  if (CommandChannel().ReceiverMode()) return 1;
  return CommandChannel().CmdWriteKeyEntry(mask.data(), mask.size(), 0);
}

// ---------------------------------------------------------------------------------------------
// Frame tick
//
// The keyboard's preview is white: each LED shows only its brightness. In the streamed modes
// (29 and 30) the frame carries one brightness byte per device key slot, K bytes in all, byte k
// for the LED whose light-map slot is k. That is what the K-byte length of the frame means; a
// frame of three colour bytes per LED at k, k + 1, k + 2 would let every LED overwrite its
// neighbours' bytes, and three bytes per LED at 3k (the other devices' layout) would need 3K
// bytes. The level is red x brightness / 256, the same for all three colours since the
// elements are white.

void CTarvolenKeyboardDevice::StreamLightFrame() {
  // Until the key table has been read there is no light map to stream by: the page shows the
  // LED state as every device does.
  if (keySlots_ <= 0) {
    CTarvolenUSBDevice::StreamLightFrame();
    return;
  }
  if (!GetHostLighting()) return;
  const int mode = liveLight_.SelectItem;
  const int ledCount = GetLedCount();
  std::vector<uint8_t> levels(static_cast<size_t>(std::max(0, ledCount)), 0);
  for (int i = 0; i < ledCount; ++i) {
    CDeviceKeyButtonUI* button = LightButton(i);
    if (!button) continue;
    LedState led = GetLedEntry(i);
    if (button->IsVisible() && GetFunctionPage() == 1) {
      led.red = led.green = led.blue = kFull;
      SetLed(i, led);
      bool lit = true;
      if (mode == kCustomLightMode) {
        std::lock_guard<std::mutex> lock(customColorLock_);
        lit = i < static_cast<int>(customColors_.size()) &&
              customColors_[static_cast<size_t>(i)].IsBright != 0;
      }
      button->SetLight(kWhite, lit ? led.brightness : 0, true);
    } else {
      button->SetLight(0, 0, true);
    }
    levels[static_cast<size_t>(i)] = static_cast<uint8_t>((led.red * led.brightness) >> 8);
  }
  if (CommandChannel().ReceiverMode()) return;
  if (mode != kStreamModeA && mode != kStreamModeB) return;
  if (keySlots_ <= 0) return;
  // A frame the keyboard does not take pauses the stream.
  SendLightFrame(BuildStreamFrame(levels, lightMap_, keySlots_));
}

// ---------------------------------------------------------------------------------------------
// Power status, wireless link, profile switches

void CTarvolenKeyboardDevice::ReadPowerStatus() {
  device::DeviceChannel& channel = CommandChannel();
  if (!channel.IsOpen() || GetWindowHidden()) return;
  const bool receiver = channel.ReceiverMode();
  if (receiver && !channel.QueryReceiverLink()) return;
  PowerStatus status{};
  if (!Ok(channel.CmdReadStatus(status.data(), status.size(), 0))) return;
  status[power_status::kWireless] = receiver ? 1 : 0;
  if (CMpDevicePowerUI* panel = GetPowerPanel()) panel->ShowStatus(status.data(), status.size());
  if (GetMainWindow() != ui::kNullWindow) {
    ui::SendMessage(GetMainWindow(), kMsgPowerStatus, status[power_status::kMainWindowValue], 0);
  }
}

int32_t CTarvolenKeyboardDevice::CheckWirelessLink() {
  device::DeviceChannel& channel = CommandChannel();
  if (!channel.IsOpen() || !channel.ReceiverMode()) return 0;
  return channel.QueryReceiverLink() ? 1 : 0;
}

void CTarvolenKeyboardDevice::ApplyProfileSwitch(uint32_t usage) {
  if (!CommandChannel().IsOpen()) return;
  const uint32_t high = (usage >> 8) & 0xFF;
  if (high != kSwitchProfile && high != kSwitchProfileWithValue) return;
  activeProfile_.store(static_cast<int32_t>(usage & 0x0F));
  if (high == kSwitchProfileWithValue) {
    std::lock_guard<std::mutex> lock(mirrorLock_);
    mirror_[settings_record::kDeviceValue] = static_cast<uint8_t>((usage >> 4) & 0x0F);
  }
  RefreshPageOnWindowThread();
}

void CTarvolenKeyboardDevice::RefreshPageOnWindowThread() {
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

void CTarvolenKeyboardDevice::LoadProfileFiles() {
  const std::string folder = UserDataFolder();
  profile_.SetDefaultFilePath(DefaultDataPath());
  std::string path;
  if (!profileName_.empty() && plat::IsPlainFileName(profileName_)) {
    path = folder + profileName_ + data::kProfileFileSuffix;
  } else {
    data::ProfileList list(folder, DefaultDataPath());
    list.LoadList();
    path = list.PathOf(list.Selected());
    if (!path.empty()) profileName_ = list.UuidOf(list.Selected());
  }
  if (!path.empty()) {
    profile_.SetProfileFilePath(path);
    profile_.LoadDeviceObject(path);
  }
  const std::string prefix = GetLightPrefix().empty() ? kDefaultLightPrefix : GetLightPrefix();
  if (plat::IsPlainFileName(prefix + ".config")) {
    const std::string lightPath = folder + prefix + ".config";
    profile_.SetLightConfigPath(lightPath);
    profile_.LoadLightConfig(lightPath);
  }
}

void CTarvolenKeyboardDevice::LoadNameLists() {
  data::MacroLibrary library(UserDataFolder());
  library.Load();
  macroNames_ = library.Names();
  modes_ = data::LoadModeList(data::ModeListPath(), data::kModelKeyboard);
  userLights_ =
      data::LoadLightList(UserDataFolder() + data::kLightListFileName, data::kModelKeyboard);
}

int32_t CTarvolenKeyboardDevice::LoadProfile() {
  LoadProfileFiles();
  LoadNameLists();
  workingKeys_ = profile_.GetKeyList();
  system_ = UnpackKeyboardSystem(profile_.GetKeyboardSystem());
  ApplyLighting();
  return 1;
}

int32_t CTarvolenKeyboardDevice::ApplyLighting() {
  const uint8_t oldMode = liveLight_.SelectItem;
  liveLight_ = profile_.GetLightInfo();
  audioLight_ = profile_.GetAudioLightInfo();
  PushAudioStyle();
  PushEffectParams();
  if (liveLight_.SelectItem != oldMode || liveLight_.SelectItem == kCustomLightMode) {
    OnLightModeChanged();
    RequestLightModeChange();
  }
  ApplyPreviewLighting(oldMode, profile_.GetLightList(), profile_.GetCustomEffect());
  return 1;
}

void CTarvolenKeyboardDevice::PushAudioStyle() {
  const data::AudioLightRecord& a = audioLight_;
  lighting::AudioStyleParams style;
  style.audioMode = a.AudioMode;
  style.background = {a.BkColorR, a.BkColorG, a.BkColorB};
  style.foreground = {a.FgColorR, a.FgColorG, a.FgColorB};
  style.sevenColor = a.SevenColorFlags;
  EnginePreview().SetAudioStyle(style);
  WakePreview();
}

void CTarvolenKeyboardDevice::FeedAudioSpectrum(const int32_t* samples, int count) {
  const bool ripples = GetEffectParams().mode == kAudioLightMode && audioLight_.AudioMode == kAudioRippleMode;
  EnginePreview().FeedAudioSpectrum(samples, count, ripples);
  WakePreview();
}

void CTarvolenKeyboardDevice::SetAudioLightInfo(uint32_t w1, uint32_t w2, uint8_t flags) {
  CTarvolenUSBDevice::SetAudioLightInfo(w1, w2, flags);
  PushAudioStyle();
}

void CTarvolenKeyboardDevice::FeedAudioLevels(const int32_t* values, int count) {
  EnginePreview().FeedAudioLevels(values, count);
  WakePreview();
}

void CTarvolenKeyboardDevice::OnKeyLighting(int keyIndex, bool down) {
  EnginePreview().KeyEvent(keyIndex, down);
  WakePreview();
}

void CTarvolenKeyboardDevice::PushEffectParams() {
  const data::LightInfoWords words = data::PackLightInfo(liveLight_);
  CTarvolenUSBDevice::SetEffectParams(words.w1, words.w2, words.w3, words.w4);
}

std::string CTarvolenKeyboardDevice::GetProfileName() const {
  return profileName_;
}

void CTarvolenKeyboardDevice::SaveProfileData() {
  profile_.SetKeyList(workingKeys_);
  profile_.SaveCurrentObject();
}

void CTarvolenKeyboardDevice::RefreshPage() {
  RefreshSystemSettings();
  RefreshKeyCaptions();
}

}  // namespace devices
