// The program with virtual devices: arrivals and removals of keyboards and headsets, the selector
// tabs and the no-device notice, seen through the automation channel.
#include <gtest/gtest.h>

#include "program_harness.h"

namespace {

using itest::Harness;

class DeviceHotplugTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(h.StartProgram()); }
  bool NoticeVisible(bool visible) { return h.Wait("", "No_device_Link", "visible", visible); }
  Harness h;
};

TEST_F(DeviceHotplugTest, KeyboardOpensInCableModeAndIsSelected) {
  // The keyboard's page exists from start-up, hidden; the notice shows.
  Json::Value before = h.Device("keyboard");
  ASSERT_TRUE(before["ok"].asBool()) << before.toStyledString();
  EXPECT_FALSE(before["open"].asBool());
  EXPECT_FALSE(before["shown"].asBool());
  EXPECT_TRUE(NoticeVisible(true));

  ASSERT_TRUE(h.StartSimulator({"keyboard@kb1"}));
  ASSERT_TRUE(h.WaitDevice("keyboard", "selected", true));
  Json::Value keyboard = h.Device("keyboard");
  EXPECT_TRUE(keyboard["open"].asBool());
  EXPECT_FALSE(keyboard["receiver"].asBool());
  EXPECT_EQ(keyboard["chunk"].asInt(), 56);
  EXPECT_TRUE(keyboard["event_open"].asBool());
  EXPECT_TRUE(NoticeVisible(false));
  // Every arrival brings the window up.
  Json::Value windows = h.Call(R"({"op":"windows"})");
  EXPECT_TRUE(windows["windows"][0]["visible"].asBool());
}

TEST_F(DeviceHotplugTest, HeadsetBuildsItsPageOnFirstArrival) {
  EXPECT_EQ(h.Device("HD")["error"].asString().rfind("no-control", 0), 0u);
  ASSERT_TRUE(h.StartSimulator({"headset@hs"}));
  ASSERT_TRUE(h.WaitDevice("HD", "selected", true));
  Json::Value headset = h.Device("HD");
  EXPECT_TRUE(headset["open"].asBool());
  EXPECT_EQ(headset["chunk"].asInt(), 24);
  // Tabs follow page creation: mouse, keyboard, then the headset.
  EXPECT_EQ(headset["value"].asInt(), 2);
}

TEST_F(DeviceHotplugTest, UnplugOnlyDeviceHidesTabAndShowsNotice) {
  ASSERT_TRUE(h.StartSimulator({"keyboard@kb1"}));
  ASSERT_TRUE(h.WaitDevice("keyboard", "shown", true));
  ASSERT_TRUE(h.Sim("unplug kb1"));
  EXPECT_TRUE(h.WaitDevice("keyboard", "shown", false));
  EXPECT_FALSE(h.Device("keyboard")["open"].asBool());
  EXPECT_TRUE(NoticeVisible(true));
  // Plugged again, the same page comes back.
  ASSERT_TRUE(h.Sim("plug kb1"));
  EXPECT_TRUE(h.WaitDevice("keyboard", "selected", true));
}

TEST_F(DeviceHotplugTest, UnplugSelectedDeviceSelectsTheOther) {
  ASSERT_TRUE(h.StartSimulator({"keyboard@kb1", "headset@hs"}));
  ASSERT_TRUE(h.WaitDevice("keyboard", "shown", true));
  ASSERT_TRUE(h.WaitDevice("HD", "shown", true));
  const bool keyboardSelected = h.Device("keyboard")["selected"].asBool();
  ASSERT_NE(keyboardSelected, h.Device("HD")["selected"].asBool());
  const std::string gone = keyboardSelected ? "kb1" : "hs";
  const std::string other = keyboardSelected ? "HD" : "keyboard";
  ASSERT_TRUE(h.Sim("unplug " + gone));
  EXPECT_TRUE(h.WaitDevice(other, "selected", true));
  EXPECT_TRUE(NoticeVisible(false));
}

TEST_F(DeviceHotplugTest, SecondIdenticalKeyboardWaitsForTheFirst) {
  ASSERT_TRUE(h.StartSimulator({"keyboard@kb1", "keyboard@kb2"}));
  ASSERT_TRUE(h.WaitDevice("keyboard", "open", true));
  const std::string taken = h.Device("keyboard")["path"].asString();
  const bool firstTaken = taken.find("vhid:kb1#") == 0;
  ASSERT_TRUE(firstTaken || taken.find("vhid:kb2#") == 0) << taken;
  const std::string ignored = firstTaken ? "kb2" : "kb1";
  const std::string claimed = firstTaken ? "kb1" : "kb2";

  // The other keyboard was ignored: its removal changes nothing.
  ASSERT_TRUE(h.Sim("unplug " + ignored));
  ASSERT_TRUE(h.Sim("plug " + ignored));
  EXPECT_TRUE(h.Device("keyboard")["open"].asBool());
  EXPECT_EQ(h.Device("keyboard")["path"].asString(), taken);
  // There is one keyboard page.
  EXPECT_EQ(h.Call(R"({"op":"get","window":"PelkaApp","name":"keyboard","index":1})")["error"]
                .asString()
                .rfind("no-control", 0),
            0u);

  // Once the first goes, the second takes its slot.
  ASSERT_TRUE(h.Sim("unplug " + claimed));
  std::string next = "vhid:" + ignored + "#vid_320f&pid_5055&mi_01&col04";
  EXPECT_TRUE(h.WaitDevice("keyboard", "path", next));
  EXPECT_TRUE(h.WaitDevice("keyboard", "open", true));
}

}  // namespace
