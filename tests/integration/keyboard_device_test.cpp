// The keyboard end to end: the program connects to a simulated keyboard, shows its key captions
// and writes the settings record when a system setting is changed on its page.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <json/writer.h>

#include "plat/json_file.h"
#include "program_harness.h"

namespace {

using itest::Harness;

constexpr int kKeyboardIndex = 1;

class KeyboardDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.StartProgram());
    const auto plugged = std::chrono::steady_clock::now();
    ASSERT_TRUE(h.StartSimulator({"keyboard@kb1"}));
    ASSERT_TRUE(h.WaitDevice("keyboard", "selected", true));
    // The connection sequence has run once the captions are on the page: the key's name, then
    // what it does (Esc reads the same in both languages).
    // The mouse page, built first, has controls of the same names: the keyboard's come second.
    Json::Value wait(Json::objectValue);
    wait["op"] = "wait";
    wait["name"] = "key_0";
    wait["index"] = kKeyboardIndex;
    wait["attr"] = "tooltip";
    wait["equals"] = "Esc\nEsc";
    wait["timeout_ms"] = 10000;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    Json::Value answer = h.Call(Json::writeString(builder, wait));
    ASSERT_TRUE(answer["ok"].asBool())
        << answer.toStyledString()
        << h.Call(R"({"op":"get","name":"key_0","index":1})").toStyledString();
    plugToCaptionsMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - plugged)
                           .count();
    Json::Value key = h.Call(R"({"op":"get","name":"key_0","index":1})");
    ASSERT_EQ(key["userdata"].asString(), "light_0");
  }

  Json::Value Dump() {
    std::string line;
    if (!h.simulator().WriteLine("dump kb1") || !h.simulator().ReadLine(&line, 10000)) return {};
    return plat::ParseJson(line);
  }
  // Byte `index` of the keyboard's settings memory.
  int SettingsByte(size_t index) {
    const std::string hex = Dump()["settings"].asString();
    if (hex.size() < 2 * index + 2) return -1;
    return std::stoi(hex.substr(2 * index, 2), nullptr, 16);
  }
  bool WaitSettingsByte(size_t index, int value) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < deadline) {
      if (SettingsByte(index) == value) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Which of the controls named `name` (every device page has its own) is on the shown page, or -1.
  int ShownIndex(const std::string& name) {
    for (int index = 0; index < 8; ++index) {
      Json::Value request(Json::objectValue);
      request["op"] = "get";
      request["name"] = name;
      request["index"] = index;
      Json::StreamWriterBuilder builder;
      builder["indentation"] = "";
      const Json::Value control = h.Call(Json::writeString(builder, request));
      if (!control["ok"].asBool()) return -1;
      if (control["visible"].asBool()) return index;
    }
    return -1;
  }
  // "SystemStages" of the keyboard's one profile file.
  Json::Value Stages() {
    const std::filesystem::path folder =
        std::filesystem::path(h.folder().path()) / "data" / "PELKA RT-519XN Device" / "keyboard";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (entry.path().extension() != ".Json") continue;
      Json::Value document = plat::ReadJsonFile(entry.path().string());
      return plat::JsonMember(plat::JsonElement(plat::JsonMember(document, "Device"), 0),
                              "SystemStages");
    }
    return {};
  }

  // Waits (bounded) until the profile file holds `value` for the stage: the program writes its
  // profile files off the window thread.
  bool WaitStage(const char* stage, int value) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < deadline) {
      if (plat::JsonInt(plat::JsonMember(Stages(), stage), -1) == value) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  Harness h;
  int64_t plugToCaptionsMs = 0;  // simulator start (keyboard plugged) to captions on the page
};

TEST_F(KeyboardDeviceTest, ConnectionReadsTheKeyTableAndTheActiveRecord) {
  RecordProperty("plug_to_captions_ms", std::to_string(plugToCaptionsMs));
  const Json::Value dump = Dump();
  ASSERT_TRUE(dump.isObject());
  std::vector<int> commands;
  for (const Json::Value& c : dump["commands"]) {
    if (commands.empty() || commands.back() != c.asInt()) commands.push_back(c.asInt());
  }
  const std::vector<int> start = {0x01, 0x03, 0x07, 0x1B, 0x02, 0x05};
  ASSERT_GE(commands.size(), start.size());
  EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + start.size()), start);
  // The profile file took the keyboard's record.
  EXPECT_TRUE(WaitStage("PollingRate", 3));
  EXPECT_TRUE(WaitStage("WinFlag", 0));
  // The key list has a row per key, up to the last key with a caption.
  Json::Value keyList = h.Call(R"({"op":"get","name":"device_setkeyinfo_list"})");
  EXPECT_GE(keyList["count"].asInt(), 126) << keyList.toStyledString();
  // The system settings are on the page.
  Json::Value polling = h.Call(R"({"op":"get","name":"polling_rate_option_3","index":1})");
  EXPECT_TRUE(polling["selected"].asBool()) << polling.toStyledString();
  Json::Value label = h.Call(R"({"op":"get","name":"repeat_delay_time_label1"})");
  const std::string text = label["text"].asString();
  EXPECT_TRUE(text.size() > 5 && text.substr(text.size() - 5) == "500ms") << text;
}

TEST_F(KeyboardDeviceTest, SystemSettingsAreStoredAndWritten) {
  struct Case {
    const char* request;
    const char* stage;
    int value;
    int recordByte;
  };
  // The system settings are on the page's system function tab, which starts on lighting.
  const int tabIndex = ShownIndex("system_Op_tab");
  ASSERT_GE(tabIndex, 0) << "the keyboard page shows no system tab";
  ASSERT_FALSE(h.Call(R"({"op":"get","name":"wflag_option"})")["visible"].asBool());
  Json::Value tab = h.Call(R"({"op":"click","name":"system_Op_tab","index":)" + std::to_string(tabIndex) + "}");
  ASSERT_TRUE(tab["ok"].asBool()) << tab.toStyledString();
  ASSERT_TRUE(h.Wait("", "wflag_option", "visible", true));
  const Case cases[] = {
      {R"({"op":"check","name":"wflag_option","selected":true})", "WFlag", 1, 19},
      {R"({"op":"check","name":"6flag_option","selected":true})", "Key6Flag", 1, 20},
      {R"({"op":"check","name":"winlockflag_option","selected":true})", "WinFlag", 1, 21},
      {R"({"op":"click","name":"polling_rate_option_1","index":1})", "PollingRate", 1, 22},
      {R"({"op":"click","name":"repeat_delay_check_2"})", "RepeatDelay", 2, -1},
      {R"({"op":"setvalue","name":"repeat_rate_slider","value":80})", "Repeat", 80, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    Json::Value answer = h.Call(c.request);
    ASSERT_TRUE(answer["ok"].asBool()) << answer.toStyledString();
    if (c.recordByte >= 0) {
      EXPECT_TRUE(WaitSettingsByte(static_cast<size_t>(c.recordByte), c.value));
    }
    EXPECT_TRUE(WaitStage(c.stage, c.value))
        << plat::JsonInt(plat::JsonMember(Stages(), c.stage), -1);
  }
  Json::Value label = h.Call(R"({"op":"get","name":"repeat_delay_time_label1"})");
  const std::string text = label["text"].asString();
  EXPECT_TRUE(text.size() > 5 && text.substr(text.size() - 5) == "750ms") << text;
}

}  // namespace
