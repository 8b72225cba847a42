// Layout files, language files and image descriptions from untrusted bytes: the builder, the
// language reader and the image description parser must reject or build, never crash, and the
// built tree must survive a layout pass and destruction.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plat/debug_log.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

class FuzzCallback : public ui::IDialogBuilderCallback {
 public:
  ui::CControlUI* CreateControl(std::string_view className) override {
    // A custom class the way windows add them: a known base under another name.
    if (ui::EqualsNoCase(className, "CustomPanel")) return new ui::CHorizontalLayoutUI();
    return nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ui::headless::HeadlessBackend* backend = [] {
    plat::SetDebugSink([](std::string_view) {});  // diagnostics are expected; keep output quiet
    return new ui::headless::HeadlessBackend();
  }();
  if (size < 1) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      ui::CPaintManagerUI pm;
      FuzzCallback callback;
      ui::CDialogBuilder builder;
      ui::CControlUI* root = builder.CreateFromString(text, &callback, &pm, nullptr, "fuzz.xml");
      if (root) {
        pm.AttachDialog(root);
        pm.SetClientSize({320, 200});
        pm.UpdateLayout();
        pm.SetDPI(144);
        pm.UpdateLayout();
      }
      break;
    }
    case 1: {
      ui::CResourceManager* rm = ui::CResourceManager::GetInstance();
      if (rm->LoadLanguageFromString(text, "fuzz-lang.xml")) {
        for (const std::string& key : rm->TextKeys()) (void)rm->GetText(key);
      }
      rm->Release();
      break;
    }
    default: {
      ui::ImageDescription description;
      ui::CRenderEngine::ParseImageString(text, &description);
      ui::CControlUI control;
      control.ApplyAttributeList(text);
      break;
    }
  }
  backend->RunPending();
  return 0;
}
