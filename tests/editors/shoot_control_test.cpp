// The recoil editor built from its real layout in a headless window, on pattern files in a temp
// folder with the program's default patterns: bullet selection, what reaches the gun file and
// when, reset, import and export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "data/data_paths.h"
#include "data/recoil_store.h"
#include "editors/editor_controls.h"
#include "editors/shoot_control.h"
#include "support/temp_folder.h"
#include "ui/button.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

using editors::CShootControlUI;

const std::string kSkin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";
const std::string kDefaults = std::string(PELKA_SOURCE_DIR) + "/resources/DefaultData/";

class RecoilWindow : public ui::WindowImplBase {
 public:
  explicit RecoilWindow(std::string file) : file_(std::move(file)) {}
  std::string GetWindowClassName() const override { return "RecoilWnd"; }
  std::string GetSkinFile() override { return file_; }
  ui::CControlUI* CreateControl(std::string_view className) override {
    if (!ui::EqualsNoCase(className, "ShootKeySetControlUI")) return nullptr;
    ui::CDialogBuilder builder;
    return builder.Create("XML/CustomControlXML/ShootControl.xml", this);
  }
  template <typename T = ui::CControlUI>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }

 private:
  std::string file_;
};

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ShootControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::CPaintManagerUI::SetResourcePath(kSkin);
    editors::RegisterEditorControls(*ui::CControlFactory::GetInstance());
    ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml");
    const std::string file = folder_.path() + "/window.xml";
    std::ofstream(file) << R"(<?xml version="1.0" encoding="utf-8"?>
      <Window size="660,450"><ShootKeySetControlUI name="ShootControlItem"/></Window>)";
    window_ = std::make_unique<RecoilWindow>(file);
    ASSERT_NE(window_->Create(ui::kNullWindow, "t", ui::kWsVisible, 0, 0, 0, 660, 450),
              ui::kNullWindow);
    backend_.RunPending();
    panel_ = window_->Find<CShootControlUI>("ShootControlItem");
    ASSERT_NE(panel_, nullptr);
    // Gun 2's file is missing, gun 0's is the user's own: only the missing one is created.
    std::filesystem::create_directories(user_);
    std::filesystem::copy_file(kDefaults + "ShootData_0.Shoot", user_ + "ShootData_0.Shoot");
    data::RecoilStore(user_, kDefaults).WriteBullet(0, 0, {false, 11, false, 12, 13});
    devices::IRecoilPanel* link = panel_;
    link->InitPanel(user_, kDefaults);
  }
  void TearDown() override {
    if (window_ && ui::IsWindow(window_->GetHWND())) window_->DestroyWindow();
  }
  std::string Text(const std::string& name) { return window_->Find(name)->GetText(); }
  std::string GunFile(int gun) { return FileText(user_ + data::RecoilFileName(gun)); }

  ui::headless::HeadlessBackend backend_;
  testing_support::TempFolder folder_;
  std::string user_ = folder_.path() + "/user/";
  std::unique_ptr<RecoilWindow> window_;
  CShootControlUI* panel_ = nullptr;
};

TEST_F(ShootControlTest, BindsItsLayoutShowsTheFirstBulletAndCreatesOnlyMissingFiles) {
  EXPECT_TRUE(panel_->IsBound());
  EXPECT_EQ(panel_->CurrentGun(), 0);
  EXPECT_EQ(Text("bullet_select_index"), "1");
  EXPECT_EQ(Text("bullet_x_eidt"), "11");
  EXPECT_EQ(Text("bullet_delay_eidt"), "13");
  EXPECT_EQ(Text("bullet_x_check"), "Move right");
  for (int g = 1; g < 4; ++g) EXPECT_EQ(GunFile(g), FileText(kDefaults + data::RecoilFileName(g)));
  EXPECT_NE(GunFile(0), FileText(kDefaults + data::RecoilFileName(0)));
}

TEST_F(ShootControlTest, BulletSelectionStaysWithinThirtyBullets) {
  panel_->SelectPreviousBullet();
  EXPECT_EQ(Text("bullet_select_index"), "1");
  panel_->SelectBullet(29);
  panel_->SelectNextBullet();
  EXPECT_EQ(panel_->CurrentBullet(), 29);
  EXPECT_EQ(Text("bullet_select_index"), "30");
  EXPECT_TRUE(window_->Find<ui::COptionUI>("bullet_op_29")->IsSelected());
  EXPECT_FALSE(window_->Find<ui::COptionUI>("bullet_op_0")->IsSelected());
}

TEST_F(ShootControlTest, TypingChangesNothingUntilTheEditIsSaved) {
  panel_->SelectGun(1);
  panel_->SelectBullet(4);
  const std::string before = GunFile(1);
  const data::RecoilStore store(user_, kDefaults);
  std::vector<std::optional<data::Bullet>> bullets;
  for (int b = 0; b < 30; ++b) bullets.push_back(store.ReadBullet(1, b));
  window_->Find("bullet_y_eidt")->SetText("42");
  auto* yCheck = window_->Find<ui::COptionUI>("bullet_y_check");
  yCheck->Selected(true, false);
  panel_->UpdateDirectionCaption(yCheck);
  EXPECT_EQ(Text("bullet_y_check"), "Move up");
  EXPECT_EQ(GunFile(1), before);

  ASSERT_TRUE(panel_->SaveBullet());  // what leaving the edit does
  const std::optional<data::Bullet> saved = store.ReadBullet(1, 4);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->y, 42);
  EXPECT_TRUE(saved->yDown);
  // Only bullet 4 changed.
  for (int b = 0; b < 30; ++b) {
    if (b == 4) continue;
    EXPECT_EQ(store.ReadBullet(1, b), bullets[static_cast<size_t>(b)]) << b;
  }

  // Reset brings the default pattern back and shows it.
  ASSERT_TRUE(panel_->ResetGun());
  EXPECT_EQ(GunFile(1), FileText(kDefaults + data::RecoilFileName(1)));
  EXPECT_EQ(Text("bullet_y_eidt"),
            std::to_string(data::RecoilStore(kDefaults, kDefaults).ReadBullet(1, 4)->y));
}

TEST_F(ShootControlTest, ImportRefusesWhatIsNotAPatternAndExportCopiesTheFile) {
  const std::string before = GunFile(0);
  struct Case {
    const char* text;
  };
  const std::string bad = folder_.path() + "/bad.shoot";
  for (const Case& c : {Case{""}, Case{"{\"Events\": []}"}, Case{"not json"},
                        Case{"{\"Events\": [{\"Action\": \"down\"}]}"}}) {
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(panel_->ImportGun(bad), editors::ImportResult::kNotAPattern) << c.text;
    EXPECT_EQ(GunFile(0), before);
  }
  EXPECT_EQ(panel_->ImportGun(kDefaults + data::RecoilFileName(3)), editors::ImportResult::kDone);
  EXPECT_EQ(GunFile(0), FileText(kDefaults + data::RecoilFileName(3)));

  const std::string exported = folder_.path() + "/out.shoot";
  ASSERT_TRUE(panel_->ExportGun(exported));
  EXPECT_EQ(FileText(exported), GunFile(0));
}

}  // namespace
