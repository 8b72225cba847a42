// The settings window end to end: the language chosen there re-texts every open window at once
// and is remembered; the first language follows the locale; the "start with the desktop session"
// option writes and removes the autostart entry; the windows open one at a time and close alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plat/file_util.h"
#include "program_harness.h"
#include "update/test_http_server.h"

namespace {

using itest::Harness;
using itest::Quoted;

Json::Value Get(Harness& h, const std::string& window, const std::string& name) {
  return h.Call(R"({"op":"get","window":)" + Quoted(window) + R"(,"name":)" + Quoted(name) + "}");
}

bool Click(Harness& h, const std::string& window, const std::string& name) {
  return h.Call(R"({"op":"click","window":)" + Quoted(window) + R"(,"name":)" + Quoted(name) +
                "}")["ok"]
      .asBool();
}

int CountWindows(Harness& h, const std::string& className) {
  const Json::Value windows = h.Call(R"({"op":"windows"})")["windows"];
  int count = 0;
  for (const Json::Value& window : windows) count += window["class"].asString() == className;
  return count;
}

// Opens the settings window from the main window's button and waits until it is shown.
bool OpenSettings(Harness& h) {
  return h.Call(R"({"op":"click","name":"setbtn"})")["ok"].asBool() &&
         h.Wait("SetWnd", "Language_combox_info", "visible", true);
}

bool OpenAbout(Harness& h) {
  return Click(h, "PelkaApp", "about_menu") &&
         h.Wait("AboutWnd", "software_ver_label", "visible", true);
}

// A locale of its own for each test, whatever the machine's.
void UseLocale(Harness& h, const std::string& lang) {
  h.SetEnv("LC_ALL", "");
  h.SetEnv("LC_MESSAGES", "");
  h.SetEnv("LANG", lang);
}

std::string StoredSettings(const Harness& h) {
  return plat::ReadWholeFile(h.folder() / "config/PELKA RT-519XN Device/settings.json", 1 << 16)
      .value_or("");
}

struct ShownText {
  const char* window;
  const char* control;
  const char* english;
  const char* chinese;
};

// One text of every window that is open during the switch.
constexpr ShownText kShownTexts[] = {
    {"MainWnd", "app_model", "RT-519XN Device", "RT-519XN 设备"},
    {"SetWnd", "setwnd_title", "Settings", "设置"},
    {"SetWnd", "language_label", "Language", "语言"},
    {"AboutWnd", "about_name", "RT-519XN Device", "RT-519XN 设备"},
    {"AboutWnd", "software_ver_label", "Software version: V1.0.0", "软件版本：V1.0.0"},
};

TEST(SettingsWindowTest, LanguageSwitchReTextsEveryOpenWindowAndIsRemembered) {
  Harness h;
  UseLocale(h, "en_GB.UTF-8");
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(OpenSettings(h));
  ASSERT_TRUE(OpenAbout(h));

  const Json::Value list = Get(h, "SetWnd", "Language_combox_info");
  ASSERT_EQ(list["items"].size(), 2u);
  EXPECT_EQ(list["items"][0].asString(), "简体中文");
  EXPECT_EQ(list["items"][1].asString(), "English");
  EXPECT_EQ(list["cursel"].asInt(), 1);
  for (const ShownText& shown : kShownTexts) {
    EXPECT_TRUE(h.Wait(shown.window, shown.control, "text", shown.english))
        << shown.window << "/" << shown.control;
  }

  struct Step {
    int item;
    bool chinese;
    const char* storedId;
  };
  for (const Step& step : {Step{0, true, "2052"}, Step{1, false, "1033"}}) {
    ASSERT_TRUE(h.Call(R"({"op":"select","window":"SetWnd","name":"Language_combox_info","item":)" +
                       std::to_string(step.item) + "}")["ok"]
                    .asBool());
    for (const ShownText& shown : kShownTexts) {
      const char* expected = step.chinese ? shown.chinese : shown.english;
      EXPECT_TRUE(h.Wait(shown.window, shown.control, "text", expected, 3000))
          << shown.window << "/" << shown.control << " → " << expected << ", shows "
          << Get(h, shown.window, shown.control)["text"].asString();
    }
    EXPECT_NE(StoredSettings(h).find(step.storedId), std::string::npos) << StoredSettings(h);
  }

  // Each window closes alone; the program and its main window stay.
  ASSERT_TRUE(Click(h, "AboutWnd", "closebtn"));
  ASSERT_TRUE(Click(h, "SetWnd", "closebtn"));
  EXPECT_TRUE(h.Wait("MainWnd", "app_model", "visible", true));
  EXPECT_EQ(CountWindows(h, "AboutWnd"), 0);
  EXPECT_EQ(CountWindows(h, "SetWnd"), 0);
  EXPECT_TRUE(h.program().Running());
}

TEST(SettingsWindowTest, FirstLanguageFollowsTheLocaleThenTheStoredChoiceWins) {
  struct Case {
    const char* lang;
    const char* shown;
  };
  for (const Case& c : {Case{"zh_CN.UTF-8", "RT-519XN 设备"}, Case{"zh_TW", "RT-519XN 设备"},
                        Case{"de_DE.UTF-8", "RT-519XN Device"}, Case{"C", "RT-519XN Device"}}) {
    Harness h;
    UseLocale(h, c.lang);
    ASSERT_TRUE(h.StartProgram());
    EXPECT_TRUE(h.Wait("MainWnd", "app_model", "text", c.shown)) << c.lang;
    EXPECT_TRUE(h.Call(R"({"op":"quit"})")["ok"].asBool());
    EXPECT_EQ(h.program().Wait(10000), 0);
  }

  // LC_ALL before LC_MESSAGES before LANG; a stored choice wins over all of them.
  Harness h;
  h.SetEnv("LC_ALL", "zh_CN.UTF-8");
  h.SetEnv("LANG", "en_US.UTF-8");
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(h.Wait("MainWnd", "app_model", "text", "RT-519XN 设备"));
  ASSERT_TRUE(OpenSettings(h));
  ASSERT_TRUE(
      h.Call(R"({"op":"select","window":"SetWnd","name":"Language_combox_info","item":1})")["ok"]
          .asBool());
  ASSERT_TRUE(h.Wait("MainWnd", "app_model", "text", "RT-519XN Device"));
  EXPECT_TRUE(h.Call(R"({"op":"quit"})")["ok"].asBool());
  EXPECT_EQ(h.program().Wait(10000), 0);
  ASSERT_TRUE(h.StartProgram());
  EXPECT_TRUE(h.Wait("MainWnd", "app_model", "text", "RT-519XN Device"));
}

TEST(SettingsWindowTest, StartWithTheSessionWritesAndRemovesTheAutostartEntry) {
  Harness h;
  UseLocale(h, "en_US.UTF-8");
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(OpenSettings(h));
  const std::string entry = h.folder() / "config/autostart/pelka-device.desktop";
  EXPECT_FALSE(Get(h, "SetWnd", "autostart_check")["selected"].asBool());

  ASSERT_TRUE(h.Call(R"({"op":"check","window":"SetWnd","name":"autostart_check","selected":true})")
                  ["ok"]
                      .asBool());
  const std::string text = plat::ReadWholeFile(entry, 1 << 16).value_or("");
  EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nExec=" + itest::ProgramPath() + " --start-hidden\n"), std::string::npos)
      << text;

  // A new settings window shows what is on disk.
  ASSERT_TRUE(Click(h, "SetWnd", "closebtn"));
  ASSERT_TRUE(OpenSettings(h));
  EXPECT_TRUE(Get(h, "SetWnd", "autostart_check")["selected"].asBool());
  ASSERT_TRUE(
      h.Call(R"({"op":"check","window":"SetWnd","name":"autostart_check","selected":false})")
          ["ok"]
              .asBool());
  EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST(SettingsWindowTest, OpensOnceFromEveryEntryPoint) {
  Harness h;
  UseLocale(h, "en_US.UTF-8");
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(OpenSettings(h));
  ASSERT_TRUE(h.Call(R"({"op":"click","name":"setbtn"})")["ok"].asBool());
  ASSERT_TRUE(Click(h, "PelkaApp", "setwnd_menu"));
  // Both requests have been acted on once a later command is answered.
  ASSERT_TRUE(Get(h, "SetWnd", "Language_combox_info")["ok"].asBool());
  EXPECT_EQ(CountWindows(h, "SetWnd"), 1);
  ASSERT_TRUE(Click(h, "SetWnd", "closebtn"));
  ASSERT_TRUE(Click(h, "PelkaApp", "setwnd_menu"));
  EXPECT_TRUE(h.Wait("SetWnd", "Language_combox_info", "visible", true));
  EXPECT_EQ(CountWindows(h, "SetWnd"), 1);
}

TEST(SettingsWindowTest, UpdateListHasARowPerConnectedKindAndSaysWhenTheServiceIsAway) {
  // The headset arrives first and has no row; the keyboard's row shows its firmware version.
  update_test::TestHttpServer server([](const update_test::ReceivedRequest& request) {
    if (request.body.find("_keyboard_") != std::string::npos) {
      return std::optional<std::string>(update_test::TestHttpServer::Response(
          200, R"({"version":"0103","name":"kb","version_name":"1.3","path":"http://h/kb"})"));
    }
    return std::optional<std::string>(update_test::TestHttpServer::Response(200, "{}"));
  });
  Harness h;
  UseLocale(h, "en_US.UTF-8");
  h.SetEnv("PELKA_UPDATE_URL", server.Url("/api/"));
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(h.StartSimulator({"headset@hs", "keyboard@kb1"}));
  ASSERT_TRUE(h.WaitDevice("HD", "open", true));
  ASSERT_TRUE(h.WaitDevice("keyboard", "open", true));
  // The keyboard has read its information block once its key captions are on its page (the
  // mouse page, built first, has the first "key_0").
  ASSERT_TRUE(h.Call(R"({"op":"wait","name":"key_0","index":1,"attr":"tooltip",)"
                     R"("equals":"Esc\nEsc","timeout_ms":10000})")["ok"]
                  .asBool());
  ASSERT_TRUE(OpenSettings(h));
  ASSERT_TRUE(h.Wait("SetWnd", "Update_Status_text", "text", "Updates are available.", 10000))
      << Get(h, "SetWnd", "Update_Status_text")["text"].asString();
  EXPECT_EQ(Get(h, "SetWnd", "device_update_list_info")["count"].asInt(), 2);
  EXPECT_EQ(h.Call(R"({"op":"get","window":"SetWnd","name":"check_name_select","index":0})")["text"]
                .asString(),
            "Keyboard");
  EXPECT_EQ(h.Call(R"({"op":"get","window":"SetWnd","name":"OldRev","index":0})")["text"].asString(),
            "V0102");
  EXPECT_EQ(h.Call(R"({"op":"get","window":"SetWnd","name":"updateRev","index":0})")["text"]
                .asString(),
            "V0103");
  EXPECT_EQ(server.Requests().size(), 2u);
  ASSERT_TRUE(Click(h, "SetWnd", "closebtn"));

  // Offline: the list says so, and the window still closes at once.
  h.SetEnv("PELKA_UPDATE_URL", "http://127.0.0.1:9/api/");
  ASSERT_TRUE(h.Call(R"({"op":"quit"})")["ok"].asBool());
  ASSERT_EQ(h.program().Wait(10000), 0);
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(OpenSettings(h));
  EXPECT_TRUE(h.Wait("SetWnd", "Update_Status_text", "text",
                     "The update service cannot be reached.", 10000));
  EXPECT_EQ(Get(h, "SetWnd", "device_update_list_info")["count"].asInt(), 1);
  ASSERT_TRUE(Click(h, "SetWnd", "closebtn"));
  EXPECT_EQ(CountWindows(h, "SetWnd"), 0);
}

}  // namespace
