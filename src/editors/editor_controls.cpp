#include "editors/editor_controls.h"

#include "editors/hand_img_buttons.h"
#include "editors/key_set_control.h"
#include "editors/light_control.h"
#include "editors/macro_control.h"
#include "editors/profile_panel.h"
#include "editors/shoot_control.h"
#include "ui/control_factory.h"

namespace editors {

void RegisterEditorControls(ui::CControlFactory& factory) {
  factory.RegistControl("CKeySetControlUI", CreateKeySetControl);
  factory.RegistControl("KeySetControl", CreateKeySetControl);
  factory.RegistControl("CMacroControlUI", CreateMacroControl);
  factory.RegistControl("MacroControl", CreateMacroControl);
  factory.RegistControl("CShootControlUI", CreateShootControl);
  factory.RegistControl("ShootControl", CreateShootControl);
  factory.RegistControl("CLightControlUI", CreateLightControl);
  factory.RegistControl("LightControl", CreateLightControl);
  factory.RegistControl("CHandImgButtonUI", CreateHandImgButton);
  factory.RegistControl("HandImgButton", CreateHandImgButton);
  factory.RegistControl("CHandImgSelectButtonUI", CreateHandImgSelectButton);
  factory.RegistControl("HandImgSelectButton", CreateHandImgSelectButton);
  factory.RegistControl("DeviceProfileUI", CreateDeviceProfile);
  factory.RegistControl("CDeviceProfileUI", CreateDeviceProfile);
}

}  // namespace editors
