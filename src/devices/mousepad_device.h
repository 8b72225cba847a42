// CTarvolenMousePadDevice: the lit mousepad with its phone-charging pad. It has no keys: its page
// shows the lighting (the edge LEDs painted from the preview, the frames streamed to the pad by
// cable with the base frame step) and, through the power panel, the battery, the charging state
// and the phone lying on the charger. Its lighting settings live in the 21-byte settings record
// it shares with the headset (pad_settings.h).
//
// Threads: the page's side runs on the window thread; every exchange with the pad runs on the
// device's I/O worker and its result comes back to the window thread (RunOnDevice). The preview
// loop only fills the LED state.
#pragma once

#include <functional>
#include <string>

#include "data/light_data.h"
#include "data/profile_data.h"
#include "device/device_channel.h"
#include "devices/device_object.h"
#include "devices/pad_settings.h"

namespace devices {

class CTarvolenMousePadDevice : public CTarvolenUSBDevice {
 public:
  using InfoBlock = std::array<uint8_t, device::kInfoBlockSize>;

  CTarvolenMousePadDevice();
  ~CTarvolenMousePadDevice() override;
  // "TarvolenMousePadDevice".
  std::string_view GetClass() const override;

  // Binds the page, registers it as a notifier and loads the profile, so the page works before
  // the connection sequence runs.
  void InitPage() override;
  void SetKindOrdinal(int32_t ordinal) override;
  void SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) override;
  // The profile's light settings, per-LED entries and custom effect into the live state, and the
  // light settings into the settings record's mirror.
  int32_t ApplyLighting() override;

  // ---------------------------------------------------------------------------------------
  // Device operations.
  // The connection-time read of the information block (start, read, finish). The block is kept
  // only when the read succeeded; `done` gets the result on the window thread.
  void ReadDeviceInfo(std::function<void(int32_t)> done = {});
  // Information block, profile reload, page refresh, lighting preview. The settings record is
  // not read here.
  void OnConnected() override;
  // The settings record, then FinishPadResync: the page follows a profile switched on the
  // device itself, and the main window gets kMsgDeviceResync with the active profile.
  void OnDeviceResync() override;
  // Clears the synchronised-lighting flag, backs the mirror up and reads the active profile and
  // its record into the mirror (see PadSettingsMirror::Take); `done` gets the result and the
  // active profile (the last good one when the read failed) on the window thread.
  void ReadDeviceSettings(std::function<void(int32_t, int32_t)> done = {});
  // Queues the write of the mirror's record for `profile` (the other arguments are not used);
  // writes of one profile's record coalesce. Returns 1.
  int32_t WriteDeviceSettings(int32_t profile, int32_t value, int32_t flag, int32_t screenWidth,
                              int32_t screenHeight) override;
  // Reads the power status and shows it (ReadPadPowerFrom, ShowPadPowerStatus).
  void ReadPowerStatus() override;

  // ---------------------------------------------------------------------------------------
  // Profile and page.
  int32_t LoadProfile() override;
  void LoadProfileFiles() override;
  void LoadNameLists() override;
  void SaveProfileData() override;
  std::string GetProfileName() const override { return profileName_; }

  data::CBasicProfiledata& Profile() { return profile_; }
  PadSettingsRecord Mirror() const { return mirror_.Mirror(); }
  PadSettingsRecord Backup() const { return mirror_.Backup(); }
  int32_t ActiveProfile() const { return activeProfile_; }
  const InfoBlock& DeviceInfo() const { return info_; }

 private:
  data::CBasicProfiledata profile_;
  data::ModeList modes_;
  PadSettingsMirror mirror_;
  int32_t activeProfile_ = 0;
  std::string profileName_;
  InfoBlock info_{};
};

}  // namespace devices
