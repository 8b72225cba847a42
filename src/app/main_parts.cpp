/*
 * Decides which part of the main window handles a notification, from the sending control's name
 * and, for clicks, the notification type. Fixed main-window names are checked first. Clicks then
 * go to the numbered families or to the commands. Other types are looked up in the ordered prefix
 * table, where the first match wins. IsNumberedName parses "prefix + digits" names for this
 * routing and for CommandTable; MainPartName gives each part a text name.
 */
#include "app/main_parts.h"

#include <array>
#include <cctype>
#include <string_view>

namespace app {
namespace {

// Each route maps a name prefix to the part that handles names starting with it.
struct PrefixRoute {
  std::string_view prefix;
  MainPart part;
};

// Longest and most specific prefixes first: the first match decides.
constexpr std::array<PrefixRoute, 34> kPrefixRoutes = {{
    {"custom_eq_", MainPart::kHeadset},
    {"6533_", MainPart::kHeadset},
    {"magic_", MainPart::kHeadset},
    {"Virtual7.1_", MainPart::kHeadset},
    {"hs_EQ_", MainPart::kHeadset},  // the curve save and delete buttons act on the headset
    {"keyset_", MainPart::kKeyAssign},
    {"audiocolor_option_", MainPart::kAudioLighting},
    {"light_combo_audiomodeSelect", MainPart::kAudioLighting},
    {"deng_audio", MainPart::kAudioLighting},
    {"deng_7audiocolor_check", MainPart::kAudioLighting},
    {"audio_", MainPart::kAudioLighting},
    {"music_setting_btn", MainPart::kAudioLighting},
    {"Close_bkColor_btn", MainPart::kAudioLighting},
    {"DPI_", MainPart::kSystemSettings},
    {"vorna_DPI_", MainPart::kSystemSettings},
    {"polling_rate_option_", MainPart::kSystemSettings},
    {"mouse_device_seting_option_", MainPart::kSystemSettings},
    {"pointer_", MainPart::kSystemSettings},
    {"scroll", MainPart::kSystemSettings},
    {"double_click_slider", MainPart::kSystemSettings},
    {"repeat_", MainPart::kSystemSettings},
    {"key_ComBox_check_", MainPart::kKeyAssign},
    {"winlockflag_option", MainPart::kSystemSettings},
    {"wflag_option", MainPart::kSystemSettings},
    {"6flag_option", MainPart::kSystemSettings},
    {"deng_", MainPart::kLighting},
    {"light_", MainPart::kLighting},
    {"custom_", MainPart::kLighting},
    {"R_", MainPart::kLighting},
    {"G_", MainPart::kLighting},
    {"B_", MainPart::kLighting},
    {"macro_", MainPart::kMacro},
    {"bullet_", MainPart::kRecoil},
    {"shoot", MainPart::kRecoil},
}};

// substr clamps to the text, so text shorter than the prefix compares unequal and gives false.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// kCount and any value outside the enum give "?".
const char* MainPartName(MainPart part) {
  switch (part) {
    case MainPart::kNone:
      return "none";
    case MainPart::kSystemSettings:
      return "system-settings";
    case MainPart::kHeadset:
      return "headset";
    case MainPart::kKeyAssign:
      return "key-assign";
    case MainPart::kLighting:
      return "lighting";
    case MainPart::kMacro:
      return "macro";
    case MainPart::kRecoil:
      return "recoil";
    case MainPart::kProfile:
      return "profile";
    case MainPart::kCommands:
      return "commands";
    case MainPart::kHook:
      return "hook";
    case MainPart::kSettingsWindow:
      return "settings-window";
    case MainPart::kAuxWindows:
      return "aux-windows";
    case MainPart::kAudioLighting:
      return "audio-lighting";
    case MainPart::kListeners:
      return "listeners";
    case MainPart::kCount:
      break;
  }
  return "?";
}

bool IsNumberedName(std::string_view name, std::string_view prefix, int* number) {
  // The name is split at its last underscore, and everything up to and including it must equal the
  // prefix. For example, "key_12" with "key_" gives 12, while "DPI_color_option_3" does not match
  // "color_option_".
  const size_t split = name.rfind('_');
  if (split == std::string_view::npos || name.substr(0, split + 1) != prefix) return false;
  std::string_view digits = name.substr(split + 1);
  // At most nine digits are allowed, so the value stays below 1,000,000,000 and fits in an int. An
  // empty tail, as in "key_", is rejected.
  if (digits.empty() || digits.size() > 9) return false;
  int value = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  // `number` may be nullptr when only the match itself is wanted.
  if (number != nullptr) *number = value;
  return true;
}

MainPart PartForName(std::string_view type, std::string_view name) {
  // The main window's own controls.
  if (name == "closebtn" || name == "nodevice_ok_btn" || name == "control_light_status" ||
      name == "minbtn" || name == "maxbtn" || name == "restorebtn" || name == "device_select" ||
      name == "device_select_prev" || name == "device_select_next" || name == "root") {
    return MainPart::kNone;
  }
  if (name == "setbtn") return MainPart::kSettingsWindow;
  if (name == "skinbtn") return MainPart::kAuxWindows;
  if (name == "device_profile_combo") return MainPart::kProfile;
  if (name == "synchro_device_select") return MainPart::kCommands;
  // For clicks the prefix table is not used. The numbered families decide, and every other click
  // goes to the commands, so "macro_btn_save" goes to kCommands, not kMacro.
  if (type == "click") {
    // Numbered families of clicks.
    if (IsNumberedName(name, "key_")) return MainPart::kKeyAssign;
    if (IsNumberedName(name, "color_option_")) return MainPart::kLighting;
    if (IsNumberedName(name, "audiocolor_option_")) return MainPart::kAudioLighting;
    if (IsNumberedName(name, "DPI_color_option_")) return MainPart::kCommands;
    if (IsNumberedName(name, "windowdeviceset_")) return MainPart::kCommands;
    // Named commands belong to the main-window commands whatever their prefix.
    return MainPart::kCommands;
  }
  // This prefix is checked before the table.
  if (StartsWith(name, "shoot_gun_op_")) return MainPart::kRecoil;
  // Because the first match wins, "custom_eq_1" goes to the headset and not to the lighting part,
  // whose prefix is "custom_".
  for (const PrefixRoute& route : kPrefixRoutes) {
    if (StartsWith(name, route.prefix)) return route.part;
  }
  // Names matching no prefix go to the commands.
  return MainPart::kCommands;
}

}  // namespace app
