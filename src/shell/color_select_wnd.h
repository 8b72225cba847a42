// CColorSelectWnd: the modal colour window. A palette, the chosen colour with its red, green and
// blue fields, 20 preset colours and 20 collected slots; the presets, the collected colours and
// the last choices are remembered between runs (data/color_options.h). OK answers the palette's
// colour.
#pragma once

#include <optional>
#include <string>

#include "data/color_options.h"
#include "ui/types.h"
#include "shell/aux_window.h"

namespace ui {
class CColorPaletteUI;
class CEditUI;
class COptionUI;
}  // namespace ui

namespace shell {

// The window's answers besides OK (1) and close (0): OK without a palette.
inline constexpr int kColorWindowNoPalette = 2;
inline constexpr int kColorWindowWidth = 800;
inline constexpr int kColorWindowHeight = 572;

class CColorSelectWnd : public CAuxWindow {
 public:
  // The start colour; whether the seven-colour mode may be chosen; the memory file and its
  // default copy; the DPI.
  CColorSelectWnd(ui::Color start, bool sevenColorAllowed, std::string memoryPath,
                  std::string defaultMemoryPath, int dpi = 96);
  std::string GetWindowClassName() const override { return "ColorSelectWnd"; }
  std::string GetSkinFile() override { return "PalletDialog.xml"; }
  void InitWindow() override;
  void Notify(ui::TNotifyUI& msg) override;

  ui::Color CurrentColor() const { return current_; }
  const data::ColorOptions& Options() const { return options_; }

 private:
  void LoadMemory();
  void ChoosePreset(int index);
  void ChooseCollected(int index);
  void TakeFields();
  // Puts the current colour into the selected collected slot (when one is selected) and shows it.
  void CollectCurrent();
  void ShowFields();
  void SetSevenColor(bool on);
  ui::COptionUI* Preset(int index);
  ui::COptionUI* Collected(int index);

  ui::Color current_;
  bool sevenColorAllowed_;
  std::string memoryPath_;
  std::string defaultMemoryPath_;
  data::ColorOptions options_;
  ui::CColorPaletteUI* palette_ = nullptr;
  ui::CControlUI* preview_ = nullptr;
  ui::CEditUI* fields_[3] = {};
  ui::COptionUI* sevenColor_ = nullptr;
  bool loaded_ = false;
};

// Opens the colour window owned by `owner` (800 x 572 at its DPI), centred, modally; the chosen
// colour after OK, nothing otherwise. The memory lives in the user data folder.
std::optional<ui::Color> OpenColorWindow(ui::WindowHandle owner, int dpi, ui::Color color,
                                         bool sevenColorAllowed);

}  // namespace shell
