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
#include "devices/event_listener.h"
#include "devices/panel_links.h"
#include "devices/keyboard_device.h"
#include "devices/key_table_read.h"
#include "devices/power_status.h"
#include "devices/light_panel_link.h"
#include "plat/debug_log.h"
#include "plat/file_util.h"
#include "plat/paths.h"
#include "ui/message_loop.h"

namespace devices {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint8_t kFull = 255;
constexpr char kDefaultLightPrefix[] = "vorna_light";

// Record keys of the keyboard's coalesced writes.
constexpr device::RecordKey kKeyTableRecord = 0x0900;
constexpr device::RecordKey SettingsRecordKey(int slot) {
  return 0x0600 + static_cast<device::RecordKey>(slot) + 1;
}

// What the connection's key-table read brings back from the worker.
// Start, information block, key table and extra bytes, finish (worker thread).
KeyTableRead ReadKeyTableFrom(device::DeviceChannel& channel) {
  if (!channel.IsOpen()) {
    KeyTableRead out;
    out.result = {device::kResultNoReply, device::IoStatus::kGone};
    return out;
  }
  return ReadKeyTableGroup(channel, /*withExtra=*/true);
}

struct SettingsRead {
  device::CmdResult result;
  uint8_t profile = 0;
  DeviceSettingsRecord record{};
};

// The active profile and its settings record (worker thread).
SettingsRead ReadSettingsFrom(device::DeviceChannel& channel) {
  namespace r = settings_record;
  SettingsRead out;
  if (!channel.IsOpen()) {
    out.result = {device::kResultNoReply, device::IoStatus::kGone};
    return out;
  }
  out.result = channel.CmdReadBlock(&out.profile, 1, r::kActiveProfileOffset);
  if (!out.result.Ok()) return out;
  out.result = channel.CmdReadBlock(out.record.data(), static_cast<uint16_t>(out.record.size()),
                                    static_cast<uint16_t>(out.profile * r::kStride));
  return out;
}

// One command group: start, `write`, finish; the group's result is the write's (worker thread).
template <typename Write>
device::CmdResult WriteGroup(device::DeviceChannel& channel, Write write) {
  if (!channel.IsOpen()) return {device::kResultNoReply, device::IoStatus::kGone};
  channel.CmdBegin();
  const device::CmdResult result = write();
  channel.CmdEnd();
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Connection

void CTarvolenKeyboardDevice::OnConnected() {
  // Each step's device part runs on the I/O worker; the next step starts from the completion
  // of the one before, so the device sees the same commands in the same order.
  ReadKeyTable([this](int32_t) {
    LoadProfile();
    ReadDeviceSettings([this](int32_t, int32_t) {
      RefreshPage();
      StartPreview();
      UpdateKeyReports();
    });
  });
}

void CTarvolenKeyboardDevice::OnDeviceResync() {
  // The keyboard's profiles changed: read the profile list again (its selection names the
  // profile) and take the profile again before the settings, which the I/O worker reads.
  if (lastUsage_.load() == kEventProfilesChanged) {
    if (auto* panel = FindPagePanel<IProfilePanel>(this)) panel->ReloadList();
    profileName_.clear();
    LoadProfile();
  }
  ReadDeviceSettings([this](int32_t, int32_t) { RefreshPage(); });
}

void CTarvolenKeyboardDevice::ReadKeyTable(std::function<void(int32_t)> done) {
  RunOnDevice<KeyTableRead>(
      ReadKeyTableFrom,
      [this, done = std::move(done)](KeyTableRead read) {
        if (read.infoRead) info_ = read.info;
        if (read.tableRead) {
          keySlots_ = read.keyCount;
          keyImage_ = read.image;
          keyExtra_.assign(read.extra.begin(), read.extra.begin() + read.keyCount);
          slotMap_ =
              BuildKeyMap(std::span<const uint8_t>(keyImage_.data(), keyImage_.size()), keySlots_);
          lightMap_ = BuildLightMap(slotMap_);
        }
        if (done) done(read.result.code);
      },
      {device::kNoRecord, /*longOperation=*/true, /*reportFailure=*/false});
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

void CTarvolenKeyboardDevice::ReadDeviceSettings(
    std::function<void(int32_t result, int32_t activeProfile)> done) {
  SetSyncLighting(false);
  {
    std::lock_guard<std::mutex> lock(mirrorLock_);
    mirrorBackup_ = mirror_;
  }
  RunOnDevice<SettingsRead>(
      ReadSettingsFrom,
      [this, done = std::move(done)](SettingsRead read) {
        // Both reads must succeed before anything is applied: a record of zeros from a failed
        // read would otherwise become the live state and be saved into the profile.
        if (read.result.Ok()) ApplySettingsRecord(read.profile, read.record);
        if (done) done(read.result.code, activeProfile_.load());
      },
      {device::kNoRecord, /*longOperation=*/true, /*reportFailure=*/false});
}

void CTarvolenKeyboardDevice::ApplySettingsRecord(uint8_t profile, DeviceSettingsRecord record) {
  namespace r = settings_record;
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

  PushEffectParams();
  if (liveLight_.SelectItem != oldMode || liveLight_.SelectItem == kCustomLightMode) {
    OnLightModeChanged();
    RequestLightModeChange();
  }
  profile_.SetKeyboardSystem(PackKeyboardSystem(system_));
  profile_.SetLightInfo(liveLight_);
  profile_.SaveCurrentObject();
}

int32_t CTarvolenKeyboardDevice::WriteDeviceSettings(int32_t profile, int32_t value) {
  namespace r = settings_record;
  if (modes_.codes.empty()) LoadNameLists();
  const data::LightInfoRecord light = profile_.GetLightInfo();
  const KeyboardSystem system = UnpackKeyboardSystem(profile_.GetKeyboardSystem());
  const auto code = static_cast<uint8_t>(modes_.CodeOf(light.SelectItem));
  const DeviceSettingsRecord record =
      BuildSettingsRecord(static_cast<uint8_t>(value), code, light, system);
  if (!CommandChannel().IsOpen()) return 1;
  const int32_t slot = std::clamp(profile, 0, 255);
  // Edits faster than the keyboard takes them (a slider drag) coalesce per record: one write in
  // flight, one waiting, and the last value is the one that lands.
  RunOnDevice<device::CmdResult>(
      [record, slot](device::DeviceChannel& channel) {
        return WriteGroup(channel, [&] {
          return channel.CmdWriteBlock(record.data(), static_cast<uint16_t>(record.size()),
                                       static_cast<uint16_t>(slot * r::kStride));
        });
      },
      {}, {SettingsRecordKey(slot), /*longOperation=*/false, /*reportFailure=*/true});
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
  return WriteKeyAssignments(keys, {});
}

int32_t CTarvolenKeyboardDevice::WriteKeyAssignments(const std::vector<data::KeyEntry>& keys,
                                                     std::function<void(int32_t)> done) {
  if (!CommandChannel().IsOpen()) return device::kResultNoReply;
  // Without the key table read at connection the working buffer would be zeros, and writing it
  // would wipe every key the list does not name.
  if (keySlots_ <= 0) return device::kResultNoReply;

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

  struct KeyTableWrite {
    device::CmdResult result;
    bool infoRead = false;
    DeviceInfoBlock info{};
  };
  const auto blockSize = static_cast<uint16_t>(keySlots_ * 3);
  RunOnDevice<KeyTableWrite>(
      [buffer, blockSize](device::DeviceChannel& channel) {
        KeyTableWrite out;
        // The information block first, as before every key-table transfer.
        out.result = channel.CmdReadInfo(out.info.data());
        if (!out.result.Ok()) return out;
        out.infoRead = true;
        out.result = WriteGroup(channel, [&] {
          channel.SetBlockSize(blockSize);
          return channel.CmdWriteKeyTable(buffer.data(), 0);
        });
        return out;
      },
      [this, done = std::move(done)](KeyTableWrite write) {
        if (write.infoRead) info_ = write.info;
        if (done) done(write.result.code);
      },
      {kKeyTableRecord, /*longOperation=*/true, /*reportFailure=*/true});
  return device::kResultOk;
}

int32_t CTarvolenKeyboardDevice::WriteProfileKeyTable(int32_t profile) {
  (void)profile;
  return WriteKeyAssignments(workingKeys_);
}

int32_t CTarvolenKeyboardDevice::UploadMacros(const std::vector<int>& macroSlots) {
  return UploadMacros(macroSlots, {});
}

int32_t CTarvolenKeyboardDevice::UploadMacros(const std::vector<int>& macroSlots,
                                              std::function<void(int32_t)> done) {
  // A macro whose file is missing or unreadable keeps its place with no events, so the numbers
  // the key table carries still point at the right records.
  data::MacroLibrary library(UserDataFolder());
  const bool haveLibrary = plat::FileExists(library.LibraryPath());
  std::vector<std::vector<data::MacroEvent>> macros;
  if (haveLibrary && !macroSlots.empty()) {
    library.Load();
    macros.reserve(macroSlots.size());
    for (int index : macroSlots) {
      std::optional<std::vector<data::MacroEvent>> events = library.LoadMacro(index);
      macros.push_back(events ? std::move(*events) : std::vector<data::MacroEvent>{});
    }
  }
  const size_t length = macros.empty() ? 0 : MacroBlockLength(macros);
  std::vector<uint8_t> block = macros.empty() ? std::vector<uint8_t>{} : BuildMacroBlock(macros);

  struct MacroUpload {
    device::CmdResult result{device::kResultOk, device::IoStatus::kDone};
    bool infoRead = false;
    DeviceInfoBlock info{};
    int32_t outcome = 0;  // 0 sent or nothing to send, -1 no block, n > 0 events too many
  };
  const bool nothing = !haveLibrary || macroSlots.empty();
  const DeviceInfoBlock known = info_;
  auto capacityOf = [](const DeviceInfoBlock& info) {
    return size_t{info[info_block::kMacroUnits]} * info_block::kMacroUnitBytes;
  };
  RunOnDevice<MacroUpload>(
      [=, block = std::move(block)](device::DeviceChannel& channel) {
        MacroUpload out;
        // The information block is read first whenever the channel is open: it gives the
        // keyboard's macro memory.
        if (channel.IsOpen()) {
          out.infoRead = channel.CmdReadInfo(out.info.data()).Ok();
        }
        if (nothing) return out;
        const DeviceInfoBlock& info = out.infoRead ? out.info : known;
        if (const int32_t excess = MacroExcessCount(length, capacityOf(info)); excess > 0) {
          out.outcome = excess;
          return out;
        }
        if (block.empty()) {
          out.outcome = -1;
          return out;
        }
        if (!channel.IsOpen()) return out;
        out.result = WriteGroup(channel, [&] {
          return channel.CmdWriteMacros(block.data(), static_cast<uint16_t>(block.size()));
        });
        if (!out.result.Ok()) plat::DebugLog("宏数据写入失败 %d\n", out.result.code);
        return out;
      },
      [this, done = std::move(done)](MacroUpload upload) {
        if (upload.infoRead) info_ = upload.info;
        if (done) done(upload.outcome);
      },
      {device::kNoRecord, /*longOperation=*/true, /*reportFailure=*/true});
  if (nothing) return 0;
  // What the keyboard's memory, as last read, says of this block; the completion has the answer
  // against the block read just before the upload.
  if (const int32_t excess = MacroExcessCount(length, capacityOf(known)); excess > 0 &&
                                                                         known[info_block::kMacroUnits] != 0) {
    return excess;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Custom per-key lighting

void CTarvolenKeyboardDevice::LoadCustomColors() {
  {
    std::lock_guard<std::mutex> lock(customColorLock_);
    customColors_ = profile_.GetCustomKeyColors(liveLight_.CustomGroup, GetLedCount());
    customColors_.resize(static_cast<size_t>(std::max(0, GetLedCount())));
  }
  PictureChanged();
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
  RunOnDevice<device::CmdResult>(
      [mask](device::DeviceChannel& channel) {
        const device::CmdResult result = channel.CmdWriteKeyEntry(mask.data(), mask.size(), 0);
        // The keyboard gets a moment before the next exchange after a mask it did not take.
        if (!result.Ok()) channel.Pause(kLightFrameRetryPauseMs);
        return result;
      },
      {}, {kCustomMaskRecord, /*longOperation=*/false, /*reportFailure=*/true});
  return device::kResultOk;
}

int32_t CTarvolenKeyboardDevice::SetCustomKey(int ledIndex) { return SetCustomKeys({ledIndex}); }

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
  // The custom keys' lit flags, copied once per frame rather than locked per key.
  std::vector<bool> lit;
  if (mode == kCustomLightMode) {
    std::lock_guard<std::mutex> lock(customColorLock_);
    lit.reserve(customColors_.size());
    for (const data::CustomKeyColor& color : customColors_) lit.push_back(color.IsBright != 0);
  }
  for (int i = 0; i < ledCount; ++i) {
    CDeviceKeyButtonUI* button = LightButton(i);
    if (!button) continue;
    LedState led = GetLedEntry(i);
    if (button->IsVisible() && GetFunctionPage() == 1) {
      led.red = led.green = led.blue = kFull;
      SetLed(i, led);
      const bool on = mode != kCustomLightMode ||
                      (i < static_cast<int>(lit.size()) && lit[static_cast<size_t>(i)]);
      button->SetLight(kWhite, on ? led.brightness : 0, true);
    } else {
      button->SetLight(0, 0, true);
    }
    levels[static_cast<size_t>(i)] = static_cast<uint8_t>((led.red * led.brightness) >> 8);
  }
  if (CommandChannel().ReceiverMode()) return;
  if (mode != kStreamModeA && mode != kStreamModeB) return;
  if (keySlots_ <= 0) return;
  // A frame the keyboard does not take pauses the stream on the I/O worker.
  SendLightFrame(BuildStreamFrame(levels, lightMap_, keySlots_));
}

// ---------------------------------------------------------------------------------------------
// Power status, wireless link, profile switches

void CTarvolenKeyboardDevice::ReadPowerStatus() {
  ReadAndShowPowerStatus(*this);
}

int32_t CTarvolenKeyboardDevice::CheckWirelessLink(device::DeviceChannel& channel) {
  return CheckReceiverPresence(channel);
}

bool CTarvolenKeyboardDevice::TakeProfileSwitch(const ProfileSwitch& change) {
  activeProfile_.store(change.profile);
  if (change.hasValue) {
    std::lock_guard<std::mutex> lock(mirrorLock_);
    mirror_[settings_record::kDeviceValue] = change.value;
  }
  return true;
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
  PictureChanged();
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
  UpdateKeyReports();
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
  // Kept in the profile too: ApplyLighting takes the record from there.
  profile_.SetAudioLightInfo(w1, w2, flags);
  PushAudioStyle();
}

void CTarvolenKeyboardDevice::FeedAudioLevels(const int32_t* values, int count) {
  EnginePreview().FeedAudioLevels(values, count);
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
  CTarvolenUSBDevice::RefreshPage();
  if (lightPanel_) lightPanel_->ShowCustomGroups(CustomGroupNames(), profile_.GetCustomLightGroup());
  RefreshSystemSettings();
  RefreshKeyCaptions();
}

}  // namespace devices
