// Macro library files ("macro.config"): the list and the macro files it names.
#include <cstddef>
#include <cstdint>

#include "data/macro_store.h"
#include "data_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  data_fuzz::PutInput(data::kMacroLibraryFileName, bytes, size);
  data::MacroLibrary library(data_fuzz::ScratchFolder());
  library.Load();
  library.Names();
  for (int i = -1; i <= library.Count() && i < 64; ++i) {
    library.MacroPath(i);
    library.LoadMacro(i);
  }
  return 0;
}
