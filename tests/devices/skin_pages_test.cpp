// The program's own page layouts build into the device classes and bind their key pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "device/device_catalogue.h"
#include "devices/device_controls.h"
#include "devices/device_key_button.h"
#include "devices/device_object.h"
#include "devices/select_panel.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

// Hands every class name the builder meets to devices::CreateDeviceControl, so the page layout's
// tags become the device classes registered below.
class BuilderCallback : public ui::IDialogBuilderCallback {
 public:
  ui::CControlUI* CreateControl(std::string_view className) override {
    return devices::CreateDeviceControl(className);
  }
};

TEST(SkinPages, EveryPageRowBuildsItsDeviceClassAndBindsItsKeys) {
  const std::string skin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";
  // The test skips rather than fails when the skin has no device page layouts.
  if (!std::filesystem::exists(skin + "XML/DeviceXml")) GTEST_SKIP() << "no page layouts yet";
  ui::headless::HeadlessBackend backend;
  ui::CPaintManagerUI::SetResourcePath(skin);
  devices::RegisterDeviceControls(*ui::CControlFactory::GetInstance());
  // Indexed by row: catalogue row i is expected to build classes[i].
  const char* classes[] = {"TarvolenMouseDevice", "TarvolenKeyboardDevice",
                           "TarvolenMousePadDevice", "TarvolenZU6533Device"};

  for (int row = 0; row < device::kOptionRowCount; ++row) {
    const device::DevicePageEntry* page = device::PageRow(row);
    ASSERT_NE(page, nullptr);
    SCOPED_TRACE(page->pageLayout);
    BuilderCallback callback;
    ui::CDialogBuilder builder;
    // The builder returns the root control, which the unique_ptr then holds; the callback only has
    // to outlive this call.
    std::unique_ptr<ui::CControlUI> built(builder.Create(page->pageLayout, &callback));
    auto* device = dynamic_cast<devices::CTarvolenUSBDevice*>(built.get());
    // On failure the builder's diagnostics are printed, which show why the root is not a device
    // class.
    ASSERT_NE(device, nullptr) << builder.GetDiagnostics();
    EXPECT_EQ(device->GetClass(), classes[row]);

    // The path and both counts are set before InitPage, which binds the key and light buttons the
    // page can hold.
    device->SetLayoutPath(page->pageLayout);
    device->SetKeyCount(page->keyCount);
    device->SetLedCount(page->ledCount);
    device->InitPage();

    // Every key and light index the page can hold has its button on the picture.
    int keys = 0, lights = 0;
    // Only bound slots count: each non-null button adds one.
    for (int i = 0; i < device->KeyButtonSlots(); ++i) keys += device->KeyButton(i) != nullptr;
    for (int i = 0; i < device->LightButtonSlots(); ++i) lights += device->LightButton(i) != nullptr;
    // A page without a select panel has no key picture, so it must bind neither kind of button.
    if (device->GetSelectPanel()) {
      EXPECT_EQ(keys, page->keyCount);
      EXPECT_EQ(lights, page->ledCount);
    } else {
      EXPECT_EQ(keys + lights, 0);
    }
  }
}

}  // namespace
