// The main window's audio lighting: the styles of "AudioFile.json" and their window, the
// companion recorder (started while a keyboard shows the audio visualiser with host lighting on,
// stopped when none does), its spectrum and levels fed to the first keyboard, the colour
// sliders' commands to it, and its shut-down commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_parts.h"
#include "plat/ipc/server.h"
#include "shell/audio_lighting.h"
#include "shell/audio_recorder.h"

namespace app {

class AudioLightingPart : public IMainWindowPart {
 public:
  // How often the window checks whether a keyboard needs the recorder.
  static constexpr uint32_t kTimerRecorderCheck = 1077;
  static constexpr uint32_t kRecorderCheckMs = 500;

  struct Options {
    std::string endpointPath;                 // empty: the program's endpoint
    std::string recorderPath;                 // empty: beside the program
    std::vector<std::string> recorderArguments;
    std::unique_ptr<shell::AudioFile> file;   // null: the program's files
  };

  AudioLightingPart();
  explicit AudioLightingPart(Options options);
  ~AudioLightingPart() override;

  // IMainWindowPart
  void OnInit(CMainWnd& wnd) override;
  bool OnNotify(CMainWnd& wnd, ui::TNotifyUI& msg, devices::CTarvolenUSBDevice* device) override;
  void OnTimer(CMainWnd& wnd, uint32_t id) override;
  void OnShutdown(CMainWnd& wnd) override;

  // LoadAudioFile (the window's initialisation) and ResetAudioFile (the device reset).
  void LoadAudioFile();
  bool ResetAudioFile();
  // The style window: on OK the style is sent to the recorder and saved.
  void OpenAudioStyleWindow(CMainWnd& wnd);
  // Applies a style as OK in the style window does.
  void TakeStyle(const shell::AudioStyle& style);
  bool SendStyleToRecorder();
  // The recorder's data (window thread).
  void OnRecorderSpectrum(CMainWnd& wnd, const shell::RecorderSpectrum& spectrum);
  void OnRecorderLevels(CMainWnd& wnd, const shell::RecorderLevels& levels);
  // Starts or stops the recorder by whether a keyboard needs it.
  void UpdateRecorder(CMainWnd& wnd);
  static bool RecorderNeeded(CMainWnd& wnd);

  const shell::AudioStyle& Style() const { return style_; }
  const shell::AudioFile& File() const { return *file_; }
  bool RecorderRunning() const { return process_ && process_->Running(); }
  shell::RecorderLink* Link() { return link_.get(); }
  plat::ipc::Server& Server() { return server_; }
  uint64_t SpectraFed() const { return spectraFed_; }
  // Level blocks taken from the recorder (they arrive in order with the spectra).
  uint64_t LevelsReceived() const { return levelsReceived_; }

 private:
  void JoinStopper();
  void StopRecorder();

  std::unique_ptr<shell::AudioFile> file_;
  shell::AudioStyle style_;
  shell::SpectrumReducer reducer_;
  plat::ipc::Server server_;
  std::unique_ptr<shell::RecorderLink> link_;
  std::string recorderPath_;
  std::vector<std::string> recorderArguments_;
  std::unique_ptr<shell::RecorderProcess> process_;
  // Ends a recorder that is no longer needed without holding up the window thread.
  std::thread stopper_;
  bool startFailed_ = false;
  bool styleWindowOpen_ = false;
  plat::ipc::PeerId knownRecorder_ = plat::ipc::kNoPeer;
  uint64_t spectraFed_ = 0;
  uint64_t levelsReceived_ = 0;
};

}  // namespace app
