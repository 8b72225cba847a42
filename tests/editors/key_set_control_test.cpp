// The key assignment editor built from its real layout (skin folder, English texts) in a
// headless window: the assignment its controls build, how an assignment is shown again, the
// categories each device kind offers, and key capture.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "data/assign_code.h"
#include "device/device_catalogue.h"
#include "devices/panel_links.h"
#include "editors/editor_controls.h"
#include "editors/key_set_control.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

using data::Assignment;
using editors::CKeySetControlUI;

const std::string kSkin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";

// A window holding the editor as a page does: the composite element built from its layout.
class EditorWindow : public ui::WindowImplBase {
 public:
  explicit EditorWindow(std::string file) : file_(std::move(file)) {}
  std::string GetWindowClassName() const override { return "EditorWnd"; }
  std::string GetSkinFile() override { return file_; }
  ui::CControlUI* CreateControl(std::string_view className) override {
    if (!ui::EqualsNoCase(className, "KeySetControlUI")) return nullptr;
    ui::CDialogBuilder builder;
    return builder.Create("XML/CustomControlXML/KeySetControl.xml", this);
  }
  ui::CControlUI* Find(const std::string& name) { return m_pm.FindControl(name); }

 private:
  std::string file_;
};

class KeySetControlTest : public ::testing::Test {
 public:
  void SetUp() override {
    ui::CPaintManagerUI::SetResourcePath(kSkin);
    editors::RegisterEditorControls(*ui::CControlFactory::GetInstance());
    ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml");
    const std::string file = folder / "window.xml";
    std::ofstream(file) << R"(<?xml version="1.0" encoding="utf-8"?>
      <Window size="560,200"><KeySetControlUI name="KeySetControlItem"/></Window>)";
    window = std::make_unique<EditorWindow>(file);
    ASSERT_NE(window->Create(ui::kNullWindow, "t", ui::kWsVisible, 0, 0, 0, 560, 200), ui::kNullWindow);
    backend.RunPending();
    panel = dynamic_cast<CKeySetControlUI*>(window->Find("KeySetControlItem"));
    ASSERT_NE(panel, nullptr);
    // The page's initialisation, as the device page does it through its link.
    devices::IKeyAssignPanel* link = panel;
    link->InitPanel(device::kTypeMouse, window->GetHWND());
    link->FillMacroList({"Build order", "Reload"});
  }
  void TearDown() override {
    if (window && ui::IsWindow(window->GetHWND())) window->DestroyWindow();
  }

  ui::CComboUI* Combo(const std::string& name) { return dynamic_cast<ui::CComboUI*>(window->Find(name)); }
  std::string Text(const std::string& name) { return window->Find(name)->GetText(); }
  void SetText(const std::string& name, const std::string& text) { window->Find(name)->SetText(text); }
  void Choose(const std::string& name, int item) { ASSERT_TRUE(Combo(name)->SelectItem(item, false, false)); }
  // The category item with that number (user data), as the user picks it.
  void ChooseCategory(int category) {
    ui::CComboUI* combo = Combo("keyset_function_combo");
    for (int i = 0; i < combo->GetCount(); ++i) {
      if (combo->GetItemAt(i)->GetUserData() == std::to_string(category)) {
        Choose("keyset_function_combo", i);
        panel->OnCategoryChosen();
        return;
      }
    }
    FAIL() << "no category " << category;
  }
  Assignment Build() { return panel->BuildAssignment().current; }
  void Load(Assignment current, Assignment defaults = {}) {
    data::KeyEntry key;
    key.index = 7;
    key.current = current;
    key.defaults = defaults;
    panel->LoadKey(key);
  }
  bool EditorShown() { return window->Find("keyset_layout")->IsVisible(); }

  ui::headless::HeadlessBackend backend;
  testing_support::TempFolder folder;
  std::unique_ptr<EditorWindow> window;
  CKeySetControlUI* panel = nullptr;
};

// Each category's fields build their code; loading that code shows the same fields again.
TEST_F(KeySetControlTest, FieldsBuildTheCodeAndTheCodeShowsTheFieldsAgain) {
  struct Case {
    const char* what;
    int category;
    std::function<void(KeySetControlTest&)> fill;
    Assignment expected;
    std::function<void(KeySetControlTest&)> check;
  };
  const Case cases[] = {
      {"wheel down 3, delay 1, speed 2", 3,
       [](KeySetControlTest& t) {
         t.Choose("keyset_mousewheel_combo", 1);
         t.SetText("keyset_mousewheel_num_edit", "3");
         t.SetText("keyset_mousewheel_delay_edit", "1");
         t.SetText("keyset_mousewheel_speed_edit", "2");
       },
       {0x12, 0x12, 0xFD},
       [](KeySetControlTest& t) {
         EXPECT_EQ(t.Text("keyset_mousewheel_num_edit"), "3");
         EXPECT_EQ(t.Combo("keyset_mousewheel_combo")->GetCurSel(), 1);
       }},
      {"swing right 200 times is cut to 72", 2,
       [](KeySetControlTest& t) {
         t.Choose("keyset_mouseswing_combo", 1);
         t.SetText("keyset_mouseswing_num_edit", "200");
         t.SetText("keyset_mouseswing_delay_edit", "4");
         t.SetText("keyset_mouseswing_speed_edit", "5");
       },
       {0x11, 0x45, 0xC8},
       [](KeySetControlTest& t) {
         EXPECT_EQ(t.Text("keyset_mouseswing_num_edit"), "72");
         EXPECT_EQ(t.Text("keyset_mouseswing_delay_edit"), "4");
         EXPECT_EQ(t.Combo("keyset_mouseswing_combo")->GetCurSel(), 1);
       }},
      {"rapid fire, interval cut to a byte, text that is no number counts 0", 5,
       [](KeySetControlTest& t) {
         t.SetText("keyset_mousefire_interval_edit", "300");
         t.SetText("keyset_mousefire_num_edit", "x2");
       },
       {0x14, 44, 0},
       [](KeySetControlTest& t) { EXPECT_EQ(t.Text("keyset_mousefire_interval_edit"), "44"); }},
      {"mouse button: the table row of the list position", 1,
       [](KeySetControlTest& t) { t.Choose("keyset_mousekey_combo", 2); },  // right
       {0x10, 0x02, 0x00},
       [](KeySetControlTest& t) { EXPECT_EQ(t.Combo("keyset_mousekey_combo")->GetCurSel(), 2); }},
      {"media", 7, [](KeySetControlTest& t) { t.Choose("keyset_media_combo", 1); }, {0x30, 0xCD, 0x00},
       [](KeySetControlTest& t) { EXPECT_EQ(t.Combo("keyset_media_combo")->GetCurSel(), 1); }},
      {"DPI on a mouse", 4, [](KeySetControlTest& t) { t.Choose("keyset_mousedpi_combo", 2); }, {0x13, 3, 0},
       [](KeySetControlTest& t) { EXPECT_EQ(t.Combo("keyset_mousedpi_combo")->GetCurSel(), 2); }},
      {"macro repeated a fixed number of times", 9,
       [](KeySetControlTest& t) {
         t.Choose("keyset_macro_combo", 1);
         t.Choose("keyset_macro_over_combo", editors::kRepeatFixedCount);
         t.SetText("keyset_macro_cycle_edit", "5");
       },
       {0x71, 1, 5},
       [](KeySetControlTest& t) {
         EXPECT_EQ(t.Combo("keyset_macro_combo")->GetCurSel(), 1);
         EXPECT_EQ(t.Combo("keyset_macro_over_combo")->GetCurSel(), editors::kRepeatFixedCount);
         EXPECT_TRUE(t.window->Find("keyset_macro_cycle_layout")->IsVisible());
       }},
      {"gun key", 10, [](KeySetControlTest& t) { t.Choose("keyset_gunkey_combo", 3); }, {0x72, 3, 0},
       [](KeySetControlTest& t) { EXPECT_EQ(t.Combo("keyset_gunkey_combo")->GetCurSel(), 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load({0x10, 0x01, 0x00});
    ChooseCategory(c.category);
    c.fill(*this);
    EXPECT_EQ(Build(), c.expected);
    EXPECT_EQ(panel->Key().current, c.expected);
    Load({0x10, 0x01, 0x00});
    Load(c.expected);
    EXPECT_TRUE(EditorShown());
    EXPECT_EQ(panel->SelectedCategory(), c.category);
    c.check(*this);
  }
}

TEST_F(KeySetControlTest, MacroModesAndMacrosMissingFromTheList) {
  // A fixed count shown, then another mode chosen: a plain macro with that mode.
  Load({0x71, 1, 9});
  Choose("keyset_macro_over_combo", 2);
  panel->OnRepeatModeChosen();
  EXPECT_FALSE(window->Find("keyset_macro_cycle_layout")->IsVisible());
  EXPECT_EQ(Build(), (Assignment{0x70, 1, 2}));
  // A macro number beyond the list shows empty macro lists and builds nothing new.
  Load({0x70, 2, 0});
  EXPECT_EQ(Combo("keyset_macro_combo")->GetCurSel(), -1);
  EXPECT_EQ(Combo("keyset_macro_over_combo")->GetCurSel(), -1);
  EXPECT_EQ(Build(), (Assignment{0x70, 2, 0}));
  // The list follows the library.
  panel->RemoveMacroName(0);
  panel->AddMacroName("Sprint");
  panel->RenameMacroName(1, "Dash");
  EXPECT_EQ(Combo("keyset_macro_combo")->GetCount(), 2);
  EXPECT_EQ(Combo("keyset_macro_combo")->GetItemAt(0)->GetText(), "Reload");
  EXPECT_EQ(Combo("keyset_macro_combo")->GetItemAt(1)->GetText(), "Dash");
}

TEST_F(KeySetControlTest, KeyboardPagesOfferNeitherDpiNorGunKeys) {
  // On the mouse both are offered.
  Load({0x13, 1, 0});
  EXPECT_TRUE(EditorShown());
  Load({0x72, 0, 0});
  EXPECT_TRUE(EditorShown());
  panel->InitPanel(device::kTypeKeyboard, window->GetHWND());
  EXPECT_FALSE(EditorShown());
  Load({0x20, 0, 0x04});
  EXPECT_TRUE(EditorShown());
  Load({0x13, 1, 0});
  EXPECT_FALSE(EditorShown());
  Load({0x72, 0, 0});
  EXPECT_FALSE(EditorShown());
  // Types without a category (no function, the FN key) hide the editor as well.
  Load({0xA0, 0x01, 0});
  EXPECT_FALSE(EditorShown());
}

TEST_F(KeySetControlTest, KeyboardKeysShowTheirModifierAndKeyName) {
  Load({0x20, 0x10, 0x04});  // right Ctrl + A
  EXPECT_EQ(panel->GetModifier(), 1);
  EXPECT_EQ(Text("keyset_keyboard_text_edit"), "A");
  EXPECT_EQ(Build(), (Assignment{0x20, 0x01, 0x04}));  // the left-hand bit is built
  Load({0x20, 0x00, 0x04});
  EXPECT_EQ(panel->GetModifier(), 0);
  // A usage no key has: no modifier, no key text, and the key becomes "no key".
  Load({0x20, 0x00, 0xF0});
  EXPECT_EQ(panel->GetModifier(), -1);
  EXPECT_EQ(Text("keyset_keyboard_text_edit"), "");
  EXPECT_EQ(panel->Key().current, (Assignment{0x20, 0, 0}));
  // Choosing the keyboard category starts empty.
  Load({0x20, 0x02, 0x06});
  ChooseCategory(editors::kCategoryKeyboard);
  EXPECT_EQ(panel->GetModifier(), -1);
  EXPECT_EQ(Build(), (Assignment{0x20, 0, 0}));
}

TEST_F(KeySetControlTest, CapturedKeysBuildKeyboardAssignments) {
  Load({0x10, 0x01, 0x00});
  ChooseCategory(editors::kCategoryKeyboard);
  // Right Ctrl (0x1D with the extended flag) selects the Ctrl option and builds p1 0x01.
  ASSERT_TRUE(panel->OnCapturedKey(0x1D, true));
  EXPECT_EQ(panel->GetModifier(), 1);
  EXPECT_EQ(panel->Key().current, (Assignment{0x20, 0x01, 0x00}));
  // A key while Ctrl is selected keeps it.
  ASSERT_TRUE(panel->OnCapturedKey(0x2E, false));  // C
  EXPECT_EQ(Text("keyset_keyboard_text_edit"), "C");
  EXPECT_EQ(Build(), (Assignment{0x20, 0x01, 0x06}));
  // With no modifier option selected a key selects option 0.
  ChooseCategory(editors::kCategoryKeyboard);
  ASSERT_TRUE(panel->OnCapturedKey(0x1C, true));  // keypad Enter, not Enter
  EXPECT_EQ(panel->GetModifier(), 0);
  EXPECT_EQ(Build(), (Assignment{0x20, 0x00, 0x58}));
  // Keys the capture table lacks are not taken.
  EXPECT_FALSE(panel->OnCapturedKey(0x7F, false));
  EXPECT_EQ(panel->Key().current, (Assignment{0x20, 0x00, 0x58}));
}

TEST_F(KeySetControlTest, DefaultShowsTheFactoryCodeAndDroppingAnEditReturnsToTheKeptOne) {
  Load({0x30, 0xCD, 0x00}, {0x20, 0x00, 0x3A});
  ChooseCategory(editors::kCategoryMedia);
  Choose("keyset_media_combo", 7);
  const Assignment edited = Build();
  EXPECT_EQ(edited, (Assignment{0x30, 0xE2, 0x00}));
  EXPECT_TRUE(panel->DropEdit());
  EXPECT_EQ(panel->Key().current, (Assignment{0x30, 0xCD, 0x00}));
  EXPECT_EQ(Combo("keyset_media_combo")->GetCurSel(), 1);
  EXPECT_FALSE(panel->DropEdit());
  // A kept edit is what Cancel returns to afterwards.
  Choose("keyset_media_combo", 7);
  Build();
  panel->KeepEdit();
  EXPECT_FALSE(panel->DropEdit());
  panel->ShowDefault();
  EXPECT_EQ(panel->SelectedCategory(), editors::kCategoryKeyboard);
  EXPECT_EQ(Text("keyset_keyboard_text_edit"), "F1");
  EXPECT_EQ(Build(), (Assignment{0x20, 0x00, 0x3A}));
}

}  // namespace
