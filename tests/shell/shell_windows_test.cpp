// The language rules (start index, locale, font set), the autostart entry's text, and the
// settings, about and skin windows on the headless backend with the program's own layouts.
#include <gtest/gtest.h>

#include <fstream>

#include "plat/file_util.h"
#include "plat/ini_file.h"
#include "plat/paths.h"
#include "shell/about_wnd.h"
#include "shell/autostart.h"
#include "shell/language.h"
#include "shell/set_wnd.h"
#include "shell/shell_messages.h"
#include "shell/skin_frame.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

using shell::LanguageEntry;

// Builds one entry per id, named "L" plus the id, with the other fields left empty; for example,
// Entries({1033}) gives a single entry "L1033" with id 1033.
std::vector<LanguageEntry> Entries(std::initializer_list<uint32_t> ids) {
  std::vector<LanguageEntry> entries;
  for (uint32_t id : ids) entries.push_back({"L" + std::to_string(id), {}, id, {}});
  return entries;
}

// A stored id that matches an entry picks that entry, so stored 3 in {1,2,3} gives index 2. A
// stored id that matches nothing gives the first entry, even when the locale would pick another.
// Without a stored id, the locale's language picks the entry: "", "C" and "zh" behave as shown.
// When neither language is listed, or the list is empty, the index is 0.
TEST(LanguageTest, StartIndexFromTheStoredValueElseFromTheLocale) {
  const auto english = 1033u, chinese = 2052u, taiwan = 1028u, german = 1031u;
  struct Case {
    std::vector<LanguageEntry> entries;
    std::optional<uint32_t> stored;
    const char* locale;
    int index;
  };
  const Case cases[] = {
      {Entries({1, 2, 3}), 3u, "zh_CN", 2},                 // the stored value wins
      {Entries({chinese, english}), 520u, "en_US", 0},      // stored but unknown: the first
      {Entries({chinese, english}), std::nullopt, "en_US.UTF-8", 1},
      {Entries({chinese, english}), std::nullopt, "zh_CN.UTF-8", 0},
      {Entries({english, taiwan}), std::nullopt, "zh_TW", 1},
      {Entries({german, english, chinese}), std::nullopt, "", 1},   // no locale: English
      {Entries({german, english, chinese}), std::nullopt, "C", 1},
      {Entries({german, english, chinese}), std::nullopt, "zh", 2},
      {Entries({german}), std::nullopt, "zh_CN", 0},         // neither language listed
      {{}, std::nullopt, "zh_CN", 0},
  };
  // The failure message shows the locale and the stored id, with 0 printed when nothing is stored.
  for (const Case& c : cases) {
    EXPECT_EQ(shell::LoadLanguageIndex(c.entries, c.stored, c.locale), c.index)
        << c.locale << " stored " << c.stored.value_or(0);
  }

  // LC_ALL, then LC_MESSAGES, then LANG; empty ones do not count.
  testing_support::ScopedEnv all("LC_ALL", "");
  // LC_ALL is set but empty, so LC_MESSAGES must win over LANG here.
  testing_support::ScopedEnv messages("LC_MESSAGES", "zh_CN.UTF-8");
  testing_support::ScopedEnv lang("LANG", "en_US.UTF-8");
  EXPECT_EQ(shell::MessageLocale(), "zh_CN.UTF-8");
  // A second guard, declared while the first is still alive, gives LC_ALL a value, and that value
  // then takes precedence over LC_MESSAGES.
  testing_support::ScopedEnv all2("LC_ALL", "de_DE");
  EXPECT_EQ(shell::MessageLocale(), "de_DE");
}

// A missing file and truncated JSON both give an empty list rather than an error.
TEST(LanguageTest, ListFileIsReadDefensively) {
  testing_support::TempFolder folder;
  EXPECT_TRUE(shell::ReadLanguageList(folder / "missing.config").empty());
  std::ofstream(folder / "broken.config") << "{\"Language\": [ {\"Language_ID\": ";
  EXPECT_TRUE(shell::ReadLanguageList(folder / "broken.config").empty());
  // Values of the wrong type become empty or zero. A file value that names directories is dropped.
  // The bare 5 in the array still counts as an entry, with an empty name, which is why the size is
  // 2.
  std::ofstream(folder / "odd.config")
      << R"({"Language": [ {"Language_name": "X", "Language_file": "../../etc/passwd",
            "Language_ID": "nine", "Language_text": 7}, 5 ]})";
  const auto entries = shell::ReadLanguageList(folder / "odd.config");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "X");
  EXPECT_EQ(entries[0].file, "");  // not a plain file name
  EXPECT_EQ(entries[0].id, 0u);
  EXPECT_EQ(entries[1].name, "");

  // Reads the real configuration shipped with the program: it has two languages, the first naming
  // lan_cn.xml and the second carrying id 1033.
  const auto shipped =
      shell::ReadLanguageList(std::string(PELKA_SOURCE_DIR) + "/resources/DefaultData/Language.config");
  ASSERT_EQ(shipped.size(), 2u);
  EXPECT_EQ(shipped[0].file, "lan_cn.xml");
  EXPECT_EQ(shipped[1].id, 1033u);
}

// Each step gives an index, whether Apply accepts it, the running count of font rebuilds and the
// resulting default face. Moving from 3 to 4 keeps the same face, so Apply accepts it without a
// rebuild. Asking for 4 again is refused. 16 is one past the last entry and -1 is negative, so
// both are refused and change nothing.
TEST(LanguageTest, SwitchRebuildsFontsOnlyWhenTheFaceChanges) {
  ui::headless::HeadlessBackend backend;
  testing_support::TempFolder folder;
  // Sixteen languages without text files, so that the indexes with faces of their own exist.
  std::string config = R"({"Language": [)";
  // Puts a comma before every object except the first, giving ids 100 through 115 in index order.
  for (int i = 0; i < 16; ++i) config += std::string(i ? "," : "") + R"({"Language_ID": )" +
                                         std::to_string(100 + i) + "}";
  std::ofstream(folder / "Language.config") << config << "]}";
  std::vector<uint32_t> stored;
  int switches = 0;
  // The three callbacks are, in order: the stored id, here always empty; a store of the newly
  // chosen id; and a notice of each switch.
  shell::LanguageSwitcher switcher(
      folder / "Language.config",
      {[] { return std::optional<uint32_t>(); }, [&](uint32_t id) { stored.push_back(id); },
       [&] { ++switches; }});

  struct Step {
    int index;
    bool applied;
    int rebuilds;
    const char* face;
  };
  const Step steps[] = {
      {15, true, 1, "Noto Sans Thai"},   {3, true, 2, "Noto Sans"},
      {4, true, 2, "Noto Sans"},         {4, false, 2, "Noto Sans"},
      {0, true, 3, "Noto Sans CJK SC"},  {2, true, 4, "Noto Sans CJK TC"},
      {16, false, 4, "Noto Sans CJK TC"}, {-1, false, 4, "Noto Sans CJK TC"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(switcher.Apply(step.index), step.applied) << step.index;
    EXPECT_EQ(switcher.FontRebuilds(), step.rebuilds) << step.index;
    const ui::SharedFontSet* fonts = ui::CPaintManagerUI::GetSharedFonts();
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts->defaultFont.face, step.face) << step.index;
  }
  // Five steps were accepted, and each stored id is 100 plus that step's index: 15, 3, 4, 0 and 2
  // give 115, 103, 104, 100 and 102.
  EXPECT_EQ(switches, 5);
  EXPECT_EQ(stored, (std::vector<uint32_t>{115, 103, 104, 100, 102}));

  // The set: the layouts' ids and sizes on one face, 50 bold, 1 underlined.
  const ui::SharedFontSet set = shell::FontSetForFace("F");
  EXPECT_EQ(set.defaultFont.sizePx, 14);
  EXPECT_EQ(set.fonts.size(), 13u);
  EXPECT_EQ(set.fonts.at(3).sizePx, 30);
  EXPECT_TRUE(set.fonts.at(50).bold);
  EXPECT_EQ(set.fonts.at(50).sizePx, 18);
  EXPECT_TRUE(set.fonts.at(1).underline);
  for (const auto& [id, spec] : set.fonts) EXPECT_EQ(spec.face, "F") << id;
}

// A plain path goes into Exec unquoted, followed by --start-hidden.
TEST(AutostartTest, EntryStartsTheProgramHiddenAndQuotesOddPaths) {
  EXPECT_NE(shell::AutostartEntryText("/usr/bin/pelka-device")
                .find("\nExec=/usr/bin/pelka-device --start-hidden\n"),
            std::string::npos);
  // An odd path is quoted. Inside the quotes, the quote, the dollar and the backslash each get a
  // backslash, and every backslash is then doubled again, so a single backslash ends up as four. A
  // % becomes %%, and the newline is removed so the path cannot start a key of its own ("e\nX=1"
  // becomes "eX=1").
  EXPECT_NE(shell::AutostartEntryText("/opt/My Apps/a\"b$c\\d%e\nX=1")
                .find("\nExec=\"/opt/My Apps/a\\\\\"b\\\\$c\\\\\\\\d%%eX=1\" --start-hidden\n"),
            std::string::npos);

  testing_support::TempFolder folder;
  // With XDG_CONFIG_HOME pointed at an empty folder, no entry exists at the start.
  testing_support::ScopedEnv config("XDG_CONFIG_HOME", folder.path());
  EXPECT_FALSE(shell::IsAutostartEnabled());
  ASSERT_TRUE(shell::SetAutostart(true, "/usr/bin/pelka-device"));
  EXPECT_EQ(shell::AutostartEntryPath(), folder / "/autostart/pelka-device.desktop");
  EXPECT_TRUE(shell::IsAutostartEnabled());
  // Switched off by a desktop settings tool: not enabled, and our switch rewrites it.
  std::ofstream(shell::AutostartEntryPath(), std::ios::app) << "Hidden=true\n";
  // A Hidden=true line appended to the entry makes it count as off. Enabling again rewrites the
  // entry so that it counts as on.
  EXPECT_FALSE(shell::IsAutostartEnabled());
  ASSERT_TRUE(shell::SetAutostart(true, "/usr/bin/pelka-device"));
  EXPECT_TRUE(shell::IsAutostartEnabled());
  // Disabling deletes the file, and disabling again when there is no file still reports success.
  ASSERT_TRUE(shell::SetAutostart(false, {}));
  EXPECT_FALSE(plat::FileExists(shell::AutostartEntryPath()));
  EXPECT_TRUE(shell::SetAutostart(false, {}));  // already gone
}

// --- windows with the program's layouts

class OwnerWindow : public ui::WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "MainWnd"; }
  std::string GetSkinFile() override { return "owner.xml"; }
  // Records the wParam of each language-changed message and consumes it; every other message goes
  // to the base class.
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override {
    if (message == shell::kMsgLanguageChanged) {
      languageMessages.push_back(static_cast<int>(wParam));
      return 0;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam);
  }
  std::vector<int> languageMessages;
};

// The fixture registers itself as a skin receiver in SetUp and removes itself in TearDown. Each
// broadcast it receives is appended to received, so tests can count them and check their order.
class ShellWindowsTest : public ::testing::Test, public shell::ISkinReceiver {
 protected:
  void SetUp() override {
    const std::string skin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";
    // The owner's layout comes from a folder of its own; the rest from the program's skin.
    std::ofstream(ownerSkin / "owner.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="1000,640"><VerticalLayout name="root"><HorizontalLayout height="48">
<Control/><Button name="skinbtn" width="32" height="32"/><Control width="100"/>
</HorizontalLayout></VerticalLayout></Window>)";
    // The owner's layout is loaded from its own folder during Create. The path is switched to the
    // program's skin only afterwards, so every later window loads its layout from there.
    ui::CPaintManagerUI::SetResourcePath(ownerSkin.path());
    ASSERT_NE(owner.Create(ui::kNullWindow, "main", ui::kWsVisible, 0, 100, 50, 1000, 640),
              ui::kNullWindow);
    ui::CPaintManagerUI::SetResourcePath(skin);
    ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml"));
    backend.RunPending();
    shell::SkinBroadcaster::Instance().AddReceiver(this);
  }
  void TearDown() override {
    shell::SkinBroadcaster::Instance().RemoveReceiver(this);
    owner.DestroyWindow();
    backend.RunPending();
  }
  void Receive(const shell::SkinChangedParam& param) override { received.push_back(param); }

  std::string SkinIni(const char* key) {
    // Gives "-" when the SKINIMAGE section has no such key.
    return plat::IniFile::Read(shell::SkinSettingsPath()).Get("SKINIMAGE", key).value_or("-");
  }

  ui::headless::HeadlessBackend backend;
  testing_support::TempFolder ownerSkin;
  testing_support::TempFolder data;
  // Members are built in declaration order, so data exists before dataHome points XDG_DATA_HOME at
  // it, and both happen before owner is created.
  testing_support::ScopedEnv dataHome{"XDG_DATA_HOME", data.path()};
  OwnerWindow owner;
  std::vector<shell::SkinChangedParam> received;
};

TEST_F(ShellWindowsTest, SkinFrameBroadcastsRemembersPicturesAndClosesOnFocusLoss) {
  ui::CControlUI* skinButton = owner.PaintManager().FindControl("skinbtn");
  ASSERT_NE(skinButton, nullptr);
  auto* frame = new shell::CSkinFrame(owner, skinButton);
  const ui::WindowHandle handle = frame->GetHWND();
  ASSERT_NE(handle, ui::kNullWindow);
  backend.RunPending();
  // Below the button, right edges aligned (screen coordinates).
  const ui::Rect placed = frame->GetWindowRect();
  // The frame opens just below the skin button with its right edge under the button's right edge;
  // the button's position is relative to the owner, so the owner's screen origin is added.
  EXPECT_EQ(placed.right, owner.GetWindowRect().left + skinButton->GetPos().right);
  EXPECT_EQ(placed.top, owner.GetWindowRect().top + skinButton->GetPos().bottom);

  // Choosing picture 1 broadcasts common/card.png and stores FLAGS 1 with that image.
  ASSERT_EQ(backend.Click(*frame, "skin_image_btn", 1), ui::actions::Result::kOk);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_FALSE(received[0].colour);
  EXPECT_EQ(received[0].picture, "common/card.png");
  EXPECT_EQ(SkinIni("FLAGS"), "1");
  EXPECT_EQ(SkinIni("IMAGE"), "common/card.png");

  // The colour tab must be opened before its swatches can be clicked.
  ASSERT_EQ(backend.Click(*frame, "skin_color"), ui::actions::Result::kOk);
  ASSERT_EQ(backend.Click(*frame, "skin_color_btn", 1), ui::actions::Result::kOk);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(received[1].colour);
  EXPECT_EQ(received[1].colourValue, 0xFF1B2233u);
  EXPECT_EQ(SkinIni("IMAGE"), "common/card.png");  // colours are not remembered

  // Reset broadcasts the default background and stores FLAGS 0 with it.
  ASSERT_EQ(backend.Click(*frame, "skin_reset"), ui::actions::Result::kOk);
  EXPECT_EQ(received.back().picture, "common/background.png");
  EXPECT_EQ(SkinIni("FLAGS"), "0");
  EXPECT_EQ(SkinIni("IMAGE"), "common/background.png");

  // Losing the focus closes it without a change.
  frame->OnNativeActivate(false);
  backend.RunPending();
  EXPECT_FALSE(ui::IsWindow(handle));
  EXPECT_EQ(received.size(), 3u);
  EXPECT_TRUE(ui::IsWindow(owner.GetHWND()));
}

TEST_F(ShellWindowsTest, SkinFrameCustomPictureSurvivesTheDialogsFocus) {
  auto* frame = new shell::CSkinFrame(owner, owner.PaintManager().FindControl("skinbtn"));
  const ui::WindowHandle handle = frame->GetHWND();
  backend.RunPending();
  // The chooser deactivates the frame while it is choosing, as a real dialog taking the focus
  // would. The picture must still be broadcast, and the frame is gone afterwards.
  shell::CSkinFrame::SetPictureChooser([frame](ui::NativeWindowId) {
    frame->OnNativeActivate(false);  // the dialog takes the focus
    return std::string("/home/user/Pictures/wall.png");
  });
  ASSERT_EQ(backend.Click(*frame, "skin_Custom"), ui::actions::Result::kOk);
  // The chooser is cleared so that later tests never call a lambda holding this frame's pointer.
  shell::CSkinFrame::SetPictureChooser(nullptr);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].picture, "/home/user/Pictures/wall.png");
  EXPECT_FALSE(ui::IsWindow(handle));
}

TEST_F(ShellWindowsTest, AboutWindowShowsTheVersionAndClosesAloneFromTheWindowManager) {
  shell::CAboutWnd about("V1.2.3", 100);  // an unknown DPI falls back to 96
  ASSERT_NE(about.Create(owner.GetHWND(), "about", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 800, 572),
            ui::kNullWindow);
  backend.RunPending();
  // The DPI reads 96, although 100 was passed.
  EXPECT_EQ(about.PaintManager().GetDPI(), 96);
  EXPECT_EQ(about.VersionLine(), "Software version: V1.2.3");
  // After the language is reloaded, the language-changed message makes the window rebuild its
  // version line from the new texts.
  ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan_cn.xml"));
  about.SendMessage(shell::kMsgLanguageChanged);
  EXPECT_EQ(about.VersionLine(), "软件版本：V1.2.3");

  // A close request from the window manager ends the about window while the owner stays open.
  backend.RequestClose(about.GetNativeId());
  backend.RunPending();
  EXPECT_FALSE(ui::IsWindow(about.GetHWND()));
  EXPECT_TRUE(ui::IsWindow(owner.GetHWND()));
}

TEST_F(ShellWindowsTest, SettingsWindowRefusesCloseWhileAStepIsPendingButNotTheSystemClose) {
  // config and configHome are declared before settings, so XDG_CONFIG_HOME stays redirected for
  // the window's whole life.
  testing_support::TempFolder config;
  testing_support::ScopedEnv configHome("XDG_CONFIG_HOME", config.path());
  shell::SetWndParams params;
  params.mainWindow = owner.GetHWND();
  params.languageIndex = 1;
  params.languageConfig = std::string(PELKA_SOURCE_DIR) + "/resources/DefaultData/Language.config";
  shell::CSetWnd settings(params);
  ASSERT_NE(settings.Create(owner.GetHWND(), "set", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 630, 500),
            ui::kNullWindow);
  backend.RunPending();

  // The list, and a choice going to the main window; choosing again the same sends nothing.
  ASSERT_EQ(backend.SelectItem(settings, "Language_combox_info", 0), ui::actions::Result::kOk);
  ASSERT_EQ(backend.SelectItem(settings, "Language_combox_info", 0), ui::actions::Result::kOk);
  EXPECT_EQ(owner.languageMessages, std::vector<int>{0});
  EXPECT_EQ(settings.LanguageIndex(), 0);

  // A row waiting for its download keeps the window open against its close button.
  settings.SetRowStates({7, 3});
  ASSERT_EQ(backend.Click(settings, "closebtn"), ui::actions::Result::kOk);
  EXPECT_TRUE(ui::IsWindow(settings.GetHWND()));
  // The window manager's close is the system close: this window only, whatever the rows do.
  backend.RequestClose(settings.GetNativeId());
  backend.RunPending();
  EXPECT_FALSE(ui::IsWindow(settings.GetHWND()));
  EXPECT_TRUE(ui::IsWindow(owner.GetHWND()));
}

}  // namespace
