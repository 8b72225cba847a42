// The recoil editor built from its real layout in a headless window, on pattern files in a temp
// folder with the program's default patterns: bullet selection, what reaches the gun file and
// when, reset, import and export.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "data/data_paths.h"
#include "data/recoil_store.h"
#include "devices/devices_fixture.h"
#include "editors/editor_controls.h"
#include "editors/hand_img_buttons.h"
#include "editors/shoot_control.h"
#include "support/temp_folder.h"
#include "ui/button.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

using editors::CShootControlUI;

// Roots of the skin folder and the program's default pattern files.
const std::string kSkin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";
const std::string kDefaults = std::string(PELKA_SOURCE_DIR) + "/resources/DefaultData/";

// A window built from the generated skin that also records every notification as "type:sender"
// before passing it on, so tests can count entering, clicking and leaving.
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
    // dynamic_cast returns null when the named control is of another type.
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }
  void Notify(ui::TNotifyUI& msg) override {
    // A notification without a sender is recorded with an empty name.
    seen.push_back(msg.sType + ":" + (msg.pSender ? msg.pSender->GetName() : ""));
    WindowImplBase::Notify(msg);
  }
  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(seen.begin(), seen.end(), entry));
  }

  std::vector<std::string> seen;  // "type:sender"

 private:
  std::string file_;
};

// Reads a whole file in binary mode, so gun files can be compared byte for byte.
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
    // The values 11 and 13 are the x and delay that the first test expects in the edits.
    data::RecoilStore(user_, kDefaults).WriteBullet(0, 0, {false, 11, false, 12, 13});
    // InitPanel is called through the devices::IRecoilPanel base, with the user folder and the
    // defaults folder.
    devices::IRecoilPanel* link = panel_;
    link->InitPanel(user_, kDefaults);
  }
  void TearDown() override {
    if (window_ && ui::IsWindow(window_->GetHWND())) window_->DestroyWindow();
  }
  std::string Text(const std::string& name) { return window_->Find(name)->GetText(); }
  // Moves carry no button and every other kind is the left button; RunPending dispatches the input
  // before the next check.
  void Mouse(ui::MouseInput::Kind kind, ui::Point pt) {
    ui::MouseInput input;
    input.kind = kind;
    input.button = kind == ui::MouseInput::Kind::kMove ? ui::MouseInput::Button::kNone
                                                       : ui::MouseInput::Button::kLeft;
    input.pt = pt;
    backend_.SendMouse(window_->GetNativeId(), input);
    backend_.RunPending();
  }
  std::string GunFile(int gun) { return FileText(user_ + data::RecoilFileName(gun)); }

  ui::headless::HeadlessBackend backend_;
  testing_support::TempFolder folder_;
  // folder_ is declared before user_, so it is constructed first and its path exists when user_ is
  // built from it.
  std::string user_ = folder_.path() + "/user/";
  std::unique_ptr<RecoilWindow> window_;
  CShootControlUI* panel_ = nullptr;
};

TEST_F(ShootControlTest, BindsItsLayoutShowsTheFirstBulletAndCreatesOnlyMissingFiles) {
  EXPECT_TRUE(panel_->IsBound());
  EXPECT_EQ(panel_->CurrentGun(), 0);
  // The bullet index is shown counting from 1, so bullet 0 shows "1"; x is 11 and delay 13 from
  // the bullet written in SetUp.
  EXPECT_EQ(Text("bullet_select_index"), "1");
  EXPECT_EQ(Text("bullet_x_eidt"), "11");
  EXPECT_EQ(Text("bullet_delay_eidt"), "13");
  EXPECT_EQ(Text("bullet_x_check"), "Move right");
  // Guns 1 to 3 were missing and equal the defaults byte for byte, while gun 0 keeps the user's
  // own bullet.
  for (int g = 1; g < 4; ++g) EXPECT_EQ(GunFile(g), FileText(kDefaults + data::RecoilFileName(g)));
  EXPECT_NE(GunFile(0), FileText(kDefaults + data::RecoilFileName(0)));
}

TEST_F(ShootControlTest, BulletSelectionStaysWithinThirtyBullets) {
  // Bullets run from 0 to 29 and are shown as 1 to 30: previous at 0 and next at 29 change
  // nothing.
  panel_->SelectPreviousBullet();
  EXPECT_EQ(Text("bullet_select_index"), "1");
  panel_->SelectBullet(29);
  panel_->SelectNextBullet();
  EXPECT_EQ(panel_->CurrentBullet(), 29);
  EXPECT_EQ(Text("bullet_select_index"), "30");
  // Only the option button of the current bullet is selected.
  EXPECT_TRUE(window_->Find<ui::COptionUI>("bullet_op_29")->IsSelected());
  EXPECT_FALSE(window_->Find<ui::COptionUI>("bullet_op_0")->IsSelected());
}

TEST_F(ShootControlTest, TypingChangesNothingUntilTheEditIsSaved) {
  panel_->SelectGun(1);
  panel_->SelectBullet(4);
  const std::string before = GunFile(1);
  // All 30 bullets of gun 1 are read before the edit, so the check after saving can show that only
  // bullet 4 changed.
  const data::RecoilStore store(user_, kDefaults);
  std::vector<std::optional<data::Bullet>> bullets;
  for (int b = 0; b < 30; ++b) bullets.push_back(store.ReadBullet(1, b));
  window_->Find("bullet_y_eidt")->SetText("42");
  auto* yCheck = window_->Find<ui::COptionUI>("bullet_y_check");
  // The option is selected in code, so the caption is updated by calling UpdateDirectionCaption
  // directly.
  yCheck->Selected(true, false);
  panel_->UpdateDirectionCaption(yCheck);
  EXPECT_EQ(Text("bullet_y_check"), "Move up");
  EXPECT_EQ(GunFile(1), before);

  // SaveBullet writes the edits to the current gun and bullet: y becomes 42, and yDown comes from
  // the selected y option.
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
  // An empty file, an empty Events list, text that is not JSON and an event without its fields are
  // all refused, and gun 0's file stays as it was.
  for (const Case& c : {Case{""}, Case{"{\"Events\": []}"}, Case{"not json"},
                        Case{"{\"Events\": [{\"Action\": \"down\"}]}"}}) {
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(panel_->ImportGun(bad), editors::ImportResult::kNotAPattern) << c.text;
    EXPECT_EQ(GunFile(0), before);
  }
  // Importing gun 3's default file into the current gun 0 copies it byte for byte.
  EXPECT_EQ(panel_->ImportGun(kDefaults + data::RecoilFileName(3)), editors::ImportResult::kDone);
  EXPECT_EQ(GunFile(0), FileText(kDefaults + data::RecoilFileName(3)));

  const std::string exported = folder_.path() + "/out.shoot";
  // Export writes the current gun's file unchanged to the given path.
  ASSERT_TRUE(panel_->ExportGun(exported));
  EXPECT_EQ(FileText(exported), GunFile(0));
}

// The gun picture is wider than the panel: a drag pans it, and panning back stops at its left
// edge with the width shown unchanged. Entering and leaving the picture is reported.
TEST_F(ShootControlTest, GunPictureIsPannedByDraggingWithinItsEdges) {
  using Kind = ui::MouseInput::Kind;
  // The 1200x60 picture is shown through a source rectangle as wide as the control, starting at 0.
  auto* picture = window_->Find<editors::CHandImgSelectButtonUI>("shoot_gun_image_0");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetCursor(), ui::CursorShape::kSizeWE);
  const ui::Rect at = picture->GetPos();
  const int width = at.Width();
  ASSERT_GT(width, 0);
  EXPECT_EQ(picture->GetPictureSize(), (ui::Size{1200, 60}));
  ASSERT_LT(width, 1200);
  EXPECT_EQ(picture->GetSource(), (ui::Rect{0, 0, width, 60}));
  EXPECT_EQ(picture->GetShownImage(),
            "file='shoot/gun_0.png' source='0,0," + std::to_string(width) + ",60'");

  const ui::Point middle{at.left + width / 2, at.top + 30};
  Mouse(Kind::kMove, middle);
  EXPECT_EQ(window_->Count("msenter:shoot_gun_image_0"), 1);
  Mouse(Kind::kDown, middle);
  // Dragging 100 px left moves the source 100 px right; going back to 60 px left gives 60.
  Mouse(Kind::kMove, {middle.x - 100, middle.y});
  EXPECT_EQ(picture->GetSource(), (ui::Rect{100, 0, width + 100, 60}));
  Mouse(Kind::kMove, {middle.x - 60, middle.y});
  EXPECT_EQ(picture->GetSource(), (ui::Rect{60, 0, width + 60, 60}));
  // Back past the left edge: the source stops at 0 and keeps its width.
  Mouse(Kind::kMove, {middle.x + 150, middle.y});
  EXPECT_EQ(picture->GetSource(), (ui::Rect{0, 0, width, 60}));
  Mouse(Kind::kMove, {middle.x - 40, middle.y});
  Mouse(Kind::kUp, {middle.x - 40, middle.y});
  EXPECT_EQ(picture->GetSource(), (ui::Rect{190, 0, width + 190, 60}));
  EXPECT_EQ(picture->GetShownImage(), "file='shoot/gun_0.png' source='190,0," +
                                          std::to_string(width + 190) + ",60'");
  // Moving without a button pressed pans nothing.
  Mouse(Kind::kMove, {middle.x - 140, middle.y});
  EXPECT_EQ(picture->GetSource().left, 190);
  Mouse(Kind::kMove, {at.left + 5, at.bottom + 40});
  EXPECT_EQ(window_->Count("msleave:shoot_gun_image_0"), 1);

  // The cursor names a layout may give; an unknown one leaves the cursor as it was.
  EXPECT_EQ(editors::CursorByName("SizeNS"), ui::CursorShape::kSizeNS);
  // An unknown cursor name leaves kSizeWE in place.
  picture->SetAttribute("cursor", "bogus");
  EXPECT_EQ(picture->GetCursor(), ui::CursorShape::kSizeWE);
}

// The bullet steps are buttons with their arrow painted over the button picture; they click and
// report the mouse entering and leaving them.
TEST_F(ShootControlTest, BulletStepButtonsPaintTheirArrowAndClick) {
  using Kind = ui::MouseInput::Kind;
  auto* next = window_->Find<editors::CHandImgButtonUI>("bullet_selected_next");
  ASSERT_NE(next, nullptr);
  ASSERT_NE(window_->Find<editors::CHandImgButtonUI>("bullet_selected_prev"), nullptr);
  pagetest::RecordingRender render;
  // The recording render collects the images painted: the button picture first, then the arrow.
  next->PaintStatusImage(render);
  ASSERT_EQ(render.images.size(), 2u);
  EXPECT_NE(render.images[0].path.find("btn_ghost.png"), std::string::npos);
  EXPECT_NE(render.images[1].path.find("arrow_next.png"), std::string::npos);

  const ui::Rect at = next->GetPos();
  const ui::Point inside{at.left + at.Width() / 2, at.top + at.Height() / 2};
  // Enter, press and release inside, then leave: one enter, one click and one leave are counted.
  Mouse(Kind::kMove, inside);
  Mouse(Kind::kDown, inside);
  Mouse(Kind::kUp, inside);
  Mouse(Kind::kMove, {at.right + 200, at.bottom + 100});
  EXPECT_EQ(window_->Count("msenter:bullet_selected_next"), 1);
  EXPECT_EQ(window_->Count("click:bullet_selected_next"), 1);
  EXPECT_EQ(window_->Count("msleave:bullet_selected_next"), 1);
  // A press that ends outside is no click.
  Mouse(Kind::kMove, inside);
  // A press inside released outside adds no click, so the count stays at one.
  Mouse(Kind::kDown, inside);
  Mouse(Kind::kMove, {at.right + 200, at.bottom + 100});
  Mouse(Kind::kUp, {at.right + 200, at.bottom + 100});
  EXPECT_EQ(window_->Count("click:bullet_selected_next"), 1);
}

}  // namespace
