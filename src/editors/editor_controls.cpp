/*
 * Registers each editor control's creation function with the toolkit's control factory under two
 * names, its "C...UI" class name and its shorter layout tag, so a layout may use either and get
 * the same control. The larger controls are registered one pair at a time. The small display
 * controls come from a table of class name, tag and function, which a loop registers in the same
 * two ways.
 */
#include "editors/editor_controls.h"

#include "editors/custom_controls.h"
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
  // The small display controls, by class name and by layout tag.
  struct Display {
    const char* classType;
    const char* tag;
    ui::CControlUI* (*create)();
  };
  // Seven entries, each giving two registrations; for example "CChartViewUI" and "ChartView" both
  // map to CreateChartView. The cloud share item's tag keeps its "UI" ending as written.
  static constexpr Display kDisplays[] = {
      {"CCircleProgressUI", "CircleProgress", CreateCircleProgress},
      {"CAudioRecordUI", "AudioRecord", CreateAudioRecord},
      {"CRedioMacroButtonUI", "RedioMacroButton", CreateRedioMacroButton},
      {"CChartViewUI", "ChartView", CreateChartView},
      {"CWndUI", "Wnd", CreateWnd},
      {"CComboEditContainerElementUI", "ComboEditContainerElement",
       CreateComboEditContainerElement},
      {"CCloudShareListItemUI", "CloudShareListItemUI", CreateCloudShareListItem},
  };
  for (const Display& display : kDisplays) {
    factory.RegistControl(display.classType, display.create);
    factory.RegistControl(display.tag, display.create);
  }
}

}  // namespace editors
