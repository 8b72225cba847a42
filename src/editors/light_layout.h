// Which groups of the lighting panel a device kind's mode uses: the rules the panel applies when
// a mode is selected. Pure data, so the rules can be checked without a window.
#pragma once

#include <cstdint>
#include <optional>

namespace editors {

// Device kinds as the lighting panel knows them.
inline constexpr int kLightKindKeyboard = 1;
inline constexpr int kLightKindMouse = 2;
inline constexpr int kLightKindMousePad = 3;
inline constexpr int kLightKindHeadset = 7;

// What the panel does with each group for one mode: a value sets the state, nothing keeps it.
struct LightLayout {
  std::optional<bool> effectEnabled;      // "lighteffect_layout"
  std::optional<bool> sevenColorEnabled;  // "deng_7color_check"
  std::optional<bool> colorEnabled;       // "deng_color_layout"
  std::optional<bool> paletteEnabled;     // "colorpallet_layout"
  std::optional<bool> brightEnabled;      // "deng_light_layout"
  std::optional<bool> speedEnabled;       // "deng_speed_layout"
  std::optional<bool> speedShown;
  std::optional<bool> dirEnabled;         // "deng_fx_layout"
  std::optional<bool> dirShown;
  std::optional<bool> colorGroupEnabled;  // "light_color_layout"
  std::optional<bool> customShown;        // "lightcustom_layout"
  std::optional<bool> subModeShown;       // "light_combo_ZZCCmodeSelectLayout"
  std::optional<bool> audioShown;         // "light_combo_AudiomodeSelectLayout"
  std::optional<int> colorTabPage;        // "light_color_tablayout"
  std::optional<bool> sameModeShown;      // "deng_same_mode"
  // Language keys of the two direction options' captions (nullptr: keep).
  const char* firstDirectionText = nullptr;
  const char* secondDirectionText = nullptr;
};

// The rules for `mode` (the position in the kind's mode list) on a device of `kind`, with the
// same-mode flag (more than one device shown). Kinds other than 1, 2, 3 and 7 get no rules.
LightLayout LightLayoutFor(int kind, int mode, bool sameModeFlag);

}  // namespace editors
