// Macro files (".mac"): events as the editor loads them, as an import validates them and as
// they are encoded for the device.
#include <cstddef>
#include <cstdint>

#include "data/macro_store.h"
#include "data_fuzz_util.h"
#include "plat/json_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string path = data_fuzz::PutInput("fuzz.mac", bytes, size);
  const Json::Value document = plat::ReadJsonFile(path, data::kMaxMacroFileBytes);
  for (bool strict : {false, true}) {
    if (auto events = data::ParseMacroEvents(document, strict)) {
      for (const data::MacroEvent& event : *events) {
        data::UploadRecord(event);
        data::MacroEventToJson(event);
      }
    }
  }
  return 0;
}
