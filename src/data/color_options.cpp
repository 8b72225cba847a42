/*
 * Reads and writes the colour window's memory as a JSON document, and loads it with fallbacks.
 * LoadColorOptions first tries the user file, then the default copy, then the built-in presets.
 * Whenever the user file did not parse, it writes the chosen result back to the user path.
 * ParseColorOptions and ColorOptionsToJson use the same key constants, so each reads the layout
 * the other writes.
 */
#include "data/color_options.h"

#include <cstdlib>

#include "data/data_paths.h"
#include "plat/json_file.h"
#include "plat/paths.h"

namespace data {
namespace {

constexpr char kRoot[] = "coloroptioninfo";
constexpr char kPresets[] = "palletDialogcoloroption";
constexpr char kPresetIndex[] = "palletDialogcoloroption_selectitem";
constexpr char kCollected[] = "palletDialogcollectcoloroption";
constexpr char kCollectedIndex[] = "palletDialogcollectcoloroption_selectitem";
constexpr char kColor[] = "color";
constexpr char kUserData[] = "UserData";
// A collected slot counts as filled only when its UserData string is exactly "1". Any other value,
// or none, reads as empty.
constexpr char kFilled[] = "1";
constexpr char kEmpty[] = "0";
// This is opaque black in ARGB, with alpha 0xFF.
constexpr uint32_t kBlack = 0xFF000000u;

// The built-in presets when no file can be read: the colour wheel in twelve steps, white and
// greys, and four pastels.
constexpr std::array<uint32_t, kColorOptionCount> kBuiltInPresets = {
    0xFFFF0000, 0xFFFF8000, 0xFFFFFF00, 0xFF80FF00, 0xFF00FF00, 0xFF00FF80, 0xFF00FFFF,
    0xFF0080FF, 0xFF0000FF, 0xFF8000FF, 0xFFFF00FF, 0xFFFF0080, 0xFFFFFFFF, 0xFFC0C0C0,
    0xFF808080, 0xFF404040, 0xFFFF8080, 0xFF80FF80, 0xFF8080FF, 0xFFFFC080};

// Eight hexadecimal digits; anything else is black.
uint32_t ParseColor(const Json::Value& value) {
  const std::string text = plat::JsonString(value);
  // Allowing at most eight digits keeps the parsed value within 32 bits.
  if (text.empty() || text.size() > 8) return kBlack;
  char* end = nullptr;
  // std::strtoul also accepts leading whitespace, a sign and a "0x" prefix. Six digits such as
  // "00FF00" parse to 0x0000FF00, with alpha zero.
  const unsigned long color = std::strtoul(text.c_str(), &end, 16);
  // The whole text must be consumed: "FF00FF00" gives 0xFF00FF00, while "FF00FG00" stops at 'G'
  // and gives black.
  return end != nullptr && *end == '\0' ? static_cast<uint32_t>(color) : kBlack;
}

int ParseIndex(const Json::Value& value) {
  const int index = plat::JsonInt(value, 0);
  // An out-of-range index such as 20 or -1 becomes 0 instead of being clamped to the nearest end.
  return index >= 0 && index < kColorOptionCount ? index : 0;
}

ColorOptions BuiltIn() {
  ColorOptions options;
  options.presets = kBuiltInPresets;
  // The collected slots start black and unfilled, and both indices stay 0.
  options.collected.fill(kBlack);
  return options;
}

}  // namespace

bool ParseColorOptions(const Json::Value& document, ColorOptions* options) {
  const Json::Value& root = plat::JsonMember(document, kRoot);
  // The collected list may be absent; only the root object and the preset array are required.
  if (!root.isObject() || !plat::JsonMember(root, kPresets).isArray()) return false;
  // The result is built aside, so `*options` is left untouched when the function returns false and
  // replaced whole on success.
  ColorOptions parsed;
  const Json::Value& presets = plat::JsonMember(root, kPresets);
  const Json::Value& collected = plat::JsonMember(root, kCollected);
  // Exactly 20 entries of each list are read. Entries past the 20th are ignored.
  for (int i = 0; i < kColorOptionCount; ++i) {
    const auto index = static_cast<Json::ArrayIndex>(i);
    parsed.presets[i] = ParseColor(plat::JsonMember(plat::JsonElement(presets, index), kColor));
    const Json::Value& slot = plat::JsonElement(collected, index);
    parsed.collected[i] = ParseColor(plat::JsonMember(slot, kColor));
    parsed.collectedFilled[i] = plat::JsonString(plat::JsonMember(slot, kUserData)) == kFilled;
  }
  parsed.presetIndex = ParseIndex(plat::JsonMember(root, kPresetIndex));
  parsed.collectedIndex = ParseIndex(plat::JsonMember(root, kCollectedIndex));
  *options = parsed;
  return true;
}

Json::Value ColorOptionsToJson(const ColorOptions& options) {
  Json::Value presets(Json::arrayValue);
  Json::Value collected(Json::arrayValue);
  for (int i = 0; i < kColorOptionCount; ++i) {
    Json::Value preset(Json::objectValue);
    preset[kColor] = plat::Hex8(options.presets[i]);
    presets.append(preset);
    Json::Value slot(Json::objectValue);
    slot[kColor] = plat::Hex8(options.collected[i]);
    // The filled flag is stored as the string "1" or "0", not as a JSON boolean.
    slot[kUserData] = options.collectedFilled[i] ? kFilled : kEmpty;
    collected.append(slot);
  }
  Json::Value root(Json::objectValue);
  root[kPresets] = presets;
  root[kPresetIndex] = options.presetIndex;
  root[kCollected] = collected;
  root[kCollectedIndex] = options.collectedIndex;
  Json::Value document(Json::objectValue);
  document[kRoot] = root;
  return document;
}

ColorOptions LoadColorOptions(const std::string& userPath, const std::string& defaultPath) {
  ColorOptions options;
  if (ParseColorOptions(plat::ReadJsonFile(userPath), &options)) return options;
  // Missing or damaged: the default copy (or the built-in presets) takes its place.
  if (!ParseColorOptions(plat::ReadJsonFile(defaultPath), &options)) options = BuiltIn();
  // The result of the write is ignored, so the loaded memory is returned even when the user file
  // cannot be written.
  SaveColorOptions(options, userPath);
  return options;
}

bool SaveColorOptions(const ColorOptions& options, const std::string& path) {
  return plat::WriteJsonFile(ColorOptionsToJson(options), path);
}

std::string UserColorOptionsPath() {
  return plat::UserDataFolder("") + kColorOptionsFileName;
}

std::string DefaultColorOptionsPath() { return DefaultDataFolder() + kColorOptionsFileName; }

}  // namespace data
