// CTarvolenZU6533Device: the ZU6533 headset's device object and page.
//
// Two sides. Lighting, settings record, power status and resync work like the mousepad's (the
// shared 21-byte record of pad_settings.h); the LED frame goes to the chip as twelve HID output
// reports (headset_led_frame.h). The audio settings (microphone and monitor, the 10-band
// equaliser with presets and named custom curves, voice changer, virtual surround) are not stored
// on the headset: they are applied through the audio configuration library (audio_library.h) and
// kept in the profile ("SystemSetStages", "EQHzValueInfo", "CustomEQHzValueInfo",
// "CustomEQNameInfo").
//
// Every audio operation that changes a setting ends by storing the system settings into the
// profile and saving the profile file ("store" below), except SetEqBand. When the library cannot
// be loaded the audio controls are disabled with a tooltip saying why, no library call is made,
// and the rest of the page works as usual.
//
// Threads: the page's side, the audio library and the profile run on the window thread (the
// profile files are written by the background write queue). Every exchange with the headset -
// settings record, power status, LED frames - runs on the device's I/O worker and its result
// comes back to the window thread (RunOnDevice, SubmitFrame).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "data/light_data.h"
#include "data/profile_data.h"
#include "devices/audio_library.h"
#include "devices/device_object.h"
#include "devices/headset_led_frame.h"
#include "devices/pad_settings.h"

namespace ui {
class COptionUI;
}

namespace devices {

class CVoice6533ControlUI;
class CMagicControlUI;

// Positions in HeadsetSystem (profile group "SystemSetStages").
namespace headset_system {
enum : size_t {
  kMagicEnable = 0,
  kMagicType,
  kEqType,
  kCustomEqSeletIndex,
  kMicInSelect,
  kMicInValue,
  kMicMoniterSelect,
  kMicMoniterValue,
};
}  // namespace headset_system

inline constexpr int kEqTypeFirstPreset = 1;
inline constexpr int kEqTypeLastPreset = 12;
inline constexpr int kMaxCustomEqCurves = 20;
// Custom curve names are cut to this many characters (whole UTF-8 characters).
inline constexpr size_t kMaxCustomEqNameChars = 32;
inline constexpr int kMaxAudioLevel = 100;
// Band values a slider-less page (or a damaged profile) is held to.
inline constexpr int kDefaultBandMin = -20;
inline constexpr int kDefaultBandMax = 20;

// Band values of the presets 1-12, band 1 to band 10 (dB).
extern const std::array<std::array<int, data::kEqBandCount>, 12> EqPresetTable;

// Language keys of the tooltip on the disabled audio controls.
inline constexpr char kAudioLibraryMissingTip[] = "headset_audio_library_missing_tip";
inline constexpr char kAudioNoEndpointTip[] = "headset_audio_no_endpoint_tip";
// SaveCustomEq results.
inline constexpr int32_t kSaveCurveRefused = -1;
inline constexpr int32_t kSaveCurveDuplicate = 0;
inline constexpr int32_t kSaveCurveDone = 1;

class CTarvolenZU6533Device : public CTarvolenUSBDevice {
 public:
  CTarvolenZU6533Device();
  ~CTarvolenZU6533Device() override;
  // "TarvolenZU6533Device".
  std::string_view GetClass() const override;

  // Binds the page and its panels, registers the page as a notifier, loads the profile, runs
  // InitAudio and shows the result.
  void InitPage() override;
  void SetKindOrdinal(int32_t ordinal) override;
  void SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) override;
  // The profile's light settings, per-LED entries and custom effect into the live state, and the
  // light settings into the settings record's mirror.
  int32_t ApplyLighting() override;

  data::CZu6533Profiledata& Profile() { return profile_; }

  // ---------------------------------------------------------------------------------------
  // Device operations.
  // Loads the audio library, picks the endpoints, writes the defaults of the properties the
  // library has no value for, then ReadAudioState. Without the library the audio controls are
  // disabled with kAudioLibraryMissingTip.
  void InitAudio();
  // Takes the microphone, monitor and voice changer state from the library; a failed or
  // implausible read leaves its field unchanged.
  void ReadAudioState();
  // Profile reload, audio state, page refresh, lighting preview. What the chip shows is taken as
  // unknown, so the first frame goes out.
  void OnConnected() override;
  // The settings record, then FinishPadResync: the page follows a profile switched on the
  // device itself, and the main window gets kMsgDeviceResync with the active profile.
  void OnDeviceResync() override;
  // The active profile and its record into the mirror (see ReadPadSettings); `done` gets the
  // result and the active profile (the last good one when the read failed) on the window thread.
  void ReadDeviceSettings(std::function<void(int32_t, int32_t)> done = {});
  // Queues the write of the mirror's record for `profile` (the other arguments are not used);
  // writes of one profile's record coalesce. Returns 1.
  int32_t WriteDeviceSettings(int32_t profile, int32_t value, int32_t flag, int32_t screenWidth,
                              int32_t screenHeight) override;
  // Reads the power status and shows it (ReadPadPowerStatus).
  void ReadPowerStatus() override;
  // Paints the LED buttons and, while host lighting is on and the frame differs from what the
  // chip shows, hands the LED frame to the I/O worker (latest frame wins).
  void StreamLightFrame() override;

  // ---------------------------------------------------------------------------------------
  // Audio operations (the page's notifications, RouteAudioNotify).
  void SelectEqPreset(int type);
  void SetEqBand(int index);
  void ApplyCustomEq();
  // kSaveCurveDone, kSaveCurveDuplicate (a name equal to an existing one, letter case aside) or
  // kSaveCurveRefused (no name and no selection, or the list is full).
  int32_t SaveCustomEq();
  void DeleteCustomEq();
  void ToggleMicMute();
  void SetMicLevel();
  void ToggleMonitorMute();
  void SetMonitorLevel();
  void ToggleVoiceChanger();
  void SelectVoiceChanger(int type);
  void ToggleVirtualSurround();

  // Runs the operation a notification from one of the page's audio controls asks for. True when
  // the notification was one of them; *saveResult gets SaveCustomEq's result when it ran.
  bool RouteAudioNotify(ui::TNotifyUI& msg, int32_t* saveResult = nullptr);

  // ---------------------------------------------------------------------------------------
  // Profile and page.
  int32_t LoadProfile() override;
  void LoadProfileFiles() override;
  std::string GetProfileName() const override { return profileName_; }
  void LoadNameLists() override;
  void SaveProfileData() override;
  void RefreshPage() override;

  // The library file InitAudio loads (CAudioConfLibrary::DefaultPath() unless set).
  void SetAudioLibraryPath(const std::string& path) { audioLibraryPath_ = path; }

  // ---------------------------------------------------------------------------------------
  // State (tests read it).
  const data::HeadsetSystem& System() const { return system_; }
  const std::array<int, data::kEqBandCount>& Bands() const { return bands_; }
  const std::vector<std::string>& CustomNames() const { return customNames_; }
  bool AudioAvailable() const { return audioReady_; }
  const CAudioConfLibrary& AudioLibrary() const { return audio_; }
  CAudioConfLibrary& AudioLibrary() { return audio_; }
  CVoice6533ControlUI* VoicePanel() const { return voicePanel_; }
  CMagicControlUI* MagicPanel() const { return magicPanel_; }
  PadSettingsRecord Mirror() const { return mirror_.Mirror(); }
  int32_t ActiveProfile() const { return activeProfile_; }

 private:
  // Stores the system settings into the profile and saves the profile file.
  void StoreSystem();
  void DisableAudio(const char* tipKey);
  // Band values into the sliders and the library ("Enable_EQ_GFX" = 1 first).
  void ApplyBands(const std::array<int, data::kEqBandCount>& bands, bool toLibrary);
  std::array<int, data::kEqBandCount> ReadSliders();
  std::array<int, data::kEqBandCount> ClampBands(const std::vector<int>& values);
  // System settings from the profile held to their ranges.
  void ClampSystem();
  void RefreshCustomList();
  // The profile's curve names, at most kMaxCustomEqCurves of at most kMaxCustomEqNameChars.
  void LoadCustomNames();
  ui::COptionUI* SurroundOption();
  void WriteAudioDefaults();

  data::CZu6533Profiledata profile_;
  data::HeadsetSystem system_{};
  std::array<int, data::kEqBandCount> bands_{};
  std::vector<std::string> customNames_;
  int32_t micMute_ = 0;      // as last read from or written to the library
  int32_t monitorMute_ = 0;

  CAudioConfLibrary audio_;
  std::string audioLibraryPath_;
  bool audioReady_ = false;

  CVoice6533ControlUI* voicePanel_ = nullptr;
  CMagicControlUI* magicPanel_ = nullptr;

  data::LightInfoRecord liveLight_{};
  data::ModeList modes_;
  PadSettingsMirror mirror_;
  int32_t activeProfile_ = 0;
  std::string profileName_;

  HeadsetLedLink ledLink_;
};

}  // namespace devices
