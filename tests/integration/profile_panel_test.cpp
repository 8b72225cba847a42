// The profile panel of the keyboard page, end to end: the list on disk follows the commands, a
// burst of choices switches the keyboard once, and the keyboard's own profile switch selects the
// same profile in the panel.
#include <gtest/gtest.h>

#include <json/writer.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "plat/json_file.h"
#include "program_harness.h"

namespace {

using itest::Harness;

std::string Line(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

class ProfilePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.StartProgram());
    ASSERT_TRUE(h.StartSimulator({"keyboard@kb1"}));
    ASSERT_TRUE(h.WaitDevice("keyboard", "selected", true));
    // The keyboard's controls come second: the mouse page, built first, has the same names.
    ASSERT_TRUE(Wait("device_profile_combo", "visible", true));
    ASSERT_TRUE(Wait("device_profile_combo", "count", 1));
  }

  Json::Value Request(const char* op, const std::string& name) {
    Json::Value request(Json::objectValue);
    request["op"] = op;
    request["name"] = name;
    request["index"] = kKeyboard;
    return request;
  }
  bool Do(const char* op, const std::string& name) {
    return h.Call(Line(Request(op, name)))["ok"].asBool();
  }
  Json::Value Get(const std::string& name) { return h.Call(Line(Request("get", name))); }
  bool Wait(const std::string& name, const char* attr, const Json::Value& value) {
    Json::Value request = Request("wait", name);
    request["attr"] = attr;
    request["equals"] = value;
    request["timeout_ms"] = 8000;
    return h.Call(Line(request))["ok"].asBool();
  }
  bool SelectItem(int item) {
    Json::Value request = Request("select", "device_profile_combo");
    request["item"] = item;
    return h.Call(Line(request))["ok"].asBool();
  }
  bool Rename(const std::string& name) {
    Json::Value request = Request("settext", "device_profile_name_edit");
    request["text"] = name;
    return h.Call(Line(request))["ok"].asBool() && Do("click", "device_profile_edit_save_btn");
  }
  // Waits for the message window, returns its text and closes it with OK.
  std::string AnswerMessage() {
    Json::Value wait(Json::objectValue);
    wait["op"] = "wait";
    wait["window"] = "MsgWnd";
    wait["name"] = "confirm_btn";
    wait["attr"] = "visible";
    wait["equals"] = true;
    if (!h.Call(Line(wait))["ok"].asBool()) return "(no message window)";
    const std::string text =
        h.Call(R"({"op":"get","window":"MsgWnd","name":"MessageText"})")["text"].asString();
    h.Call(R"({"op":"click","window":"MsgWnd","name":"confirm_btn"})");
    return text;
  }
  std::string Folder() const {
    return (std::filesystem::path(h.folder().path()) / "data" / "PELKA RT-519XN Device" /
            "keyboard")
        .string();
  }
  Json::Value List() { return plat::ReadJsonFile(Folder() + "/ProfileList.ini"); }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    const Json::Value list = List();
    for (const Json::Value& entry : list["profilelist"]) {
      names.push_back(entry["profilename"].asString());
    }
    return names;
  }
  // The number of profile files once it reaches `expected` (files are removed by the program's
  // write queue, shortly after the list changes), or the last count seen within ten seconds.
  int ProfileFilesOnceThere(int expected) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int count = ProfileFiles();
    while (count != expected && std::chrono::steady_clock::now() < end) {
      std::this_thread::yield();
      count = ProfileFiles();
    }
    return count;
  }
  int ProfileFiles() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
      if (entry.path().extension() == ".Json") ++count;
    }
    return count;
  }
  std::string LastCommands() {
    std::string line;
    if (!h.simulator().WriteLine("dump kb1") || !h.simulator().ReadLine(&line, 10000)) return {};
    std::string text;
    const Json::Value dump = plat::ParseJson(line);
    for (const Json::Value& command : dump["commands"]) {
      text += std::to_string(command.asInt()) + " ";
    }
    return text;
  }
  // Settings records written to the keyboard so far (command 0x06).
  int SettingsWrites() {
    std::string line;
    if (!h.simulator().WriteLine("dump kb1") || !h.simulator().ReadLine(&line, 10000)) return -1;
    int count = 0;
    const Json::Value dump = plat::ParseJson(line);
    for (const Json::Value& command : dump["commands"]) {
      if (command.asInt() == 0x06) ++count;
    }
    return count;
  }

  static constexpr int kKeyboard = 1;
  Harness h;
};

TEST_F(ProfilePanelTest, AddCopyRenameDeleteAndResetOnDisk) {
  ASSERT_TRUE(Do("click", "device_profile_menu_btn"));
  ASSERT_TRUE(Wait("device_add_btn", "visible", true));
  EXPECT_FALSE(Get("deng_Op_tab")["visible"].asBool());

  ASSERT_TRUE(Do("click", "device_add_btn"));
  ASSERT_TRUE(Do("click", "device_copy_btn"));
  ASSERT_TRUE(Wait("device_profile_combo", "count", 3));
  EXPECT_EQ(Names(), (std::vector<std::string>{"profile1", "profile2", "profile2 copy"}));
  EXPECT_EQ(ProfileFiles(), 3);

  // Renames in Thai and Chinese; a name taken in other letter case, and blanks, are refused.
  const std::string thai =
      "\xE0\xB9\x82\xE0\xB8\x9B\xE0\xB8\xA3\xE0\xB9\x84\xE0\xB8\x9F\xE0\xB8\xA5\xE0\xB9\x8C";
  const std::string chinese = "\xE6\xB8\xB8\xE6\x88\x8F";
  ASSERT_TRUE(Rename(thai));
  ASSERT_TRUE(Wait("device_profile_name_edit", "text", thai));
  EXPECT_EQ(Names()[1], thai);  // the copy was added, the selection stayed on profile2
  ASSERT_TRUE(Rename("PROFILE1"));
  EXPECT_FALSE(AnswerMessage().empty());
  ASSERT_TRUE(Rename("   "));
  EXPECT_FALSE(AnswerMessage().empty());
  EXPECT_EQ(Names()[1], thai);
  ASSERT_TRUE(SelectItem(2));
  ASSERT_TRUE(Wait("device_profile_name_edit", "text", "profile2 copy"));
  ASSERT_TRUE(Rename(chinese));
  ASSERT_TRUE(Wait("device_profile_name_edit", "text", chinese));
  EXPECT_EQ(Names(), (std::vector<std::string>{"profile1", thai, chinese}));

  // Delete selects the one before; the last profile cannot be deleted.
  ASSERT_TRUE(Do("click", "device_sub_btn"));
  ASSERT_TRUE(Wait("device_profile_combo", "count", 2));
  EXPECT_EQ(List()["profileselect"].asInt(), 1);
  ASSERT_TRUE(Do("click", "device_sub_btn"));
  ASSERT_TRUE(Do("click", "device_sub_btn"));
  ASSERT_TRUE(Wait("device_profile_combo", "count", 1));
  EXPECT_EQ(ProfileFilesOnceThere(1), 1);
  EXPECT_EQ(Names(), std::vector<std::string>{"profile1"});

  // Reset asks first and keeps the name.
  ASSERT_TRUE(Rename(chinese));
  ASSERT_TRUE(Do("click", "device_reset_btn"));
  EXPECT_FALSE(AnswerMessage().empty());
  EXPECT_EQ(Names(), std::vector<std::string>{chinese});
}

TEST_F(ProfilePanelTest, BurstOfChoicesSwitchesOnceAndTheKeyboardsSwitchSelects) {
  ASSERT_TRUE(Do("click", "device_profile_menu_btn"));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Do("click", "device_add_btn"));
  ASSERT_TRUE(Wait("device_profile_combo", "count", 4));
  const Json::Value list = List();
  ASSERT_EQ(list["profilelist"].size(), 4u);

  // Three choices well inside 400 ms: one switch, to the last choice.
  const int before = SettingsWrites();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(SelectItem(0));
  ASSERT_TRUE(SelectItem(2));
  ASSERT_TRUE(SelectItem(1));
  ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  ASSERT_TRUE(Wait("device_profile_name_edit", "text", "profile2"));
  const auto switched = std::chrono::steady_clock::now();
  EXPECT_EQ(List()["profileselect"].asInt(), 1);
  RecordProperty(
      "choice_to_switch_ms",
      std::to_string(
          std::chrono::duration_cast<std::chrono::milliseconds>(switched - start).count()));
  // Once the switch timer is no longer armed and the I/O worker has completed every command
  // the switch queued, no further switch can come: exactly one settings write went out.
  ASSERT_TRUE(h.WaitDevice("keyboard", "switch_armed", false));
  ASSERT_TRUE(h.WaitDevice("keyboard", "io_pending", 0));
  EXPECT_EQ(SettingsWrites(), before + 1) << LastCommands();

  // Profile 3 on the keyboard itself: the panel follows.
  ASSERT_TRUE(h.Sim("event kb1 0x1003"));
  ASSERT_TRUE(Wait("device_profile_combo", "cursel", 3));
  EXPECT_TRUE(Wait("device_profile_name_edit", "text", "profile4"));
  EXPECT_EQ(List()["profileselect"].asInt(), 3);
  EXPECT_TRUE(h.WaitDevice("keyboard", "profile", 3));
}

}  // namespace
