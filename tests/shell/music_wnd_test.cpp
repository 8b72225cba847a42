// The audio-lighting window on the headless backend with the program's skin: what it shows of the
// style it is given, editing a style (option, sliders, names with their defaults), and that OK
// hands the edited copy back while the close button hands back nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "shell/music_wnd.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/slider.h"
#include "ui/ui.h"
#include "ui/user_actions.h"

namespace {

const std::string kSkin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";

class OwnerWindow : public ui::WindowImplBase {
 public:
  explicit OwnerWindow(std::string file) : file_(std::move(file)) {}
  std::string GetWindowClassName() const override { return "OwnerWnd"; }
  std::string GetSkinFile() override { return file_; }

 private:
  std::string file_;
};

shell::CMusicWnd* OpenMusicWindow() {
  for (ui::CWindowWnd* window : ui::ProgramWindows()) {
    if (window->GetWindowClassName() == "MusicWnd" && !window->IsBeingDestroyed()) {
      return dynamic_cast<shell::CMusicWnd*>(window);
    }
  }
  return nullptr;
}

class MusicWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::CPaintManagerUI::SetResourcePath(kSkin);
    ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadResource("res.xml"));
    const std::string file = folder / "owner.xml";
    std::ofstream(file) << R"(<?xml version="1.0" encoding="utf-8"?><Window size="1000,640"><Control/></Window>)";
    owner = std::make_unique<OwnerWindow>(file);
    ASSERT_NE(owner->Create(ui::kNullWindow, "owner", ui::kWsVisible, 0, 100, 50, 1000, 640), ui::kNullWindow);
    backend.RunPending();
    style.index = 2;
    style.names = {"A", "B", "C", "D"};
    style.levels = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 0}}};
  }
  void TearDown() override {
    backend.SetIdleHook(nullptr);
    if (owner && ui::IsWindow(owner->GetHWND())) owner->DestroyWindow();
  }

  // Opens the window on `edited` and lets `act` work in it once it is up.
  int Show(shell::AudioStyle* edited, const std::function<void(shell::CMusicWnd&)>& act) {
    bool acted = false;
    backend.SetIdleHook([&] {
      shell::CMusicWnd* window = OpenMusicWindow();
      if (acted || window == nullptr) return;
      acted = true;
      act(*window);
    });
    const int result = shell::ShowMusicWnd(owner->GetHWND(), 96, edited);
    backend.SetIdleHook(nullptr);
    EXPECT_TRUE(acted);
    return result;
  }

  ui::headless::HeadlessBackend backend;
  testing_support::TempFolder folder;
  std::unique_ptr<OwnerWindow> owner;
  shell::AudioStyle style;
};

ui::CControlUI* Find(shell::CMusicWnd& w, const char* name) { return w.PaintManager().FindControl(name); }
int SliderValue(shell::CMusicWnd& w, const char* name) {
  return dynamic_cast<ui::CSliderUI*>(Find(w, name))->GetValue();
}

TEST_F(MusicWndTest, EditingAStyleAndClosingWithOk) {
  shell::AudioStyle edited = style;
  const int result = Show(&edited, [&](shell::CMusicWnd& w) {
    // The chosen style's option and levels, the four names, the 0-9 range.
    EXPECT_TRUE(dynamic_cast<ui::COptionUI*>(Find(w, "audio_select_tab3"))->IsSelected());
    EXPECT_EQ(SliderValue(w, "audio_r_slider"), 7);
    EXPECT_EQ(SliderValue(w, "audio_b_slider"), 9);
    EXPECT_EQ(dynamic_cast<ui::CSliderUI*>(Find(w, "audio_g_slider"))->GetMaxValue(), 9);
    EXPECT_EQ(Find(w, "audio_edit_name4")->GetTextRaw(), "D");
    // Style 2 (option 2): its levels show; moving green changes style 2 only.
    ui::actions::Click(Find(w, "audio_select_tab2"));
    EXPECT_EQ(SliderValue(w, "audio_r_slider"), 4);
    ui::actions::SetSliderValue(Find(w, "audio_g_slider"), 0);
    // An emptied name is given back its default when the field is left.
    ui::actions::SetTextAndLeave(Find(w, "audio_edit_name3"), "");
    EXPECT_EQ(Find(w, "audio_edit_name3")->GetTextRaw(), "第三组");
    ui::actions::SetTextAndLeave(Find(w, "audio_edit_name1"), "Bass");
    ui::actions::Click(Find(w, "okbtn"));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(edited.index, 1);
  EXPECT_EQ(edited.levels[1], (std::array<uint8_t, 3>{4, 0, 6}));
  EXPECT_EQ(edited.levels[2], style.levels[2]);
  EXPECT_EQ(edited.names[0], "Bass");
  EXPECT_EQ(edited.names[2], "第三组");
}

TEST_F(MusicWndTest, CloseButtonHandsBackNothing) {
  shell::AudioStyle edited = style;
  const int result = Show(&edited, [&](shell::CMusicWnd& w) {
    ui::actions::SetSliderValue(Find(w, "audio_r_slider"), 0);
    ui::actions::Click(Find(w, "closebtn"));
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(edited, style);
}

}  // namespace
