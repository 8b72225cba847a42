/*
 * Moves the pad's settings record between the device and a mutex-guarded mirror. A read on the I/O
 * worker yields a PadSettingsRead; Take checks it, turns the mode code into a list position,
 * inverts the speed and replaces the mirror. WireRecord reverses both steps before a write, and a
 * backup copy is taken before each read. The file also reads and shows the power status, chains
 * the settings read into FinishPadResync, queues writes keyed per profile slot so they coalesce,
 * and loads a pad's profile and light-config files.
 */
#include "devices/pad_settings.h"

#include <algorithm>

namespace devices {

namespace r = pad_record;

// SelectItem is stored as the list position, not the device code; WireRecord converts it back to a
// code when writing.
void PadSettingsMirror::ApplyLighting(const data::LightInfoRecord& light) {
  std::lock_guard<std::mutex> lock(lock_);
  mirror_[r::kMode] = light.SelectItem;
  mirror_[r::kLight] = light.Light;
  mirror_[r::kSpeed] = light.Speed;
  mirror_[r::kMultiColor] = light.MultiColor;
  mirror_[r::kRed] = light.Red;
  mirror_[r::kGreen] = light.Green;
  mirror_[r::kBlue] = light.Blue;
}

// Two reads are made: the active-profile byte at offset 0, then that profile's record at profile ×
// kReadStride.
PadSettingsRead ReadPadRecordFrom(device::DeviceChannel& channel) {
  PadSettingsRead out;
  if (!channel.IsOpen()) return out;
  out.result = channel.CmdReadBlock(&out.profile, 1, r::kActiveProfileOffset);
  if (out.result != device::kResultOk) return out;
  // A profile number out of range would address a record that is not there: nothing more is
  // read, and Take refuses it.
  if (out.profile > r::kMaxProfile) return out;
  out.result = channel.CmdReadBlock(out.reply.data(), r::kReadSize,
                                    static_cast<uint16_t>(out.profile * r::kReadStride));
  return out;
}

void PadSettingsMirror::SaveBackup() {
  std::lock_guard<std::mutex> lock(lock_);
  backup_ = mirror_;
}

// A failed read returns its code and leaves both the mirror and `*activeProfile` untouched.
int32_t PadSettingsMirror::Take(const PadSettingsRead& read, const data::ModeList& modes,
                                int32_t* activeProfile) {
  if (read.result != device::kResultOk) return read.result;
  // A speed byte beyond the maximum is treated as a garbled reply, the same as no reply.
  if (read.profile > r::kMaxProfile || read.reply[r::kSpeed] > r::kMaxSpeed) {
    return device::kResultNoReply;
  }
  PadSettingsRecord record{};
  // Only the record's length is copied; the reply may carry extra trailing bytes.
  std::copy_n(read.reply.begin(), record.size(), record.begin());
  // The active-profile byte is overwritten with the number read separately, not taken from the
  // reply.
  record[r::kActiveProfile] = read.profile;
  const int position = modes.PositionOfCode(record[r::kMode]);
  // A code that is missing from the mode list stays as the raw code.
  if (position >= 0) record[r::kMode] = static_cast<uint8_t>(position);
  // Speed is flipped as kMaxSpeed − value; applying the flip twice restores the original, which is
  // how WireRecord undoes it.
  record[r::kSpeed] = static_cast<uint8_t>(r::kMaxSpeed - record[r::kSpeed]);
  {
    std::lock_guard<std::mutex> lock(lock_);
    mirror_ = record;
  }
  if (activeProfile) *activeProfile = read.profile;
  return device::kResultOk;
}

PadSettingsRecord PadSettingsMirror::WireRecord(const data::ModeList& modes) const {
  PadSettingsRecord record = Mirror();
  record[r::kMode] = static_cast<uint8_t>(modes.CodeOf(record[r::kMode]));
  // A mirror speed beyond the maximum is written as 0 instead of wrapping in the subtraction.
  record[r::kSpeed] = record[r::kSpeed] <= r::kMaxSpeed
                          ? static_cast<uint8_t>(r::kMaxSpeed - record[r::kSpeed])
                          : 0;
  return record;
}

device::CmdResult WritePadRecordTo(device::DeviceChannel& channel, const PadSettingsRecord& record,
                                   int32_t profile) {
  // A closed channel returns at once as gone, without the begin/end bracket.
  if (!channel.IsOpen()) return {device::kResultNoReply, device::IoStatus::kGone};
  channel.CmdBegin();
  const device::CmdResult result =
      channel.CmdWriteBlock(record.data(), static_cast<uint16_t>(record.size()),
                            static_cast<uint16_t>(profile * r::kWriteStride));
  channel.CmdEnd();
  return result;
}

PadSettingsRecord PadSettingsMirror::Mirror() const {
  std::lock_guard<std::mutex> lock(lock_);
  return mirror_;
}

PadSettingsRecord PadSettingsMirror::Backup() const {
  std::lock_guard<std::mutex> lock(lock_);
  return backup_;
}

}  // namespace devices

#include "data/profile_list.h"
#include "devices/device_object.h"
#include "devices/device_power_panel.h"
#include "devices/event_listener.h"
#include "devices/keyboard_protocol.h"
#include "plat/file_util.h"
#include "ui/message_loop.h"

namespace devices {

namespace {
// Battery readings above this value reject the whole status reply.
constexpr uint8_t kMaxBatteryLevel = 100;
constexpr char kDefaultLightPrefix[] = "vorna_light";
// Record keys of the coalesced settings writes: one per profile slot.
constexpr device::RecordKey kPadRecordKey = 0x0601;
}  // namespace

PadPowerRead ReadPadPowerFrom(device::DeviceChannel& channel) {
  PadPowerRead out;
  if (!channel.IsOpen()) return out;
  // The receiver mode is sampled right after the read, even when the read failed.
  out.result = channel.CmdReadStatus(out.status.data(), static_cast<uint8_t>(out.status.size()), 0);
  out.receiver = channel.ReceiverMode();
  return out;
}

void ShowPadPowerStatus(CTarvolenUSBDevice& device, PadPowerRead read) {
  if (read.result != device::kResultOk) return;
  // A battery level above 100 is a garbled reply: nothing is shown.
  if (read.status[power_status::kBattery] > kMaxBatteryLevel) return;
  PowerStatus& status = read.status;
  // The wireless byte is always replaced from the receiver mode, whatever the pad reported.
  status[power_status::kWireless] = read.receiver ? 1 : 0;
  if (CMpDevicePowerUI* panel = device.GetPowerPanel()) panel->ShowStatus(status.data(), status.size());
  if (device.GetMainWindow() != ui::kNullWindow) {
    // The main window receives only the one status byte at kMainWindowValue, and only when a
    // window is set.
    ui::SendMessage(device.GetMainWindow(), kMsgPowerStatus, status[power_status::kMainWindowValue], 0);
  }
}

void ReadPadPowerStatus(CTarvolenUSBDevice& device) {
  // When the channel is closed, nothing is queued and the panel keeps its last status.
  if (!device.CommandChannel().IsOpen()) return;
  device.RunOnDevice<PadPowerRead>(
      ReadPadPowerFrom, [&device](PadPowerRead read) { ShowPadPowerStatus(device, read); });
}

void ReadPadSettings(CTarvolenUSBDevice& device, PadSettingsMirror& mirror,
                     const data::ModeList& modes, int32_t* activeProfile,
                     std::function<void(int32_t, int32_t)> done) {
  // Both steps run on the window thread before the read is queued, so the backup holds the mirror
  // as it was before Take can replace it.
  device.SetSyncLighting(false);
  mirror.SaveBackup();
  device.RunOnDevice<PadSettingsRead>(
      ReadPadRecordFrom,
      [&mirror, &modes, activeProfile, done = std::move(done)](PadSettingsRead read) {
        const int32_t result = mirror.Take(read, modes, activeProfile);
        // After a failure `*activeProfile` was not updated, so `done` receives the last good
        // profile.
        if (done) done(result, activeProfile ? *activeProfile : 0);
      },
      {device::kNoRecord, /*longOperation=*/true, /*reportFailure=*/false});
}

void ResyncPadSettings(CTarvolenUSBDevice& device, PadSettingsMirror& mirror,
                       const data::ModeList& modes, int32_t* activeProfile) {
  ReadPadSettings(device, mirror, modes, activeProfile, [&device](int32_t result, int32_t profile) {
    FinishPadResync(device, result, profile);
  });
}

void FinishPadResync(CTarvolenUSBDevice& device, int32_t result, int32_t activeProfile) {
  // A failed read has nothing new to report: the page keeps showing what it shows.
  if (result != device::kResultOk) return;
  // Only a profile other than the page's is loaded: the record just read stays in the mirror
  // when the device kept its profile.
  if (FollowDeviceProfile(device, activeProfile, true)) device.RefreshPage();
  if (device.GetMainWindow() != ui::kNullWindow) {
    ui::SendMessage(device.GetMainWindow(), kMsgDeviceResync,
                    static_cast<ui::WParam>(activeProfile), 0);
  }
}

void WritePadSettings(CTarvolenUSBDevice& device, const PadSettingsMirror& mirror,
                      const data::ModeList& modes, int32_t profile) {
  const PadSettingsRecord record = mirror.WireRecord(modes);
  // The slot is clamped into range, e.g. −1 becomes 0; the same slot picks both the write offset
  // and the coalescing key.
  const int32_t slot = std::clamp(profile, 0, static_cast<int32_t>(r::kMaxProfile));
  // Edits faster than the device takes them coalesce: the last record is the one that lands.
  device.RunOnDevice<device::CmdResult>(
      [record, slot](device::DeviceChannel& channel) {
        return WritePadRecordTo(channel, record, slot);
      },
      {}, {kPadRecordKey + static_cast<device::RecordKey>(slot), /*longOperation=*/false,
           /*reportFailure=*/true});
}

void LoadPadProfileFiles(CTarvolenUSBDevice& device, data::CBasicProfiledata& profile,
                         int deviceType, std::string* profileName) {
  const std::string folder = device.UserDataFolder();
  profile.SetDefaultFilePath(device.DefaultDataPath());
  data::ProfileList list(folder, device.DefaultDataPath(), deviceType);
  list.LoadList();
  // When the list has no path for the selection, the profile keeps only its default file path and
  // the name stays unchanged.
  const std::string path = list.PathOf(list.Selected());
  if (!path.empty()) {
    if (profileName) *profileName = list.UuidOf(list.Selected());
    profile.SetProfileFilePath(path);
    profile.LoadDeviceObject(path);
  }
  const std::string prefix =
      device.GetLightPrefix().empty() ? kDefaultLightPrefix : device.GetLightPrefix();
  // The light config is loaded only when prefix + ".config" passes the plain-file-name check,
  // before being joined to the user folder.
  if (plat::IsPlainFileName(prefix + ".config")) {
    const std::string lightPath = folder + prefix + ".config";
    profile.SetLightConfigPath(lightPath);
    profile.LoadLightConfig(lightPath);
  }
}

}  // namespace devices
