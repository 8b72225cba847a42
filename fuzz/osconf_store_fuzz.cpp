// The audio configuration library on an arbitrary property store file: every property read
// back, then written with values taken from the input, through the exported call's checks.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data_fuzz_util.h"
#include "osconf/conf_library.h"

namespace {

// The names given to PropertyControl for each record include one unknown name and an empty one.
const wchar_t* const kNames[] = {
    L"GetMaxVol", L"GetSupportFeature", L"VolumeControl", L"VolumeScalarControl", L"MuteControl",
    L"AAVolumeControl", L"AAVolumeScalarControl", L"AAMuteControl", L"Enable_MAGICVOICE",
    L"MagicVoice_Selection", L"Enable_MICECHO", L"Enable_ENC_LFX", L"Enable_EQ_GFX", L"EQ_Slider1",
    L"EQ_Slider10", L"Enable_RFX_GFX", L"RFX_ENVIRONMENT", L"RFX_ROOMSIZE",
    L"VirtualSurroundEffectControl", L"NoSuchName", L"",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string path = data_fuzz::PutInput("osconf.json", bytes, size);
  osconf::ConfLibrary library;
  // An empty backend list is given before Init.
  library.SetBackends({});
  library.Init(path);
  library.CreateDeviceList();
  // Both records are zero-initialised before the lookups of device 0 in the playback and capture
  // lists.
  OsConfDeviceRecord records[2]{};
  library.GetDeviceById(kOsConfListPlayback, 0, &records[0]);
  library.GetDeviceById(kOsConfListCapture, 0, &records[1]);
  // The buffer is aligned to 4. pointer points at it and is passed by address on every call.
  alignas(4) char buffer[kOsConfBufferSize];
  void* pointer = buffer;
  size_t offset = 0;
  for (const OsConfDeviceRecord& record : records) {
    for (const wchar_t* name : kNames) {
      std::memset(buffer, 0, sizeof(buffer));
      // The call with 0 runs on a zeroed buffer. The call with 1 runs after up to four input bytes
      // are copied in.
      library.PropertyControl(record, name, &pointer, nullptr, 0);
      // This takes the next four input bytes while they last. For example, a 10-byte input gives
      // 4, 4, then 2, and 0 for every later call, leaving the buffer zero.
      const size_t take = size - offset < 4 ? size - offset : 4;
      std::memcpy(buffer, bytes + offset, take);
      offset += take;
      library.PropertyControl(record, name, &pointer, nullptr, 1);
    }
  }
  return 0;
}
