/*
 * Drives audio-reactive lighting for the main window. Notifications from the lighting panel's
 * audio-colour controls edit the current device's stored audio-light record. A periodic timer
 * starts a companion recorder process while any keyboard shows the audio visualiser and stops it
 * when none does. The recorder's spectrum and level blocks, which arrive through a local server
 * and a link, are fed to the first keyboard. The chosen style from the audio file is sent to each
 * recorder that newly connects and again after an edit in the style window.
 */
#include "app/main_wnd_audio.h"

#include "app/main_wnd.h"
#include "devices/device_object.h"
#include "editors/light_control.h"
#include "plat/debug_log.h"
#include "shell/music_wnd.h"
#include "ui/control.h"

namespace app {

namespace {

// Kind value passed to DeviceList to get the keyboard list.
constexpr int kKeyboardKind = 1;
// Effect mode that RecorderNeeded checks for on each keyboard.
constexpr uint8_t kAudioVisualiserMode = 29;
constexpr char kStyleButton[] = "music_setting_btn";
constexpr char kBlackBackground[] = "Close_bkColor_btn";
struct SliderCommand {
  const char* name;
  int64_t command;
};
// Each slider name maps to the recorder command that carries its value.
constexpr SliderCommand kSliderCommands[] = {
    {"R_light_slider", plat::ipc::recorder::kCommandRed},
    {"G_light_slider", plat::ipc::recorder::kCommandGreen},
    {"B_light_slider", plat::ipc::recorder::kCommandBlue},
};

editors::CLightControlUI* AudioPanelOf(devices::CTarvolenUSBDevice* device) {
  return device != nullptr ? dynamic_cast<editors::CLightControlUI*>(device->GetLightPanel())
                           : nullptr;
}

// The record goes to the device (which shows it in its panel), the profile and the effect.
void StoreAudioRecord(devices::CTarvolenUSBDevice& device, const data::AudioLightRecord& record) {
  // The record is packed into two words and flags. StoreAudioRecord then saves the profile and
  // reapplies the lighting, in that order.
  const data::AudioLightWords words = data::PackAudioLight(record);
  device.SetAudioLightInfo(words.w1, words.w2, words.flags);
  device.SaveProfileData();
  device.ApplyLighting();
}

// A colour the user chose goes to the colour being edited; a chosen foreground replaces the
// seven colours.
void TakeAudioColor(data::AudioLightRecord& record, uint8_t red, uint8_t green, uint8_t blue) {
  // ColorTypeFlags 1 means the foreground is being edited. Setting a foreground colour also turns
  // off the seven-colour flag.
  if (record.ColorTypeFlags == 1) {
    record.FgColorR = red;
    record.FgColorG = green;
    record.FgColorB = blue;
    record.SevenColorFlags = 0;
  } else {
    record.BkColorR = red;
    record.BkColorG = green;
    record.BkColorB = blue;
  }
}

void TakeAudioColor(data::AudioLightRecord& record, ui::Color color) {
  // Red is in bits 16–23, green in bits 8–15 and blue in bits 0–7. For example, 0x00FF8040 gives
  // red 255, green 128 and blue 64.
  TakeAudioColor(record, static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                 static_cast<uint8_t>(color));
}

constexpr char kAudioSwatchPrefix[] = "audiocolor_option_";
struct AudioField {
  const char* name;
  editors::ColorComponent component;
};
constexpr AudioField kAudioFields[] = {
    {"deng_audioedit_R", editors::ColorComponent::kRed},
    {"deng_audioedit_G", editors::ColorComponent::kGreen},
    {"deng_audioedit_B", editors::ColorComponent::kBlue},
};

// The main page's audio-colour controls of the current device's lighting panel. True when `msg`
// was one of them.
bool HandleAudioColorControl(ui::TNotifyUI& msg, devices::CTarvolenUSBDevice* device) {
  const std::string& name = msg.pSender->GetName();
  // The mode combo and the seven-colour check read the record with its colour
  // (ReadAudioLightInfo(true)). The background and foreground checks only reread it (false). Every
  // one of these stores the record again.
  const bool readWithColor =
      (msg.Is(ui::NotifyType::kItemSelect) && name == "light_combo_audiomodeSelect") ||
      (msg.Is(ui::NotifyType::kSelectChanged) && name == "deng_7audiocolor_check");
  const bool readOnly = msg.Is(ui::NotifyType::kSelectChanged) &&
                        (name == "audio_BkColor_check" || name == "audio_FgColor_check");
  int swatchNumber = -1;
  const bool swatch =
      msg.Is(ui::NotifyType::kClick) && IsNumberedName(name, kAudioSwatchPrefix, &swatchNumber);
  const bool palette = msg.Is(ui::NotifyType::kColorChanged) && name == "deng_audioColor_Pallet";
  const AudioField* field = nullptr;
  // Text fields are applied when they lose focus, not on each keystroke.
  if (msg.Is(ui::NotifyType::kKillFocus)) {
    for (const AudioField& f : kAudioFields) {
      if (name == f.name) field = &f;
    }
  }
  // Any other notification is left for other handlers.
  if (!readWithColor && !readOnly && !swatch && !palette && field == nullptr) return false;
  editors::CLightControlUI* panel = AudioPanelOf(device);
  // With no audio panel the notification is still consumed.
  if (panel == nullptr) return true;
  data::AudioLightRecord record = panel->ReadAudioLightInfo(readWithColor);
  if (swatch) {
    TakeAudioColor(record, panel->AudioSwatchColor(swatchNumber));
  } else if (palette) {
    TakeAudioColor(record, panel->GetAudioPaletteColor());
  } else if (field != nullptr) {
    const uint8_t value = panel->TakeAudioColorField(field->component);
    const bool foreground = record.ColorTypeFlags == 1;
    // The pointers are listed in red, green, blue order, so the component's value picks the
    // matching channel of whichever colour is being edited.
    uint8_t* components[] = {foreground ? &record.FgColorR : &record.BkColorR,
                             foreground ? &record.FgColorG : &record.BkColorG,
                             foreground ? &record.FgColorB : &record.BkColorB};
    *components[static_cast<int>(field->component)] = value;
    if (foreground) record.SevenColorFlags = 0;
  }
  StoreAudioRecord(*device, record);
  return true;
}

devices::CTarvolenUSBDevice* FirstKeyboard(CMainWnd& wnd) {
  const auto& keyboards = wnd.DeviceList(kKeyboardKind);
  // Audio data always goes to the first keyboard in the list, or nowhere if there is none.
  return keyboards.empty() ? nullptr : keyboards.front();
}

}  // namespace

AudioLightingPart::AudioLightingPart() : AudioLightingPart(Options{}) {}

AudioLightingPart::AudioLightingPart(Options options)
    : file_(options.file ? std::move(options.file)
                         : std::make_unique<shell::AudioFile>(shell::AudioFile::ProgramFiles())),
      server_(options.endpointPath),
      recorderPath_(std::move(options.recorderPath)),
      recorderArguments_(std::move(options.recorderArguments)) {}

AudioLightingPart::~AudioLightingPart() {
  // The stopper thread must be joined before the members are destroyed, because destroying a
  // joinable std::thread terminates the program.
  StopRecorder();
  JoinStopper();
  server_.Stop();
}

void AudioLightingPart::OnInit(CMainWnd& wnd) {
  LoadAudioFile();
  // The callbacks capture the window by reference, so they must not run after the window is gone.
  // OnShutdown stops the server.
  link_ = std::make_unique<shell::RecorderLink>(
      server_, shell::RecorderLink::Callbacks{
                   [this, &wnd](const shell::RecorderSpectrum& s) { OnRecorderSpectrum(wnd, s); },
                   [this, &wnd](const shell::RecorderLevels& l) { OnRecorderLevels(wnd, l); }});
  // A server that fails to start is only logged, and the recorder-check timer is still armed.
  if (!server_.Start(link_.get())) plat::DebugLogText("音频灯光: 本地端点无法打开\n");
  ui::SetWindowTimer(wnd.GetHWND(), kTimerRecorderCheck, kRecorderCheckMs);
}

void AudioLightingPart::LoadAudioFile() {
  file_->Load();
  style_ = file_->Style();
}

bool AudioLightingPart::ResetAudioFile() {
  if (!file_->Reset()) return false;
  style_ = file_->Style();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Notifications

bool AudioLightingPart::OnNotify(CMainWnd& wnd, ui::TNotifyUI& msg,
                                 devices::CTarvolenUSBDevice* device) {
  if (msg.pSender == nullptr) return false;
  const std::string& name = msg.pSender->GetName();
  if (msg.Is(ui::NotifyType::kClick) && name == kStyleButton) {
    OpenAudioStyleWindow(wnd);
    return true;
  }
  if (msg.Is(ui::NotifyType::kClick) && name == kBlackBackground) {
    if (device == nullptr) return true;
    const data::AudioLightWords words = device->GetAudioLightInfo();
    data::AudioLightRecord record = data::UnpackAudioLight(words.w1, words.w2, words.flags);
    record.BkColorR = record.BkColorG = record.BkColorB = 0;
    StoreAudioRecord(*device, record);
    return true;
  }
  if (device != nullptr && HandleAudioColorControl(msg, device)) return true;
  if (msg.Is(ui::NotifyType::kValueChanged)) {
    for (const SliderCommand& slider : kSliderCommands) {
      if (name != slider.name) continue;
      if (link_ && link_->FindRecorder() != plat::ipc::kNoPeer) {
        link_->SendCommand(slider.command, static_cast<int64_t>(msg.wParam));
      }
      return false;  // the lighting panel takes the value too
    }
  }
  return false;
}

void AudioLightingPart::OpenAudioStyleWindow(CMainWnd& wnd) {
  // Guards against opening a second style window while one is already open.
  if (styleWindowOpen_) return;
  styleWindowOpen_ = true;
  // The file is reloaded first, so the window starts from the saved style and not from an unsaved
  // one.
  LoadAudioFile();
  shell::AudioStyle edited = style_;
  const int result = shell::ShowMusicWnd(wnd.GetHWND(), wnd.ChosenDpi(), &edited);
  styleWindowOpen_ = false;
  // A result of 1 means OK, and only then is the edited style taken.
  if (result == 1) TakeStyle(edited);
}

void AudioLightingPart::TakeStyle(const shell::AudioStyle& style) {
  style_ = style;
  SendStyleToRecorder();
  if (!file_->Save(style_)) plat::DebugLogText("音频灯光: AudioFile.json 写入失败\n");
}

bool AudioLightingPart::SendStyleToRecorder() {
  if (!link_ || link_->FindRecorder() == plat::ipc::kNoPeer) return false;
  // The modulo keeps an out-of-range index inside the style table.
  const auto& levels = style_.levels[style_.index % shell::kAudioStyleCount];
  return link_->SendStyle(levels[0], levels[1], levels[2]);
}

// ---------------------------------------------------------------------------------------------
// Recorder data

void AudioLightingPart::OnRecorderSpectrum(CMainWnd& wnd, const shell::RecorderSpectrum& spectrum) {
  // A spectrum is fed only when Push reports true, and then the reducer's block of kSamples values
  // is sent.
  if (!reducer_.Push(spectrum)) return;
  devices::CTarvolenUSBDevice* keyboard = FirstKeyboard(wnd);
  if (keyboard == nullptr) return;
  keyboard->FeedAudioSpectrum(reducer_.Block().data(), shell::SpectrumReducer::kSamples);
  ++spectraFed_;
}

void AudioLightingPart::OnRecorderLevels(CMainWnd& wnd, const shell::RecorderLevels& levels) {
  ++levelsReceived_;
  if (devices::CTarvolenUSBDevice* keyboard = FirstKeyboard(wnd)) {
    keyboard->FeedAudioLevels(levels.data(), static_cast<int>(levels.size()));
  }
}

// ---------------------------------------------------------------------------------------------
// The recorder process

bool AudioLightingPart::RecorderNeeded(CMainWnd& wnd) {
  for (devices::CTarvolenUSBDevice* keyboard : wnd.DeviceList(kKeyboardKind)) {
    if (keyboard->GetEffectParams().mode == kAudioVisualiserMode && keyboard->TakesHostFrames()) {
      return true;
    }
  }
  return false;
}

void AudioLightingPart::UpdateRecorder(CMainWnd& wnd) {
  // When no keyboard needs the recorder, clearing startFailed_ allows a fresh start attempt the
  // next time one is needed. Resetting knownRecorder_ makes the next recorder that connects
  // receive the style.
  if (!RecorderNeeded(wnd)) {
    startFailed_ = false;
    StopRecorder();
    knownRecorder_ = plat::ipc::kNoPeer;
    return;
  }
  // After a failed start, startFailed_ stops the 500 ms check from retrying until the need goes
  // away.
  if (!RecorderRunning() && !startFailed_) {
    // Any earlier stopper is joined first, so an old recorder has finished stopping before a new
    // one starts.
    JoinStopper();
    process_ = std::make_unique<shell::RecorderProcess>(recorderPath_, recorderArguments_);
    if (!process_->Start()) {
      plat::DebugLogText("音频灯光: 录音程序无法启动\n");
      startFailed_ = true;
      process_.reset();
    }
  }
  // A recorder that has just connected takes the chosen style.
  const plat::ipc::PeerId recorder = link_ ? link_->FindRecorder() : plat::ipc::kNoPeer;
  // The style is sent only when the peer id changes to a real peer, so each newly connected
  // recorder receives it once.
  if (recorder != knownRecorder_) {
    knownRecorder_ = recorder;
    if (recorder != plat::ipc::kNoPeer) SendStyleToRecorder();
  }
}

void AudioLightingPart::StopRecorder() {
  if (!process_) return;
  JoinStopper();
  // The process is moved into the thread, which leaves process_ empty, so RecorderRunning is false
  // at once while Stop runs off the window thread.
  stopper_ = std::thread([process = std::move(process_)] { process->Stop(); });
}

void AudioLightingPart::JoinStopper() {
  if (stopper_.joinable()) stopper_.join();
}

void AudioLightingPart::OnTimer(CMainWnd& wnd, uint32_t id) {
  if (id != kTimerRecorderCheck) return;
  UpdateRecorder(wnd);
  // The timer is set again after every check.
  ui::SetWindowTimer(wnd.GetHWND(), kTimerRecorderCheck, kRecorderCheckMs);
}

void AudioLightingPart::OnShutdown(CMainWnd& wnd) {
  ui::KillWindowTimer(wnd.GetHWND(), kTimerRecorderCheck);
  // Shutdown commands go out over the link before the process is stopped and the server closed.
  if (link_) link_->SendShutdownCommands();
  StopRecorder();
  JoinStopper();
  server_.Stop();
}

}  // namespace app
