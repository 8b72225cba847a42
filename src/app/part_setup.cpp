#include "app/part_setup.h"

#include "app/main_wnd.h"

namespace app {

void InstallMainWindowParts(CMainWnd& wnd) {
  // One line per subsystem as it joins the program, for example
  //   wnd.SetPart(MainPart::kKeyAssign, std::make_shared<KeyAssignPart>());
  //   wnd.SetEventInterfaces(std::make_shared<DeviceListeners>());
  // Until then its notifications and messages reach no handler.
  (void)wnd;
}

}  // namespace app
