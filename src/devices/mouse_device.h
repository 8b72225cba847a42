// CTarvolenMouseDevice: the mouse's device object and page, by cable or through its wireless
// receiver. It reads the button table, writes button assignments, the macro block, the recoil
// block and the per-profile settings record (lighting, report rate, five sensitivity stages,
// screen size, recoil preset), and shows the sensitivity stages and the report rate on its page.
//
// Through the receiver every command of a group is sent only while the mouse answers the
// receiver's presence check; a group stops at the first command whose check fails.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/light_data.h"
#include "data/profile_data.h"
#include "devices/device_object.h"
#include "devices/mouse_protocol.h"

namespace devices {

class CTarvolenMouseDevice : public CTarvolenUSBDevice {
 public:
  CTarvolenMouseDevice();
  ~CTarvolenMouseDevice() override;
  // "TarvolenMouseDevice".
  std::string_view GetClass() const override;

  void InitPage() override;
  void SetKindOrdinal(int32_t ordinal) override;
  void SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) override;

  // The page row's fourth value, handed to mouse pages only by the device manager: the LED
  // whose colour the "logo" control shows (none when negative).
  void SetMouseValue(int32_t value) { mouseValue_ = value; }
  int32_t GetMouseValue() const { return mouseValue_; }

  data::CMouseProfiledata& Profile() { return profile_; }

  // ---------------------------------------------------------------------------------------
  // Device operations (mouse_device_ops.cpp), window thread unless stated.

  // Button table, profile reload, page refresh, lighting preview. The settings record is not
  // read at connection.
  void OnConnected() override;
  // Settings read and page refresh.
  void OnDeviceResync() override;
  // Information block and button table on the I/O worker; the completion builds the button map,
  // sets the stage controls' limits and hands `done` kResultOk or the failing step's result
  // (the map is left as it was).
  void ReadKeyTable(std::function<void(int32_t)> done = {});
  // Reads the active profile and its record on the I/O worker; the completion applies the
  // lighting and the active stage, saves them into the profile and hands `done` the result and
  // the active profile. A read that fails changes nothing.
  void ReadDeviceSettings(std::function<void(int32_t result, int32_t activeProfile)> done = {});
  // Builds the 66-byte record from the profile and queues its write at profile x 128 (writes of
  // one record coalesce). kResultOk when queued.
  int32_t WriteDeviceSettings(int32_t profile, int32_t value, int32_t flag, int32_t screenWidth,
                              int32_t screenHeight) override;
  // The record the page's own controls write: profile 0, value 0, the screen size last given.
  int32_t WriteCurrentSettings();
  // Queues the button-table write: kResultOk when queued, kResultNoReply when the channel is
  // closed or the table was never read. `done` gets the write's result.
  int32_t WriteKeyAssignments(const std::vector<data::KeyEntry>& keys) override;
  int32_t WriteKeyAssignments(const std::vector<data::KeyEntry>& keys,
                              std::function<void(int32_t)> done);
  int32_t WriteProfileKeyTable(int32_t profile) override;
  std::vector<int> CollectMacroSlots() override;
  // Queues the macro upload. Returns what the macro memory last read says of the block: 0 when
  // it fits or there is nothing to send, n > 0 when it is n events too long, -1 when it cannot
  // be built. `done` gets the same answer against the memory read just before the upload. A
  // failed presence check through the receiver stops before sending.
  int32_t UploadMacros(const std::vector<int>& macroSlots) override;
  int32_t UploadMacros(const std::vector<int>& macroSlots, std::function<void(int32_t)> done);
  // Queues the four recoil files as one block (command 0x17): kResultOk when queued,
  // kResultNoReply when the channel is closed. `done` gets the write's result.
  int32_t UploadRecoil(std::function<void(int32_t)> done = {});
  void SetSelection(int32_t index) override;
  int32_t SetKeyAssignment(const data::KeyEntry& key) override;
  void StreamLightFrame() override;
  // The keyboard's power-status read.
  void ReadPowerStatus() override;
  int32_t CheckWirelessLink(device::DeviceChannel& channel) override;

  // Profile and page.
  int32_t ApplyLighting() override;
  int32_t LoadProfile() override;
  void LoadProfileFiles() override;
  void LoadNameLists() override;
  std::string GetProfileName() const override { return profileName_; }
  void SetProfileName(const std::string& uuid) { profileName_ = uuid; }
  void SaveProfileData() override;
  void RefreshPage() override;
  // Each button's tooltip and the key information list name the button's current assignment.
  void RefreshKeyCaptions();
  void SetFunctionPage(int32_t type) override;

  // ---------------------------------------------------------------------------------------
  // Stage controls (mouse_stages.cpp).
  void ShowStage(int i, bool enabled);
  void SetStageValue(int i, int steps);
  int GetStageValue(int i);
  // The step for the DPI typed into "DPI_edit_" i (empty counts as 0).
  int StageValueFromEdit(int i);
  void SetStageColour(int i, uint32_t argb);
  uint32_t GetStageColour(int i);
  void SelectStage(int i);
  void SetReportRate(int option);
  // A stage's colour chosen by the user: stored into the stage list (grown to i + 1 stages when
  // needed), saved, written to the mouse.
  void ApplyStageColour(int i, uint8_t red, uint8_t green, uint8_t blue);
  // The page's own controls (stages, report rate, pointer settings): stored into the profile and
  // written. True when `msg` came from one of them.
  bool HandlePageSetting(ui::TNotifyUI& msg);
  bool OwnsNotification(const ui::TNotifyUI& msg) const override;
  void Notify(ui::TNotifyUI& msg) override;

  // ---------------------------------------------------------------------------------------
  // Live state (window thread; tests read it).
  const DeviceInfoBlock& InfoBlock() const { return info_; }
  uint16_t FirmwareVersion() const override {
    return static_cast<uint16_t>(info_[info_block::kFirmwareVersion] |
                                 info_[info_block::kFirmwareVersion + 1] << 8);
  }
  DpiScale Scale() const { return ScaleFromInfo(info_); }
  int KeySlotCount() const { return keySlots_; }
  const ButtonMap& ButtonSlots() const { return buttonMap_; }
  const KeyImage& GetKeyImage() const { return keyImage_; }
  const std::vector<int>& UsedMacroList() const { return usedMacros_; }
  const std::vector<data::KeyEntry>& WorkingKeys() const { return workingKeys_; }
  void SetWorkingKeys(const std::vector<data::KeyEntry>& keys) { workingKeys_ = keys; }
  const std::vector<data::DpiStageRecord>& Stages() const { return stages_; }
  int ActiveStage() const { return activeStage_; }
  const MouseSystem& System() const { return system_; }
  const data::LightInfoRecord& LiveLighting() const { return liveLight_; }
  int32_t ActiveProfile() const { return activeProfile_.load(); }
  MouseSettingsRead Mirror() const;
  // The screen size the record carries (the main window measures it at start-up).
  void SetScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }

 protected:
  // A profile change reported by the mouse: the active profile and the active-stage byte.
  bool TakeProfileSwitch(const ProfileSwitch& change) override;

 private:
  // The button table read at connection into the live state and the stage controls' limits.
  void TakeButtonTable(int keyCount, const KeyImage& image);
  // A settings record read from the mouse into the live state and the profile.
  void ApplySettingsRecord(uint8_t profile, MouseSettingsRead record);
  void PushEffectParams();
  // Stage i's control "prefix" + i.
  ui::CControlUI* StageControl(const char* prefix, int i);
  void StoreStagesAndWrite();

  data::CMouseProfiledata profile_;
  int32_t mouseValue_ = -1;

  DeviceInfoBlock info_{};
  int keySlots_ = 0;
  KeyImage keyImage_{};
  ButtonMap buttonMap_ = EmptyButtonMap();
  std::vector<int> usedMacros_;
  std::vector<data::KeyEntry> workingKeys_;
  std::vector<data::DpiStageRecord> stages_;
  int activeStage_ = 0;
  MouseSystem system_{};
  data::LightInfoRecord liveLight_{};
  std::atomic<int32_t> activeProfile_{0};
  mutable std::mutex mirrorLock_;  // the listener thread writes the active-stage byte
  MouseSettingsRead mirror_{};
  MouseSettingsRead mirrorBackup_{};
  data::ModeList modes_;
  std::vector<std::string> macroNames_;
  std::string profileName_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  // Set while the page shows the state: control changes made by the refresh are not edits.
  bool refreshing_ = false;

  static ButtonMap EmptyButtonMap() {
    ButtonMap map;
    map.fill(kNoButtonSlot);
    return map;
  }
};

}  // namespace devices
