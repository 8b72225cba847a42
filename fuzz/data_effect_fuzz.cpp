// Effect files (".light").
#include <cstddef>
#include <cstdint>

#include "data/light_data.h"
#include "data_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  // The input is written under "effect" plus the effect suffix and read back by that base name.
  data_fuzz::PutInput(std::string("effect") + data::kEffectFileSuffix, bytes, size);
  data::ReadEffectFile(data_fuzz::ScratchFolder(), "effect");
  return 0;
}
