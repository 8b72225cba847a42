/*
 * Maps a device kind, a light mode and the same-mode flag to a LightLayout of optional show and
 * enable states and direction labels. Keyboard modes go through a chain of explicit branches.
 * Mouse, mousepad and headset look the mode up in small row tables. Any field left unset tells
 * ApplyLayout to leave its control unchanged, and kinds without rules get a layout with every
 * field unset.
 */
#include "editors/light_layout.h"

#include <algorithm>
#include <initializer_list>

namespace editors {
namespace {

// Language keys that become the texts of the two direction options.
constexpr char kRightToLeft[] = "light_set_right_to_left_text";
constexpr char kLeftToRight[] = "light_set_left_to_right_text";
constexpr char kOutsideToInside[] = "light_set_outside_to_inside_text";
constexpr char kInsideToOutside[] = "light_set_inside_to_outside_text";
constexpr char kDownToUp[] = "light_set_down_to_up_text";
constexpr char kUpToDown[] = "light_set_up_to_down_text";

// The six enable states in column order: effect, seven colours, colour, palette, brightness,
// speed ('E' enable, 'D' disable).
void SetColumns(LightLayout& l, const char (&columns)[7]) {
  // Reads positions 0 to 5 only, and any character other than 'E' disables. For example, "EDEEED"
  // enables effect, colour, palette and brightness and disables seven colours and speed.
  auto on = [&](int i) { return columns[i] == 'E'; };
  l.effectEnabled = on(0);
  l.sevenColorEnabled = on(1);
  l.colorEnabled = on(2);
  l.paletteEnabled = on(3);
  l.brightEnabled = on(4);
  l.speedEnabled = on(5);
}

bool In(int mode, std::initializer_list<int> modes) {
  return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// Keyboard modes that stand for a shared synchronisation type: from these the keyboard can make
// the other devices follow it.
bool KeyboardSyncMode(int mode) { return In(mode, {5, 6, 23, 28, 40}); }

// Defaults are set first and each branch overrides only what differs. Modes not listed, such as 0
// or 25, fall to the last branch, where only the effect column is enabled.
LightLayout KeyboardLayout(int mode, bool sameModeFlag) {
  LightLayout l;
  l.customShown = false;
  l.sameModeShown = false;
  l.dirEnabled = true;
  l.dirShown = false;
  l.speedShown = true;
  l.subModeShown = false;
  l.audioShown = false;
  l.colorGroupEnabled = true;
  l.colorTabPage = 0;
  l.firstDirectionText = kRightToLeft;
  l.secondDirectionText = kLeftToRight;
  if (In(mode, {1, 2, 4})) {
    SetColumns(l, "EEEEEE");
    l.dirShown = true;
  } else if (mode == 3) {
    SetColumns(l, "EDDDEE");
    l.dirEnabled = true;
    l.dirShown = true;
    l.colorGroupEnabled = false;
    l.firstDirectionText = kOutsideToInside;
    l.secondDirectionText = kInsideToOutside;
  } else if (In(mode, {5, 7})) {
    SetColumns(l, "EDEEED");
    l.speedShown = false;
    l.dirEnabled = false;
  } else if (In(mode, {6, 23, 8, 9, 10, 13, 14, 15, 16, 17, 18, 20, 22})) {
    SetColumns(l, "EEEEEE");
    l.dirEnabled = false;
  } else if (In(mode, {11, 12, 42})) {
    SetColumns(l, "EDDDEE");
    l.dirEnabled = false;
    l.colorGroupEnabled = false;
  } else if (mode == 19) {
    SetColumns(l, "EEEEEE");
    l.dirShown = true;
    l.firstDirectionText = kDownToUp;
    l.secondDirectionText = kUpToDown;
  } else if (mode == 21) {
    SetColumns(l, "EDEEED");
    l.speedShown = false;
    l.dirEnabled = false;
    l.customShown = true;
  } else if (mode == 24) {
    SetColumns(l, "EEEEEE");
    l.dirShown = false;
    l.firstDirectionText = kDownToUp;
    l.secondDirectionText = kUpToDown;
  } else if (In(mode, {26, 27})) {
    SetColumns(l, "EDDDEE");
    l.dirEnabled = false;
  } else if (mode == 28) {
    SetColumns(l, "EDDDDD");
    l.dirEnabled = false;
  } else if (mode == 29) {
    SetColumns(l, "EEEEED");
    l.speedShown = false;
    // Resetting the value leaves the direction group's enabled state as it was before.
    l.dirEnabled.reset();
    l.audioShown = true;
    // Page 1 of the colour tabs goes with the audio group shown for this mode.
    l.colorTabPage = 1;
  } else if (mode == 30) {
    SetColumns(l, "EDDDED");
    l.dirEnabled = false;
    l.colorGroupEnabled = false;
  } else if (mode == 40) {
    SetColumns(l, "EDDDEE");
    l.dirEnabled = false;
    l.colorGroupEnabled = false;
  } else if (In(mode, {41, 43})) {
    SetColumns(l, "EEEEEE");
    l.dirEnabled.reset();
  } else if (mode == 45) {
    SetColumns(l, "EDDDEE");
    l.speedShown = false;
    l.dirEnabled = false;
    l.subModeShown = true;
    l.colorGroupEnabled = false;
  } else {
    SetColumns(l, "EDDDDD");
    l.dirEnabled = false;
  }
  // Only the sync modes 5, 6, 23, 28 and 40 can show the same-mode button, and only while the flag
  // is set.
  if (KeyboardSyncMode(mode)) l.sameModeShown = sameModeFlag;
  return l;
}

// Mouse, mousepad and headset: the columns, the direction and whether the same-mode button
// follows the flag.
struct SideRow {
  // A row applies to every mode in this list.
  std::initializer_list<int> modes;
  char columns[7];
  bool dir;
  bool byFlag;
};

// Rows are searched in order and the first row whose list holds the mode wins. A mode found in no
// row keeps "EDDDDD", a disabled direction and a hidden button. For example, mouse mode 3 gives
// "EDEEED", direction disabled, and the button follows the flag; mouse mode 7 never shows the
// button.
LightLayout SideLayout(int kind, int mode, bool sameModeFlag) {
  static const SideRow kMouse[] = {
      {{0, 5}, "EEEEEE", true, false},     {{1}, "EDDDEE", false, true},
      {{2, 4, 6}, "EEEEEE", false, true},  {{3}, "EDEEED", false, true},
      {{7, 8}, "EDDDEE", false, false},    {{9}, "EDDDDD", false, true},
  };
  static const SideRow kPadAndHeadset[] = {
      {{0}, "EEEEEE", true, false},       {{1}, "EDDDEE", false, true},
      {{2, 4}, "EEEEEE", false, true},    {{3}, "EDEEED", false, true},
      {{8}, "EDDDDD", false, true},
  };
  LightLayout l;
  l.sameModeShown = false;
  SetColumns(l, "EDDDDD");
  l.dirEnabled = false;
  auto apply = [&](const auto& table) {
    for (const SideRow& row : table) {
      if (!In(mode, row.modes)) continue;
      SetColumns(l, row.columns);
      l.dirEnabled = row.dir;
      l.sameModeShown = row.byFlag && sameModeFlag;
      return;
    }
  };
  // Mousepad and headset both use the second table.
  if (kind == kLightKindMouse) {
    apply(kMouse);
  } else {
    apply(kPadAndHeadset);
  }
  return l;
}

}  // namespace

LightLayout LightLayoutFor(int kind, int mode, bool sameModeFlag) {
  switch (kind) {
    case kLightKindKeyboard:
      return KeyboardLayout(mode, sameModeFlag);
    case kLightKindMouse:
    case kLightKindMousePad:
    case kLightKindHeadset:
      return SideLayout(kind, mode, sameModeFlag);
    default:
      return {};
  }
}

}  // namespace editors
