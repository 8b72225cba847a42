// The headset's audio side: the audio library's start-up, the state read back from it, the page
// refresh and the audio operations the page's controls run.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "devices/headset_device.h"
#include "devices/headset_panels.h"
#include "ui/button.h"
#include "ui/notify.h"

namespace devices {

namespace hs = headset_system;

// Twelve rows of band values, one value per equaliser band in slider order. SelectEqPreset picks a
// row by type minus 1, and ApplyBands applies it without clamping.
const std::array<std::array<int, data::kEqBandCount>, 12> EqPresetTable = {{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

namespace {

constexpr char kSurroundOption[] = "Virtual7.1_option";
constexpr char kSurroundProperty[] = "VirtualSurroundEffectControl";
// Extra argument lists passed with the library's property reads and writes. Each one must match
// between the reads and writes of the same property.
const std::vector<int32_t> kSurroundExtra = {4, -1, 0};
const std::vector<int32_t> kAllChannels = {-1};
const std::vector<int32_t> kMonitorChannel = {0};
const std::vector<int32_t> kNoExtra;

// Band index 0 maps to "EQ_Slider1", the same names WriteAudioDefaults uses.
std::string BandName(int index) { return "EQ_Slider" + std::to_string(index + 1); }

// Level (0..1 from the library) as a page level 0..100. Rounded, not truncated: 0.29 read back
// as text times 100 is 28.999..., which truncation would show as 28.
int LevelOf(double scalar) {
  // For example, 0.45 gives 45 and 1.0 gives 100. The result is clamped to 0..kMaxAudioLevel.
  return static_cast<int>(std::clamp<long>(std::lround(scalar * 100.0), 0, kMaxAudioLevel));
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  // Compares byte by byte after tolower. SaveCustomEq uses it to refuse a name that differs from
  // an existing one only in letter case.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// At most `limit` UTF-8 characters; a broken sequence at the cut is dropped with it.
std::string LimitChars(const std::string& text, size_t limit) {
  size_t chars = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: below 0x80 is 1 byte, 110xxxxx is 2, 1110xxxx is 3
    // and 11110xxx is 4. A stray continuation byte counts as one character. For example, "héllo"
    // with a limit of 2 yields "hé", which is 3 bytes.
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // A sequence that runs past the end of the text ends the cut before it.
    if (chars == limit || i + length > text.size()) break;
    i += length;
    ++chars;
  }
  return text.substr(0, i);
}

// One default entry: the endpoint side (playback or capture), the property name, its extra
// arguments, and whether it is written as a float.
struct AudioDefault {
  bool playback;
  const char* name;
  const std::vector<int32_t>* extra;
  bool scalar;  // written as a float
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Library start-up and state

void CTarvolenZU6533Device::InitAudio() {
  // The Windows design registered here for audio device-interface notifications on old systems;
  // the library's endpoints do not change while it is loaded, so that step has no meaning here.
  audioReady_ = false;
  // An empty configured path falls back to the library's default path.
  const std::string path =
      audioLibraryPath_.empty() ? CAudioConfLibrary::DefaultPath() : audioLibraryPath_;
  if (!audio_.Load(path)) {
    DisableAudio(kAudioLibraryMissingTip);
    return;
  }
  // A valid capture endpoint is required here. The playback endpoint is not checked.
  if (!audio_.ChooseEndpoints() || !audio_.Capture().valid) {
    DisableAudio(kAudioNoEndpointTip);
    return;
  }
  // The flag must be set before ReadAudioState, which returns at once while it is false.
  // WriteAudioDefaults does not check it.
  audioReady_ = true;
  if (voicePanel_) voicePanel_->EnableAudioControls(true, "");
  if (magicPanel_) magicPanel_->EnableAudioControls(true, "");
  if (ui::COptionUI* surround = SurroundOption()) {
    surround->SetEnabled(true);
    surround->SetToolTip("");
  }
  WriteAudioDefaults();
  ReadAudioState();
}

// The tip key becomes the tooltip of the disabled controls. audioReady_ stays false, as InitAudio
// already set it.
void CTarvolenZU6533Device::DisableAudio(const char* tipKey) {
  if (voicePanel_) voicePanel_->EnableAudioControls(false, tipKey);
  if (magicPanel_) magicPanel_->EnableAudioControls(false, tipKey);
  if (ui::COptionUI* surround = SurroundOption()) {
    surround->SetEnabled(false);
    surround->SetToolTip(tipKey);
  }
}

void CTarvolenZU6533Device::WriteAudioDefaults() {
  static const AudioDefault kDefaults[] = {
      {true, kSurroundProperty, &kSurroundExtra, false},
      {false, "Enable_ENC_LFX", &kNoExtra, false},
      {false, "VolumeControl", &kAllChannels, false},
      {true, "Enable_EQ_GFX", &kNoExtra, false},
      {true, "EQ_Slider1", &kNoExtra, false},
      {true, "EQ_Slider2", &kNoExtra, false},
      {true, "EQ_Slider3", &kNoExtra, false},
      {true, "EQ_Slider4", &kNoExtra, false},
      {true, "EQ_Slider5", &kNoExtra, false},
      {true, "EQ_Slider6", &kNoExtra, false},
      {true, "EQ_Slider7", &kNoExtra, false},
      {true, "EQ_Slider8", &kNoExtra, false},
      {true, "EQ_Slider9", &kNoExtra, false},
      {true, "EQ_Slider10", &kNoExtra, false},
      {true, "Enable_RFX_GFX", &kNoExtra, false},
      {true, "RFX_ENVIRONMENT", &kNoExtra, false},
      {true, "RFX_ROOMSIZE", &kNoExtra, false},
      {false, "MuteControl", &kNoExtra, false},
      {false, "VolumeScalarControl", &kAllChannels, true},
      {false, "AAVolumeControl", &kMonitorChannel, false},
      {false, "AAMuteControl", &kNoExtra, false},
      {false, "AAVolumeScalarControl", &kMonitorChannel, true},
      {false, "Enable_MAGICVOICE", &kNoExtra, false},
      {false, "MagicVoice_Selection", &kNoExtra, false},
  };
  // Only a property whose read fails gets a zero written. Any value the library already holds is
  // kept.
  for (const AudioDefault& entry : kDefaults) {
    const AudioEndpoint& endpoint = entry.playback ? audio_.Playback() : audio_.Capture();
    std::string text;
    if (audio_.ReadText(endpoint, entry.name, *entry.extra, &text) == kOsConfOk) continue;
    if (entry.scalar) {
      audio_.WriteFloat(endpoint, entry.name, 0.0f, *entry.extra);
    } else {
      audio_.WriteInt(endpoint, entry.name, 0, *entry.extra);
    }
  }
}

// The limit and step queries and the band reads store nothing. Only mute, levels and voice-changer
// values reach system_, and a value out of range leaves its field unchanged.
void CTarvolenZU6533Device::ReadAudioState() {
  if (!audioReady_) return;
  const AudioEndpoint& capture = audio_.Capture();
  double ignored = 0;
  for (const char* name : {"GetMaxVol", "GetMinVol", "GetVolStep"})
    audio_.ReadNumber(capture, name, kNoExtra, &ignored);
  audio_.ReadNumber(capture, "VolumeControl", kAllChannels, &ignored);
  for (const char* name : {"GetAAMaxVol", "GetAAMinVol", "GetAAVolStep"})
    audio_.ReadNumber(capture, name, kNoExtra, &ignored);
  audio_.ReadNumber(capture, "AAVolumeControl", kMonitorChannel, &ignored);
  for (int band = 0; band < data::kEqBandCount; ++band)
    audio_.ReadNumber(audio_.Playback(), BandName(band).c_str(), kNoExtra, &ignored);

  int32_t value = 0;
  double level = 0;
  // A mute of 0 means the microphone is on, so the select field gets 1.
  if (audio_.ReadInt(capture, "MuteControl", kNoExtra, &value) == kOsConfOk && (value == 0 || value == 1)) {
    micMute_ = value;
    system_[hs::kMicInSelect] = value == 0 ? 1 : 0;
  }
  if (audio_.ReadNumber(capture, "VolumeScalarControl", kAllChannels, &level) == kOsConfOk &&
      level >= 0.0 && level <= 1.0) {
    system_[hs::kMicInValue] = LevelOf(level);
  }
  if (audio_.ReadInt(capture, "AAMuteControl", kNoExtra, &value) == kOsConfOk && (value == 0 || value == 1)) {
    monitorMute_ = value;
    system_[hs::kMicMoniterSelect] = value == 0 ? 1 : 0;
  }
  if (audio_.ReadNumber(capture, "AAVolumeScalarControl", kMonitorChannel, &level) == kOsConfOk &&
      level >= 0.0 && level <= 1.0) {
    system_[hs::kMicMoniterValue] = LevelOf(level);
  }
  // The voice-changer enable is read only when the capture endpoint's first feature word has the
  // magic-voice bit.
  if ((capture.features[0] & kFeatureMagicVoice) != 0 &&
      audio_.ReadInt(capture, "Enable_MAGICVOICE", kNoExtra, &value) == kOsConfOk &&
      (value == 0 || value == 1)) {
    system_[hs::kMagicEnable] = value;
  }
  if (audio_.ReadInt(capture, "MagicVoice_Selection", kNoExtra, &value) == kOsConfOk && value >= 0 &&
      value < kMagicTypeCount) {
    // The library's selection is 0-based and the page's type is 1-based; for example, 2 is stored
    // as 3.
    system_[hs::kMagicType] = value + 1;
  }
}

// ---------------------------------------------------------------------------------------------
// Page

void CTarvolenZU6533Device::RefreshPage() {
  // The lighting panel shows the lighting record itself once it is part of the page.
  if (magicPanel_) {
    // The voice changer shows as on only while the library is ready, whatever system_ holds.
    magicPanel_->SetVoiceChangerOn(system_[hs::kMagicEnable] != 0 && audioReady_);
    magicPanel_->ShowType(system_[hs::kMagicType]);
  }
  if (voicePanel_) {
    voicePanel_->SetMicOn(system_[hs::kMicInSelect] != 0);
    voicePanel_->SetMicSlider(system_[hs::kMicInValue]);
    voicePanel_->SetMonitorOn(system_[hs::kMicMoniterSelect] != 0);
    voicePanel_->SetMonitorSlider(system_[hs::kMicMoniterValue]);
    voicePanel_->ShowEqType(system_[hs::kEqType]);
    RefreshCustomList();
    // A list selection is shown only for the custom type; -1 clears it.
    voicePanel_->Select(system_[hs::kEqType] == data::kEqTypeCustom
                            ? system_[hs::kCustomEqSeletIndex]
                            : -1);
    voicePanel_->EnableCustomArea(audioReady_ && system_[hs::kEqType] == data::kEqTypeCustom);
    for (int band = 0; band < data::kEqBandCount; ++band)
      voicePanel_->SetBandSlider(band, bands_[static_cast<size_t>(band)]);
  }
  // The surround state is read live from the library, not from system_.
  if (ui::COptionUI* surround = SurroundOption(); surround && audioReady_) {
    int32_t on = 0;
    if (audio_.ReadInt(audio_.Playback(), kSurroundProperty, kSurroundExtra, &on) == kOsConfOk)
      surround->Selected(on == 1, false);
  }
}

void CTarvolenZU6533Device::LoadCustomNames() {
  customNames_ = profile_.GetCustomEqNames();
  // The list is cut to kMaxCustomEqCurves entries, then each name to kMaxCustomEqNameChars
  // characters.
  if (customNames_.size() > static_cast<size_t>(kMaxCustomEqCurves))
    customNames_.resize(kMaxCustomEqCurves);
  for (std::string& name : customNames_) name = LimitChars(name, kMaxCustomEqNameChars);
}

void CTarvolenZU6533Device::RefreshCustomList() {
  if (!voicePanel_) return;
  voicePanel_->RemoveAll();
  for (const std::string& name : customNames_) voicePanel_->AddName(name);
}

ui::COptionUI* CTarvolenZU6533Device::SurroundOption() {
  return dynamic_cast<ui::COptionUI*>(FindSubControl(kSurroundOption));
}

// A value outside its range is replaced by its fallback, not clamped. For example, a mic level of
// 150 becomes kMaxAudioLevel, and a magic enable of 2 becomes 0.
void CTarvolenZU6533Device::ClampSystem() {
  auto clamp = [this](size_t field, int low, int high, int fallback) {
    const int32_t value = system_[field];
    if (value < low || value > high) system_[field] = fallback;
  };
  clamp(hs::kMagicEnable, 0, 1, 0);
  clamp(hs::kMagicType, 0, kMagicTypeCount, 0);
  clamp(hs::kEqType, 0, data::kEqTypeCustom, 0);
  clamp(hs::kMicInSelect, 0, 1, 1);
  clamp(hs::kMicInValue, 0, kMaxAudioLevel, kMaxAudioLevel);
  clamp(hs::kMicMoniterSelect, 0, 1, 0);
  clamp(hs::kMicMoniterValue, 0, kMaxAudioLevel, 0);
  const int curves = static_cast<int>(customNames_.size());
  // With 3 curves the index may be 0..2. With no curves only 0 is allowed.
  clamp(hs::kCustomEqSeletIndex, 0, std::max(curves - 1, 0), 0);
  // A custom equaliser without any curve falls back to the first preset.
  if (system_[hs::kEqType] == data::kEqTypeCustom && curves == 0) system_[hs::kEqType] = 1;
}

// Each band's range comes from its slider when the panel exists, otherwise from the defaults. A
// missing stored value counts as 0; for example, a curve with 3 values gets 0 for bands 4 to 10,
// clamped to each band's range.
std::array<int, data::kEqBandCount> CTarvolenZU6533Device::ClampBands(const std::vector<int>& values) {
  std::array<int, data::kEqBandCount> bands{};
  for (int band = 0; band < data::kEqBandCount; ++band) {
    int low = kDefaultBandMin;
    int high = kDefaultBandMax;
    if (voicePanel_) voicePanel_->BandRange(band, &low, &high);
    const int value = static_cast<size_t>(band) < values.size() ? values[static_cast<size_t>(band)] : 0;
    bands[static_cast<size_t>(band)] = std::clamp(value, low, high);
  }
  return bands;
}

// Starts from the stored bands, so a band without a slider control keeps its stored value.
std::array<int, data::kEqBandCount> CTarvolenZU6533Device::ReadSliders() {
  std::array<int, data::kEqBandCount> bands = bands_;
  if (!voicePanel_) return bands;
  for (int band = 0; band < data::kEqBandCount; ++band) {
    const int value = voicePanel_->GetBandSlider(band);
    if (voicePanel_->BandSlider(band)) bands[static_cast<size_t>(band)] = value;
  }
  return bands;
}

// bands_ and the sliders are always updated. The library gets the equaliser enable and then every
// band only when toLibrary is set and audio is ready.
void CTarvolenZU6533Device::ApplyBands(const std::array<int, data::kEqBandCount>& bands,
                                       bool toLibrary) {
  bands_ = bands;
  if (toLibrary && audioReady_) audio_.WriteInt(audio_.Playback(), "Enable_EQ_GFX", 1);
  for (int band = 0; band < data::kEqBandCount; ++band) {
    const int value = bands[static_cast<size_t>(band)];
    if (voicePanel_) voicePanel_->SetBandSlider(band, value);
    if (toLibrary && audioReady_) audio_.WriteInt(audio_.Playback(), BandName(band).c_str(), value);
  }
}

// ---------------------------------------------------------------------------------------------
// Equaliser

void CTarvolenZU6533Device::SelectEqPreset(int type) {
  if (!audioReady_) return;
  // Choosing custom applies the selected curve if there is one, and stores the system record
  // either way.
  if (type == data::kEqTypeCustom) {
    system_[hs::kEqType] = data::kEqTypeCustom;
    if (voicePanel_) {
      voicePanel_->ShowEqType(data::kEqTypeCustom);
      voicePanel_->EnableCustomArea(true);
    }
    ApplyCustomEq();
    // The type is stored with the file, also when no curve is chosen yet.
    StoreSystem();
    return;
  }
  // A type outside the preset range is ignored without any change.
  if (type < kEqTypeFirstPreset || type > kEqTypeLastPreset) return;
  const auto& preset = EqPresetTable[static_cast<size_t>(type - 1)];
  ApplyBands(preset, true);
  system_[hs::kEqType] = type;
  if (voicePanel_) {
    voicePanel_->ShowEqType(type);
    voicePanel_->EnableCustomArea(false);
  }
  // The system record and the preset's bands for that type are set in the profile before it is
  // saved.
  profile_.SetHeadsetSystem(system_);
  profile_.SetEqBands(type, std::vector<int>(preset.begin(), preset.end()));
  profile_.SaveCurrentObject();
}

void CTarvolenZU6533Device::SetEqBand(int index) {
  // Moving a slider while a preset is shown switches to custom with no curve selected. The band is
  // written to the library only, not to the profile.
  if (!audioReady_ || !voicePanel_ || index < 0 || index >= data::kEqBandCount) return;
  if (system_[hs::kEqType] != data::kEqTypeCustom) {
    system_[hs::kEqType] = data::kEqTypeCustom;
    voicePanel_->ShowEqType(data::kEqTypeCustom);
    voicePanel_->Select(-1);
    voicePanel_->EnableCustomArea(true);
  }
  const int value = voicePanel_->GetBandSlider(index);
  bands_[static_cast<size_t>(index)] = value;
  audio_.WriteInt(audio_.Playback(), BandName(index).c_str(), value);
}

void CTarvolenZU6533Device::ApplyCustomEq() {
  if (!audioReady_ || !voicePanel_) return;
  const int selection = voicePanel_->GetSelection();
  if (selection < 0 || selection >= static_cast<int>(customNames_.size())) return;
  // The stored curve is clamped to the slider ranges before it is applied.
  ApplyBands(ClampBands(profile_.GetCustomEqBands(selection)), true);
  system_[hs::kCustomEqSeletIndex] = selection;
  StoreSystem();
}

int32_t CTarvolenZU6533Device::SaveCustomEq() {
  if (!audioReady_ || !voicePanel_) return kSaveCurveRefused;
  const std::string name = LimitChars(voicePanel_->GetNameText(), kMaxCustomEqNameChars);
  const int selection = voicePanel_->GetSelection();
  // An empty name overwrites the selected curve with the slider values. Any other name adds a new
  // curve, which kSaveCurveRefused or kSaveCurveDuplicate can prevent.
  if (name.empty()) {
    if (selection < 0 || selection >= static_cast<int>(customNames_.size())) return kSaveCurveRefused;
    bands_ = ReadSliders();
    system_[hs::kCustomEqSeletIndex] = selection;
    profile_.SetHeadsetSystem(system_);
    profile_.SetCustomEqBands(selection, std::vector<int>(bands_.begin(), bands_.end()));
    profile_.SaveCurrentObject();
    return kSaveCurveDone;
  }
  // The curve limit is checked before the duplicate check, so a full list refuses even a duplicate
  // name.
  if (customNames_.size() >= static_cast<size_t>(kMaxCustomEqCurves)) return kSaveCurveRefused;
  for (const std::string& existing : customNames_) {
    if (EqualNoCase(existing, name)) return kSaveCurveDuplicate;
  }
  customNames_.push_back(name);
  voicePanel_->AddName(name);
  bands_ = ReadSliders();
  // The new curve takes the last position and becomes the selected one.
  const int position = static_cast<int>(customNames_.size()) - 1;
  system_[hs::kCustomEqSeletIndex] = position;
  voicePanel_->Select(position);
  profile_.SetHeadsetSystem(system_);
  profile_.SetCustomEqBands(position, std::vector<int>(bands_.begin(), bands_.end()));
  profile_.SetCustomEqNames(customNames_);
  profile_.SaveCurrentObject();
  return kSaveCurveDone;
}

void CTarvolenZU6533Device::DeleteCustomEq() {
  if (!audioReady_ || !voicePanel_) return;
  const int selection = voicePanel_->GetSelection();
  if (selection < 0 || selection >= static_cast<int>(customNames_.size())) return;
  // The name, the list entry and the profile's curve are all removed at the same index.
  customNames_.erase(customNames_.begin() + selection);
  voicePanel_->RemoveAt(selection);
  // The curve goes with its name, so names and curves keep matching positions in the file.
  profile_.RemoveCustomEqCurve(selection);
  profile_.SetCustomEqNames(customNames_);
  if (customNames_.empty()) {
    // Back to the first preset, applied to the library as a preset choice is.
    SelectEqPreset(kEqTypeFirstPreset);
    return;
  }
  // After a deletion the first remaining curve is selected and applied.
  voicePanel_->Select(0);
  ApplyCustomEq();
}

// ---------------------------------------------------------------------------------------------
// Microphone and monitor

void CTarvolenZU6533Device::ToggleMicMute() {
  if (!audioReady_) return;
  // The new state is the opposite of the cached library state, not of the option's shown state.
  const int32_t mute = micMute_ == 0 ? 1 : 0;
  if (audio_.WriteInt(audio_.Capture(), "MuteControl", mute) == kOsConfOk) {
    micMute_ = mute;
    system_[hs::kMicInSelect] = mute == 0 ? 1 : 0;
    StoreSystem();
  }
  // The option shows what the library holds, also when the change was refused.
  if (voicePanel_) voicePanel_->SetMicOn(micMute_ == 0);
}

void CTarvolenZU6533Device::ToggleMonitorMute() {
  if (!audioReady_) return;
  const int32_t mute = monitorMute_ == 0 ? 1 : 0;
  if (audio_.WriteInt(audio_.Capture(), "AAMuteControl", mute) == kOsConfOk) {
    monitorMute_ = mute;
    system_[hs::kMicMoniterSelect] = mute == 0 ? 1 : 0;
    StoreSystem();
  }
  if (voicePanel_) voicePanel_->SetMonitorOn(monitorMute_ == 0);
}

void CTarvolenZU6533Device::SetMicLevel() {
  if (!audioReady_ || !voicePanel_) return;
  const int level = std::clamp(voicePanel_->GetMicSlider(), 0, kMaxAudioLevel);
  // The page level is written as a fraction; for example, 45 is written as 0.45. On failure the
  // slider returns to the stored level.
  if (audio_.WriteFloat(audio_.Capture(), "VolumeScalarControl", static_cast<float>(level) / 100.0f,
                        kAllChannels) != kOsConfOk) {
    voicePanel_->SetMicSlider(system_[hs::kMicInValue]);
    return;
  }
  double ignored = 0;
  // The result of this read-back is discarded.
  audio_.ReadNumber(audio_.Capture(), "VolumeControl", kAllChannels, &ignored);
  system_[hs::kMicInValue] = level;
  StoreSystem();
}

void CTarvolenZU6533Device::SetMonitorLevel() {
  if (!audioReady_ || !voicePanel_) return;
  // Works like SetMicLevel, on the monitor channel's properties.
  const int level = std::clamp(voicePanel_->GetMonitorSlider(), 0, kMaxAudioLevel);
  if (audio_.WriteFloat(audio_.Capture(), "AAVolumeScalarControl",
                        static_cast<float>(level) / 100.0f, kMonitorChannel) != kOsConfOk) {
    voicePanel_->SetMonitorSlider(system_[hs::kMicMoniterValue]);
    return;
  }
  double ignored = 0;
  audio_.ReadNumber(audio_.Capture(), "AAVolumeControl", {1}, &ignored);
  system_[hs::kMicMoniterValue] = level;
  StoreSystem();
}

// ---------------------------------------------------------------------------------------------
// Voice changer and surround

void CTarvolenZU6533Device::ToggleVoiceChanger() {
  if (!audioReady_ || !magicPanel_) return;
  // The state is taken from the panel, which already shows the user's choice when selectchanged
  // arrives. A failed write restores the stored state.
  const int32_t on = magicPanel_->IsVoiceChangerOn() ? 1 : 0;
  if (audio_.WriteInt(audio_.Capture(), "Enable_MAGICVOICE", on) != kOsConfOk) {
    magicPanel_->SetVoiceChangerOn(system_[hs::kMagicEnable] != 0);
    return;
  }
  magicPanel_->EnableTypeArea(on != 0);
  // Turning the voice changer on also writes 0 to Enable_MICECHO.
  if (on) audio_.WriteInt(audio_.Capture(), "Enable_MICECHO", 0);
  system_[hs::kMagicEnable] = on;
  StoreSystem();
}

void CTarvolenZU6533Device::SelectVoiceChanger(int type) {
  if (!audioReady_ || type < 1 || type > kMagicTypeCount) return;
  // Page types are 1-based and the library is 0-based; for example, type 3 writes 2.
  if (audio_.WriteInt(audio_.Capture(), "MagicVoice_Selection", type - 1) != kOsConfOk) {
    if (magicPanel_) magicPanel_->ShowType(system_[hs::kMagicType]);
    return;
  }
  system_[hs::kMagicType] = type;
  if (magicPanel_) magicPanel_->ShowType(type);
  StoreSystem();
}

void CTarvolenZU6533Device::ToggleVirtualSurround() {
  ui::COptionUI* option = SurroundOption();
  if (!audioReady_ || !option) return;
  // Surround is not kept in system_. A failed write puts the option back to its previous state.
  const int32_t on = option->IsSelected() ? 1 : 0;
  if (audio_.WriteInt(audio_.Playback(), kSurroundProperty, on, kSurroundExtra) != kOsConfOk)
    option->Selected(on == 0, false);
}

// ---------------------------------------------------------------------------------------------
// Notifications

bool CTarvolenZU6533Device::RouteAudioNotify(ui::TNotifyUI& msg, int32_t* saveResult) {
  // Only notifications from this device's own controls are handled.
  if (msg.pSender == nullptr || !IsOwnControl(msg.pSender)) return false;
  const std::string& name = msg.pSender->GetName();
  // For example, "6533_eq_option_12" yields 12, accepted only within low..high. A name equal to
  // the prefix, a suffix longer than two digits or a non-digit fails, so stoi never sees more than
  // two digits.
  auto numbered = [&name](std::string_view prefix, int low, int high, int* number) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
    *number = std::stoi(digits);
    return *number >= low && *number <= high;
  };
  auto selected = [&msg] {
    auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
    return option && option->IsSelected();
  };
  // Options toggle after their "click" is delivered, so the toggles are taken from
  // "selectchanged", when the option already shows the user's choice.
  const bool selectChanged = msg.Is(ui::NotifyType::kSelectChanged);
  int number = 0;
  if (selectChanged && numbered("6533_eq_option_", 1, kEqOptionCount, &number)) {
    // Deselecting an option also raises selectchanged, so only the option that became selected
    // applies its preset.
    if (selected()) SelectEqPreset(number);
  } else if (msg.Is(ui::NotifyType::kValueChanged) &&
             numbered("6533_eq_hz_slider_", 0, kEqSliderCount - 1, &number)) {
    SetEqBand(number);
  } else if (msg.Is(ui::NotifyType::kItemSelect) && name == "custom_eq_name_combo") {
    ApplyCustomEq();
  } else if (msg.Is(ui::NotifyType::kClick) && name == "hs_EQ_btn_save") {
    const int32_t result = SaveCustomEq();
    // The save result is reported only when the caller passes a place for it.
    if (saveResult) *saveResult = result;
  } else if (msg.Is(ui::NotifyType::kClick) && name == "hs_EQ_btn_delete") {
    DeleteCustomEq();
  } else if (selectChanged && name == "6533_MicIn_option") {
    ToggleMicMute();
  } else if (msg.Is(ui::NotifyType::kValueChanged) && name == "6533_MicIn_slider") {
    SetMicLevel();
  } else if (selectChanged && name == "6533_MicMoniter_option") {
    ToggleMonitorMute();
  } else if (msg.Is(ui::NotifyType::kValueChanged) && name == "6533_MicMoniter_slider") {
    SetMonitorLevel();
  } else if (selectChanged && name == "magic_enable_option") {
    ToggleVoiceChanger();
  } else if (selectChanged && numbered("magic_option_", 1, kMagicTypeCount, &number)) {
    if (selected()) SelectVoiceChanger(number);
  } else if (selectChanged && name == kSurroundOption) {
    ToggleVirtualSurround();
  } else {
    // False leaves any unmatched notification to the caller.
    return false;
  }
  return true;
}

}  // namespace devices
