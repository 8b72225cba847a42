// The colour window on the headless backend with the program's skin: its memory file (first run,
// a damaged file, choices remembered between openings), the colour fields' rules, the collected
// slots, and the modal round trip that answers the chosen colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "data/color_options.h"
#include "plat/json_file.h"
#include "shell/color_select_wnd.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

const std::string kSkin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";
const std::string kDefaultCopy =
    std::string(PELKA_SOURCE_DIR) + "/resources/DefaultData/color_option_info.config";

class ColorSelectWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::CPaintManagerUI::SetResourcePath(kSkin);
    ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadResource("res.xml"));
    ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml"));
    memory = folder / "color_option_info.config";
  }
  void TearDown() override { Close(); }

  // Opens the window (not modally) with the start colour.
  shell::CColorSelectWnd& Open(ui::Color start) {
    Close();
    window = std::make_unique<shell::CColorSelectWnd>(start, false, memory, kDefaultCopy);
    EXPECT_NE(window->Create(ui::kNullWindow, "PalletDialog", ui::kWsVisible, 0, 0, 0, 800, 572),
              ui::kNullWindow);
    backend.RunPending();
    return *window;
  }
  void Close() {
    if (window && ui::IsWindow(window->GetHWND())) window->DestroyWindow();
    backend.RunPending();
    window.reset();
  }
  ui::CControlUI* Find(const std::string& name) { return window->PaintManager().FindControl(name); }
  std::string Text(const std::string& name) { return Find(name)->GetText(); }

  ui::headless::HeadlessBackend backend;
  testing_support::TempFolder folder;
  std::string memory;
  std::unique_ptr<shell::CColorSelectWnd> window;
};

TEST_F(ColorSelectWndTest, FirstRunCopiesTheDefaultsAndShowsTheStartColour) {
  Open(0x00123456);
  EXPECT_EQ(plat::ReadJsonFile(memory), plat::ReadJsonFile(kDefaultCopy));
  EXPECT_EQ(Text("color_edit_r"), "18");
  EXPECT_EQ(Text("color_edit_g"), "52");
  EXPECT_EQ(Text("color_edit_b"), "86");
  EXPECT_EQ(Find("color_show_btn")->GetBkColor(), 0xFF123456u);
  EXPECT_EQ(Find("color_option_1")->GetBkColor(), 0xFFFF8000u);
  // Seven colours are not offered.
  EXPECT_FALSE(Find("7color")->IsEnabled());
  EXPECT_FALSE(Find("7color_layout")->IsVisible());
}

TEST_F(ColorSelectWndTest, DamagedOrForeignMemoryIsReplacedByTheDefaults) {
  for (const char* content : {"{\"coloroptioninfo\": [", "[1, 2, 3]", "{\"other\": {}}", ""}) {
    std::ofstream(memory, std::ios::trunc) << content;
    Open(0);
    EXPECT_EQ(plat::ReadJsonFile(memory), plat::ReadJsonFile(kDefaultCopy)) << content;
    EXPECT_EQ(Find("color_option_0")->GetBkColor(), 0xFFFF0000u) << content;
  }
}

TEST_F(ColorSelectWndTest, FieldsFollowTheLimitsAndChoicesAreRemembered) {
  Open(0x00804020);
  // Typing 300 gives 255 and shows it; an empty field is 0; the other component stays.
  ASSERT_EQ(ui::actions::SetTextAndLeave(Find("color_edit_b"), "300"), ui::actions::Result::kOk);
  EXPECT_EQ(Text("color_edit_b"), "255");
  ASSERT_EQ(ui::actions::SetTextAndLeave(Find("color_edit_g"), ""), ui::actions::Result::kOk);
  EXPECT_EQ(Text("color_edit_g"), "0");
  EXPECT_EQ(Text("color_edit_r"), "128");
  EXPECT_EQ(window->CurrentColor(), 0xFF8000FFu);
  // The typed colour went into the selected collected slot (0) and the file.
  EXPECT_EQ(Find("collect_color_option_0")->GetBkColor(), 0xFF8000FFu);

  // A preset: its colour everywhere, and it also fills the selected collected slot 3.
  ASSERT_EQ(ui::actions::Click(Find("collect_color_option_3")), ui::actions::Result::kOk);
  ASSERT_EQ(ui::actions::Click(Find("color_option_4")), ui::actions::Result::kOk);
  EXPECT_EQ(window->CurrentColor(), 0xFF00FF00u);
  EXPECT_EQ(Text("color_edit_g"), "255");
  EXPECT_EQ(Find("collect_color_option_3")->GetUserData(), "1");

  // Opened again: the presets and collected colours as they were left.
  Open(0);
  data::ColorOptions stored;
  ASSERT_TRUE(data::ParseColorOptions(plat::ReadJsonFile(memory), &stored));
  EXPECT_EQ(stored.presetIndex, 4);
  EXPECT_EQ(stored.collectedIndex, 3);
  EXPECT_TRUE(stored.collectedFilled[0]);
  EXPECT_EQ(stored.collected[0], 0xFF8000FFu);
  EXPECT_EQ(stored.collected[3], 0xFF00FF00u);
  EXPECT_TRUE(dynamic_cast<ui::COptionUI*>(Find("color_option_4"))->IsSelected());
  // Choosing a filled slot takes its colour.
  ASSERT_EQ(ui::actions::Click(Find("collect_color_option_0")), ui::actions::Result::kOk);
  EXPECT_EQ(window->CurrentColor(), 0xFF8000FFu);
  EXPECT_EQ(Text("color_edit_b"), "255");
}

TEST_F(ColorSelectWndTest, ModalRoundTripAnswersThePaletteColourOnlyAfterOk) {
  testing_support::ScopedEnv dataHome("XDG_DATA_HOME", folder.path());
  for (const bool ok : {true, false}) {
    bool acted = false;
    backend.SetIdleHook([&] {
      for (ui::CWindowWnd* open : ui::ProgramWindows()) {
        auto* colors = dynamic_cast<shell::CColorSelectWnd*>(open);
        if (acted || colors == nullptr || open->IsBeingDestroyed()) continue;
        acted = true;
        EXPECT_TRUE(colors->IsModal());
        ui::actions::Click(colors->PaintManager().FindControl("color_option_8"));
        ui::actions::Click(colors->PaintManager().FindControl(ok ? "okbtn" : "closebtn"));
      }
    });
    const std::optional<ui::Color> answer = shell::OpenColorWindow(ui::kNullWindow, 96, 0, false);
    backend.SetIdleHook(nullptr);
    EXPECT_TRUE(acted);
    if (ok) {
      ASSERT_TRUE(answer.has_value());
      EXPECT_EQ(*answer, 0xFF0000FFu);
    } else {
      EXPECT_FALSE(answer.has_value());
    }
  }
}

}  // namespace
