// The mouse's transactions: connection, button table, settings record, macros, recoil patterns,
// power status, profile switches and the frame tick.
#include <algorithm>
#include <limits>

#include "data/data_paths.h"
#include "data/factory_tables.h"
#include "data/macro_store.h"
#include "data/recoil_store.h"
#include "devices/device_key_button.h"
#include "devices/key_table_read.h"
#include "devices/mouse_device.h"
#include "devices/power_status.h"
#include "devices/profile_files.h"
#include "plat/debug_log.h"
#include "ui/message_loop.h"
#include "ui/slider.h"

namespace devices {

namespace {

// Record keys of the mouse's coalesced writes.
constexpr device::RecordKey kButtonTableRecord = 0x0900;
constexpr device::RecordKey SettingsRecordKey(int slot) {
  return 0x0600 + static_cast<device::RecordKey>(slot) + 1;
}

constexpr device::CmdResult kNotOpen{device::kResultNoReply, device::IoStatus::kGone};

uint16_t Length(size_t size) {
  return static_cast<uint16_t>(std::min<size_t>(size, 0xFFFF));
}

// Everything below runs on the I/O worker with the worker's channel.

// Through the receiver: kDone when the mouse answers the presence check (the channel open),
// else kResultNoWireless with the reason (silent mouse, closed or woken channel); by cable:
// always kDone.
device::CmdResult LinkPresence(device::DeviceChannel& channel) {
  constexpr device::CmdResult kPresent{device::kResultOk, device::IoStatus::kDone};
  if (!channel.ReceiverMode()) return kPresent;
  if (!channel.IsOpen()) return {device::kResultNoWireless, device::IoStatus::kGone};
  const device::CmdResult answer = channel.QueryReceiverLinkTyped();
  if (answer.Ok() && answer.status == device::IoStatus::kDone) return kPresent;
  return {device::kResultNoWireless,
          answer.Ok() ? device::IoStatus::kNoReply : answer.status};
}

// `command` when the mouse is present, else the failed presence check.
template <typename Command>
device::CmdResult Checked(device::DeviceChannel& channel, Command command) {
  if (const device::CmdResult presence = LinkPresence(channel); !presence.Ok()) return presence;
  return command();
}

// Checked start, checked `write`, checked finish; the group stops at the first failed check. The
// result is the write's, or the finish's when the write succeeded.
template <typename Write>
device::CmdResult CheckedGroup(device::DeviceChannel& channel, Write write) {
  device::CmdResult result = Checked(channel, [&] { return channel.CmdBegin(); });
  if (result.code == device::kResultNoWireless) return result;
  result = Checked(channel, write);
  if (result.code == device::kResultNoWireless) return result;
  const device::CmdResult finish = Checked(channel, [&] { return channel.CmdEnd(); });
  return result.Ok() ? finish : result;
}

struct InfoRead {
  device::CmdResult result;
  DeviceInfoBlock info{};
  bool Read() const { return result.Ok(); }
};

// The information block, checked through the receiver.
InfoRead ReadInfoChecked(device::DeviceChannel& channel) {
  InfoRead out;
  out.result = Checked(channel, [&] { return channel.CmdReadInfo(out.info.data()); });
  return out;
}

// What the connection's button-table read brings back.
// Presence check (receiver), start, information block, button table, finish.
KeyTableRead ReadButtonTableFrom(device::DeviceChannel& channel) {
  KeyTableRead out;
  if (!channel.IsOpen()) {
    out.result = kNotOpen;
    return out;
  }
  if (const device::CmdResult presence = LinkPresence(channel); !presence.Ok()) {
    out.result = presence;
    return out;
  }
  return ReadKeyTableGroup(channel, /*withExtra=*/false);
}

struct SettingsRead {
  device::CmdResult result;
  uint8_t profile = 0;
  MouseSettingsRead record{};
};

// Presence check (receiver), the active profile, its record. Both reads must succeed, by cable
// as through the receiver: a record of zeros from a failed read would otherwise become the live
// state and be saved into the profile.
SettingsRead ReadSettingsFrom(device::DeviceChannel& channel) {
  namespace r = mouse_record;
  SettingsRead out;
  if (!channel.IsOpen()) {
    out.result = kNotOpen;
    return out;
  }
  if (const device::CmdResult presence = LinkPresence(channel); !presence.Ok()) {
    out.result = presence;
    return out;
  }
  out.result = channel.CmdReadBlock(&out.profile, 1, r::kActiveProfileOffset);
  if (!out.result.Ok()) return out;
  out.result = channel.CmdReadBlock(out.record.data(), static_cast<uint16_t>(out.record.size()),
                                    static_cast<uint16_t>(out.profile * r::kStride));
  return out;
}

// The outcome of a macro block of `length` bytes against `capacity`: n > 0 events too many, -1
// when the block could not be built, else 0.
int32_t MacroOutcome(size_t length, bool built, size_t capacity) {
  if (const int32_t excess = MacroExcessCount(length, capacity); excess > 0) return excess;
  return built ? 0 : -1;
}

size_t MacroCapacity(const DeviceInfoBlock& info) {
  return size_t{info[info_block::kMacroUnits]} * info_block::kMacroUnitBytes;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Connection

void CTarvolenMouseDevice::OnConnected() {
  // The profile is taken once the button table is read, so the mouse sees the same commands in
  // the same order as before; the settings record is not read at connection.
  ReadKeyTable([this](int32_t) {
    LoadProfile();
    RefreshPage();
    StartPreview();
  });
}

void CTarvolenMouseDevice::OnDeviceResync() {
  ReadDeviceSettings([this](int32_t, int32_t) { RefreshPage(); });
}

void CTarvolenMouseDevice::ReadKeyTable(std::function<void(int32_t)> done) {
  RunOnDevice<KeyTableRead>(
      ReadButtonTableFrom,
      [this, done = std::move(done)](KeyTableRead read) {
        if (read.infoRead) info_ = read.info;
        if (read.tableRead) TakeButtonTable(read.keyCount, read.image);
        if (done) done(read.result.code);
      },
      {device::kNoRecord, /*longOperation=*/true, /*reportFailure=*/false});
}

void CTarvolenMouseDevice::TakeButtonTable(int keyCount, const KeyImage& image) {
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
}

// ---------------------------------------------------------------------------------------------
// Settings record

MouseSettingsRead CTarvolenMouseDevice::Mirror() const {
  std::lock_guard<std::mutex> lock(mirrorLock_);
  return mirror_;
}

void CTarvolenMouseDevice::ReadDeviceSettings(
    std::function<void(int32_t result, int32_t activeProfile)> done) {
  SetSyncLighting(false);
  {
    std::lock_guard<std::mutex> lock(mirrorLock_);
    mirrorBackup_ = mirror_;
  }
  RunOnDevice<SettingsRead>(
      ReadSettingsFrom,
      [this, done = std::move(done)](SettingsRead read) {
        if (read.result.Ok()) ApplySettingsRecord(read.profile, read.record);
        if (done) done(read.result.code, activeProfile_.load());
      },
      {device::kNoRecord, /*longOperation=*/true, /*reportFailure=*/false});
}

void CTarvolenMouseDevice::ApplySettingsRecord(uint8_t profile, MouseSettingsRead record) {
  namespace r = mouse_record;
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

  PushEffectParams();
  profile_.SetActiveDpiStage(activeStage_);
  profile_.SetLightInfo(liveLight_);
  profile_.SaveCurrentObject();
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

  if (!CommandChannel().IsOpen()) return device::kResultNoReply;
  const int32_t slot = std::clamp(profile, 0, 255);
  // Edits faster than the mouse takes them (a slider drag) coalesce per record: one write in
  // flight, one waiting, and the last value is the one that lands.
  RunOnDevice<device::CmdResult>(
      [record, slot](device::DeviceChannel& channel) {
        const auto offset = static_cast<uint16_t>(slot * r::kStride);
        return CheckedGroup(channel, [&] {
          const device::CmdResult written =
              channel.CmdWriteBlock(record.data(), static_cast<uint16_t>(record.size()), offset);
          if (!written.Ok()) plat::DebugLog("鼠标设置写入失败 %d\n", written.code);
          return written;
        });
      },
      {}, {SettingsRecordKey(slot), /*longOperation=*/false, /*reportFailure=*/true});
  return device::kResultOk;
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
  return WriteKeyAssignments(keys, {});
}

int32_t CTarvolenMouseDevice::WriteKeyAssignments(const std::vector<data::KeyEntry>& keys,
                                                  std::function<void(int32_t)> done) {
  if (!CommandChannel().IsOpen()) return device::kResultNoReply;
  // Without the button table read at connection the working buffer would be zeros, and writing
  // it would wipe every slot the list does not name.
  if (keySlots_ <= 0) return device::kResultNoReply;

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

  struct ButtonTableWrite {
    device::CmdResult result;
    InfoRead info;
  };
  const auto blockSize = static_cast<uint16_t>(keySlots_ * 3);
  RunOnDevice<ButtonTableWrite>(
      [buffer, blockSize](device::DeviceChannel& channel) {
        ButtonTableWrite out;
        // The information block first (checked through the receiver); without it nothing is
        // written.
        out.info = ReadInfoChecked(channel);
        out.result = out.info.result;
        if (!out.info.Read()) return out;
        out.result = CheckedGroup(channel, [&] {
          channel.SetBlockSize(blockSize);
          return channel.CmdWriteKeyTable(buffer.data(), 0);
        });
        return out;
      },
      [this, buffer, done = std::move(done)](ButtonTableWrite write) {
        if (write.info.Read()) info_ = write.info.info;
        if (write.result.Ok()) keyImage_ = buffer;
        if (done) done(write.result.code);
      },
      {kButtonTableRecord, /*longOperation=*/true, /*reportFailure=*/true});
  return device::kResultOk;
}

int32_t CTarvolenMouseDevice::WriteProfileKeyTable(int32_t profile) {
  (void)profile;
  return WriteKeyAssignments(workingKeys_);
}

int32_t CTarvolenMouseDevice::UploadMacros(const std::vector<int>& macroSlots) {
  return UploadMacros(macroSlots, {});
}

int32_t CTarvolenMouseDevice::UploadMacros(const std::vector<int>& macroSlots,
                                           std::function<void(int32_t)> done) {
  // The block is built here; whether it fits is decided against the macro memory the mouse
  // reports just before the upload.
  const MacroUpload prepared = PrepareMacroUpload(UserDataFolder(), macroSlots, std::numeric_limits<size_t>::max());
  const bool nothing = prepared.result == 0 && prepared.block.empty();
  const size_t length = prepared.length;
  const bool built = !prepared.block.empty();
  const DeviceInfoBlock known = info_;

  struct MacroSend {
    device::CmdResult result{device::kResultOk, device::IoStatus::kDone};
    InfoRead info;
    int32_t outcome = 0;  // 0 sent or nothing to send, -1 no block, n > 0 events too many
  };
  RunOnDevice<MacroSend>(
      [=, block = prepared.block](device::DeviceChannel& channel) {
        MacroSend out;
        if (channel.IsOpen()) {
          out.info = ReadInfoChecked(channel);
          // A mouse that does not answer through the receiver gets nothing.
          if (out.info.result.code == device::kResultNoWireless) {
            out.result = out.info.result;
            return out;
          }
        }
        if (nothing) return out;
        out.outcome = MacroOutcome(length, built, MacroCapacity(out.info.Read() ? out.info.info
                                                                                : known));
        if (out.outcome != 0 || !channel.IsOpen()) return out;
        out.result = CheckedGroup(channel, [&] {
          return channel.CmdWriteMacros(block.data(), Length(block.size()));
        });
        if (!out.result.Ok()) plat::DebugLog("宏数据写入失败 %d\n", out.result.code);
        return out;
      },
      [this, done = std::move(done)](MacroSend send) {
        if (send.info.Read()) info_ = send.info.info;
        if (done) done(send.outcome);
      },
      {device::kNoRecord, /*longOperation=*/true, /*reportFailure=*/true});
  if (nothing) return 0;
  // What the mouse's memory, as last read, says of this block; the completion has the answer
  // against the block read just before the upload.
  if (known[info_block::kMacroUnits] == 0) return built ? 0 : -1;
  return MacroOutcome(length, built, MacroCapacity(known));
}

int32_t CTarvolenMouseDevice::UploadRecoil(std::function<void(int32_t)> done) {
  if (!CommandChannel().IsOpen()) return device::kResultNoReply;
  data::RecoilStore store(UserDataFolder(), data::DefaultDataFolder());
  store.EnsureFiles();
  // A gun whose file cannot be read keeps its record, empty, so the others stay in place.
  EventRecords guns;
  for (int g = 0; g < kRecoilRecords; ++g) {
    std::optional<std::vector<data::MacroEvent>> events = store.LoadGunEvents(g);
    guns.push_back(events ? std::move(*events) : std::vector<data::MacroEvent>{});
  }
  std::vector<uint8_t> block = BuildRecoilBlock(guns);

  struct RecoilSend {
    device::CmdResult result;
    InfoRead info;
  };
  RunOnDevice<RecoilSend>(
      [block = std::move(block)](device::DeviceChannel& channel) {
        RecoilSend out;
        out.info = ReadInfoChecked(channel);
        if (out.info.result.code == device::kResultNoWireless) {
          out.result = out.info.result;
          return out;
        }
        if (block.empty()) {
          out.result = {device::kResultNoReply, device::IoStatus::kFailed};
          return out;
        }
        out.result = CheckedGroup(channel, [&] {
          return channel.CmdWriteRecoil(block.data(), Length(block.size()));
        });
        if (!out.result.Ok()) plat::DebugLog("压枪数据写入失败 %d\n", out.result.code);
        return out;
      },
      [this, done = std::move(done)](RecoilSend send) {
        if (send.info.Read()) info_ = send.info.info;
        if (done) done(send.result.code);
      },
      {device::kNoRecord, /*longOperation=*/true, /*reportFailure=*/true});
  return device::kResultOk;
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

bool CTarvolenMouseDevice::TakeProfileSwitch(const ProfileSwitch& change) {
  activeProfile_.store(change.profile);
  if (change.hasValue) {
    std::lock_guard<std::mutex> lock(mirrorLock_);
    mirror_[mouse_record::kActiveStage] = change.value;
  }
  return true;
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
