// Light list files ("vorna_light.config") and mode lists ("default_light.json"), and the custom
// effect lookup through the profile model.
#include <cstddef>
#include <cstdint>

#include "data/light_data.h"
#include "data/profile_data.h"
#include "data_fuzz_util.h"
#include "plat/json_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string path = data_fuzz::PutInput(data::kLightListFileName, bytes, size);
  const Json::Value document = plat::ReadJsonFile(path, data::kMaxLightFileBytes);
  // Both parsers run for model values -1 through 4, including one below zero.
  for (int model = -1; model <= 4; ++model) {
    data::ParseLightList(document, model);
    data::ModeList modes = data::ParseModeList(document, model);
    modes.CodeOf(0);
    modes.PositionOfCode(0x1D);
  }
  data::CBasicProfiledata profile;
  profile.LoadLightConfig(path);
  // The profile model loads the same file. The custom effect lookup is then tried with four
  // SelectItem values, 255 being the largest a uint8_t holds.
  for (int item : {0, 1, 2, 255}) {
    data::LightInfoRecord record;
    record.SelectItem = static_cast<uint8_t>(item);
    profile.SetLightInfo(record);
    profile.GetCustomEffect();
  }
  return 0;
}
