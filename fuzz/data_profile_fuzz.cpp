// Profile files: every reader of the profile model on an arbitrary document, then the setters
// on whatever was read.
#include <cstddef>
#include <cstdint>

#include "data/profile_data.h"
#include "data_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string path = data_fuzz::PutInput("profile.Json", bytes, size);
  // No target writes "no-defaults.Json", so each model's default path names a missing file.
  const std::string noDefaults = data_fuzz::ScratchFolder() + "no-defaults.Json";

  data::CKeyboardProfiledata keyboard;
  keyboard.SetDefaultFilePath(noDefaults);
  keyboard.LoadDeviceObject(path);
  keyboard.GetLightInfo();
  keyboard.GetAudioLightInfo();
  keyboard.GetLightList();
  std::vector<data::KeyEntry> keys = keyboard.GetKeyList();
  // Each getter's result goes back to its setter, so setters run on whatever the reader made of
  // the input.
  keyboard.SetKeyList(keys);
  keyboard.SetKeyboardSystem(keyboard.GetKeyboardSystem());
  const int group = keyboard.GetCustomLightGroup();
  // group is read from the document and may be any value. Index 3 is then asked for as well, with
  // 170 keys each time.
  keyboard.SetCustomKeyColors(keyboard.GetCustomKeyColors(group, 170), group);
  keyboard.GetCustomKeyColors(3, 170);
  keyboard.SetLightInfo(keyboard.GetLightInfo());
  keyboard.SetAudioLightInfo(keyboard.GetAudioLightInfo());

  data::CMouseProfiledata mouse;
  mouse.SetDefaultFilePath(noDefaults);
  mouse.LoadDeviceObject(path);
  mouse.SetDpiStages(mouse.GetDpiStages());
  mouse.SetActiveDpiStage(mouse.GetActiveDpiStage());
  mouse.SetMouseSystem(mouse.GetMouseSystem());
  mouse.GetCorrectionPresets();
  mouse.SetSecondKeyList(mouse.GetSecondKeyList());  // no second object loaded

  data::CZu6533Profiledata headset;
  headset.SetDefaultFilePath(noDefaults);
  headset.LoadDeviceObject(path);
  data::HeadsetSystem system = headset.GetHeadsetSystem();
  headset.SetHeadsetSystem(system);
  // The sweep covers types -1 through 14, one below zero, setting each with what its own getter
  // returned.
  for (int type = -1; type <= 14; ++type) headset.SetEqBands(type, headset.GetEqBands(type));
  // system[2] and system[3] come from the input and are used as EQ lookup arguments, so they may
  // be out of range.
  headset.GetEqBands(system[2]);
  headset.GetCustomEqBands(system[3]);
  headset.SetCustomEqBands(0, headset.GetCustomEqBands(0));
  headset.SetCustomEqNames(headset.GetCustomEqNames());
  return 0;
}
