// The colour window's memory ("color_option_info.config" in the user data folder): 20 preset
// colours with the preset last chosen, and 20 collected slots (a slot holds a colour once the
// user put one there) with the slot last chosen. Colours are ARGB, stored as eight upper-case
// hexadecimal digits.
#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <string>

namespace data {

inline constexpr int kColorOptionCount = 20;
inline constexpr char kColorOptionsFileName[] = "color_option_info.config";

struct ColorOptions {
  std::array<uint32_t, kColorOptionCount> presets{};
  int presetIndex = 0;
  std::array<uint32_t, kColorOptionCount> collected{};
  std::array<bool, kColorOptionCount> collectedFilled{};
  int collectedIndex = 0;
  bool operator==(const ColorOptions&) const = default;
};

// The document's contents; false when it is not a colour memory (no "coloroptioninfo" object or
// no preset list). Missing or malformed entries read as black, empty slots and index 0; indices
// outside 0..19 read as 0.
bool ParseColorOptions(const Json::Value& document, ColorOptions* options);
Json::Value ColorOptionsToJson(const ColorOptions& options);

// The memory from `userPath`. When that file is missing or damaged the copy at `defaultPath`
// is read and written to `userPath` (atomically) in its place; when neither can be read the
// built-in presets are used and written.
ColorOptions LoadColorOptions(const std::string& userPath, const std::string& defaultPath);
// Writes the memory to `path` (atomically); false when it could not be written.
bool SaveColorOptions(const ColorOptions& options, const std::string& path);

// The user's file and the program's default copy.
std::string UserColorOptionsPath();
std::string DefaultColorOptionsPath();

}  // namespace data
