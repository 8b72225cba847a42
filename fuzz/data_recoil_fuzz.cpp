// Recoil pattern files ("ShootData_" + gun + ".Shoot"): bullets as the editor reads them, the
// events sent to the mouse and the import check.
#include <cstddef>
#include <cstdint>

#include "data/recoil_store.h"
#include "data_fuzz_util.h"
#include "plat/json_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string folder = data_fuzz::ScratchFolder();
  data_fuzz::PutInput(data::RecoilFileName(0), bytes, size);
  data::RecoilStore store(folder, folder + "no-defaults/");
  // Each read parses the whole file: read the first, the last and one picked by the input.
  for (int bullet : {0, data::kBulletsPerGun - 1, static_cast<int>(size % data::kBulletsPerGun)}) {
    store.ReadBullet(0, bullet);
  }
  if (auto events = store.LoadGunEvents(0)) {
    for (const data::MacroEvent& event : *events) data::UploadRecord(event);
  }
  data::IsRecoilDocument(plat::ParseJson(std::string_view(reinterpret_cast<const char*>(bytes), size)));
  return 0;
}
