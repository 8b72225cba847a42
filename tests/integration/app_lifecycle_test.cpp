// The program as a whole: a second start, suspend and resume, the receiver link of a keyboard
// (with a catalogue whose receiver rows carry IDs), and the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "plat/json_file.h"
#include "program_harness.h"

namespace {

using itest::Harness;

// The scanner's count of reported arrivals or removals ("arrivals", "removals").
int ScannerReports(Harness& h, const char* what) {
  return h.Call(R"({"op":"get","window":"PelkaApp","name":"awake"})")[what].asInt();
}

// Waits until the scanner has reported `count` more arrivals or removals to the window.
bool WaitScannerReports(Harness& h, const char* what, int from, int count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ScannerReports(h, what) < from + count) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(AppLifecycleTest, SecondStartRaisesTheFirstWindowAndExits) {
  Harness h;
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(h.WaitWindowVisible(true));
  ASSERT_TRUE(h.Call(R"({"op":"click","name":"closebtn"})")["ok"].asBool());
  ASSERT_TRUE(h.WaitWindowVisible(false));

  itest::ChildProcess second;
  ASSERT_TRUE(second.Start({itest::ProgramPath()}, h.Environment(), false));
  EXPECT_EQ(second.Wait(10000), 0);
  EXPECT_TRUE(h.WaitWindowVisible(true));
  EXPECT_TRUE(h.program().Running());
}

TEST(AppLifecycleTest, StartedHiddenStaysInTheTrayUntilAskedFor) {
  Harness h;
  ASSERT_TRUE(h.StartProgram({"--start-hidden"}));
  ASSERT_TRUE(h.StartSimulator({"keyboard@kb1"}));
  ASSERT_TRUE(h.WaitDevice("keyboard", "open", true));
  // The window is shown, if at all, before the loop runs; the device opened on the loop, so the
  // window's state is settled by now.
  Json::Value windows = h.Call(R"({"op":"windows"})");
  ASSERT_TRUE(windows["ok"].asBool());
  ASSERT_GT(windows["windows"].size(), 0u);
  EXPECT_FALSE(windows["windows"][0]["visible"].asBool());
  itest::ChildProcess second;
  ASSERT_TRUE(second.Start({itest::ProgramPath()}, h.Environment(), false));
  EXPECT_EQ(second.Wait(10000), 0);
  EXPECT_TRUE(h.WaitWindowVisible(true));
}

TEST(AppLifecycleTest, ArrivalsAndRemovalsWaitForResume) {
  Harness h;
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(h.Call(R"({"op":"check","window":"PelkaApp","name":"awake","selected":false})")["ok"]
                  .asBool());
  const int arrivals = ScannerReports(h, "arrivals");
  ASSERT_TRUE(h.StartSimulator({"keyboard@kb1"}));
  // The keyboard's command and event interfaces were reported, and not acted on.
  ASSERT_TRUE(WaitScannerReports(h, "arrivals", arrivals, 2));
  EXPECT_FALSE(h.Device("keyboard")["open"].asBool());
  ASSERT_TRUE(h.Call(R"({"op":"check","window":"PelkaApp","name":"awake","selected":true})")["ok"]
                  .asBool());
  EXPECT_TRUE(h.WaitDevice("keyboard", "open", true));

  // A removal while asleep is acted on at resume as well.
  ASSERT_TRUE(h.Call(R"({"op":"check","window":"PelkaApp","name":"awake","selected":false})")["ok"]
                  .asBool());
  const int removals = ScannerReports(h, "removals");
  ASSERT_TRUE(h.Sim("unplug kb1"));
  ASSERT_TRUE(WaitScannerReports(h, "removals", removals, 2));
  EXPECT_TRUE(h.Device("keyboard")["open"].asBool());
  ASSERT_TRUE(h.Call(R"({"op":"check","window":"PelkaApp","name":"awake","selected":true})")["ok"]
                  .asBool());
  EXPECT_TRUE(h.WaitDevice("keyboard", "open", false));
  EXPECT_TRUE(h.WaitDevice("keyboard", "shown", false));
}

// The commands the simulated device has taken so far, in order.
std::vector<int> SimCommands(Harness& h, const std::string& name) {
  std::string line;
  if (!h.simulator().WriteLine("dump " + name)) return {};
  // Lines the simulator wrote before the dump (answers read by no one) are passed over.
  for (int i = 0; i < 8 && h.simulator().ReadLine(&line, 10000); ++i) {
    const Json::Value dump = plat::ParseJson(line);
    if (!dump.isObject()) continue;
    std::vector<int> commands;
    for (const Json::Value& command : dump["commands"]) commands.push_back(command.asInt());
    return commands;
  }
  return {};
}

TEST(AppLifecycleTest, ResumeRunsTheConnectionSequenceOfAttachedDevicesAgain) {
  Harness h;
  ASSERT_TRUE(h.StartSimulator({"keyboard@kb1"}));
  ASSERT_TRUE(h.StartProgram());
  // The preview starts at the end of the connection sequence.
  ASSERT_TRUE(h.WaitDevice("keyboard", "preview", true));
  ASSERT_TRUE(h.WaitDevice("keyboard", "io_pending", 0));
  const std::vector<int> connection = SimCommands(h, "kb1");
  ASSERT_FALSE(connection.empty());

  ASSERT_TRUE(h.Call(R"({"op":"check","window":"PelkaApp","name":"awake","selected":false})")["ok"]
                  .asBool());
  ASSERT_TRUE(h.Call(R"({"op":"check","window":"PelkaApp","name":"awake","selected":true})")["ok"]
                  .asBool());
  // The keyboard stayed attached; it may have lost its state with its power, so it takes the
  // same sequence again (the settings read, the profile's lighting, the first frame).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool again = false;
  while (!again && std::chrono::steady_clock::now() < deadline) {
    const std::vector<int> commands = SimCommands(h, "kb1");
    again = std::search(commands.begin() + static_cast<long>(connection.size()), commands.end(),
                        connection.begin(), connection.end()) != commands.end();
    if (!again) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(again);
  EXPECT_TRUE(h.Device("keyboard")["shown"].asBool());
}

TEST(AppLifecycleTest, KeyboardSwitchesBetweenReceiverAndCable) {
  Harness h;
  const std::string catalogue = h.folder() / "catalogue.json";
  std::ofstream(catalogue) << R"({"interfaces": [{"row": 2, "vid": 12815, "pid": 20566},
                                                 {"row": 3, "vid": 12815, "pid": 20566}]})";
  h.SetEnv("PELKA_CATALOGUE", catalogue);
  ASSERT_TRUE(h.StartSimulator({"kbreceiver:320F:5056@rx", "keyboard@kb"}));
  ASSERT_TRUE(h.Sim("unplug kb"));
  ASSERT_TRUE(h.StartProgram());

  // Through the receiver: long chunks are not used and the tab shows once the keyboard answers.
  ASSERT_TRUE(h.WaitDevice("keyboard", "receiver", true));
  EXPECT_TRUE(h.WaitDevice("keyboard", "shown", true));
  Json::Value wireless = h.Device("keyboard");
  EXPECT_TRUE(wireless["open"].asBool());
  EXPECT_EQ(wireless["chunk"].asInt(), 24);

  // The cable arrives: the same page moves to the cable.
  ASSERT_TRUE(h.Sim("plug kb"));
  ASSERT_TRUE(h.WaitDevice("keyboard", "receiver", false));
  Json::Value cable = h.Device("keyboard");
  EXPECT_TRUE(cable["open"].asBool());
  EXPECT_EQ(cable["chunk"].asInt(), 56);
  EXPECT_EQ(cable["path"].asString().rfind("vhid:kb#", 0), 0u);
  EXPECT_TRUE(cable["shown"].asBool());

  // And back to the receiver when the cable goes.
  ASSERT_TRUE(h.Sim("unplug kb"));
  ASSERT_TRUE(h.WaitDevice("keyboard", "receiver", true));
  EXPECT_EQ(h.Device("keyboard")["path"].asString().rfind("vhid:rx#", 0), 0u);
  EXPECT_TRUE(h.Device("keyboard")["open"].asBool());
}

TEST(AppLifecycleTest, CommandLine) {
  itest::ChildProcess help;
  ASSERT_TRUE(help.Start({itest::ProgramPath(), "--help"}, {}, true));
  std::string line;
  ASSERT_TRUE(help.ReadLine(&line, 5000));
  EXPECT_EQ(line.rfind("usage: pelka-device", 0), 0u);
  EXPECT_EQ(help.Wait(5000), 0);

  itest::ChildProcess version;
  ASSERT_TRUE(version.Start({itest::ProgramPath(), "--version"}, {}, true));
  ASSERT_TRUE(version.ReadLine(&line, 5000));
  EXPECT_EQ(line.rfind("pelka-device ", 0), 0u);
  EXPECT_EQ(version.Wait(5000), 0);

  itest::ChildProcess wrong;
  ASSERT_TRUE(wrong.Start({itest::ProgramPath(), "--automation"}, {}, true));
  EXPECT_EQ(wrong.Wait(5000), 2);
}

TEST(AppLifecycleTest, QuitEndsTheProgramCleanly) {
  Harness h;
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(h.StartSimulator({"keyboard@kb1", "headset@hs"}));
  ASSERT_TRUE(h.WaitDevice("keyboard", "open", true));
  EXPECT_TRUE(h.Call(R"({"op":"quit"})")["ok"].asBool());
  EXPECT_EQ(h.program().Wait(10000), 0);
}

}  // namespace
