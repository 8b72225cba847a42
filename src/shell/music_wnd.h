// MusicWnd: the audio-lighting window, in which the user names the four colour styles and sets
// each style's red, green and blue levels (0-9). It edits its own copy of the style; the owner
// takes it back when the window closes with OK.
#pragma once

#include <string>

#include "shell/audio_lighting.h"
#include "ui/window.h"

namespace shell {

class CMusicWnd : public ui::WindowImplBase {
 public:
  CMusicWnd(int dpi, AudioStyle style);
  std::string GetWindowClassName() const override { return "MusicWnd"; }
  std::string GetSkinFile() override { return "XML_MUSIC"; }
  void Notify(ui::TNotifyUI& msg) override;
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override;

  // One of 48 ... 192 in steps of 24 (another value gives 96); sizes the window to match.
  void SetDpi(int dpi);
  int Dpi() const { return dpi_; }
  const AudioStyle& Style() const { return style_; }

 private:
  void OnWindowInit();
  // Shows style n's levels on the sliders; false when a control is missing.
  bool ShowLevels(int n);
  // The first selected of the four style options, or -1.
  int SelectedStyle();
  void OnSliderMoved(ui::CControlUI* slider);
  void OnNameLeft(ui::CControlUI* edit, int n);

  int dpi_ = 96;
  AudioStyle style_;
};

// Creates the window owned by `owner` with the owner's DPI and a copy of `style`, centred, and
// shows it modally. Returns 1 when it closed with OK (then *style is the edited copy), else 0.
int ShowMusicWnd(ui::WindowHandle owner, int dpi, AudioStyle* style);

}  // namespace shell
