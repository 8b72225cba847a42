// Every layout shipped in the skin folder builds without unknown attributes or bad values, so a
// typo in a layout shows up here instead of as a control that silently looks wrong.
#include <filesystem>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// Stands in for the program's own classes: takes every attribute and holds children, so the
// toolkit classes inside custom ones are still checked.
class AnyControl : public ui::CContainerUI {
 public:
  bool SetAttribute(std::string_view name, std::string_view value) override {
    CContainerUI::SetAttribute(name, value);
    return true;
  }
};

class AnyClass : public ui::IDialogBuilderCallback {
 public:
  ui::CControlUI* CreateControl(std::string_view className) override {
    if (ui::EqualsNoCase(className, "Menu")) return new ui::CVerticalLayoutUI();
    return new AnyControl();
  }
};

TEST(SkinLayouts, BuildWithoutProblems) {
  ui::headless::HeadlessBackend backend;
  std::filesystem::path skin = std::filesystem::path(PELKA_SOURCE_DIR) / "resources/skin";
  ui::CPaintManagerUI::SetResourcePath(skin.string());
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(skin)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
    std::string name = entry.path().filename().string();
    if (name == "res.xml" || name.rfind("lan_", 0) == 0) continue;
    ui::CPaintManagerUI pm;
    ui::CDialogBuilder builder;
    AnyClass callback;
    std::string relative = std::filesystem::relative(entry.path(), skin).string();
    ui::CControlUI* root = builder.Create(relative, &callback, &pm);
    EXPECT_NE(root, nullptr) << relative;
    EXPECT_EQ(builder.GetProblemCount(), 0) << builder.GetDiagnostics();
    delete root;
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace ui_test
