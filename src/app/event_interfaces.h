// The device manager's link to the device event listeners (devices/event_listener.h): each call
// goes to the device's own listeners, which open, reopen and close its event interfaces and run
// one listener thread per open interface.
#pragma once

#include "app/main_parts.h"

namespace app {

class DeviceEventInterfaces : public IEventInterfaces {
 public:
  void OpenEventInterface(devices::CTarvolenUSBDevice& device, const std::string& path,
                          int type) override;
  void ReopenEventInterface(devices::CTarvolenUSBDevice& device, const std::string& path,
                            int type) override;
  void CloseEventInterface(devices::CTarvolenUSBDevice& device, int type) override;
};

}  // namespace app
