// CLightControlUI: the lighting panel of every device page. It shows a device's light settings,
// enables and hides its groups by the device kind and the selected mode (light_layout.h) and
// gives the main window the values the user chose; the main window changes the device's light
// record from them (the lighting commands). The panel keeps no settings of its own apart from a
// copy of the audio-lighting record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/profile_records.h"
#include "devices/light_panel_link.h"
#include "ui/container.h"
#include "ui/types.h"

namespace ui {
class CComboUI;
class CEditUI;
class COptionUI;
class CSliderUI;
class CTabLayoutUI;
class CColorPaletteUI;
}  // namespace ui

namespace editors {

// Preset swatches "color_option_" n and audio swatches "audiocolor_option_" n the panel holds.
inline constexpr int kLightSwatches = 12;
inline constexpr int kMaxColorComponent = 255;

// A colour component typed into a field: the decimal value, above 255 it is 255, an empty (or
// non-numeric) field is 0. `shown` gets what the field must show afterwards ("255", "0") or stays
// empty when the text may stay as typed.
uint8_t ColorComponentFromText(std::string_view text, std::string* shown);
// 0xFF000000 | red << 16 | green << 8 | blue.
ui::Color ScreenColor(uint8_t red, uint8_t green, uint8_t blue);

enum class ColorComponent { kRed, kGreen, kBlue };

class CLightControlUI : public ui::CHorizontalLayoutUI, public devices::ILightControlPanel {
 public:
  CLightControlUI() = default;
  ~CLightControlUI() override;
  std::string_view GetClass() const override;

  // --- ILightControlPanel
  void SetAudioLightInfo(const data::AudioLightRecord& record) override;
  data::AudioLightRecord GetAudioLightInfo() const override;
  void ShowEffectParams(const data::LightInfoWords& words) override;
  void ShowCustomGroups(const std::vector<std::string>& names, int selected) override;

  // Looks the controls up (once the panel is built).
  void Bind();
  // 1 keyboard, 2 mouse, 3 mousepad, 7 headset (other kinds get no layout rules).
  void SetDeviceKind(int kind) { kind_ = kind; }
  int DeviceKind() const { return kind_; }
  // The mode list: one item per name (the name is a language key and the item's user data), hidden
  // where the flag is false; the slider maxima.
  void FillModes(const std::vector<std::string>& names, const std::vector<bool>& visible,
                 int maxBrightness, int maxSpeed);
  // The custom groups of the keyboard ("light_combo_custommodeSelect"), and the sub-modes of the
  // mode that offers them ("light_combo_ZZCCmodeSelect"): display names, shown as given.
  void FillCustomGroups(const std::vector<std::string>& names);
  void FillSubModes(const std::vector<std::string>& names);
  // Shows a light record: mode (with its layout), sliders, colour fields, palette, colour display,
  // seven-colour option, sub-mode and direction.
  void ShowLightInfo(const data::LightInfoRecord& light);
  // Whether the same-mode button may be shown (more than one device shown); re-applies the layout.
  void SetSameModeFlag(bool flag);
  bool SameModeFlag() const { return sameModeFlag_; }
  // Applies the layout rules of the kind for `mode`.
  void ApplyLayout(int mode);

  // --- values for the main window
  int GetMode() const;
  void SelectMode(int mode);
  int GetCustomGroup() const;
  void SelectCustomGroup(int group);
  int GetSubMode() const;
  int GetBrightness() const;
  void SetBrightness(int level);
  int GetSpeed() const;
  void SetSpeed(int level);
  // The palette's colour (0xFF000000 without a palette).
  ui::Color GetPaletteColor() const;
  // The background colour of swatch n (0 when there is none).
  ui::Color SwatchColor(int n) const;
  bool GetSevenColor() const;
  void SetSevenColor(bool on);
  // Direction 1 selects the first option ("deng_FXL_check"), 0 the second.
  void SetDirection(int direction);
  // The component field after it lost the focus: its value by the rules above; the field then
  // shows what it holds.
  uint8_t TakeColorField(ColorComponent component);
  // Shows a colour chosen by the user: the three fields, palette and colour display; the
  // seven-colour option is cleared.
  void ShowChosenColor(uint8_t red, uint8_t green, uint8_t blue);

  // --- audio colours for the main window
  // The audio record as the panel shows it (GetAudioLightInfo); with `takeColor` the colour
  // display's colour also goes into the colour being edited (foreground or background).
  data::AudioLightRecord ReadAudioLightInfo(bool takeColor) const;
  // The background colour of audio swatch n (0 when there is none).
  ui::Color AudioSwatchColor(int n) const;
  // The audio palette's colour (0xFF000000 without a palette).
  ui::Color GetAudioPaletteColor() const;
  // The audio component field after it lost the focus, by the rules of TakeColorField.
  uint8_t TakeAudioColorField(ColorComponent component);

 private:
  void ShowColor(uint8_t red, uint8_t green, uint8_t blue);
  void SetEnabled(ui::CControlUI* control, const std::optional<bool>& on);
  void SetShown(ui::CControlUI* control, const std::optional<bool>& on);
  ui::CEditUI* Field(ColorComponent component) const;
  // A component field's value by the rules of TakeColorField; the field then shows it.
  uint8_t TakeField(ui::CEditUI* field);

  ui::CComboUI* modes_ = nullptr;
  ui::CComboUI* customGroups_ = nullptr;
  ui::CComboUI* subModes_ = nullptr;
  ui::CComboUI* audioModes_ = nullptr;
  ui::CSliderUI* brightness_ = nullptr;
  ui::CSliderUI* speed_ = nullptr;
  ui::CEditUI* red_ = nullptr;
  ui::CEditUI* green_ = nullptr;
  ui::CEditUI* blue_ = nullptr;
  ui::CColorPaletteUI* palette_ = nullptr;
  ui::CControlUI* colorDisplay_ = nullptr;
  ui::COptionUI* sevenColor_ = nullptr;
  ui::COptionUI* firstDirection_ = nullptr;
  ui::COptionUI* secondDirection_ = nullptr;
  ui::CControlUI* sameMode_ = nullptr;
  ui::CControlUI* effectGroup_ = nullptr;
  ui::CControlUI* colorGroup_ = nullptr;
  ui::CControlUI* paletteGroup_ = nullptr;
  ui::CControlUI* brightGroup_ = nullptr;
  ui::CControlUI* speedGroup_ = nullptr;
  ui::CControlUI* dirGroup_ = nullptr;
  ui::CControlUI* customGroup_ = nullptr;
  ui::CControlUI* subModeGroup_ = nullptr;
  ui::CControlUI* lightColorGroup_ = nullptr;
  ui::CControlUI* audioGroup_ = nullptr;
  ui::CTabLayoutUI* colorTabs_ = nullptr;
  // Audio colours.
  ui::COptionUI* audioSevenColor_ = nullptr;
  ui::COptionUI* audioBackground_ = nullptr;
  ui::COptionUI* audioForeground_ = nullptr;
  ui::CEditUI* audioRed_ = nullptr;
  ui::CEditUI* audioGreen_ = nullptr;
  ui::CEditUI* audioBlue_ = nullptr;
  ui::CColorPaletteUI* audioPalette_ = nullptr;
  ui::CControlUI* audioDisplay_ = nullptr;
  ui::CControlUI* audioColorGroup_ = nullptr;
  ui::CControlUI* audioPaletteGroup_ = nullptr;

  data::AudioLightRecord audio_;
  int kind_ = 0;
  bool sameModeFlag_ = false;
  bool bound_ = false;
};

ui::CControlUI* CreateLightControl();

}  // namespace editors
