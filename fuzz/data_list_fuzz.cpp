// Profile list files ("ProfileList.ini") and profile documents offered for import.
#include <cstddef>
#include <cstdint>

#include "data/profile_list.h"
#include "data_fuzz_util.h"
#include "plat/json_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  data_fuzz::PutInput(data::kProfileListFileName, bytes, size);
  // Nothing writes "none.Json" in the scratch folder.
  data::ProfileList list(data_fuzz::ScratchFolder(), data_fuzz::ScratchFolder() + "none.Json");
  const int count = list.Count();
  list.Names();
  list.Selected();
  // Indexes run from -1 to count, one past each end of the valid range, and stop below 64 so a
  // huge count stays cheap.
  for (int i = -1; i <= count && i < 64; ++i) {
    list.PathOf(i);
    list.NameOf(i);
    list.UuidOf(i);
  }
  // The raw bytes are also parsed straight as JSON and checked as a profile document.
  data::IsProfileDocument(plat::ParseJson(
      std::string_view(reinterpret_cast<const char*>(bytes), size)));
  return 0;
}
