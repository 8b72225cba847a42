// Lighting data files: the mode list "default_light.json" (read only, from the program's
// DefaultData folder), the user light list "vorna_light.config" and the ".light" effect files
// (both in the device's user data folder).
#pragma once

#include <json/value.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/profile_records.h"

namespace data {

inline constexpr char kModeListFileName[] = "default_light.json";
inline constexpr char kLightListFileName[] = "vorna_light.config";
inline constexpr char kEffectFileSuffix[] = ".light";
// Light list and effect files larger than this are not read.
inline constexpr size_t kMaxLightFileBytes = 1u << 20;
// Effect steps beyond this count are ignored.
inline constexpr int kMaxEffectSteps = 10000;

// Model index of each device kind in the per-model arrays of the lighting files.
enum ModelIndex { kModelKeyboard = 0, kModelMouse = 1, kModelMousePad = 2, kModelHeadset = 3 };

// The modes one device offers; position i is the mode whose SelectItem is i.
struct ModeList {
  std::vector<std::string> names;  // language keys
  std::vector<bool> visible;
  std::vector<int> codes;          // effect code sent to the device
  std::vector<std::string> areaNames;
  // The effect code of a mode position, or the code of position 0 when out of range (0 when the
  // list is empty).
  int CodeOf(int position) const;
  // The first position whose code equals `code`, or -1.
  int PositionOfCode(int code) const;
};

// Reads the mode list of one model from a "default_light.json" document / file.
ModeList ParseModeList(const Json::Value& document, int modelIndex);
ModeList LoadModeList(const std::string& path, int modelIndex);

// One user effect of the light list.
struct LightListEntry {
  std::string name;  // UTF-8 display name
  std::string guid;  // effect file stem
};

std::vector<LightListEntry> ParseLightList(const Json::Value& document, int modelIndex);
// Reads "vorna_light.config"; a missing file gives an empty list.
std::vector<LightListEntry> LoadLightList(const std::string& path, int modelIndex);

// Steps of an effect document ({"LEDEffectList": [...]}); an absent list gives no steps.
std::vector<EffectStepRecord> ParseEffectSteps(const Json::Value& document);
// Reads folder + guid + ".light". Nothing when the guid is not a plain file name or the file
// cannot be read as a JSON document.
std::optional<std::vector<EffectStepRecord>> ReadEffectFile(const std::string& folder,
                                                            const std::string& guid);

}  // namespace data
