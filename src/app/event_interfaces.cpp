/*
 * Implements IEventInterfaces by passing each open, reopen and close straight to the given
 * device's own event listeners; nothing is kept here, so each call acts only on that device.
 */
#include "app/event_interfaces.h"

#include "devices/device_object.h"
#include "devices/event_listener.h"

namespace app {

void DeviceEventInterfaces::OpenEventInterface(devices::CTarvolenUSBDevice& device,
                                               const std::string& path, int type) {
  device.EventListeners().Open(path, type);
}

void DeviceEventInterfaces::ReopenEventInterface(devices::CTarvolenUSBDevice& device,
                                                 const std::string& path, int type) {
  device.EventListeners().Reopen(path, type);
}

void DeviceEventInterfaces::CloseEventInterface(devices::CTarvolenUSBDevice& device, int type) {
  device.EventListeners().Close(type);
}

}  // namespace app
