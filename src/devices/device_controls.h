// Creation of the device classes and the device picture controls by their layout class names.
//
// Two ways in, as the program uses them:
// - RegisterDeviceControls adds the classes to the toolkit's control factory under "CTarvolen...",
//   "CDeviceKeyButtonUI", "CSelectPanelUI" and "CMpDevicePowerUI", and under the same names
//   without the leading "C" and trailing "UI" ("MpDevicePower", "SelectPanel", ...) that layouts
//   use as tags;
// - CreateDeviceControl answers the main window's builder callback for "DeviceKeyButton",
//   "SelectPanel" and the four "Tarvolen...Device" tags (case-insensitive), and DeviceControlTable
//   lists the same creators for a window that keeps its own table.
#pragma once

#include <span>
#include <string_view>

namespace ui {
class CControlUI;
class CControlFactory;
}  // namespace ui

namespace devices {

using ControlCreator = ui::CControlUI* (*)();

struct DeviceControlEntry {
  const char* className;
  ControlCreator create;
};

ui::CControlUI* CreateDeviceKeyButton();
ui::CControlUI* CreateSelectPanel();
ui::CControlUI* CreateDevicePowerPanel();
ui::CControlUI* CreateUsbDevice();
ui::CControlUI* CreateKeyboardDevice();
ui::CControlUI* CreateMouseDevice();
ui::CControlUI* CreateMousePadDevice();
ui::CControlUI* CreateZU6533Device();
// The headset page's audio panels ("Voice6533Control", "MagicControl").
ui::CControlUI* CreateVoice6533Control();
ui::CControlUI* CreateMagicControl();

// The toolkit factory's names: "CTarvolenUSBDevice", "CTarvolenMousePadDevice",
// "CTarvolenZU6533Device", "CDeviceKeyButtonUI", "CSelectPanelUI", "CMpDevicePowerUI",
// "CVoice6533ControlUI", "CMagicControlUI".
std::span<const DeviceControlEntry> FactoryControlTable();
void RegisterDeviceControls(ui::CControlFactory& factory);

// The main window's names, in its matching order: "SelectPanel", "DeviceKeyButton",
// "TarvolenMousePadDevice", "TarvolenZU6533Device", "TarvolenMouseDevice",
// "TarvolenKeyboardDevice", "Voice6533Control", "MagicControl".
std::span<const DeviceControlEntry> DeviceControlTable();
// A new control for one of DeviceControlTable's names (case-insensitive), else nullptr.
ui::CControlUI* CreateDeviceControl(std::string_view className);

}  // namespace devices
