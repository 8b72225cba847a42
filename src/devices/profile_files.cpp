/*
 * Resolves a device's profile file and lighting file and loads both into a profile model, choosing
 * the profile by the name already given, or else by the selection in the device's profile list.
 */
#include "devices/profile_files.h"

#include "data/profile_list.h"
#include "devices/device_object.h"
#include "plat/file_util.h"
#include "plat/paths.h"

namespace devices {

namespace {
constexpr char kDefaultLightPrefix[] = "vorna_light";
}  // namespace

void LoadDeviceProfileFiles(const CTarvolenUSBDevice& device, data::CBasicProfiledata& profile,
                            std::string& profileName) {
  const std::string folder = device.UserDataFolder();
  profile.SetDefaultFilePath(device.DefaultDataPath());
  std::string path;
  // A given name is joined to the folder only when plat::IsPlainFileName accepts it; otherwise the
  // list's selected profile is used.
  if (!profileName.empty() && plat::IsPlainFileName(profileName)) {
    path = folder + profileName + data::kProfileFileSuffix;
  } else {
    data::ProfileList list(folder, device.DefaultDataPath());
    list.LoadList();
    path = list.PathOf(list.Selected());
    // An empty path leaves profileName as it was, and no profile file is set or loaded.
    if (!path.empty()) profileName = list.UuidOf(list.Selected());
  }
  if (!path.empty()) {
    profile.SetProfileFilePath(path);
    profile.LoadDeviceObject(path);
  }
  const std::string prefix =
      device.GetLightPrefix().empty() ? kDefaultLightPrefix : device.GetLightPrefix();
  // The lighting file is skipped when the prefix does not form a plain file name.
  if (plat::IsPlainFileName(prefix + ".config")) {
    const std::string lightPath = folder + prefix + ".config";
    profile.SetLightConfigPath(lightPath);
    profile.LoadLightConfig(lightPath);
  }
}

}  // namespace devices
