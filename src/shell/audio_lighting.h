// Audio lighting's stored styles and the reduction of the recorder's spectrum to the keyboard's
// bands: the four named colour styles of "AudioFile.json" (with the default file behind it), and
// the 500-sample spectrum turned into 25 band values, delivered every third spectrum.
#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace shell {

inline constexpr int kAudioStyleCount = 4;
inline constexpr int kAudioStyleLevelMax = 9;
inline constexpr char kAudioFileName[] = "AudioFile.json";

struct AudioStyle {
  uint8_t index = 0;                                   // the chosen style, 0-3
  std::array<std::string, kAudioStyleCount> names;     // UTF-8
  std::array<std::array<uint8_t, 3>, kAudioStyleCount> levels{};  // red, green, blue 0-9
  bool operator==(const AudioStyle&) const = default;
};

// "第一组" ... "第四组": the name of style n (0-3) while its field is empty.
const std::string& DefaultAudioStyleName(int n);

// The audio document: the "Device" member of the user's "AudioFile.json".
class AudioFile {
 public:
  // Paths of the user's file and of the default file it is first copied from.
  AudioFile(std::string userPath, std::string defaultPath);
  // The program's two files: the user data folder and DefaultData.
  static AudioFile ProgramFiles();

  // LoadAudioFile: the user's file, or when it gives nothing the default file, which is then
  // written to the user's place.
  void Load();
  // The style held in the document; missing or malformed members give index 0, empty names and
  // zero levels, and values out of range are limited to it.
  AudioStyle Style() const;
  // SaveAudioStyle: the style into the document, the document into the user's file (the file's
  // other members kept). False when the file could not be written.
  bool Save(const AudioStyle& style);
  // ResetAudioFile: the default document replaces the user's. When the default file cannot be
  // read nothing changes and the result is false.
  bool Reset();

  const Json::Value& Document() const { return document_; }
  const std::string& UserPath() const { return userPath_; }

 private:
  std::string userPath_;
  std::string defaultPath_;
  Json::Value document_;
};

// OnRecorderSpectrum's arithmetic: per message the differences to the previous spectrum, five
// per band, are averaged into each band with its previous value; every third message hands the
// bands on.
class SpectrumReducer {
 public:
  static constexpr int kSamples = 500;
  static constexpr int kBands = 25;
  // Each band averages five neighbouring differences: the bands cover samples 0-124, the low
  // end of the spectrum where music has its weight.
  static constexpr int kSamplesPerBand = 5;
  static constexpr int kMessagesPerDelivery = 3;

  // One spectrum (kSamples values; a shorter one counts its missing values as 0). True when the
  // keyboard is due its bands (Block()).
  bool Push(std::span<const int32_t> spectrum);
  // 500 values: the 25 bands, then zeros.
  const std::array<int32_t, kSamples>& Block() const { return block_; }
  const std::array<int32_t, kBands>& Bands() const { return bands_; }

 private:
  std::array<int32_t, kSamples> previous_{};
  std::array<int32_t, kBands> bands_{};
  std::array<int32_t, kSamples> block_{};
  int count_ = 0;
};

}  // namespace shell
