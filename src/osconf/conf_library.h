// The audio configuration library's logic behind its exported functions (osconf_exports.cpp):
// two endpoints of the headset (playback and capture), their properties and where each one lives.
//
// - Microphone level and mute ("VolumeScalarControl", "VolumeControl", "MuteControl") go to the
//   headset's capture source on the sound server when it has one (found by the headset's USB IDs),
//   else to the property store.
// - Monitor level and mute ("AAVolumeScalarControl", "AAVolumeControl", "AAMuteControl") go to
//   the headset card's sidetone mixer control when it has one, else to the property store.
// - Everything else (equaliser, voice effect, echo, noise reduction, room effect, surround) has
//   no counterpart in the Linux sound system and is kept in the property store for the device.
// - The capability values ("GetMaxVol", "GetSupportFeature", ...) are constants.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "osconf/osconf_api.h"
#include "osconf/property_store.h"

namespace osconf {

// The sound devices behind the real properties; tests replace them.
struct SoundBackends {
  // Capture source: reads into (volume 0..1, mute); writes one of them. False = not present or
  // refused.
  std::function<bool(double* volume, bool* mute)> readMic;
  std::function<bool(double volume)> writeMicVolume;
  std::function<bool(bool mute)> writeMicMute;
  // Sidetone: reads what the card has (each pointer is set only when the card has that side).
  std::function<bool(std::optional<double>* volume, std::optional<bool>* mute)> readMonitor;
  std::function<bool(double volume)> writeMonitorVolume;
  std::function<bool(bool mute)> writeMonitorMute;
};

// The headset's sound server source and ALSA card, looked up on every call.
SoundBackends SystemBackends();

// Level range of "VolumeControl" and "AAVolumeControl" (dB) and its step.
inline constexpr int kMinVolumeDb = -60;
inline constexpr int kMaxVolumeDb = 0;
inline constexpr int kVolumeStepDb = 1;
// Equaliser band range (dB).
inline constexpr int kMinBandDb = -24;
inline constexpr int kMaxBandDb = 24;

class ConfLibrary {
 public:
  ConfLibrary();

  int Init(const std::string& storePath);
  // Writes the store's pending changes and stops its writer.
  int UnInit();
  int CreateDeviceList();
  int GetDeviceCount(int list, int* count) const;
  int GetDeviceById(int list, int index, OsConfDeviceRecord* record) const;
  int PropertyControl(const OsConfDeviceRecord& record, const wchar_t* name, void** buffer,
                      void** extra, int set);

  void SetBackends(SoundBackends backends) { backends_ = std::move(backends); }
  const PropertyStore& Store() const { return store_; }

 private:
  int Read(const struct PropertySpec& spec, char* buffer);
  int Write(const struct PropertySpec& spec, const char* buffer);

  std::mutex lock_;
  bool initialised_ = false;
  bool listed_ = false;
  PropertyStore store_;
  SoundBackends backends_;
};

// The process's one library instance (the exported functions use it).
ConfLibrary& Library();

// A property name from the caller (wide text) as ASCII; nothing when it is too long or not
// ASCII.
std::optional<std::string> PropertyName(const wchar_t* name);

}  // namespace osconf
