// The 21-byte settings record the mousepad and the headset share, the device object's mirror of
// it with its backup copy, and the steps both devices run alike around it (settings read, resync,
// power status, profile files).
//
// Byte layout (offsets in pad_record): 0 active profile, 1 lighting mode (a mode position in the
// mirror, the mode's code on the wire), 2 brightness, 3 speed (0..4 in the mirror, 4 - speed on
// the wire), 4 as read, 5 seven-colour flag, 6-8 red, green, blue, 9-20 as read.
//
// Addressing: the record is read as 26 bytes at profile x 25 and written as 21 bytes at
// profile x 64 (both agree for profile 0, the only profile the program writes).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "data/light_data.h"
#include "data/profile_data.h"
#include "data/profile_records.h"
#include "device/device_channel.h"

namespace devices {

class CTarvolenUSBDevice;

// Main-window message after a resync: wParam = the active profile.
inline constexpr uint32_t kMsgDeviceResync = 0xD00;

namespace pad_record {
constexpr size_t kSize = 21;
constexpr size_t kActiveProfile = 0;
constexpr size_t kMode = 1;
constexpr size_t kLight = 2;
constexpr size_t kSpeed = 3;
constexpr size_t kMultiColor = 5;
constexpr size_t kRed = 6;
constexpr size_t kGreen = 7;
constexpr size_t kBlue = 8;
constexpr uint16_t kActiveProfileOffset = 0;
constexpr uint16_t kReadSize = 26;
constexpr uint16_t kReadStride = 25;
constexpr uint16_t kWriteStride = 64;
constexpr uint8_t kMaxSpeed = 4;
constexpr uint8_t kMaxLight = 4;
// Highest profile number a device reports; a larger one is a garbled reply.
constexpr uint8_t kMaxProfile = 15;
}  // namespace pad_record

using PadSettingsRecord = std::array<uint8_t, pad_record::kSize>;

// What the settings read brings back from the device (the I/O worker's part).
struct PadSettingsRead {
  device::CmdResult result;
  uint8_t profile = 0;
  std::array<uint8_t, pad_record::kReadSize> reply{};
};
// Reads the active profile and, when it is in range, its 26-byte record.
PadSettingsRead ReadPadRecordFrom(device::DeviceChannel& channel);
// Writes a wire record for `profile` between start and finish.
device::CmdResult WritePadRecordTo(device::DeviceChannel& channel, const PadSettingsRecord& record,
                                   int32_t profile);

class PadSettingsMirror {
 public:
  // Copies the lighting settings (mode position, brightness, speed, seven-colour flag, colour)
  // into the mirror.
  void ApplyLighting(const data::LightInfoRecord& light);
  void SaveBackup();
  // Only a complete, plausible read (profile and speed in range) replaces the mirror; anything
  // else leaves it as it was and returns the failing step's result (kResultNoReply for a reply
  // that makes no sense). The profile goes to *activeProfile on success.
  int32_t Take(const PadSettingsRead& read, const data::ModeList& modes, int32_t* activeProfile);
  // The record as sent for the current mirror (mode code, 4 - speed).
  PadSettingsRecord WireRecord(const data::ModeList& modes) const;

  PadSettingsRecord Mirror() const;
  PadSettingsRecord Backup() const;

 private:
  mutable std::mutex lock_;
  PadSettingsRecord mirror_{};
  PadSettingsRecord backup_{};
};

// The mousepad's and the headset's power status (command 0x1A, 6 bytes at offset 0): on success
// byte 3 says whether the channel works through the receiver, the page's power panel shows the
// bytes and the main window gets message 0xD01 with byte 4. A failed read, or a reply with a
// battery level above 100, changes nothing. The read (I/O worker) and what the window thread
// does with it:
struct PadPowerRead {
  device::CmdResult result;
  bool receiver = false;
  std::array<uint8_t, 6> status{};
};
PadPowerRead ReadPadPowerFrom(device::DeviceChannel& channel);
void ShowPadPowerStatus(CTarvolenUSBDevice& device, PadPowerRead read);

// The steps both devices run alike on the device's I/O worker (CTarvolenUSBDevice::RunOnDevice);
// what they change is changed on the window thread, while the page exists. `mirror`, `modes`
// and `activeProfile` are the device's own members.
//
// The settings read: clears the synchronised-lighting flag, backs the mirror up, reads the active
// profile and its record, and the mirror takes the read (PadSettingsMirror::Take); *activeProfile
// is replaced only when the read succeeded. `done` gets the result and the active profile. The
// page shows that it is busy meanwhile.
void ReadPadSettings(CTarvolenUSBDevice& device, PadSettingsMirror& mirror,
                     const data::ModeList& modes, int32_t* activeProfile,
                     std::function<void(int32_t, int32_t)> done = {});
// The resync the device asked for: ReadPadSettings, then FinishPadResync.
void ResyncPadSettings(CTarvolenUSBDevice& device, PadSettingsMirror& mirror,
                       const data::ModeList& modes, int32_t* activeProfile);
// What follows a resync's settings read (window thread): after a good read, a profile switched
// on the device itself is followed by the page (the profile panel selects it, the device loads
// it and the page is refreshed), then the main window, when there is one, gets kMsgDeviceResync
// with the active profile. A failed read changes and sends nothing.
void FinishPadResync(CTarvolenUSBDevice& device, int32_t result, int32_t activeProfile);
// Queues the write of the mirror's record for `profile` (held to 0..kMaxProfile), built now.
// Writes of one profile's record coalesce, so the last record handed in is the one that lands; a
// write the device does not take shows the page's notice.
void WritePadSettings(CTarvolenUSBDevice& device, const PadSettingsMirror& mirror,
                      const data::ModeList& modes, int32_t profile);
// Reads the power status while the channel is open and shows it (ShowPadPowerStatus).
void ReadPadPowerStatus(CTarvolenUSBDevice& device);

// Points the profile model at the selected profile of the device's list (made from the default
// file when there is none) and at the user's lighting file (light prefix + ".config",
// "vorna_light" without a prefix), and loads both. *profileName gets the profile's UUID.
void LoadPadProfileFiles(CTarvolenUSBDevice& device, data::CBasicProfiledata& profile,
                         int deviceType, std::string* profileName);

}  // namespace devices
