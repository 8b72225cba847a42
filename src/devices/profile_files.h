// Loading a device's profile files, the same for every device kind with profiles.
#pragma once

#include <string>

#include "data/profile_data.h"

namespace devices {

class CTarvolenUSBDevice;

// Points `profile` at the device's default file and loads the profile named by `profileName`
// (or, when none is set yet, the profile selected in the device's profile list, whose UUID then
// goes into `profileName`), then the device's lighting list file.
void LoadDeviceProfileFiles(const CTarvolenUSBDevice& device, data::CBasicProfiledata& profile,
                            std::string& profileName);

}  // namespace devices
