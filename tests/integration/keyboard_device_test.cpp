// The keyboard end to end: the program connects to a simulated keyboard, shows its key captions
// and writes the settings record when a system setting is changed on its page.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
    if (!h.simulator().WriteLine("dump kb1")) return {};
    // Lines the simulator wrote before the dump (answers read by no one) are passed over.
    for (int i = 0; i < 8 && h.simulator().ReadLine(&line, 10000); ++i) {
      Json::Value dump = plat::ParseJson(line);
      if (dump.isObject()) return dump;
    }
    return {};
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

  // Brings the keyboard page's system tab to the front.
  void ShowSystemTab() {
    const int tabIndex = ShownIndex("system_Op_tab");
    ASSERT_GE(tabIndex, 0) << "the keyboard page shows no system tab";
    Json::Value tab = h.Call(R"({"op":"click","name":"system_Op_tab","index":)" +
                             std::to_string(tabIndex) + "}");
    ASSERT_TRUE(tab["ok"].asBool()) << tab.toStyledString();
    ASSERT_TRUE(h.Wait("", "wflag_option", "visible", true));
  }
  // One automation request; its round trip in milliseconds goes to *ms.
  Json::Value TimedCall(const std::string& request, double* ms) {
    const auto start = std::chrono::steady_clock::now();
    Json::Value answer = h.Call(request);
    *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
    return answer;
  }
  // The command IDs the keyboard received, in order.
  std::vector<int> Commands() {
    std::vector<int> commands;
    const Json::Value dump = Dump();
    for (const Json::Value& c : dump["commands"]) commands.push_back(c.asInt());
    return commands;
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

namespace {

// The keyboard stops answering while a system setting is changed: the program keeps answering
// (every automation request within 100 ms) while the write waits out its time-outs on the
// keyboard's I/O worker, the page says that the keyboard did not take the change, and once the
// keyboard answers again the next change reaches it.
TEST_F(KeyboardDeviceTest, SilentKeyboardNeverHoldsTheWindow) {
  ShowSystemTab();
  ASSERT_TRUE(h.Sim("fault kb1 noreply"));
  double ms = 0;
  Json::Value answer = TimedCall(R"({"op":"check","name":"wflag_option","selected":true})", &ms);
  ASSERT_TRUE(answer["ok"].asBool()) << answer.toStyledString();
  EXPECT_LT(ms, 100.0);
  // The write group costs the silent keyboard three exchanges of two 1 s reads each; meanwhile
  // the program answers. The notice shows when the group has failed.
  double longest = ms;
  bool notice = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!notice && std::chrono::steady_clock::now() < deadline) {
    Json::Value status =
        TimedCall(R"({"op":"get","name":"device_io_status","index":1})", &ms);
    longest = std::max(longest, ms);
    ASSERT_TRUE(status["ok"].asBool()) << status.toStyledString();
    notice = status["visible"].asBool() && !status["text"].asString().empty();
    TimedCall(R"({"op":"get","name":"6flag_option"})", &ms);
    longest = std::max(longest, ms);
  }
  RecordProperty("longest_request_ms", std::to_string(longest));
  EXPECT_LT(longest, 100.0) << "the window thread was held";
  EXPECT_TRUE(notice) << "the failed write is shown on the page";
  EXPECT_EQ(SettingsByte(19), 0);
  EXPECT_TRUE(WaitStage("WFlag", 1)) << "the value stays in the profile";

  ASSERT_TRUE(h.Sim("fault kb1 none"));
  answer = h.Call(R"({"op":"check","name":"6flag_option","selected":true})");
  ASSERT_TRUE(answer["ok"].asBool()) << answer.toStyledString();
  EXPECT_TRUE(WaitSettingsByte(20, 1));
  EXPECT_EQ(SettingsByte(19), 1) << "the record carries the change the keyboard missed";
  // The write went through: the notice is gone.
  Json::Value wait = h.Call(
      R"({"op":"wait","name":"device_io_status","index":1,"attr":"visible","equals":false,"timeout_ms":5000})");
  EXPECT_TRUE(wait["ok"].asBool()) << wait.toStyledString();
}

// A drag of the repeat-rate slider in 100 steps, faster than a slow keyboard takes the writes:
// the writes coalesce, the last one lands after the last step, and the profile holds the final
// value.
TEST_F(KeyboardDeviceTest, SliderDragLandsTheFinalValue) {
  ShowSystemTab();
  ASSERT_TRUE(h.Sim("fault kb1 late 15"));
  const size_t before = Commands().size();
  for (int value = 1; value <= 100; ++value) {
    Json::Value answer = h.Call(R"({"op":"setvalue","name":"repeat_rate_slider","value":)" +
                                std::to_string(value) + "}");
    ASSERT_TRUE(answer["ok"].asBool()) << answer.toStyledString();
  }
  EXPECT_TRUE(WaitStage("Repeat", 100));
  Json::Value slider = h.Call(R"({"op":"get","name":"repeat_rate_slider"})");
  EXPECT_EQ(slider["value"].asInt(), 100);
  // The keyboard's last group is a complete record write, started after the last step.
  std::vector<int> commands;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    commands = Commands();
    if (!commands.empty() && commands.back() == 0x02 && commands.size() > before) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  ASSERT_GT(commands.size(), before);
  const std::vector<int> tail(commands.end() - 3, commands.end());
  EXPECT_EQ(tail, (std::vector<int>{0x01, 0x06, 0x02}));
  int groups = 0;
  for (size_t i = before; i < commands.size(); ++i) groups += commands[i] == 0x06;
  RecordProperty("record_writes", std::to_string(groups));
  EXPECT_GE(groups, 1);
  EXPECT_LT(groups, 100) << "edits faster than the keyboard coalesce";
  ASSERT_TRUE(h.Sim("fault kb1 none"));
}

}  // namespace
