// The skin: every layout builds with the toolkit and the program's own classes without a
// complaint, carries the control names the code looks up with the classes it expects, names only
// texts and pictures that exist, and renders (pictures left in the build folder for a look).
#include <gtest/gtest.h>

#include <QImage>

#include <pugixml.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "devices/device_controls.h"
#include "devices/device_key_button.h"
#include "devices/device_power_panel.h"
#include "shell/device_option.h"
#include "shell/color_select_wnd.h"
#include "shell/msg_wnd.h"
#include "ui/qt/qt_backend.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;

// Folder from which every layout, language file and picture in these tests is read.
// PELKA_SOURCE_DIR comes from the build.
const std::string kSkin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";

// Declared ahead because SkinCallback and CreateSkinControl call each other: an editor panel's
// layout is built with a SkinCallback, and the custom classes inside it come back here.
ui::CControlUI* CreateSkinControl(std::string_view className);

class SkinCallback : public ui::IDialogBuilderCallback {
 public:
  ui::CControlUI* CreateControl(std::string_view className) override { return CreateSkinControl(className); }
};

// The custom classes as the main window's builder callback creates them, and the editor panels
// built from their own layouts.
ui::CControlUI* CreateSkinControl(std::string_view className) {
  // Device controls are tried first. Only names they do not handle fall through to the panels and
  // the shell classes below.
  if (ui::CControlUI* control = devices::CreateDeviceControl(className)) return control;
  // Editor panels: the page's placeholder class and the layout the panel is built from.
  static constexpr std::pair<std::string_view, const char*> kPanels[] = {
      {"KeySetControlUI", "XML/CustomControlXML/KeySetControl.xml"},
      {"MacroSetControlUI", "XML/CustomControlXML/MacroControl.xml"},
      {"LightSetControlUI", "XML/CustomControlXML/LightControl.xml"},
      {"ShootKeySetControlUI", "XML/CustomControlXML/ShootControl.xml"},
  };
  // The class name is compared without regard to case. A match builds the panel's own layout with
  // a fresh builder and callback, so the custom classes nested inside it resolve the same way.
  for (const auto& [panelClass, layout] : kPanels) {
    if (!ui::EqualsNoCase(className, panelClass)) continue;
    SkinCallback callback;
    ui::CDialogBuilder builder;
    return builder.Create(layout, &callback);
  }
  if (ui::EqualsNoCase(className, "DeviceOption")) return new shell::CDeviceOptionUI();
  // The menu's root class gets a plain vertical layout to hold its items.
  if (ui::EqualsNoCase(className, "Menu")) return new ui::CVerticalLayoutUI();  // the menu window's body
  // For any other class name, nothing is created here.
  return nullptr;
}

class MainWindow : public ui::WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "MainWnd"; }
  // "XML_MAIN" is the same skin name that Build uses for the main layout test.
  std::string GetSkinFile() override { return "XML_MAIN"; }
  ui::CControlUI* CreateControl(std::string_view className) override { return CreateSkinControl(className); }
  // Looks a control up through the window's paint manager, which sees every control attached to
  // it, including device pages added after creation.
  ui::CControlUI* Find(const std::string& name) { return m_pm.FindControl(name); }
};

struct Page {
  const char* file;
  const char* rootClass;
  const char* picture;  // the page's SelectPanel
  // keys and lights give counts, and each test checks that numbering runs from 0 to count − 1.
  int keys;             // "key_N" buttons
  int lights;           // buttons with user data "light_N"
  int type;             // device type of its selector tab
  const char* kind;     // kind name shown on the tab
};
// The order matters to SkinRenderTest. The entry's index is the shownPage argument, and entry 0,
// the mouse, gets the battery status there.
const Page kPages[] = {
    {"XML/DeviceXml/mousedevice.xml", "TarvolenMouseDevice", "mouse_device_key_light", 11, 15, 2, "mouse"},
    {"XML/DeviceXml/keyboarddevice.xml", "TarvolenKeyboardDevice", "keyboard_device_key_light", 170, 170, 1, "keyboard"},
    {"XML/DeviceXml/mousepaddevice.xml", "TarvolenMousePadDevice", "mousepad_device_key_light", 0, 15, 3, "MousePad"},
    {"XML/DeviceXml/zu6533device.xml", "TarvolenZU6533Device", "zu6533_device_key_light", 0, 13, 7, "HD"},
};

// Collects every control under root, root first. The callback always returns nullptr, so the
// search never stops early and visits the whole tree.
std::vector<ui::CControlUI*> AllControls(ui::CControlUI* root) {
  std::vector<ui::CControlUI*> out;
  root->FindControl([&out](ui::CControlUI* c) -> ui::CControlUI* {
    out.push_back(c);
    return nullptr;
  }, ui::kFindAll | ui::kFindMeFirst);
  return out;
}

// Returns the first control with that name in AllControls order. Each call walks the whole tree
// again.
ui::CControlUI* Named(ui::CControlUI* root, const std::string& name) {
  for (ui::CControlUI* c : AllControls(root)) {
    if (c->GetName() == name) return c;
  }
  return nullptr;
}

// Number after a prefix ("key_17" → 17), or -1.
int Numbered(const std::string& text, const std::string& prefix) {
  // The text must be longer than the prefix and start with it. So "key_" and "light_3" give -1 for
  // the prefix "key_".
  if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::string digits = text.substr(prefix.size());
  // Anything other than digits after the prefix, such as "key_1a", gives -1.
  if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(digits);
}

class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets the Qt backend and a fresh message loop before any window or layout is made.
    ui::SetBackend(&backend_);
    ui::ResetMessageLoop();
    ui::CPaintManagerUI::SetResourcePath(kSkin);
    // Resources are released and res.xml loaded again, so a language loaded by an earlier test
    // does not leak into this one.
    ui::CResourceManager::GetInstance()->Release();
    ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadResource("res.xml"));
  }
  // The backend is a member of the fixture, so it is unset before the fixture and its backend go
  // away.
  void TearDown() override { ui::SetBackend(nullptr); }

  // Builds a layout into the manager; no problem may be reported.
  ui::CControlUI* Build(const std::string& file, ui::CPaintManagerUI* manager) {
    ui::CDialogBuilder builder;
    // Ownership of the root passes to the caller, and the tests keep it in a unique_ptr. The
    // manager given here must outlive that root.
    ui::CControlUI* root = builder.Create(file, &callback_, manager);
    EXPECT_NE(root, nullptr) << file;
    // Non-fatal checks, so the caller still gets the root and can list every problem. The
    // builder's own diagnostics say what went wrong.
    EXPECT_EQ(builder.GetProblemCount(), 0) << builder.GetDiagnostics();
    return root;
  }

  ui::qt::QtBackend backend_;
  SkinCallback callback_;
};

// ------------------------------------------------------------------------------------------------
// Names the code binds to

struct Binding {
  const char* name;
  const char* className;
};

// Each name must be found somewhere under root with exactly that class. An ASSERT inside this void
// helper ends only this call, at the first missing name, and the test goes on.
void ExpectBindings(ui::CControlUI* root, const std::string& file, std::initializer_list<Binding> bindings) {
  for (const Binding& b : bindings) {
    ui::CControlUI* control = Named(root, b.name);
    ASSERT_NE(control, nullptr) << file << ": " << b.name;
    EXPECT_EQ(control->GetClass(), b.className) << file << ": " << b.name;
  }
}

TEST_F(SkinTest, MainWindowSelectorTabAndPowerPanelCarryTheNamesTheCodeUses) {
  ui::CPaintManagerUI manager;
  std::unique_ptr<ui::CControlUI> main(Build("XML_MAIN", &manager));
  ASSERT_TRUE(main);
  // The layout asks for a 1000 × 640 window. The render tests get this size at 96 DPI and 1.5
  // times it at 144.
  EXPECT_EQ(manager.GetInitSize().cx, 1000);
  EXPECT_EQ(manager.GetInitSize().cy, 640);
  ExpectBindings(main.get(), "main.xml", {
      {"root", "VerticalLayout"}, {"closebtn", "Button"}, {"maxbtn", "Button"}, {"restorebtn", "Button"},
      {"minbtn", "Button"}, {"skinbtn", "Button"}, {"gamemodebtn", "Button"}, {"cloudbtn", "Button"},
      {"smarteyesbtn", "Button"}, {"setbtn", "Button"}, {"control_light_status", "Button"},
      {"device_select_layout", "HorizontalLayout"}, {"tab_header_device", "HorizontalLayout"},
      {"device_select_prev", "Button"}, {"device_select_next", "Button"}, {"device_switch", "TabLayout"},
      {"device_power_switch", "TabLayout"}, {"No_device_Link", "VerticalLayout"}, {"nodevice_ok_btn", "Button"},
      {"str_test", "Label"}, {"setting_progress", "Label"}});
  // The settings button carries the update mark the program clears.
  EXPECT_FALSE(Named(main.get(), "setbtn")->GetForeImage().empty());
  // The device tabs and pages are added by the program: the layouts start empty.
  EXPECT_EQ(static_cast<ui::CContainerUI*>(Named(main.get(), "device_select_layout"))->GetCount(), 0);
  EXPECT_EQ(static_cast<ui::CContainerUI*>(Named(main.get(), "device_switch"))->GetCount(), 0);
  EXPECT_EQ(static_cast<ui::CContainerUI*>(Named(main.get(), "device_power_switch"))->GetCount(), 0);

  std::unique_ptr<ui::CControlUI> tab(Build("XML/CustomControlXML/DeviceOption.xml", &manager));
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->GetClass(), "DeviceOption");
  ExpectBindings(tab.get(), "DeviceOption.xml",
                 {{"device_select", "Option"}, {"synchro_device_select", "Option"}, {"device_select_name", "Label"}});
  // Checked through the name label's mouse state.
  EXPECT_FALSE(Named(tab.get(), "device_select_name")->IsMouseEnabled()) << "the name lets clicks through to the tab";

  std::unique_ptr<ui::CControlUI> power(Build("XML/CustomControlXML/MpDevicePower.xml", &manager));
  ASSERT_TRUE(power);
  EXPECT_EQ(power->GetClass(), "MpDevicePower");
  ExpectBindings(power.get(), "MpDevicePower.xml", {
      {"device_power_Layout", "HorizontalLayout"}, {"device_power_value", "Label"}, {"device_wuxian_logo", "Control"},
      {"device_Power_progress", "Progress"}, {"device_power_status", "Control"}, {"device_phone_type", "Control"}});

  // The tray menu: the item the program knows by name, and the two commands it offers.
  ui::CPaintManagerUI menuManager;
  // The menu gets a paint manager of its own, as a separate window would have.
  std::unique_ptr<ui::CControlUI> menu(Build("menu.xml", &menuManager));
  ASSERT_TRUE(menu);
  ExpectBindings(menu.get(), "menu.xml",
                 {{"exit", "MenuElement"}, {"setwnd_menu", "MenuElement"}, {"about_menu", "MenuElement"}});
}

TEST_F(SkinTest, DevicePagesHoldTheirPictureKeysLedsAndPanels) {
  for (const Page& page : kPages) {
    SCOPED_TRACE(page.file);
    ui::CPaintManagerUI manager;
    std::unique_ptr<ui::CControlUI> root(Build(page.file, &manager));
    ASSERT_TRUE(root);
    // The root's class is the page class registered for that device kind.
    EXPECT_EQ(root->GetClass(), page.rootClass);

    // The picture is the page's first SelectPanel among its direct children.
    auto* container = static_cast<ui::CContainerUI*>(root.get());
    // Children are scanned in order, and the first SelectPanel wins.
    ui::CContainerUI* picture = nullptr;
    for (int i = 0; i < container->GetCount() && !picture; ++i) {
      if (container->GetItemAt(i)->GetClass() == "SelectPanel") picture = static_cast<ui::CContainerUI*>(container->GetItemAt(i));
    }
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetName(), page.picture);

    // Keys and LEDs are direct children of the picture: each key_N and light_N exactly once.
    std::map<int, int> keys, lights;
    for (int i = 0; i < picture->GetCount(); ++i) {
      ui::CControlUI* child = picture->GetItemAt(i);
      // Only DeviceKeyButton children count. A key is known by its name and a light by its user
      // data, so one button can be both.
      if (child->GetClass() != "DeviceKeyButton") continue;
      const int key = Numbered(child->GetName(), "key_");
      const int light = Numbered(child->GetUserData(), "light_");
      if (key >= 0) ++keys[key];
      if (light >= 0) ++lights[light];
      EXPECT_TRUE(child->IsFloat()) << child->GetName();
      // Hidden buttons may lie anywhere. Visible ones must fit inside the picture's float
      // rectangle, in picture coordinates from 0.
      if (child->IsOwnVisible()) {
        const ui::Rect pos = child->GetFloatPos();
        EXPECT_GE(pos.left, 0) << child->GetName();
        EXPECT_GE(pos.top, 0) << child->GetName();
        EXPECT_LE(pos.right, picture->GetFloatPos().Width()) << child->GetName();
        EXPECT_LE(pos.bottom, picture->GetFloatPos().Height()) << child->GetName();
      }
    }
    // The number of distinct values, each below the count and each seen once, pins the set down
    // exactly. For the keyboard, that is key_0 to key_169, each once.
    EXPECT_EQ(static_cast<int>(keys.size()), page.keys);
    EXPECT_EQ(static_cast<int>(lights.size()), page.lights);
    for (const auto& [n, count] : keys) {
      EXPECT_LT(n, page.keys);
      EXPECT_EQ(count, 1) << "key_" << n;
    }
    for (const auto& [n, count] : lights) {
      EXPECT_LT(n, page.lights);
      EXPECT_EQ(count, 1) << "light_" << n;
    }

    // Visible keys never overlap, so a click reaches exactly one.
    std::vector<std::pair<std::string, ui::Rect>> shown;
    // Hidden keys are left out, so a key the model does not have can share a place with one it
    // has.
    for (int i = 0; i < picture->GetCount(); ++i) {
      ui::CControlUI* child = picture->GetItemAt(i);
      if (child->IsOwnVisible() && child->GetClass() == "DeviceKeyButton") shown.emplace_back(child->GetName(), child->GetFloatPos());
    }
    // Every pair of visible keys is compared once.
    for (size_t a = 0; a < shown.size(); ++a) {
      for (size_t b = a + 1; b < shown.size(); ++b) {
        EXPECT_FALSE(shown[a].second.Intersects(shown[b].second)) << shown[a].first << " / " << shown[b].first;
      }
    }

    // The page's function area and the panels later layouts fill.
    ExpectBindings(root.get(), page.file, {{"device_function_switch", "TabLayout"},
                                           {"device_key_function_switch", "TabLayout"},
                                           {"DeviceProfileItem", "DeviceProfileUI"},
                                           {"LightControlItem", "LightControlUI"}});
    // The lighting panel's controls, built from its own layout into every page.
    ExpectBindings(root.get(), "LightControl.xml", {
        {"light_combo_modeSelect", "Combo"}, {"light_combo_custommodeSelect", "Combo"},
        {"light_combo_ZZCCmodeSelect", "Combo"}, {"light_combo_audiomodeSelect", "Combo"},
        {"deng_light_slider", "Slider"}, {"deng_speed_slider", "Slider"}, {"deng_edit_R", "Edit"},
        {"deng_edit_G", "Edit"}, {"deng_edit_B", "Edit"}, {"deng_Color_Pallet", "ColorPalette"},
        {"deng_colordp_btn", "Button"}, {"deng_7color_check", "CheckBox"}, {"deng_FXL_check", "Option"},
        {"deng_FXR_check", "Option"}, {"deng_same_mode", "Button"}, {"color_option_0", "Button"},
        {"color_option_11", "Button"}, {"light_color_tablayout", "TabLayout"},
        {"custom_bright_color_btn", "Button"}, {"custom_off_color_btn", "Button"},
        {"deng_audioColor_Pallet", "ColorPalette"}, {"audio_BkColor_check", "Option"},
        {"audio_FgColor_check", "Option"}, {"deng_7audiocolor_check", "CheckBox"},
        {"audiocolor_option_0", "Button"}});
    // Layout groups the lighting editor shows and hides by name; only their presence is checked.
    for (const char* group : {"lighteffect_layout", "deng_color_layout", "colorpallet_layout",
                              "deng_light_layout", "deng_speed_layout", "deng_fx_layout",
                              "lightcustom_layout", "light_combo_ZZCCmodeSelectLayout",
                              "light_color_layout", "light_combo_AudiomodeSelectLayout",
                              "light_audiocolor_layout", "audiocolorpallet_layout"}) {
      EXPECT_NE(Named(root.get(), group), nullptr) << page.file << ": " << group;
    }
  }
}

TEST_F(SkinTest, KeyboardAndMousePagesCarryTheirSettingsControls) {
  ui::CPaintManagerUI manager;
  std::unique_ptr<ui::CControlUI> keyboard(Build("XML/DeviceXml/keyboarddevice.xml", &manager));
  ASSERT_TRUE(keyboard);
  ExpectBindings(keyboard.get(), "keyboarddevice.xml", {
      {"MacroControlItem", "MacroControlUI"}, {"KeySetControlItem", "KeySetControlUI"},
      {"polling_rate_option_0", "Option"}, {"polling_rate_option_3", "Option"}, {"winlockflag_option", "CheckBox"},
      {"wflag_option", "CheckBox"}, {"6flag_option", "CheckBox"}, {"repeat_rate_slider", "Slider"},
      {"repeat_delay_check_0", "Option"}, {"repeat_delay_check_3", "Option"}, {"repeat_delay_time_label1", "Label"},
      {"repeat_input_richedit", "RichEdit"}, {"reset_repeat_btn", "Button"}, {"default_btn", "Button"},
      {"windowdeviceset_0", "Button"}});
  // Only the mouse page offers the fifth polling rate option.
  EXPECT_EQ(Named(keyboard.get(), "polling_rate_option_4"), nullptr);
  // The key assignment editor's controls, built from its own layout into the page.
  ExpectBindings(keyboard.get(), "KeySetControl.xml", {
      {"keyset_layout", "VerticalLayout"}, {"keyset_function_combo", "Combo"},
      {"function_switch_tablayout", "TabLayout"}, {"key_butt_keydefalut", "Button"},
      {"key_butt_keysave", "Button"}, {"key_butt_keycancel", "Button"}, {"key_butt_prosave", "Button"},
      {"keyset_mousekey_combo", "Combo"}, {"keyset_mouseswing_combo", "Combo"},
      {"keyset_mouseswing_num_edit", "Edit"}, {"keyset_mouseswing_delay_edit", "Edit"},
      {"keyset_mouseswing_speed_edit", "Edit"}, {"keyset_mousewheel_combo", "Combo"},
      {"keyset_mousewheel_num_edit", "Edit"}, {"keyset_mousewheel_delay_edit", "Edit"},
      {"keyset_mousewheel_speed_edit", "Edit"}, {"keyset_mousedpi_combo", "Combo"},
      {"keyset_mousefire_interval_edit", "Edit"}, {"keyset_mousefire_num_edit", "Edit"},
      {"keyset_keyboard_text_edit", "Edit"}, {"key_ComBox_check_0", "Option"}, {"key_ComBox_check_4", "Option"},
      {"keyset_media_combo", "Combo"}, {"keyset_system_combo", "Combo"}, {"keyset_macro_combo", "Combo"},
      {"keyset_macro_over_combo", "Combo"}, {"keyset_macro_cycle_layout", "HorizontalLayout"},
      {"keyset_macro_cycle_edit", "Edit"}, {"keyset_gunkey_combo", "Combo"}, {"keyset_combokey_combo", "Combo"}});
  // The macro editor's controls, built from its own layout into the page.
  ExpectBindings(keyboard.get(), "MacroControl.xml", {
      {"macro_name_tab", "VerticalLayout"}, {"macro_name_list", "List"}, {"macro_action_list", "List"},
      {"macro_action_layout", "VerticalLayout"}, {"mouse_move_layout", "VerticalLayout"},
      {"macro_btn_name_add", "Button"}, {"macro_btn_name_sub", "Button"}, {"macro_btn_name_edit", "Button"},
      {"macro_btn_import", "Button"}, {"macro_btn_export", "Button"}, {"macro_edit_macroname", "Edit"},
      {"macro_btn_starredio", "Button"}, {"macro_btn_stopredio", "Button"}, {"macro_check_time", "CheckBox"},
      {"macro_fixed_time_edit", "Edit"}, {"macro_tab_macroaction_edit", "HorizontalLayout"},
      {"macro_tab_macrodelay_edit", "HorizontalLayout"}, {"macro_btn_up", "Button"}, {"macro_btn_down", "Button"},
      {"macro_btn_uptop", "Button"}, {"macro_btn_downbottom", "Button"}, {"macro_btn_delete", "Button"},
      {"macro_btn_deleteall", "Button"}, {"macro_btn_save", "Button"}, {"macro_btn_cancel", "Button"},
      {"mouse_x_left_edit", "Edit"}, {"mouse_x_right_edit", "Edit"}, {"mouse_y_up_edit", "Edit"},
      {"mouse_y_down_edit", "Edit"}, {"macro_inset_moveleftkey_btn", "Button"},
      {"macro_inset_moverightkey_btn", "Button"}, {"macro_inset_moveupkey_btn", "Button"},
      {"macro_inset_movedownkey_btn", "Button"}});
  // One page per category, the category's number as each item's user data.
  auto* categories = static_cast<ui::CContainerUI*>(Named(keyboard.get(), "keyset_function_combo"));
  ASSERT_EQ(categories->GetCount(), 11);
  // Items carry their category number as user data, from "1" up to "11".
  for (int i = 0; i < 11; ++i) EXPECT_EQ(categories->GetItemAt(i)->GetUserData(), std::to_string(i + 1));
  // The function tab layout holds 12 pages for the 11 categories.
  EXPECT_EQ(static_cast<ui::CContainerUI*>(Named(keyboard.get(), "function_switch_tablayout"))->GetCount(), 12);
  // The system page is function tab 3, as the keyboard switches to it.
  auto* functions = static_cast<ui::CTabLayoutUI*>(Named(keyboard.get(), "device_function_switch"));
  // The keyboard page has four function pages, with the macro editor on page 1 and the system
  // settings on page 3.
  ASSERT_EQ(functions->GetCount(), 4);
  EXPECT_NE(Named(functions->GetItemAt(3), "repeat_rate_slider"), nullptr);
  EXPECT_NE(Named(functions->GetItemAt(1), "MacroControlItem"), nullptr);

  std::unique_ptr<ui::CControlUI> mouse(Build("XML/DeviceXml/mousedevice.xml", &manager));
  ASSERT_TRUE(mouse);
  ExpectBindings(mouse.get(), "mousedevice.xml", {
      {"mouse_device_seting_layout", "TarvolenMouseDevice"}, {"logo", "DeviceKeyButton"},
      {"MacroControlItem", "MacroControlUI"}, {"KeySetControlItem", "KeySetControlUI"},
      {"ShootControlItem", "ShootControlUI"}, {"device_tishi_info", "Label"},
      {"pointer_speed_slider", "Slider"}, {"pointer_precision_check", "CheckBox"}, {"scrolls_page_check", "CheckBox"},
      {"scroll_speed_slider", "Slider"}, {"double_click_slider", "Slider"}, {"windowdeviceset_1", "Button"},
      {"default_btn", "Button"}, {"polling_rate_option_4", "Option"}});
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    // The temporary strings live to the end of the full expression, so their c_str pointers stay
    // valid for the whole call.
    ExpectBindings(mouse.get(), "mousedevice.xml", {
        {("DPI_layout_" + n).c_str(), "HorizontalLayout"}, {("DPI_enable_check_" + n).c_str(), "CheckBox"},
        {("DPI_select_check_" + n).c_str(), "Option"}, {("DPI_slider_" + n).c_str(), "Slider"},
        {("DPI_edit_" + n).c_str(), "Edit"}, {("DPI_color_option_" + n).c_str(), "Button"}});
  }

  std::unique_ptr<ui::CControlUI> headset(Build("XML/DeviceXml/zu6533device.xml", &manager));
  ASSERT_TRUE(headset);
  ExpectBindings(headset.get(), "zu6533device.xml",
                 {{"MagicControlItem", "MagicControlUI"}, {"Voice6533ControlItem", "Voice6533ControlUI"},
                  {"custom_eq_option_layout", "HorizontalLayout"}, {"custom_eq_name_combo", "Combo"},
                  {"custom_eq_name_edit", "Edit"}, {"hs_EQ_btn_save", "Button"}, {"hs_EQ_btn_delete", "Button"},
                  {"6533_MicIn_option", "CheckBox"}, {"6533_MicIn_slider", "Slider"},
                  {"6533_MicMoniter_option", "CheckBox"}, {"6533_MicMoniter_slider", "Slider"},
                  {"magic_enable_option", "CheckBox"}, {"magic_option_layout", "HorizontalLayout"},
                  {"Virtual7.1_option", "CheckBox"}});
  // The equaliser presets are numbered from 1 to 13, but the band sliders from 0 to 9.
  for (int i = 1; i <= 13; ++i)
    ExpectBindings(headset.get(), "zu6533device.xml", {{("6533_eq_option_" + std::to_string(i)).c_str(), "Option"}});
  for (int i = 0; i < 10; ++i)
    ExpectBindings(headset.get(), "zu6533device.xml", {{("6533_eq_hz_slider_" + std::to_string(i)).c_str(), "Slider"}});
  for (int i = 1; i <= 4; ++i)
    ExpectBindings(headset.get(), "zu6533device.xml", {{("magic_option_" + std::to_string(i)).c_str(), "Option"}});
}

// Each page's profile panel holds the profile list, the menu button, the eight function tab
// options (in the order of the device's function pages, in one group of its own: groups are
// window-wide and every page is in the main window; lighting selected; only the tabs that the
// device kind offers shown) and the hidden command menu with the name field and the commands.
TEST_F(SkinTest, ProfileStripsOfferTheFunctionTabsOfTheirDeviceKind) {
  // The eight option names in strip order; index i of a page's tabs string refers to tabs[i].
  const char* const tabs[] = {"deng_Op_tab",       "key_Op_tab",   "macro_Op_tab",     "system_Op_tab",
                              "cursor_Op_tab",     "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};
  struct Shown {
    const char* file;
    const char* tabs;  // '1' = tab shown, in the order above
  };
  // For example, the keyboard's "11110000" shows the lighting, key, macro and system tabs and
  // hides the other four.
  const Shown shown[] = {{"XML/DeviceXml/keyboarddevice.xml", "11110000"},
                         {"XML/DeviceXml/mousedevice.xml", "11111010"},
                         {"XML/DeviceXml/mousepaddevice.xml", "10000000"},
                         {"XML/DeviceXml/zu6533device.xml", "10000111"}};
  // Gathers each page's group name, so a group shared by two pages is caught.
  std::set<std::string> groups;
  for (const Shown& page : shown) {
    SCOPED_TRACE(page.file);
    ui::CPaintManagerUI manager;
    std::unique_ptr<ui::CControlUI> root(Build(page.file, &manager));
    ASSERT_TRUE(root);
    auto* panel = static_cast<ui::CContainerUI*>(Named(root.get(), "DeviceProfileItem"));
    ASSERT_NE(panel, nullptr);
    // The panel holds exactly four children in a fixed order. The code reaches the strip and the
    // menu by position, so a reordering fails here.
    ASSERT_EQ(panel->GetCount(), 4);
    EXPECT_EQ(panel->GetItemAt(0)->GetName(), "device_profile_combo");
    EXPECT_EQ(panel->GetItemAt(1)->GetName(), "device_profile_menu_btn");
    auto* menu = static_cast<ui::CContainerUI*>(panel->GetItemAt(3));
    EXPECT_EQ(menu->GetName(), "profile_menu_layout");
    EXPECT_FALSE(menu->IsOwnVisible());
    for (const char* name : {"device_profile_name_edit", "device_profile_edit_save_btn", "device_add_btn",
                             "device_sub_btn", "device_copy_btn", "device_import_btn",
                             "device_export_btn", "device_reset_btn"}) {
      EXPECT_NE(Named(menu, name), nullptr) << name;
    }
    auto* strip = static_cast<ui::CContainerUI*>(panel->GetItemAt(2));
    ASSERT_EQ(strip->GetName(), "profile_tab_layout");
    ASSERT_EQ(strip->GetCount(), 8);
    // The first option's group is the one all eight must share.
    const std::string group = static_cast<ui::COptionUI*>(strip->GetItemAt(0))->GetGroup();
    EXPECT_FALSE(group.empty());
    EXPECT_TRUE(groups.insert(group).second) << "group shared with another page: " << group;
    for (int i = 0; i < 8; ++i) {
      ui::CControlUI* control = strip->GetItemAt(i);
      ASSERT_EQ(control->GetName(), tabs[i]);
      ASSERT_EQ(control->GetClass(), "Option");
      auto* option = static_cast<ui::COptionUI*>(control);
      EXPECT_EQ(option->GetGroup(), group) << tabs[i];
      // Exactly the first option, lighting, starts selected.
      EXPECT_EQ(option->IsSelected(), i == 0) << tabs[i];
      EXPECT_EQ(option->IsOwnVisible(), page.tabs[i] == '1') << tabs[i];
    }
  }
}

// The keyboard's key information list sits on the key assignment tab beside the editor; the
// page grows its rows, so the list starts empty, without header, and scrolls.
TEST_F(SkinTest, KeyboardKeyInformationListSitsBesideTheKeyAssignmentEditor) {
  ui::CPaintManagerUI manager;
  std::unique_ptr<ui::CControlUI> page(Build("XML/DeviceXml/keyboarddevice.xml", &manager));
  ASSERT_TRUE(page);
  auto* keyTabs = static_cast<ui::CTabLayoutUI*>(Named(page.get(), "device_key_function_switch"));
  ASSERT_NE(keyTabs, nullptr);
  // The key assignment editor sits on page 1 of the key function tabs.
  ui::CControlUI* assignTab = keyTabs->GetItemAt(1);
  ASSERT_NE(assignTab, nullptr);
  EXPECT_NE(Named(assignTab, "KeySetControlItem"), nullptr);
  ui::CControlUI* list = Named(assignTab, "device_setkeyinfo_list");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetClass(), "List");
  // The list starts empty and has a vertical scroll bar.
  EXPECT_EQ(static_cast<ui::CListUI*>(list)->GetCount(), 0);
  EXPECT_NE(static_cast<ui::CListUI*>(list)->GetVerticalScrollBar(), nullptr);
}

// The keyboard's key matrix (rows top to bottom, columns left to right; 170 = no key), as the
// lighting effects walk it.
constexpr int kNoKey = 170;
// 6 rows by 23 columns of key numbers. 170 marks a gap, such as the two columns at each end of row
// 0.
constexpr int kMatrix[6][23] = {
    {170, 170, 0, 1, 2, 3, 4, 18, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 170, 170, 170, 170},
    {120, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 101, 35, 36, 37, 38, 39, 40, 41},
    {121, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 103, 56, 57, 58, 59, 60, 61, 16},
    {122, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 62, 75, 79, 82, 83, 17, 76, 77, 78, 119},
    {123, 84, 102, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 100, 19, 95, 80, 96, 81, 97, 98, 99, 118},
    {124, 105, 106, 20, 107, 126, 127, 108, 128, 129, 109, 125, 110, 111, 130, 112, 113, 114, 115, 116, 104, 117, 131},
};

TEST_F(SkinTest, KeyboardKeysSitInTheRowsAndColumnOrderOfTheKeyMatrix) {
  ui::CPaintManagerUI manager;
  std::unique_ptr<ui::CControlUI> page(Build("XML/DeviceXml/keyboarddevice.xml", &manager));
  ASSERT_TRUE(page);
  ui::CControlUI* picture = Named(page.get(), "keyboard_device_key_light");
  ASSERT_NE(picture, nullptr);
  // Every key number met in the matrix, used below to check that the other keys stay hidden.
  std::set<int> inMatrix;
  int previousTop = -1;
  for (int row = 0; row < 6; ++row) {
    // rowTop takes the top of the row's first visible key, and previousCentre starts below any
    // real centre.
    int rowTop = -1, previousCentre = -1;
    for (int column = 0; column < 23; ++column) {
      const int key = kMatrix[row][column];
      if (key == kNoKey) continue;
      inMatrix.insert(key);
      ui::CControlUI* button = Named(picture, "key_" + std::to_string(key));
      ASSERT_NE(button, nullptr) << key;
      if (!button->IsOwnVisible()) continue;
      const ui::Rect pos = button->GetFloatPos();
      // Every visible key of a row must share the top of the row's first visible key.
      if (rowTop < 0) rowTop = pos.top;
      EXPECT_EQ(pos.top, rowTop) << "key_" << key << " is not in matrix row " << row;
      // Horizontal centres must rise strictly across the row. For example, left 100 and right 140
      // give 120, which must exceed the centre of the key before it.
      const int centre = (pos.left + pos.right) / 2;
      EXPECT_GT(centre, previousCentre) << "key_" << key << " is out of column order in row " << row;
      previousCentre = centre;
    }
    // The rows' tops must rise strictly from row 0 down to row 5.
    EXPECT_GT(rowTop, previousTop) << "row " << row;
    previousTop = rowTop;
  }
  // Keys outside the matrix have no place on this model's picture.
  for (int key = 0; key < 170; ++key) {
    // Every key number below 170 that does not appear in the matrix must exist on the picture but
    // be hidden.
    if (inMatrix.count(key)) continue;
    EXPECT_FALSE(Named(picture, "key_" + std::to_string(key))->IsOwnVisible()) << key;
  }
}

// ------------------------------------------------------------------------------------------------
// Texts and pictures

std::set<std::string> LanguageKeys(const std::string& file) {
  // Collects the key attribute of each Text child of the root element. A failed load is reported
  // and gives an empty set.
  std::set<std::string> keys;
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file((kSkin + file).c_str())) << file;
  for (pugi::xml_node text : doc.document_element().children("Text")) keys.insert(text.attribute("key").value());
  return keys;
}

// The layouts whose texts and pictures are checked: six shared files plus each device page.
std::vector<std::string> SkinLayoutFiles() {
  std::vector<std::string> files = {"main.xml", "menu.xml", "XML/CustomControlXML/DeviceOption.xml",
                                    "XML/CustomControlXML/MpDevicePower.xml", "XML/CustomControlXML/MacroControl.xml",
                                    "XML/Menus/macro_action_menu.xml"};
  for (const Page& page : kPages) files.push_back(page.file);
  return files;
}

// The macro row menu offers every command the macro editor takes from it.
TEST_F(SkinTest, MacroRowMenuHoldsEveryCommand) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((kSkin + "XML/Menus/macro_action_menu.xml").c_str()));
  std::set<std::string> items;
  // The XPath finds MenuElements at any depth, so nested submenus count too.
  for (pugi::xpath_node item : doc.select_nodes("//MenuElement")) items.insert(item.node().attribute("name").value());
  std::set<std::string> commands = {"redio_previous_record_time", "redio_previous_constant_time",
                                    "redio_previous_ignore_time", "redio_later_record_time",
                                    "redio_later_constant_time",  "redio_later_ignore_time",
                                    "macro_action_edit"};
  // Five buttons with three actions each add 15 commands, for 22 in all.
  for (const char* button : {"left_", "middle_", "right_", "forward_", "back_"}) {
    for (const char* what : {"down", "up", "click"}) commands.insert(std::string(button) + what);
  }
  for (const std::string& command : commands) EXPECT_TRUE(items.count(command)) << command;
}

TEST_F(SkinTest, EveryTextKeyIsTranslatedAndEveryPictureHasBothScales) {
  const std::set<std::string> english = LanguageKeys("lan_en.xml");
  const std::set<std::string> chinese = LanguageKeys("lan_cn.xml");
  // The English file must hold more than 50 keys. The two loops below then require both language
  // files to hold exactly the same keys.
  EXPECT_GT(english.size(), 50u);
  for (const std::string& key : english) EXPECT_TRUE(chinese.count(key)) << "not in lan_cn.xml: " << key;
  for (const std::string& key : chinese) EXPECT_TRUE(english.count(key)) << "not in lan_en.xml: " << key;

  // The walk below adds the pictures the layouts name to these hand-listed ones. The set removes
  // duplicates.
  std::set<std::string> pictures = {"common/background.png", "common/app_icon.png", "common/base1.png",
                                    "Control/SliderBar1_Thumb.png", "Control/SliderBar2_Thumb.png"};
  for (const char* stem : {"powered", "powering", "wuxian_powering", "power", "Phone_type_iphone",
                           "Phone_type_samsung", "Phone_type_other", "Phone_type_no_device"}) {
    pictures.insert(std::string("power/") + stem + ".png");
  }
  // 7 device icons in 4 states each give 28 names.
  for (const char* stem : {"kb", "ms", "hard_mp", "soft_mp", "hd", "hub", "unknow"}) {
    for (const char* state : {"_normal", "_selected", "_synchro_normal", "_synchro_selected"}) {
      pictures.insert(std::string("common/device_ico/") + stem + "_device" + state + ".png");
    }
  }
  // Picks out the paths quoted inside compound attribute values. For example, "file='common/x.png'
  // corner='2,2,2,2'" yields common/x.png.
  const std::regex quotedFile("(?:file|res)='([^']+)'");
  for (const std::string& file : SkinLayoutFiles()) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kSkin + file).c_str())) << file;
    std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node node) {
      // Only elements marked resourcetext="true" have their text and tooltip treated as keys into
      // the language files.
      const bool resourceText = std::string(node.attribute("resourcetext").value()) == "true";
      for (pugi::xml_attribute attr : node.attributes()) {
        const std::string name = attr.name();
        const std::string value = attr.value();
        if (resourceText && (name == "text" || name == "tooltip") && !value.empty()) {
          EXPECT_TRUE(english.count(value)) << file << ": text key " << value;
        }
        for (std::sregex_iterator it(value.begin(), value.end(), quotedFile), end; it != end; ++it) pictures.insert((*it)[1]);
        // A plain value ending in .png with no '=' in it is taken as a picture path as it stands.
        if (value.find('=') == std::string::npos && value.size() > 4 && value.compare(value.size() - 4, 4, ".png") == 0) {
          pictures.insert(value);
        }
      }
      for (pugi::xml_node child : node.children()) walk(child);
    };
    walk(doc.document_element());
  }
  for (const std::string& picture : pictures) {
    const QImage one(QString::fromStdString(kSkin + picture));
    const std::string twice = picture.substr(0, picture.size() - 4) + "@2x.png";
    const QImage two(QString::fromStdString(kSkin + twice));
    ASSERT_FALSE(one.isNull()) << picture;
    ASSERT_FALSE(two.isNull()) << twice;
    // The double-scale picture must be exactly twice the width and twice the height.
    EXPECT_EQ(two.size(), one.size() * 2) << twice;
  }

  // The whole skin stays small.
  uintmax_t bytes = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSkin)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  // 5u << 20 is 5,242,880 bytes, counting every regular file under the skin folder.
  EXPECT_LT(bytes, 5u << 20);
}

// ------------------------------------------------------------------------------------------------
// Rendering

class SkinRenderTest : public SkinTest {
 protected:
  // The main window at the DPI in the language, with the four device pages built as the device
  // manager builds them; `shownPage` selects a page (-1: no device linked).
  QImage Render(MainWindow& window, int dpi, const std::string& language, int shownPage, const std::string& name,
               int functionPage = 0, int keyFunctionPage = 0) {
    // The language is loaded before the window is built, so the controls take its texts.
    EXPECT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage(language));
    EXPECT_NE(window.Create(ui::kNullWindow, "PELKA RT-519XN Device", 0, 0, 0, 0, 0, 0), ui::kNullWindow);
    ui::CPaintManagerUI& pm = window.PaintManager();
    pm.SetDPI(dpi);
    const ui::Size init = pm.GetInitSize();
    // The window is created at size 0 and then given the layout's initial size scaled to the DPI.
    // For example, 1000 × 640 becomes 1500 × 960 at 144.
    window.ResizeClient(pm.GetDPIObj()->Scale(init.cx), pm.GetDPIObj()->Scale(init.cy));
    // The resize message is handled before the pages are added.
    ui::PumpPendingMessages();

    auto* pages = static_cast<ui::CTabLayoutUI*>(window.Find("device_switch"));
    auto* powers = static_cast<ui::CTabLayoutUI*>(window.Find("device_power_switch"));
    auto* tabs = static_cast<ui::CContainerUI*>(window.Find("device_select_layout"));
    std::vector<shell::CDeviceOptionUI*> options;
    for (const Page& page : kPages) {
      ui::CDialogBuilder builder;
      ui::CControlUI* power = builder.Create("XML/CustomControlXML/MpDevicePower.xml", &callback_, &pm);
      ui::CControlUI* tab = builder.Create("XML/CustomControlXML/DeviceOption.xml", &callback_, &pm);
      ui::CControlUI* body = builder.Create(page.file, &callback_, &pm);
      EXPECT_TRUE(power && tab && body) << page.file;
      // If any of the three layouts fails to build, an empty image is returned, and DarkShare then
      // reads it as 0 %.
      if (!power || !tab || !body) return {};
      powers->Add(power);
      auto* panel = static_cast<devices::CMpDevicePowerUI*>(power);
      panel->SetKind(page.type, 0);
      // Only device type 2, the mouse, shows its power layout.
      panel->ShowPowerLayout(page.type == 2);
      pages->Add(body);
      tabs->Add(tab);
      auto* option = static_cast<shell::CDeviceOptionUI*>(tab);
      option->ShowSynchroOption(false);
      option->SetGroup("tab_header_device");
      // Each tab is bound to its page and power panel by their indices in the two tab layouts,
      // which grow together, one entry per page.
      option->BindPage("device_switch", pages->GetItemIndex(body));
      option->SetPowerSlot("device_power_switch", powers->GetItemIndex(power));
      option->SetDeviceType(page.type, 0);
      option->SetKindName(page.kind);
      options.push_back(option);
      LightUp(body);
    }
    // A mouse on its receiver at 57 % on battery.
    const uint8_t status[6] = {57, 2, 0, 1, 0, 0};
    static_cast<devices::CMpDevicePowerUI*>(powers->GetItemAt(0))->ShowStatus(status, sizeof status);

    // The no-device notice is shown only when no page is selected.
    window.Find("No_device_Link")->SetVisible(shownPage < 0);
    if (shownPage >= 0) {
      options[shownPage]->SelectButton(true);
      powers->SelectItem(shownPage, false);
      auto* functions = static_cast<ui::CTabLayoutUI*>(pm.FindSubControlByName(pages->GetItemAt(shownPage), "device_function_switch"));
      EXPECT_TRUE(functions && functions->SelectItem(functionPage, false));
      auto* keyFunctions = static_cast<ui::CTabLayoutUI*>(pm.FindSubControlByName(pages->GetItemAt(shownPage), "device_key_function_switch"));
      EXPECT_TRUE(keyFunctions && keyFunctions->SelectItem(keyFunctionPage, false));
      // Pages without device_setkeyinfo_list get nullptr here, which FillKeyList ignores.
      FillKeyList(pm.FindSubControlByName(pages->GetItemAt(shownPage), "device_setkeyinfo_list"));
    }
    ui::CResourceManager::GetInstance()->ReloadText();
    pm.UpdateLayout();
    // The image is also kept in the build folder as skin_<name>.png, so it can be looked at.
    QImage image = backend_.RenderToImage(window.GetNativeId());
    const std::string out = std::string(PELKA_BINARY_DIR) + "/skin_" + name + ".png";
    EXPECT_TRUE(ui::qt::SavePngAtomic(image, out)) << out;
    return image;
  }

  // Rows as the keyboard grows them: key name 200 wide in white, assignment 180 wide in blue.
  static void FillKeyList(ui::CControlUI* control) {
    // Does nothing when the control is missing or is not a list.
    auto* list = dynamic_cast<ui::CListUI*>(control);
    if (!list) return;
    const char* const rows[][2] = {{"Esc", "Esc"}, {"F1", "Volume down"}, {"F2", "Macro: Build order 3"},
                                   {"F3", "Left Ctrl+C"}, {"F4", "F4"}, {"F5", "Play / pause"}, {"F6", "F6"}};
    for (const auto& r : rows) {
      auto* row = new ui::CListContainerElementUI();
      // Each row is 25 high and holds two fixed-width labels side by side.
      row->SetFixedHeight(25);
      auto* title = new ui::CLabelUI();
      title->SetFixedWidth(200);
      title->SetTextColor(0xFFFFFFFF);
      title->SetText(r[0]);
      auto* caption = new ui::CLabelUI();
      caption->SetFixedWidth(180);
      caption->SetTextColor(0xFF0099FF);
      caption->SetText(r[1]);
      row->Add(title);
      row->Add(caption);
      list->Add(row);
    }
  }

  // The page's lights as the lighting preview shows them: a colour wave across the picture.
  static void LightUp(ui::CControlUI* page) {
    for (ui::CControlUI* c : AllControls(page)) {
      auto* button = dynamic_cast<devices::CDeviceKeyButtonUI*>(c);
      if (!button || Numbered(button->GetUserData(), "light_") < 0) continue;
      // The hue runs with the key's horizontal place: left 300 gives 300/3 + 180 = 280. Saturation
      // 200 and value 255 stay fixed.
      const QColor colour = QColor::fromHsv((button->GetFloatPos().left / 3 + 180) % 360, 200, 255);
      // The mask drops the alpha byte, leaving 0xRRGGBB.
      button->SetLight(colour.rgb() & 0xFFFFFF, 230, true);
    }
  }

  static int DarkShare(const QImage& image) {
    int dark = 0, total = 0;
    // Samples every 9th pixel in both directions; a 1000 × 640 image gives 112 × 72 = 8064
    // samples.
    for (int y = 0; y < image.height(); y += 9) {
      for (int x = 0; x < image.width(); x += 9, ++total) dark += qGray(image.pixel(x, y)) < 60;
    }
    // The result is an integer percentage of samples with gray below 60. The max keeps an empty
    // image from dividing by zero.
    return dark * 100 / std::max(1, total);
  }
};

TEST_F(SkinRenderTest, MainWindowScalesTo144DpiInBothLanguages) {
  MainWindow at96, at144;
  const QImage small = Render(at96, 96, "lan_en.xml", 1, "keyboard_en_96");
  const QImage large = Render(at144, 144, "lan_cn.xml", 1, "keyboard_cn_144");
  // The two windows are built separately, one at each DPI and in a different language, so the
  // comparison covers both.
  ASSERT_EQ(small.size(), QSize(1000, 640));
  ASSERT_EQ(large.size(), QSize(1500, 960));
  EXPECT_GT(DarkShare(small), 60);
  EXPECT_GT(DarkShare(large), 60);
  ui::CControlUI* keyboard96 = at96.Find("keyboard_device_key_light");
  ui::CControlUI* keyboard144 = at144.Find("keyboard_device_key_light");
  ASSERT_TRUE(keyboard96 && keyboard144);
  // Two keys on the picture, plus two controls that are elsewhere in the window and are found
  // through Find.
  for (const char* name : {"key_0", "key_108", "device_select_layout", "closebtn"}) {
    ui::CControlUI* one = at96.PaintManager().FindSubControlByName(keyboard96, name);
    ui::CControlUI* other = at144.PaintManager().FindSubControlByName(keyboard144, name);
    if (!one) one = at96.Find(name);
    if (!other) other = at144.Find(name);
    const ui::Rect a = one->GetPos();
    const ui::Rect b = other->GetPos();
    EXPECT_FALSE(a.IsEmpty()) << name;
    // Every measure must scale by 1.5 within 2 px. For example, left 300 at 96 DPI must be 448–452
    // at 144.
    EXPECT_NEAR(b.left, a.left * 1.5, 2) << name;
    EXPECT_NEAR(b.top, a.top * 1.5, 2) << name;
    EXPECT_NEAR(b.Width(), a.Width() * 1.5, 2) << name;
  }
  // The keyboard page is in front and its picture sits inside the window.
  const ui::Rect picture = at96.Find("keyboard_device_key_light")->GetPos();
  EXPECT_GE(picture.left, 0);
  EXPECT_LE(picture.right, 1000);
  EXPECT_TRUE(at96.Find("keyboard_device_key_light")->IsVisible());
  // The room the lighting editor gets below the picture (skin README lists it for its layout).
  ui::CControlUI* page96 = static_cast<ui::CTabLayoutUI*>(at96.Find("device_switch"))->GetItemAt(1);
  const ui::Rect editor = at96.PaintManager().FindSubControlByName(page96, "LightControlItem")->GetPos();
  // Minimum size that the lighting editor gets at 96 DPI.
  EXPECT_GE(editor.Width(), 960) << editor.Width() << " x " << editor.Height();
  EXPECT_GE(editor.Height(), 190) << editor.Width() << " x " << editor.Height();
  EXPECT_GE(editor.top, picture.bottom);
  EXPECT_FALSE(at96.Find("No_device_Link")->IsVisible());
}

TEST_F(SkinRenderTest, EveryPageAndTheNoDeviceNoticeRender) {
  struct Shot {
    int page;
    const char* language;
    int dpi;
    const char* name;
    int functionPage = 0;
    int keyFunctionPage = 0;
  };
  // Thirteen shots cover the notice, each page and chosen function or key function tabs, in both
  // languages and at both DPIs.
  for (const Shot& shot : {Shot{-1, "lan_en.xml", 96, "nodevice_en_96"}, Shot{-1, "lan_cn.xml", 144, "nodevice_cn_144"},
                           Shot{0, "lan_en.xml", 96, "mouse_en_96"}, Shot{0, "lan_cn.xml", 144, "mouse_cn_144"},
                           Shot{0, "lan_en.xml", 96, "mouse_stages_en_96", 2}, Shot{0, "lan_en.xml", 96, "mouse_recoil_en_96", 0, 2}, Shot{0, "lan_cn.xml", 144, "mouse_system_cn_144", 3},
                           Shot{1, "lan_en.xml", 96, "keyboard_system_en_96", 3}, Shot{1, "lan_cn.xml", 144, "keyboard_keys_cn_144", 0, 1}, Shot{1, "lan_cn.xml", 144, "keyboard_system_cn_144", 3},
                           Shot{2, "lan_en.xml", 96, "mousepad_en_96"}, Shot{3, "lan_en.xml", 96, "headset_en_96"},
                           Shot{3, "lan_cn.xml", 144, "headset_cn_144"}}) {
    SCOPED_TRACE(shot.name);
    MainWindow window;
    const QImage image = Render(window, shot.dpi, shot.language, shot.page, shot.name, shot.functionPage, shot.keyFunctionPage);
    // The width is 1000 at 96 DPI and 1500 at 144, the layout's 1000 scaled by 1.5.
    EXPECT_EQ(image.width(), shot.dpi == 96 ? 1000 : 1500);
    EXPECT_GT(DarkShare(image), 60);
    if (shot.page < 0) {
      EXPECT_TRUE(window.Find("No_device_Link")->IsVisible());
      const ui::Rect ok = window.Find("nodevice_ok_btn")->GetPos();
      EXPECT_GT(ok.Width(), 0);
      // The OK button's centre must lie within 2 px of the image's centre.
      EXPECT_NEAR(ok.left + ok.Width() / 2, image.width() / 2, 2);
    } else {
      EXPECT_TRUE(window.Find(kPages[shot.page].picture)->IsVisible());
    }
  }
}

}  // namespace

namespace {

TEST_F(SkinRenderTest, TrayMenuShowsItsFourItems) {
  ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml"));
  MainWindow owner;
  ASSERT_NE(owner.Create(ui::kNullWindow, "PELKA RT-519XN Device", 0, 0, 0, 0, 1000, 640), ui::kNullWindow);
  // Opens the menu at (200, 200) under the owner window, built from the same menu.xml that the
  // layout test builds on its own.
  ui::CMenuWnd* menu = ui::CMenuWnd::CreateMenu("menu.xml", owner.GetHWND(), ui::Point{200, 200});
  ASSERT_NE(menu, nullptr);
  ui::PumpPendingMessages();
  const QImage image = backend_.RenderToImage(menu->GetNativeId());
  EXPECT_TRUE(ui::qt::SavePngAtomic(image, std::string(PELKA_BINARY_DIR) + "/skin_tray_menu_en_96.png"));
  EXPECT_EQ(image.width(), 180);
  // Four items of 32 px each plus 2 px, give or take 2.
  EXPECT_NEAR(image.height(), 4 * 32 + 2, 2);
  EXPECT_EQ(menu->PaintManager().FindControl("exit")->GetText(), "Exit");
  EXPECT_EQ(menu->PaintManager().FindControl("control_light_status")->GetText(), "Release the lighting");
  // The menu is closed and messages pumped, so it is gone before the fixture unsets the backend.
  menu->Close();
  ui::PumpPendingMessages();
}

}  // namespace

namespace {

// The message window at both DPI values, in both languages, with both button sets: the layout
// scales as a whole and the buttons stay inside it, right-aligned.
TEST_F(SkinRenderTest, MessageWindowRendersAt96And144Dpi) {
  struct Shot {
    int dpi;
    const char* language;
    int buttons;
    const char* name;
  };
  for (const Shot& shot : {Shot{96, "lan_en.xml", shell::kMessageOkCancel, "msg_en_96"},
                           Shot{144, "lan_cn.xml", shell::kMessageOkCancel, "msg_cn_144"},
                           Shot{144, "lan_en.xml", shell::kMessageOk, "msg_ok_en_144"}}) {
    SCOPED_TRACE(shot.name);
    ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage(shot.language));
    auto* window = new shell::CMsgWnd();  // deletes itself when destroyed
    ASSERT_NE(window->Create(ui::kNullWindow, "msgwnd", ui::kWsPopup, 0), ui::kNullWindow);
    window->SetMessage("", "message_text_22", true);
    window->SetButtons(shot.buttons);
    window->SetDpi(shot.dpi);
    window->ShowWindow(true, false);
    ui::PumpPendingMessages();
    const QImage image = backend_.RenderToImage(window->GetNativeId());
    EXPECT_TRUE(ui::qt::SavePngAtomic(image, std::string(PELKA_BINARY_DIR) + "/skin_" + shot.name + ".png"));
    // Sizes are written in half-units of the 96-DPI size: scale 2 means ×1 and 3 means ×1.5. So
    // the window is 400 × 200 at 96 and 600 × 300 at 144.
    const int scale = shot.dpi == 144 ? 3 : 2;
    EXPECT_EQ(image.width(), 200 * scale);
    EXPECT_EQ(image.height(), 100 * scale);
    ui::CPaintManagerUI& pm = window->PaintManager();
    const ui::Rect ok = pm.FindControl("confirm_btn")->GetPos();
    // The OK button is 96 px wide at 96 DPI and 144 px at 144.
    EXPECT_EQ(ok.Width(), 96 * scale / 2);
    EXPECT_LE(ok.right, image.width());
    EXPECT_LE(ok.bottom, image.height());
    // The OK button starts past the window's middle, which places it on the right.
    EXPECT_GT(ok.left, image.width() / 2);
    EXPECT_EQ(pm.FindControl("cancel_btn")->IsVisible(), shot.buttons == shell::kMessageOkCancel);
    EXPECT_EQ(pm.FindControl("MessageText")->GetText(),
              ui::CResourceManager::GetInstance()->GetText("message_text_22"));
    // Destroying the window also deletes it, so the pointer is not used again.
    window->DestroyWindow();
  }
}

// The colour window builds from its layout without a problem and renders at both DPI values.
TEST_F(SkinRenderTest, ColorWindowRendersAt96And144Dpi) {
  // The colour window's memory file goes in the build folder, and its default data is read from
  // the source tree.
  const std::string memory = std::string(PELKA_BINARY_DIR) + "/skin_color_option_info.config";
  ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml"));
  for (const int dpi : {96, 144}) {
    ui::CDialogBuilder builder;
    SkinCallback callback;
    // The dialog layout is first built alone, so any builder problems are reported apart from the
    // window.
    std::unique_ptr<ui::CControlUI> root(builder.Create("PalletDialog.xml", &callback));
    ASSERT_TRUE(root);
    EXPECT_EQ(builder.GetProblemCount(), 0) << builder.GetDiagnostics();
    shell::CColorSelectWnd window(0x1FC8FF, false, memory,
                                  std::string(PELKA_SOURCE_DIR) + "/resources/DefaultData/color_option_info.config",
                                  dpi);
    const int scale = dpi == 144 ? 3 : 2;
    ASSERT_NE(window.Create(ui::kNullWindow, "PalletDialog", ui::kWsPopup, 0), ui::kNullWindow);
    window.ShowWindow(true, false);
    ui::PumpPendingMessages();
    const QImage image = backend_.RenderToImage(window.GetNativeId());
    EXPECT_TRUE(ui::qt::SavePngAtomic(image, std::string(PELKA_BINARY_DIR) + "/skin_color_" +
                                                 std::to_string(dpi) + ".png"));
    // The width is 400 × scale half-units: 800 at 96 DPI and 1200 at 144.
    EXPECT_EQ(image.width(), 400 * scale);
    const ui::Rect ok = window.PaintManager().FindControl("okbtn")->GetPos();
    EXPECT_LE(ok.right, image.width());
    EXPECT_LE(ok.bottom, image.height());
    // The window is a stack object, so it is destroyed explicitly before the next DPI builds a new
    // one.
    window.DestroyWindow();
  }
}

}  // namespace
