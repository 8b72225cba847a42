// Changes made on the device itself, end to end: the simulated keyboard reports them on its event
// interface, the program's listener picks them up and the page follows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "plat/json_file.h"
#include "program_harness.h"

namespace {

using itest::Harness;

Json::Value Dump(Harness& h, const std::string& name) {
  std::string line;
  if (!h.simulator().WriteLine("dump " + name) || !h.simulator().ReadLine(&line, 10000)) return {};
  return plat::ParseJson(line);
}

// Waits (bounded) until the device has taken more commands than `before`, the last of them a
// settings read (0x05) followed by nothing but the group's end.
bool WaitSettingsRead(Harness& h, const std::string& name, uint64_t before) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (std::chrono::steady_clock::now() < deadline) {
    const Json::Value dump = Dump(h, name);
    if (dump["commands_total"].asUInt64() > before) {
      const Json::Value& commands = dump["commands"];
      for (Json::ArrayIndex i = commands.size(); i-- > 0 && i + 8 >= commands.size();) {
        if (commands[i].asInt() == 0x05) return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// "SystemStages" of the keyboard's profile file.
Json::Value Stages(Harness& h) {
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

// Waits (bounded) until the profile file's stage `name` is `value`.
bool WaitStoredStage(Harness& h, const char* name, int value) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (std::chrono::steady_clock::now() < deadline) {
    if (plat::JsonInt(plat::JsonMember(Stages(h), name), -1) == value) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(DeviceEventsTest, OnBoardProfileSwitchIsShownAndItsRecordRead) {
  Harness h;
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(h.StartSimulator({"keyboard@kb1"}));
  ASSERT_TRUE(h.WaitDevice("keyboard", "selected", true));
  ASSERT_TRUE(h.WaitDevice("keyboard", "listeners", 1));
  EXPECT_TRUE(h.Device("keyboard")["event_open"].asBool());
  // Profile 0's record gets the Windows-key lock from the page's system tab; profile 3's has it
  // clear.
  ASSERT_TRUE(WaitStoredStage(h, "PollingRate", 3));  // the connection has stored its record
  int tab = 0;
  while (tab < 8 && !h.Call(R"({"op":"get","name":"system_Op_tab","index":)" + std::to_string(tab) +
                            "}")["visible"]
                         .asBool()) {
    ++tab;
  }
  ASSERT_TRUE(
      h.Call(R"({"op":"click","name":"system_Op_tab","index":)" + std::to_string(tab) + "}")["ok"]
          .asBool());
  ASSERT_TRUE(h.Wait("", "winlockflag_option", "visible", true));
  ASSERT_TRUE(
      h.Call(R"({"op":"check","name":"winlockflag_option","selected":true})")["ok"].asBool());
  ASSERT_TRUE(WaitStoredStage(h, "WinFlag", 1));

  const uint64_t before = Dump(h, "kb1")["commands_total"].asUInt64();
  ASSERT_TRUE(h.Sim("event kb1 0x1123"));
  ASSERT_TRUE(h.WaitDevice("keyboard", "profile", 3));
  EXPECT_TRUE(WaitSettingsRead(h, "kb1", before));
  EXPECT_TRUE(h.Wait("", "winlockflag_option", "selected", false));
  EXPECT_TRUE(WaitStoredStage(h, "WinFlag", 0));

  // A resync request from the keyboard reads the settings again.
  const uint64_t beforeResync = Dump(h, "kb1")["commands_total"].asUInt64();
  ASSERT_TRUE(h.Sim("event kb1 0x401"));
  EXPECT_TRUE(WaitSettingsRead(h, "kb1", beforeResync));
  EXPECT_EQ(h.Device("keyboard")["profile"].asInt(), 3);

  // Unplugged, the listener is stopped and its interface closed.
  ASSERT_TRUE(h.Sim("unplug kb1"));
  EXPECT_TRUE(h.WaitDevice("keyboard", "listeners", 0));
  EXPECT_FALSE(h.Device("keyboard")["event_open"].asBool());
}

TEST(DeviceEventsTest, KeyboardThroughItsReceiverAloneIsListenedTo) {
  Harness h;
  const std::string catalogue = h.folder() / "catalogue.json";
  std::ofstream(catalogue) << R"({"interfaces": [{"row": 2, "vid": 12815, "pid": 20566},
                                                 {"row": 3, "vid": 12815, "pid": 20566}]})";
  h.SetEnv("PELKA_CATALOGUE", catalogue);
  ASSERT_TRUE(h.StartSimulator({"kbreceiver:320F:5056@rx"}));
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(h.WaitDevice("keyboard", "receiver", true));
  ASSERT_TRUE(h.WaitDevice("keyboard", "listeners", 1));

  const uint64_t before = Dump(h, "rx")["commands_total"].asUInt64();
  ASSERT_TRUE(h.Sim("event rx 0x402"));
  EXPECT_TRUE(h.WaitDevice("keyboard", "events", 1));
  EXPECT_TRUE(WaitSettingsRead(h, "rx", before));
}

}  // namespace
