// The lighting panel built from its real layout (skin folder, English texts) in a headless
// window: the colour field rules, the layout rules per kind and mode, and showing a record.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "data/profile_records.h"
#include "editors/editor_controls.h"
#include "editors/light_control.h"
#include "editors/light_layout.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

using editors::CLightControlUI;
using editors::ColorComponent;

const std::string kSkin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";

// A window whose whole skin is the generated window.xml; the only custom tag in it is built by
// CreateControl below, so the panel comes from its real layout file.
class PanelWindow : public ui::WindowImplBase {
 public:
  explicit PanelWindow(std::string file) : file_(std::move(file)) {}
  std::string GetWindowClassName() const override { return "LightPanelWnd"; }
  std::string GetSkinFile() override { return file_; }
  ui::CControlUI* CreateControl(std::string_view className) override {
    // The class name is matched without regard to case, and every other unknown class gets
    // nullptr, leaving that tag to the builder.
    if (!ui::EqualsNoCase(className, "LightSetControlUI")) return nullptr;
    ui::CDialogBuilder builder;
    return builder.Create("XML/CustomControlXML/LightControl.xml", this);
  }
  // Looks a control up by name through the window's paint manager; the helpers below call methods
  // on the result directly.
  ui::CControlUI* Find(const std::string& name) { return m_pm.FindControl(name); }

 private:
  std::string file_;
};

class LightControlTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The resource path and the editor control registration come before Create, so that the
    // builder can find LightControl.xml and make the editor's own control classes while it reads
    // the skin.
    ui::CPaintManagerUI::SetResourcePath(kSkin);
    editors::RegisterEditorControls(*ui::CControlFactory::GetInstance());
    ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml");
    const std::string file = folder / "window.xml";
    // The skin holds a single LightSetControlUI named LightControlItem at 968x198, which is the
    // name SetUp later casts to CLightControlUI.
    std::ofstream(file) << R"(<?xml version="1.0" encoding="utf-8"?>
      <Window size="968,198"><LightSetControlUI name="LightControlItem"/></Window>)";
    window = std::make_unique<PanelWindow>(file);
    ASSERT_NE(window->Create(ui::kNullWindow, "t", ui::kWsVisible, 0, 0, 0, 968, 198), ui::kNullWindow);
    // Handles the work the backend queued while creating the window, so that the layout exists
    // before any control is looked up.
    backend.RunPending();
    // dynamic_cast yields null if the tag produced something other than CLightControlUI, and the
    // ASSERT then stops the test before any use.
    panel = dynamic_cast<CLightControlUI*>(window->Find("LightControlItem"));
    ASSERT_NE(panel, nullptr);
  }
  void TearDown() override {
    // The window is destroyed only while its native handle is still valid.
    if (window && ui::IsWindow(window->GetHWND())) window->DestroyWindow();
  }
  // A kind with a mode list of `count` entries (every one shown).
  void Fill(int kind, int count) {
    // The kind is set before the modes are filled, so the mode list and the layout rules that
    // SelectMode applies belong to that kind.
    panel->SetDeviceKind(kind);
    std::vector<std::string> names;
    // Mode names follow the pattern light_reserved_<i>_text; with count 3 they are
    // light_reserved_0_text to light_reserved_2_text.
    for (int i = 0; i < count; ++i) names.push_back("light_reserved_" + std::to_string(i) + "_text");
    panel->FillModes(names, std::vector<bool>(names.size(), true), 4, 4);
  }
  bool Shown(const std::string& name) { return window->Find(name)->IsVisible(); }
  bool Enabled(const std::string& name) { return window->Find(name)->IsEnabled(); }

  // Members are destroyed in reverse order, so the panel pointer and the window go before the
  // temporary folder and the backend.
  ui::headless::HeadlessBackend backend;
  testing_support::TempFolder folder;
  std::unique_ptr<PanelWindow> window;
  CLightControlUI* panel = nullptr;
};

// ColorComponentFromText returns the value clamped to 0..255 and writes the text the field should
// show, or "" when the typed text stays: "300" gives 255 and "255", "abc" gives 0 and "0", and
// "12x" gives 12 and keeps "12x".
TEST(ColorFieldRules, ValuesAndWhatTheFieldShowsAfterwards) {
  struct Case {
    const char* typed;
    uint8_t value;
    const char* shown;  // "" = the text stays as typed
  } cases[] = {
      {"0", 0, ""},       {"17", 17, ""},     {"255", 255, ""},       {"256", 255, "255"},
      {"300", 255, "255"}, {"99999999999", 255, "255"}, {"", 0, "0"}, {"abc", 0, "0"},
      {"12x", 12, ""},
  };
  for (const Case& c : cases) {
    // The preset "stale" shows that the function always writes the shown text, even when it writes
    // the empty string.
    std::string shown = "stale";
    EXPECT_EQ(editors::ColorComponentFromText(c.typed, &shown), c.value) << c.typed;
    EXPECT_EQ(shown, c.shown) << c.typed;
  }
}

TEST_F(LightControlTest, ColorFieldLeavingTheFocusLimitsAndShowsTheValue) {
  // TakeColorField reads one edit, returns its clamped value and writes the correction back: G
  // "300" becomes 255, B "" becomes 0, and R "40" stays as typed.
  window->Find("deng_edit_G")->SetText("300");
  window->Find("deng_edit_B")->SetText("");
  window->Find("deng_edit_R")->SetText("40");
  EXPECT_EQ(panel->TakeColorField(ColorComponent::kGreen), 255);
  EXPECT_EQ(window->Find("deng_edit_G")->GetText(), "255");
  EXPECT_EQ(panel->TakeColorField(ColorComponent::kBlue), 0);
  EXPECT_EQ(window->Find("deng_edit_B")->GetText(), "0");
  EXPECT_EQ(panel->TakeColorField(ColorComponent::kRed), 40);
  EXPECT_EQ(window->Find("deng_edit_R")->GetText(), "40");
}

TEST_F(LightControlTest, ShowLightInfoFillsEveryControl) {
  Fill(editors::kLightKindKeyboard, 46);
  data::LightInfoRecord light;
  light.SelectItem = 19;
  light.Light = 3;
  light.Speed = 1;
  light.Fx = 0;
  // MultiColor 1 turns on the seven-colour option, which GetSevenColor reports; Fx 0 selects
  // deng_FXR_check.
  light.MultiColor = 1;
  // 0x12, 0x34 and 0x56 are 18, 52 and 86, so the R and B edits show "18" and "86" in decimal.
  light.Red = 0x12;
  light.Green = 0x34;
  light.Blue = 0x56;
  panel->ShowLightInfo(light);
  EXPECT_EQ(panel->GetMode(), 19);
  EXPECT_EQ(panel->GetBrightness(), 3);
  EXPECT_EQ(panel->GetSpeed(), 1);
  EXPECT_TRUE(panel->GetSevenColor());
  EXPECT_EQ(window->Find("deng_edit_R")->GetText(), "18");
  EXPECT_EQ(window->Find("deng_edit_B")->GetText(), "86");
  // The palette keeps hue, saturation and value: the colour comes back within one step.
  const ui::Color palette = panel->GetPaletteColor();
  for (int shift : {0, 8, 16}) {
    // Shifts 0, 8 and 16 compare the blue, green and red bytes of 0x123456 with the palette's,
    // each within 2 to allow for rounding in the hue conversion.
    EXPECT_NEAR(static_cast<int>((palette >> shift) & 0xFF), static_cast<int>((0x123456u >> shift) & 0xFF), 2);
  }
  // The colour button gets the exact colour with 0xFF in the top byte.
  EXPECT_EQ(window->Find("deng_colordp_btn")->GetBkColor(), 0xFF123456u);
  EXPECT_TRUE(dynamic_cast<ui::COptionUI*>(window->Find("deng_FXR_check"))->IsSelected());
  EXPECT_TRUE(Shown("deng_fx_layout"));
  // GetTextRaw returns the untranslated text key, not the English string.
  EXPECT_EQ(window->Find("deng_FXL_check")->GetTextRaw(), "light_set_down_to_up_text");
  // A colour the user picks clears the seven-colour option.
  panel->ShowChosenColor(1, 2, 3);
  EXPECT_FALSE(panel->GetSevenColor());
  EXPECT_EQ(window->Find("deng_edit_G")->GetText(), "2");
}

TEST_F(LightControlTest, KeyboardModesSwitchTheirGroups) {
  Fill(editors::kLightKindKeyboard, 46);
  // Mode 29 shows the audio group and switches the colour tab to page 1, and the speed group is
  // hidden.
  panel->SelectMode(29);
  EXPECT_TRUE(Shown("light_combo_AudiomodeSelectLayout"));
  EXPECT_EQ(dynamic_cast<ui::CTabLayoutUI*>(window->Find("light_color_tablayout"))->GetCurSel(), 1);
  EXPECT_FALSE(Shown("deng_speed_layout"));
  // Mode 45 hides the audio group, shows its own group, disables the colour layout and puts the
  // colour tab back on page 0.
  panel->SelectMode(45);
  EXPECT_TRUE(Shown("light_combo_ZZCCmodeSelectLayout"));
  EXPECT_FALSE(Shown("light_combo_AudiomodeSelectLayout"));
  EXPECT_FALSE(Enabled("light_color_layout"));
  EXPECT_EQ(dynamic_cast<ui::CTabLayoutUI*>(window->Find("light_color_tablayout"))->GetCurSel(), 0);
  // Each SelectMode sets up the layout again: mode 21 hides the ZZCC group and re-enables the
  // colour layout that mode 45 disabled.
  panel->SelectMode(21);
  EXPECT_TRUE(Shown("lightcustom_layout"));
  EXPECT_FALSE(Shown("light_combo_ZZCCmodeSelectLayout"));
  EXPECT_TRUE(Enabled("light_color_layout"));
  // Mode 28 disables both the brightness and the colour layout, and mode 1 brings back brightness,
  // the seven-colour option and the effect group.
  panel->SelectMode(28);
  EXPECT_FALSE(Enabled("deng_light_layout"));
  EXPECT_FALSE(Enabled("deng_color_layout"));
  panel->SelectMode(1);
  EXPECT_TRUE(Enabled("deng_light_layout"));
  EXPECT_TRUE(Enabled("deng_7color_check"));
  EXPECT_TRUE(Shown("deng_fx_layout"));
}

TEST_F(LightControlTest, SameModeButtonFollowsTheFlagOnlyInSynchronisableModes) {
  Fill(editors::kLightKindMouse, 10);
  // The button needs both the flag and a mode that allows it: mode 0 keeps it hidden, mode 2 shows
  // it, and clearing the flag hides it without selecting the mode again.
  panel->SetSameModeFlag(true);
  panel->SelectMode(0);
  EXPECT_FALSE(Shown("deng_same_mode"));
  panel->SelectMode(2);
  EXPECT_TRUE(Shown("deng_same_mode"));
  panel->SetSameModeFlag(false);
  EXPECT_FALSE(Shown("deng_same_mode"));
}

// LightLayoutFor is checked on its own, without a window: each case gives a kind, a mode and the
// same-mode flag, with the expected brightness, palette, speed and same-mode values.
TEST(LightLayoutRules, TableRowsPerKind) {
  using editors::LightLayoutFor;
  struct Case {
    int kind, mode;
    bool flag;
    bool bright, palette, speedEnabled, sameShown;
  } cases[] = {
      {editors::kLightKindMouse, 3, true, true, true, false, true},
      {editors::kLightKindMouse, 7, true, true, false, true, false},
      {editors::kLightKindMouse, 9, true, false, false, false, true},
      {editors::kLightKindMousePad, 8, true, false, false, false, true},
      {editors::kLightKindHeadset, 0, true, true, true, true, false},
      {editors::kLightKindHeadset, 5, true, false, false, false, false},
      {editors::kLightKindKeyboard, 40, true, true, false, true, true},
      {editors::kLightKindKeyboard, 40, false, true, false, true, false},
      {editors::kLightKindKeyboard, 33, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    const editors::LightLayout l = LightLayoutFor(c.kind, c.mode, c.flag);
    EXPECT_EQ(l.brightEnabled, c.bright) << c.kind << "/" << c.mode;
    EXPECT_EQ(l.paletteEnabled, c.palette) << c.kind << "/" << c.mode;
    EXPECT_EQ(l.speedEnabled, c.speedEnabled) << c.kind << "/" << c.mode;
    EXPECT_EQ(l.sameModeShown, c.sameShown) << c.kind << "/" << c.mode;
  }
  // Other kinds get no rules: nothing changes.
  EXPECT_FALSE(LightLayoutFor(6, 2, true).brightEnabled.has_value());
}

}  // namespace
