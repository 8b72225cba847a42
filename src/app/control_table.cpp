/*
 * Makes the program's custom control classes known to the UI toolkit in two ways.
 * RegisterControlClasses adds creators to the toolkit's shared control factory. CreateMainControl
 * serves as the main window's builder callback and looks a class name up in a fixed table. A table
 * row either creates a control directly, builds a layout file into a control tree, or, with
 * neither, yields nullptr.
 */
#include "app/control_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "devices/device_controls.h"
#include "editors/custom_controls.h"
#include "editors/editor_controls.h"
#include "editors/hand_img_buttons.h"
#include "editors/key_set_control.h"
#include "editors/shoot_control.h"
#include "editors/light_control.h"
#include "shell/device_option.h"
#include "shell/update_list_item.h"
#include "ui/control_factory.h"
#include "ui/dialog_builder.h"

namespace app {
namespace {

ui::CControlUI* CreateDeviceOption() {
  return new shell::CDeviceOptionUI();
}

// The array size must equal the number of rows, so adding a row means raising it. Rows with both
// create and layoutFile null make CreateMainControl return nullptr for that name.
constexpr std::array<MainControlEntry, 26> kMainControls = {{
    {"CircleProgress", editors::CreateCircleProgress, nullptr},
    {"SelectPanel", devices::CreateSelectPanel, nullptr},
    {"DeviceKeyButton", devices::CreateDeviceKeyButton, nullptr},
    {"HandImgButton", editors::CreateHandImgButton, nullptr},
    {"AudioRecord", editors::CreateAudioRecord, nullptr},
    {"HandImgSelectButton", editors::CreateHandImgSelectButton, nullptr},
    {"RedioMacroButton", editors::CreateRedioMacroButton, nullptr},
    {"ComboEditContainerElement", editors::CreateComboEditContainerElement, nullptr},
    {"TarvolenMousePadDevice", devices::CreateMousePadDevice, nullptr},
    {"TarvolenZU6533Device", devices::CreateZU6533Device, nullptr},
    {"TarvolenMouseDevice", devices::CreateMouseDevice, nullptr},
    {"TarvolenKeyboardDevice", devices::CreateKeyboardDevice, nullptr},
    {"DeviceProfile", nullptr, nullptr},
    {"LightControl", editors::CreateLightControl, nullptr},
    {"MagicControl", nullptr, nullptr},
    {"Voice6533Control", nullptr, nullptr},
    {"KeySetControl", editors::CreateKeySetControl, nullptr},
    {"ShootControl", editors::CreateShootControl, nullptr},
    {"DeviceProfileUI", nullptr, "XML\\CustomControlXML\\DeviceProfile.xml"},
    {"LightSetControlUI", nullptr, "XML\\CustomControlXML\\LightControl.xml"},
    {"Voice6533SetControlUI", nullptr, "XML\\CustomControlXML\\Voice6533Control.xml"},
    {"MagicSetControlUI", nullptr, "XML\\CustomControlXML\\MagicControl.xml"},
    {"KeySetControlUI", nullptr, "XML\\CustomControlXML\\KeySetControl.xml"},
    {"MacroSetControlUI", nullptr, "XML\\CustomControlXML\\MacroControl.xml"},
    {"ShootKeySetControlUI", nullptr, "XML\\CustomControlXML\\ShootControl.xml"},
    {"VirtualSetControlUI", nullptr, "XML\\CustomControlXML\\VirtualSet.xml"},
}};

// Compares byte by byte after tolower, so "keysetcontrol" matches "KeySetControl". The unsigned
// char cast keeps tolower defined for bytes above 127. Strings of different lengths fail before
// any comparison.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::span<const MainControlEntry> MainControlTable() {
  return kMainControls;
}

ui::CControlUI* CreateMainControl(std::string_view className,
                                  ui::IDialogBuilderCallback* callback) {
  // The scan stops at the first row whose name matches. A name that matches no row falls through
  // to nullptr.
  for (const MainControlEntry& entry : kMainControls) {
    if (!EqualNoCase(className, entry.className)) continue;
    // A row with a creator never reaches its layout file.
    if (entry.create != nullptr) return entry.create();
    if (entry.layoutFile == nullptr) return nullptr;
    std::string file(entry.layoutFile);
    // Backslash separators become forward slashes: "XML\\CustomControlXML\\LightControl.xml"
    // becomes "XML/CustomControlXML/LightControl.xml".
    std::replace(file.begin(), file.end(), '\\', '/');
    ui::CDialogBuilder builder;
    // The same callback is passed on, so custom classes named inside the layout are also resolved
    // through this table.
    return builder.Create(file, callback);
  }
  return nullptr;
}

void RegisterControlClasses() {
  ui::CControlFactory* factory = ui::CControlFactory::GetInstance();
  // Each module registers its own classes into the one factory instance.
  devices::RegisterDeviceControls(*factory);
  editors::RegisterEditorControls(*factory);
  shell::RegisterUpdateRow(*factory);
  // Registering under both names lets either spelling reach the same creator.
  factory->RegistControl("CDeviceOptionUI", CreateDeviceOption);
  // Layouts name the class without the "C" and "UI" around it.
  factory->RegistControl("DeviceOption", CreateDeviceOption);
}

}  // namespace app
