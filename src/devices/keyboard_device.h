// CTarvolenKeyboardDevice: the keyboard's device object and page. This class carries the base
// behaviour and owns the keyboard's profile model; the keyboard's own commands, key table and
// lighting effects are added on top of it.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/light_data.h"
#include "data/profile_data.h"
#include "devices/device_object.h"
#include "devices/keyboard_key_reports.h"
#include "devices/keyboard_protocol.h"

namespace devices {

// Record key of the keyboard's coalesced custom key mask writes.
inline constexpr device::RecordKey kCustomMaskRecord = 0x0B00;

class CTarvolenKeyboardDevice : public CTarvolenUSBDevice {
 public:
  CTarvolenKeyboardDevice();
  ~CTarvolenKeyboardDevice() override;
  // "TarvolenKeyboardDevice".
  std::string_view GetClass() const override;

  // Binds the page (base) and registers the page as a notifier of its window.
  void InitPage() override;
  // Also sets the profile model's device slot index to 0.
  void SetKindOrdinal(int32_t ordinal) override;
  // Also stores the parameters in the profile model's light settings.
  void SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) override;

  data::CKeyboardProfiledata& Profile() { return profile_; }

  // Sound data for the audio visualiser (window thread): the first 25 values are the bands.
  void FeedAudioSpectrum(const int32_t* samples, int count) override;
  void FeedAudioLevels(const int32_t* values, int count) override;
  // Also stores the record in the profile model and hands the colours to the visualiser at once.
  void SetAudioLightInfo(uint32_t w1, uint32_t w2, uint8_t flags) override;
  // A key of this keyboard went down or up (key index 0-169): the key-triggered lighting modes
  // light from it.
  void OnKeyLighting(int keyIndex, bool down);
  // A key of this keyboard reported by its keyboard collection (window thread): the key that
  // sends the usage lights in the key-press modes.
  void OnKeyReport(const KeyChange& change);
  // Reads the keyboard's key reports while it shows a key-press mode and its command channel is
  // open; stops reading otherwise (keyboard_key_lighting.cpp).
  void UpdateKeyReports();
  const CKeyReportReader& KeyReports() const { return keyReports_; }

  // ---------------------------------------------------------------------------------------
  // Device operations (keyboard_device_ops.cpp). All run on the window thread; a profile switch
  // reported by the keyboard may also come from another thread (it posts the page refresh).

  // Connection: key table and map, profile reload, settings read, page refresh.
  void OnConnected() override;
  // Re-reads the settings after the keyboard asked for it; after usage 0x402 the profile is
  // reloaded first.
  void OnDeviceResync() override;
  // The device parts of these operations run on the I/O worker; what they change on the page
  // and in the live state is applied on the window thread when they complete, and `done` then
  // gets the numeric result.
  //
  // Information block, key table and the extra key bytes; builds the key and light maps.
  // kResultOk, or the failing step's result (the maps are left as they were).
  void ReadKeyTable(std::function<void(int32_t)> done = {});
  // Reads the active profile and its settings record and applies it to the live state and the
  // profile. A read that fails changes nothing; `done` gets the result and the active profile.
  void ReadDeviceSettings(std::function<void(int32_t result, int32_t activeProfile)> done = {});
  // Writes the settings record of `profile` built from the profile file; `value` goes to
  // byte 0. Returns 1. Writes of one record coalesce; a write the keyboard does not take shows
  // the page's notice.
  int32_t WriteDeviceSettings(int32_t profile, int32_t value);
  int32_t WriteDeviceSettings(int32_t profile, int32_t value, int32_t flag, int32_t screenWidth,
                              int32_t screenHeight) override;
  // Writes the key table for `keys` (indexed by logical position); keys assigned to macros
  // that are not in the library are written with their default. Fills UsedMacroList.
  // kResultOk when queued, kResultNoReply when the channel is closed or no key table was read;
  // `done` gets the write's result.
  int32_t WriteKeyAssignments(const std::vector<data::KeyEntry>& keys) override;
  int32_t WriteKeyAssignments(const std::vector<data::KeyEntry>& keys,
                              std::function<void(int32_t)> done);
  // The same for the working key table (`profile` is not used).
  int32_t WriteProfileKeyTable(int32_t profile) override;
  // UsedMacroList, recomputed from the working key table.
  std::vector<int> CollectMacroSlots() override;
  // Uploads the macro block for `macroSlots`: 0 when sent or nothing to send, -1 when the
  // keyboard's macro memory is not known, n > 0 when the block is n events too long. `done`
  // gets that result checked against the information block read just before the upload; the
  // return value is the same check against the block read last.
  int32_t UploadMacros(const std::vector<int>& macroSlots) override;
  int32_t UploadMacros(const std::vector<int>& macroSlots, std::function<void(int32_t)> done);
  int32_t UploadMacros() { return UploadMacros(CollectMacroSlots()); }
  // Selecting a key shows the key assignment editor with the key's assignments.
  void SetSelection(int32_t index) override;
  // The editor's result: working key table, captions, then the key table to the keyboard.
  int32_t SetKeyAssignment(const data::KeyEntry& key) override;
  // Custom per-key lighting (mode 21).
  int32_t SendCustomKeyMask();
  int32_t SetCustomKey(int ledIndex);
  // (keyboard_custom_light.cpp) The current colour on the listed LEDs, marked lit; the element
  // list is stored into the profile and saved, and the mask written once.
  int32_t SetCustomKeys(const std::vector<int>& ledIndices);
  // The LED of key button n on the picture, or -1.
  int LedOfKey(int keyIndex) const;
  // The LEDs of the picture's selected key buttons (the rubber band's selection).
  std::vector<int> SelectedKeyLeds() const;
  // "custom_bright_color_btn" (lit) and "custom_off_color_btn": every element gets the current
  // colour and is lit, or black and unlit; the mask is written; with a group (>= 0) the elements
  // are stored as that group's colours and the profile saved.
  void FillCustomKeys(bool lit, int group);
  // The custom group chosen in the lighting panel: remembered in the profile ("CustomLightMode"
  // group index) and saved.
  void TakeCustomGroup(int group);
  // The group's per-key colours become the elements and the mask is written.
  void ShowCustomGroup(int group);
  // Display names of the user's custom effects (the lighting panel's custom groups).
  std::vector<std::string> CustomGroupNames() const;
  void StreamLightFrame() override;
  void ReadPowerStatus() override;
  int32_t CheckWirelessLink(device::DeviceChannel& channel) override;
  // The usage last decoded on the cable event interface (the resync looks at it).
  void SetLastEventUsage(uint16_t usage) { lastUsage_.store(usage); }

  // Profile and page.
  int32_t ApplyLighting() override;
  int32_t LoadProfile() override;
  void LoadProfileFiles() override;
  void LoadNameLists() override;
  std::string GetProfileName() const override;
  void SetProfileName(const std::string& uuid) override { profileName_ = uuid; }
  void SaveProfileData() override;
  void RefreshPage() override;

  // Page controls (keyboard_settings.cpp, keyboard_captions.cpp).
  // Shows the keyboard system settings on the page's controls.
  void RefreshSystemSettings();
  // A change on one of the system-setting controls: stores it into the profile and writes the
  // settings record. True when `msg` came from one of them.
  bool HandleSystemSetting(ui::TNotifyUI& msg);
  // The system-setting controls of this page are the page's own: nothing else acts on them.
  bool OwnsNotification(const ui::TNotifyUI& msg) const override;
  // Tooltips and the "device_setkeyinfo_list" rows from the working key table.
  void RefreshKeyCaptions();
  // The page's own notifications: the system-setting controls are handled here, everything
  // else goes to the base's message map.
  void Notify(ui::TNotifyUI& msg) override;

  // ---------------------------------------------------------------------------------------
  // Live state (window thread; tests read it).
  const DeviceInfoBlock& InfoBlock() const { return info_; }
  // Bytes 0-1 of the information block (little-endian).
  uint16_t FirmwareVersion() const override {
    return static_cast<uint16_t>(info_[info_block::kFirmwareVersion] |
                                 info_[info_block::kFirmwareVersion + 1] << 8);
  }
  int KeySlotCount() const { return keySlots_; }
  const SlotMap& KeySlotMap() const { return slotMap_; }
  const SlotMap& LightSlotMap() const { return lightMap_; }
  const KeyImage& GetKeyImage() const { return keyImage_; }
  const std::vector<uint8_t>& KeyExtra() const { return keyExtra_; }
  const std::vector<int>& UsedMacroList() const { return usedMacros_; }
  const std::vector<data::KeyEntry>& WorkingKeys() const { return workingKeys_; }
  void SetWorkingKeys(const std::vector<data::KeyEntry>& keys) { workingKeys_ = keys; }
  const data::LightInfoRecord& LiveLighting() const { return liveLight_; }
  const KeyboardSystem& System() const { return system_; }
  int32_t ActiveProfile() const { return activeProfile_.load(); }
  DeviceSettingsRecord Mirror() const;
  DeviceSettingsRecord MirrorBackup() const;
  const data::ModeList& Modes() const { return modes_; }
  const std::vector<std::string>& MacroNames() const { return macroNames_; }
  const std::vector<data::CustomKeyColor>& CustomColors() const { return customColors_; }

 protected:
  int32_t PageDeviceType() const override;
  // A profile change reported by the keyboard: the active profile and mirror byte 17.
  bool TakeProfileSwitch(const ProfileSwitch& change) override;

 private:
  // A settings record read from the keyboard into the live state and the profile.
  void ApplySettingsRecord(uint8_t profile, DeviceSettingsRecord record);
  // Mode-change set-up: in the custom mode the group's per-key colours are loaded and the
  // mask is sent.
  void OnLightModeChanged();
  void LoadCustomColors();
  CustomKeyMask CurrentCustomMask();
  // Live lighting into the base's effect parameters (preview).
  void PushEffectParams();
  // The audio-lighting colours into the preview's visualiser.
  void PushAudioStyle();
  // The macro count of the library, or -1 when it cannot be read.
  int MacroLibraryCount();

  data::CKeyboardProfiledata profile_;

  DeviceInfoBlock info_{};
  int keySlots_ = 0;
  KeyImage keyImage_{};
  std::vector<uint8_t> keyExtra_;
  SlotMap slotMap_ = InitialMap();
  SlotMap lightMap_ = InitialMap();
  std::vector<int> usedMacros_;
  std::vector<data::KeyEntry> workingKeys_;
  std::vector<data::CustomKeyColor> customColors_;  // one per LED (custom mode)
  // Guards the custom colours (the frame tick reads their lit flags).
  std::mutex customColorLock_;

  data::LightInfoRecord liveLight_{};
  KeyboardSystem system_{};
  std::atomic<int32_t> activeProfile_{0};
  mutable std::mutex mirrorLock_;  // the listener thread writes byte 17
  DeviceSettingsRecord mirror_{};
  DeviceSettingsRecord mirrorBackup_{};

  data::ModeList modes_;
  std::vector<std::string> macroNames_;
  std::vector<data::LightListEntry> userLights_;
  std::string profileName_;
  std::atomic<uint16_t> lastUsage_{0};
  CKeyReportReader keyReports_;

  static SlotMap InitialMap() {
    SlotMap map;
    map.fill(kNoSlot);
    return map;
  }
};

}  // namespace devices
