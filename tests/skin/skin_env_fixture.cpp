// Every test of this program runs with Qt's offscreen platform and one QApplication, and with the
// program's control classes registered, as the program does at start-up.
#include <gtest/gtest.h>

#include <cstdlib>

#include "devices/device_controls.h"
#include "editors/editor_controls.h"
#include "ui/control_factory.h"
#include "ui/qt/qt_loop.h"

namespace {

class SkinEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::qt::EnsureApplication();
    devices::RegisterDeviceControls(*ui::CControlFactory::GetInstance());
    editors::RegisterEditorControls(*ui::CControlFactory::GetInstance());
  }
};

[[maybe_unused]] ::testing::Environment* const kSkinEnvironment =
    ::testing::AddGlobalTestEnvironment(new SkinEnvironment);

}  // namespace
