/*
 * Ties the device control classes to the UI layer through two tables of names and creator
 * functions. RegisterDeviceControls pushes the factory table into a CControlFactory, under each
 * full class name and its layout tag. CreateDeviceControl searches the window table by name,
 * ignoring case. The tables differ: only the window table holds the keyboard and mouse devices,
 * and only the factory table holds the USB device and the power panel.
 */
#include "devices/device_controls.h"

#include <array>

#include "devices/device_key_button.h"
#include "devices/device_object.h"
#include "devices/device_power_panel.h"
#include "devices/headset_device.h"
#include "devices/headset_panels.h"
#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"
#include "devices/mousepad_device.h"
#include "devices/select_panel.h"
#include "ui/attributes.h"
#include "ui/control_factory.h"

namespace devices {

// Each creator returns a control newly allocated with new, and the caller receives the only
// pointer to it.
ui::CControlUI* CreateDeviceKeyButton() { return new CDeviceKeyButtonUI(); }
ui::CControlUI* CreateSelectPanel() { return new CSelectPanelUI(); }
ui::CControlUI* CreateDevicePowerPanel() { return new CMpDevicePowerUI(); }
ui::CControlUI* CreateUsbDevice() { return new CTarvolenUSBDevice(); }
ui::CControlUI* CreateKeyboardDevice() { return new CTarvolenKeyboardDevice(); }
ui::CControlUI* CreateMouseDevice() { return new CTarvolenMouseDevice(); }
ui::CControlUI* CreateMousePadDevice() { return new CTarvolenMousePadDevice(); }
ui::CControlUI* CreateZU6533Device() { return new CTarvolenZU6533Device(); }
ui::CControlUI* CreateVoice6533Control() { return new CVoice6533ControlUI(); }
ui::CControlUI* CreateMagicControl() { return new CMagicControlUI(); }

namespace {

// Keyed by full class names, with their C prefix.
constexpr std::array<DeviceControlEntry, 8> kFactoryControls = {{
    {"CSelectPanelUI", &CreateSelectPanel},
    {"CDeviceKeyButtonUI", &CreateDeviceKeyButton},
    {"CMpDevicePowerUI", &CreateDevicePowerPanel},
    {"CTarvolenUSBDevice", &CreateUsbDevice},
    {"CTarvolenMousePadDevice", &CreateMousePadDevice},
    {"CTarvolenZU6533Device", &CreateZU6533Device},
    {"CVoice6533ControlUI", &CreateVoice6533Control},
    {"CMagicControlUI", &CreateMagicControl},
}};

// Keyed by names without the C prefix or UI suffix; CreateDeviceControl looks only in this table.
constexpr std::array<DeviceControlEntry, 8> kWindowControls = {{
    {"SelectPanel", &CreateSelectPanel},
    {"DeviceKeyButton", &CreateDeviceKeyButton},
    {"TarvolenMousePadDevice", &CreateMousePadDevice},
    {"TarvolenZU6533Device", &CreateZU6533Device},
    {"TarvolenMouseDevice", &CreateMouseDevice},
    {"TarvolenKeyboardDevice", &CreateKeyboardDevice},
    {"Voice6533Control", &CreateVoice6533Control},
    {"MagicControl", &CreateMagicControl},
}};

}  // namespace

std::span<const DeviceControlEntry> FactoryControlTable() { return kFactoryControls; }

namespace {
// "CMpDevicePowerUI" -> "MpDevicePower": the form layouts use as their tag.
std::string_view LayoutTagOf(std::string_view className) {
  // The length checks keep a bare "C" or "UI" from becoming empty. "CTarvolenUSBDevice" has no UI
  // suffix and becomes "TarvolenUSBDevice".
  if (className.size() > 1 && className.front() == 'C') className.remove_prefix(1);
  if (className.size() > 2 && className.ends_with("UI")) className.remove_suffix(2);
  return className;
}
}  // namespace

void RegisterDeviceControls(ui::CControlFactory& factory) {
  for (const DeviceControlEntry& entry : kFactoryControls) {
    factory.RegistControl(entry.className, entry.create);
    // Registered under the tag form as well, so a layout's <MpDevicePower> finds its class
    // whether or not the factory folds the decorations itself.
    factory.RegistControl(LayoutTagOf(entry.className), entry.create);
  }
}

std::span<const DeviceControlEntry> DeviceControlTable() { return kWindowControls; }

// The first matching entry wins; an unknown name gives nullptr and nothing is created.
ui::CControlUI* CreateDeviceControl(std::string_view className) {
  for (const DeviceControlEntry& entry : kWindowControls) {
    if (ui::EqualsNoCase(className, entry.className)) return entry.create();
  }
  return nullptr;
}

}  // namespace devices
