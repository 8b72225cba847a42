/*
 * Keeps the "Device" object of the user's audio file in memory, converts it to and from
 * AudioStyle, and reduces spectra to keyboard bands. Style reads only what Load, Save or Reset has
 * put into the held document; Save and Reset write the user's file and update that document.
 * SpectrumReducer carries its previous spectrum, bands and message count from one Push to the
 * next.
 */
#include "shell/audio_lighting.h"

#include <algorithm>
#include <cstdlib>

#include "data/data_paths.h"
#include "plat/json_file.h"
#include "plat/paths.h"

namespace shell {

namespace {

constexpr char kDevice[] = "Device";
constexpr char kInfo[] = "AudioLightInfo";
constexpr char kIndex[] = "nAudioStyle";
constexpr char kNamePrefix[] = "nStyleName";  // 1-4
constexpr std::array<const char*, 3> kLevelPrefixes = {"nStyleR", "nStyleG", "nStyleB"};  // 0-3

// Names are numbered from 1 and levels from 0: style 0 reads "nStyleName1" and "nStyleR0".
std::string NameKey(int n) { return kNamePrefix + std::to_string(n + 1); }
std::string LevelKey(int component, int n) { return kLevelPrefixes[component] + std::to_string(n); }

// The "Device" member of a file, or null.
Json::Value DeviceOf(const Json::Value& file) {
  if (!file.isObject()) return Json::Value();
  const Json::Value& device = plat::JsonMember(file, kDevice);
  return device.isObject() ? device : Json::Value();
}

}  // namespace

const std::string& DefaultAudioStyleName(int n) {
  static const std::array<std::string, kAudioStyleCount> kNames = {"第一组", "第二组", "第三组",
                                                                  "第四组"};
  // An n outside 0-3 gives the nearest end's name rather than failing.
  return kNames[static_cast<size_t>(std::clamp(n, 0, kAudioStyleCount - 1))];
}

AudioFile::AudioFile(std::string userPath, std::string defaultPath)
    : userPath_(std::move(userPath)), defaultPath_(std::move(defaultPath)) {}

AudioFile AudioFile::ProgramFiles() {
  return AudioFile(plat::UserDataRoot() + kAudioFileName,
                   data::DefaultDataFolder() + kAudioFileName);
}

void AudioFile::Load() {
  document_ = DeviceOf(plat::ReadJsonFile(userPath_));
  if (!document_.isNull()) return;
  const Json::Value defaults = plat::ReadJsonFile(defaultPath_);
  document_ = DeviceOf(defaults);
  // The whole default file, not only its Device member, becomes the user's file; when neither file
  // has a Device object the document stays null.
  if (!document_.isNull()) plat::WriteJsonFile(defaults, userPath_);
}

AudioStyle AudioFile::Style() const {
  AudioStyle style;
  const Json::Value& info = plat::JsonMember(document_, kInfo);
  if (!info.isObject()) return style;
  const int index = plat::JsonInt(plat::JsonMember(info, kIndex));
  // An index outside 0-3 falls back to 0, while levels are clamped: 12 becomes 9 and -1 becomes 0.
  style.index = static_cast<uint8_t>(index >= 0 && index < kAudioStyleCount ? index : 0);
  for (int n = 0; n < kAudioStyleCount; ++n) {
    style.names[n] = plat::JsonString(plat::JsonMember(info, NameKey(n).c_str()));
    for (int c = 0; c < 3; ++c) {
      const int level = plat::JsonInt(plat::JsonMember(info, LevelKey(c, n).c_str()));
      style.levels[n][c] = static_cast<uint8_t>(std::clamp(level, 0, kAudioStyleLevelMax));
    }
  }
  return style;
}

bool AudioFile::Save(const AudioStyle& style) {
  if (!document_.isObject()) document_ = Json::Value(Json::objectValue);
  Json::Value& info = document_[kInfo];
  if (!info.isObject()) info = Json::Value(Json::objectValue);
  info[kIndex] = style.index;
  for (int n = 0; n < kAudioStyleCount; ++n) {
    info[NameKey(n)] = style.names[n];
    for (int c = 0; c < 3; ++c) info[LevelKey(c, n)] = style.levels[n][c];
  }
  // The file is read again so its members other than Device survive; the held document is already
  // changed even when the write then fails.
  Json::Value file = plat::ReadJsonFile(userPath_);
  if (!file.isObject()) file = Json::Value(Json::objectValue);
  file[kDevice] = document_;
  return plat::WriteJsonFile(file, userPath_);
}

bool AudioFile::Reset() {
  const Json::Value defaults = plat::ReadJsonFile(defaultPath_);
  Json::Value device = DeviceOf(defaults);
  if (device.isNull()) return false;
  if (!plat::WriteJsonFile(defaults, userPath_)) return false;
  // The held document changes only after the default file has been written.
  document_ = std::move(device);
  return true;
}

bool SpectrumReducer::Push(std::span<const int32_t> spectrum) {
  ++count_;
  std::array<int64_t, kSamples> diff{};
  for (int i = 0; i < kSamples; ++i) {
    const int32_t s = static_cast<size_t>(i) < spectrum.size() ? spectrum[i] : 0;
    diff[i] = std::llabs(static_cast<int64_t>(s) - previous_[i]);
    previous_[i] = s;
  }
  for (int j = 0; j < kBands; ++j) {
    int64_t sum = bands_[j];
    for (int k = 0; k < kSamplesPerBand; ++k) sum += diff[kSamplesPerBand * j + k];
    // Each band becomes (old band + its five differences) / 5: old 10 and differences of 5 give
    // (10 + 25) / 5 = 7.
    bands_[j] = static_cast<int32_t>(std::min<int64_t>(sum / kSamplesPerBand, INT32_MAX));
  }
  // Pushes one and two return false; the third copies the bands into the first 25 slots of block_
  // and restarts the count, while the other 475 slots stay zero.
  if (count_ < kMessagesPerDelivery) return false;
  count_ = 0;
  std::copy(bands_.begin(), bands_.end(), block_.begin());
  return true;
}

}  // namespace shell
