/*
 * Answers named property requests for two fixed endpoints, one playback and one capture, by
 * looking each name up in a table of specs. Constants and feature words come straight from the
 * table. Microphone levels and mutes go first to the headset's PulseAudio source, and monitor ones
 * to the card's ALSA sidetone control, with the persistent store as the fallback. Writes check the
 * raw buffer, push the value to the device when it is present and then keep it in the store. One
 * mutex serialises Init, UnInit, CreateDeviceList and PropertyControl.
 */
#include "osconf/conf_library.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "osconf/alsa_sidetone.h"
#include "osconf/pulse_source.h"

namespace osconf {

namespace {

// Names longer than this many characters are rejected before any lookup.
constexpr size_t kMaxNameLength = 64;
// Record ids of the two endpoints; any other id is an unknown device.
constexpr uint32_t kPlaybackId = 0x100;
constexpr uint32_t kCaptureId = 0x200;
constexpr const char* kPlaybackGroup = "playback";
constexpr const char* kCaptureGroup = "capture";

// Chooses how Read and Write treat a property. The dB and scalar forms of one level share a single
// stored value.
enum class Kind {
  kStored,      // integer kept in the store
  kConstant,    // fixed capability value
  kFeatures,    // "GetSupportFeature"
  kMicScalar,   // float 0..1
  kMicDb,       // integer dB, the same level as kMicScalar
  kMicMute,
  kMonScalar,
  kMonDb,
  kMonMute,
};

}  // namespace

// One row per property: the name and endpoint select it, the kind chooses the handling, and the
// limits either check a value or supply it.
struct PropertySpec {
  const char* name;
  uint32_t endpoint;  // kPlaybackId or kCaptureId
  Kind kind;
  int minimum;  // kStored: accepted range; kConstant: the value
  int maximum;
};

namespace {

constexpr std::array<PropertySpec, 32> kProperties = {{
    {"GetMaxVol", kCaptureId, Kind::kConstant, kMaxVolumeDb, 0},
    {"GetMinVol", kCaptureId, Kind::kConstant, kMinVolumeDb, 0},
    {"GetVolStep", kCaptureId, Kind::kConstant, kVolumeStepDb, 0},
    {"GetAAMaxVol", kCaptureId, Kind::kConstant, kMaxVolumeDb, 0},
    {"GetAAMinVol", kCaptureId, Kind::kConstant, kMinVolumeDb, 0},
    {"GetAAVolStep", kCaptureId, Kind::kConstant, kVolumeStepDb, 0},
    {"GetSupportFeature", kCaptureId, Kind::kFeatures, 0, 0},
    {"GetSupportFeature", kPlaybackId, Kind::kFeatures, 0, 0},
    {"VolumeControl", kCaptureId, Kind::kMicDb, kMinVolumeDb, kMaxVolumeDb},
    {"VolumeScalarControl", kCaptureId, Kind::kMicScalar, 0, 1},
    {"MuteControl", kCaptureId, Kind::kMicMute, 0, 1},
    {"AAVolumeControl", kCaptureId, Kind::kMonDb, kMinVolumeDb, kMaxVolumeDb},
    {"AAVolumeScalarControl", kCaptureId, Kind::kMonScalar, 0, 1},
    {"AAMuteControl", kCaptureId, Kind::kMonMute, 0, 1},
    {"Enable_MAGICVOICE", kCaptureId, Kind::kStored, 0, 1},
    {"MagicVoice_Selection", kCaptureId, Kind::kStored, 0, 3},
    {"Enable_MICECHO", kCaptureId, Kind::kStored, 0, 1},
    {"Enable_ENC_LFX", kCaptureId, Kind::kStored, 0, 1},
    {"Enable_EQ_GFX", kPlaybackId, Kind::kStored, 0, 1},
    {"EQ_Slider1", kPlaybackId, Kind::kStored, kMinBandDb, kMaxBandDb},
    {"EQ_Slider2", kPlaybackId, Kind::kStored, kMinBandDb, kMaxBandDb},
    {"EQ_Slider3", kPlaybackId, Kind::kStored, kMinBandDb, kMaxBandDb},
    {"EQ_Slider4", kPlaybackId, Kind::kStored, kMinBandDb, kMaxBandDb},
    {"EQ_Slider5", kPlaybackId, Kind::kStored, kMinBandDb, kMaxBandDb},
    {"EQ_Slider6", kPlaybackId, Kind::kStored, kMinBandDb, kMaxBandDb},
    {"EQ_Slider7", kPlaybackId, Kind::kStored, kMinBandDb, kMaxBandDb},
    {"EQ_Slider8", kPlaybackId, Kind::kStored, kMinBandDb, kMaxBandDb},
    {"EQ_Slider9", kPlaybackId, Kind::kStored, kMinBandDb, kMaxBandDb},
    {"EQ_Slider10", kPlaybackId, Kind::kStored, kMinBandDb, kMaxBandDb},
    {"Enable_RFX_GFX", kPlaybackId, Kind::kStored, 0, 1},
    {"RFX_ENVIRONMENT", kPlaybackId, Kind::kStored, 0, 25},
    {"RFX_ROOMSIZE", kPlaybackId, Kind::kStored, 0, 100},
}};
// Not in the table above because the table is sized exactly; looked up the same way.
constexpr PropertySpec kSurround{"VirtualSurroundEffectControl", kPlaybackId, Kind::kStored, 0, 1};

// Linear search over the 32 table rows and kSurround, matching endpoint and name together. The two
// GetSupportFeature rows therefore stay distinct, and a name known only on the other endpoint
// gives null.
const PropertySpec* FindProperty(uint32_t endpoint, const std::string& name) {
  for (const PropertySpec& spec : kProperties) {
    if (spec.endpoint == endpoint && name == spec.name) return &spec;
  }
  if (endpoint == kSurround.endpoint && name == kSurround.name) return &kSurround;
  return nullptr;
}

const char* GroupOf(const PropertySpec& spec) {
  return spec.endpoint == kPlaybackId ? kPlaybackGroup : kCaptureGroup;
}

// The store keeps each level once, under its scalar name.
const char* StoreNameOf(const PropertySpec& spec) {
  switch (spec.kind) {
    case Kind::kMicDb:
      return "VolumeScalarControl";
    case Kind::kMonDb:
      return "AAVolumeScalarControl";
    default:
      return spec.name;
  }
}

// Converts dB to an amplitude ratio: -6 dB gives about 0.501, 0 dB gives 1, and the minimum or
// below gives silence.
double DbToScalar(int db) {
  if (db <= kMinVolumeDb) return 0.0;
  return std::pow(10.0, static_cast<double>(db) / 20.0);
}

// Inverse of DbToScalar, with rounding and clamping: 0.5 gives lround(-6.02) = -6, and 0 or less
// gives the minimum.
int ScalarToDb(double scalar) {
  if (scalar <= 0.0) return kMinVolumeDb;
  const long db = std::lround(20.0 * std::log10(scalar));
  return static_cast<int>(std::clamp<long>(db, kMinVolumeDb, kMaxVolumeDb));
}

// The caller's byte buffer is written as wide-character text, limited to the buffer size counted
// in wchar_t units.
void PutText(char* buffer, const wchar_t* format, double value) {
  auto* text = reinterpret_cast<wchar_t*>(buffer);
  std::swprintf(text, kOsConfBufferSize / sizeof(wchar_t), format, value);
}

void PutInt(char* buffer, int value) {
  auto* text = reinterpret_cast<wchar_t*>(buffer);
  std::swprintf(text, kOsConfBufferSize / sizeof(wchar_t), L"%d", value);
}

// memcpy reads the value without depending on the buffer's alignment.
int32_t IntAt(const char* buffer) {
  int32_t value = 0;
  std::memcpy(&value, buffer, sizeof(value));
  return value;
}

float FloatAt(const char* buffer) {
  float value = 0;
  std::memcpy(&value, buffer, sizeof(value));
  return value;
}

// Only the scalar kinds count as levels; the dB kinds carry the same level in another unit.
bool IsLevel(Kind kind) { return kind == Kind::kMicScalar || kind == Kind::kMonScalar; }
bool IsMic(Kind kind) {
  return kind == Kind::kMicScalar || kind == Kind::kMicDb || kind == Kind::kMicMute;
}
bool IsMonitor(Kind kind) {
  return kind == Kind::kMonScalar || kind == Kind::kMonDb || kind == Kind::kMonMute;
}
bool IsMute(Kind kind) { return kind == Kind::kMicMute || kind == Kind::kMonMute; }

}  // namespace

// Accepts printable ASCII only. A 65th character, or any control or non-ASCII code point, rejects
// the whole name, and an empty name gives an empty string that no spec matches.
std::optional<std::string> PropertyName(const wchar_t* name) {
  if (name == nullptr) return std::nullopt;
  std::string text;
  for (size_t i = 0; name[i] != L'\0'; ++i) {
    if (i >= kMaxNameLength || name[i] < 0x20 || name[i] > 0x7E) return std::nullopt;
    text.push_back(static_cast<char>(name[i]));
  }
  return text;
}

// Every backend looks the device up again on each call, so a headset unplugged between calls makes
// that call return false.
SoundBackends SystemBackends() {
  SoundBackends b;
  b.readMic = [](double* volume, bool* mute) {
    PulseSourceState source;
    if (!FindPulseSource(kHeadsetUsbVendor, kHeadsetUsbProduct, &source)) return false;
    *volume = source.volume;
    *mute = source.mute;
    return true;
  };
  b.writeMicVolume = [](double volume) {
    PulseSourceState source;
    return FindPulseSource(kHeadsetUsbVendor, kHeadsetUsbProduct, &source) &&
           SetPulseSourceVolume(source, volume);
  };
  b.writeMicMute = [](bool mute) {
    PulseSourceState source;
    return FindPulseSource(kHeadsetUsbVendor, kHeadsetUsbProduct, &source) &&
           SetPulseSourceMute(source, mute);
  };
  b.readMonitor = [](std::optional<double>* volume, std::optional<bool>* mute) {
    SidetoneState state;
    // If no card matches, FindUsbCard gives -1, which CardMixer refuses, so the read fails.
    if (!ReadSidetone(FindUsbCard(kHeadsetUsbVendor, kHeadsetUsbProduct), &state)) return false;
    if (state.hasVolume) *volume = state.volume;
    if (state.hasSwitch) *mute = state.mute;
    return true;
  };
  b.writeMonitorVolume = [](double volume) {
    return WriteSidetoneVolume(FindUsbCard(kHeadsetUsbVendor, kHeadsetUsbProduct), volume);
  };
  b.writeMonitorMute = [](bool mute) {
    return WriteSidetoneMute(FindUsbCard(kHeadsetUsbVendor, kHeadsetUsbProduct), mute);
  };
  return b;
}

ConfLibrary::ConfLibrary() : backends_(SystemBackends()) {}

// One library per process, built on first use with the system backends.
ConfLibrary& Library() {
  static ConfLibrary library;
  return library;
}

int ConfLibrary::Init(const std::string& storePath) {
  std::lock_guard<std::mutex> lock(lock_);
  // Init and UnInit both clear listed_, so CreateDeviceList must follow each Init before any
  // property can be used.
  store_.Open(storePath);
  initialised_ = true;
  listed_ = false;
  return kOsConfOk;
}

int ConfLibrary::UnInit() {
  std::lock_guard<std::mutex> lock(lock_);
  store_.Close();
  initialised_ = false;
  listed_ = false;
  return kOsConfOk;
}

int ConfLibrary::CreateDeviceList() {
  std::lock_guard<std::mutex> lock(lock_);
  // Listing needs Init first, and it only marks the two endpoints as available.
  if (!initialised_) return kOsConfNotInitialised;
  listed_ = true;
  return kOsConfOk;
}

int ConfLibrary::GetDeviceCount(int list, int* count) const {
  if (count == nullptr) return kOsConfBadArgument;
  if (!listed_) return kOsConfNotInitialised;
  // Each list holds exactly one device.
  if (list != kOsConfListPlayback && list != kOsConfListCapture) return kOsConfBadArgument;
  *count = 1;
  return kOsConfOk;
}

int ConfLibrary::GetDeviceById(int list, int index, OsConfDeviceRecord* record) const {
  // Only index 0 exists in either list.
  if (record == nullptr || index != 0) return kOsConfBadArgument;
  if (!listed_) return kOsConfNotInitialised;
  if (list == kOsConfListPlayback) {
    *record = {kPlaybackId, kOsConfClassSpeakers, 0, kOsConfStateActive};
  } else if (list == kOsConfListCapture) {
    *record = {kCaptureId, kOsConfClassMicrophone, 0, kOsConfStateActive};
  } else {
    return kOsConfBadArgument;
  }
  return kOsConfOk;
}

int ConfLibrary::PropertyControl(const OsConfDeviceRecord& record, const wchar_t* name,
                                 void** buffer, void** extra, int set) {
  (void)extra;  // channel qualifiers: every level here applies to all channels
  std::lock_guard<std::mutex> lock(lock_);
  // The checks run in this order, so a call made before listing reports not initialised even when
  // its arguments are also bad.
  if (!listed_) return kOsConfNotInitialised;
  // buffer points to the caller's pointer to the data; set must be exactly 0 (read) or 1 (write).
  if (buffer == nullptr || *buffer == nullptr || (set != 0 && set != 1)) return kOsConfBadArgument;
  if (record.id != kPlaybackId && record.id != kCaptureId) return kOsConfUnknownDevice;
  const std::optional<std::string> text = PropertyName(name);
  if (!text) return kOsConfBadArgument;
  const PropertySpec* spec = FindProperty(record.id, *text);
  if (spec == nullptr) return kOsConfUnknownProperty;
  char* bytes = static_cast<char*>(*buffer);
  return set ? Write(*spec, bytes) : Read(*spec, bytes);
}

int ConfLibrary::Read(const PropertySpec& spec, char* buffer) {
  switch (spec.kind) {
    case Kind::kConstant:
      PutInt(buffer, spec.minimum);
      return kOsConfOk;
    case Kind::kFeatures: {
      // Seven words; the capture endpoint's first one says the voice changer is there.
      const unsigned first = spec.endpoint == kCaptureId ? OSCONF_FEATURE_MAGIC_VOICE : 0;
      // The feature list is text of seven comma-separated numbers, and the playback endpoint
      // reports 0 in the first one.
      std::swprintf(reinterpret_cast<wchar_t*>(buffer), kOsConfBufferSize / sizeof(wchar_t),
                    L"%u,0,0,0,0,0,0", first);
      return kOsConfOk;
    }
    default:
      break;
  }
  // The real device first.
  if (IsMic(spec.kind) && backends_.readMic) {
    double volume = 0;
    bool mute = false;
    // Once the microphone answers, the device's value is returned for all three mic kinds and the
    // store is not consulted.
    if (backends_.readMic(&volume, &mute)) {
      if (spec.kind == Kind::kMicMute) PutInt(buffer, mute ? 1 : 0);
      if (spec.kind == Kind::kMicScalar) PutText(buffer, L"%g", volume);
      if (spec.kind == Kind::kMicDb) PutInt(buffer, ScalarToDb(volume));
      return kOsConfOk;
    }
  }
  if (IsMonitor(spec.kind) && backends_.readMonitor) {
    std::optional<double> volume;
    std::optional<bool> mute;
    // The monitor falls back to the store for any side the card lacks. For example, a card with a
    // switch but no volume answers mute from the card and the levels from the store.
    if (backends_.readMonitor(&volume, &mute)) {
      if (spec.kind == Kind::kMonMute && mute) {
        PutInt(buffer, *mute ? 1 : 0);
        return kOsConfOk;
      }
      if (spec.kind == Kind::kMonScalar && volume) {
        PutText(buffer, L"%g", *volume);
        return kOsConfOk;
      }
      if (spec.kind == Kind::kMonDb && volume) {
        PutInt(buffer, ScalarToDb(*volume));
        return kOsConfOk;
      }
    }
  }
  // The dB kinds read the scalar name's entry, so a level written in either form reads back in
  // both.
  const std::optional<double> stored = store_.Get(GroupOf(spec), StoreNameOf(spec));
  if (!stored) return kOsConfNotStored;
  if (IsLevel(spec.kind)) {
    PutText(buffer, L"%g", std::clamp(*stored, 0.0, 1.0));
  } else if (spec.kind == Kind::kMicDb || spec.kind == Kind::kMonDb) {
    PutInt(buffer, ScalarToDb(std::clamp(*stored, 0.0, 1.0)));
  } else {
    // Other values are clamped into the spec's range, so a stored 5 for MagicVoice_Selection reads
    // as 3.
    PutInt(buffer, static_cast<int>(std::clamp(*stored, static_cast<double>(spec.minimum),
                                                static_cast<double>(spec.maximum))));
  }
  return kOsConfOk;
}

int ConfLibrary::Write(const PropertySpec& spec, const char* buffer) {
  // Constant and feature entries cannot be written.
  if (spec.kind == Kind::kConstant || spec.kind == Kind::kFeatures) return kOsConfReadOnly;
  double value = 0;
  if (IsLevel(spec.kind)) {
    // Levels arrive as a raw 4-byte float; NaN, infinity and values outside 0..1 are refused.
    const float level = FloatAt(buffer);
    if (!std::isfinite(level) || level < 0.0f || level > 1.0f) return kOsConfBadArgument;
    value = level;
  } else if (spec.kind == Kind::kMicDb || spec.kind == Kind::kMonDb) {
    const int32_t db = IntAt(buffer);
    if (db < kMinVolumeDb || db > kMaxVolumeDb) return kOsConfBadArgument;
    // dB values are converted and stored as a scalar, so writing -6 stores about 0.501.
    value = DbToScalar(db);
  } else {
    const int32_t number = IntAt(buffer);
    if (number < spec.minimum || number > spec.maximum) return kOsConfBadArgument;
    value = number;
  }
  // The real device where there is one; a refusal there is the caller's failure.
  const bool mute = value != 0;
  // present is set only when a device side exists; a refusal there returns before the store is
  // touched.
  bool present = false;
  if (IsMic(spec.kind)) {
    double volume = 0;
    bool muted = false;
    // The microphone counts as present when it can be read. The write then uses the mute or the
    // volume setter, depending on the kind.
    present = backends_.readMic && backends_.readMic(&volume, &muted);
    if (present) {
      const bool done = IsMute(spec.kind) ? backends_.writeMicMute && backends_.writeMicMute(mute)
                                          : backends_.writeMicVolume && backends_.writeMicVolume(value);
      if (!done) return kOsConfDeviceFailed;
    }
  } else if (IsMonitor(spec.kind) && backends_.readMonitor) {
    std::optional<double> volume;
    std::optional<bool> muted;
    if (backends_.readMonitor(&volume, &muted)) {
      // Only a monitor side the card actually has is written. A missing side leaves present false,
      // and the value goes to the store alone.
      if (IsMute(spec.kind) && muted) {
        present = true;
        if (!backends_.writeMonitorMute || !backends_.writeMonitorMute(mute)) return kOsConfDeviceFailed;
      } else if (!IsMute(spec.kind) && volume) {
        present = true;
        if (!backends_.writeMonitorVolume || !backends_.writeMonitorVolume(value))
          return kOsConfDeviceFailed;
      }
    }
  }
  // Kept in the store too, so the value survives the sound card going away.
  const bool stored = store_.Set(GroupOf(spec), StoreNameOf(spec), value);
  // The call succeeds if either the store or the device took the value; only both failing is a
  // device failure.
  return stored || present ? kOsConfOk : kOsConfDeviceFailed;
}

}  // namespace osconf
