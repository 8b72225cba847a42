// HidInterface over hidraw paths, the kernel node calls served by a stand-in.
#include <gtest/gtest.h>

#include <cerrno>

#include "device/hid_fake_hidraw.h"
#include "device/hid_interface.h"
#include "device/hid_vhid_device.h"

namespace device {
namespace {

// Both handles open the same node with different collection suffixes, and the fake sends each
// input report to every open handle of that node. The expectations show each HidInterface keeps
// only reports whose leading ID belongs to its own collection: 0x04 for the command collection and
// 0x03 for the event collection, while the 0x01 report goes to neither.
TEST(HidInterfaceHidrawTest, EachCollectionOfANodeKeepsItsOwnReports) {
  hidtest::FakeHidraw fake;
  // The Node fields in order are: no open error, no descriptor error, the keyboard descriptor,
  // vendor id, product id, and version 0x0203, which Attributes().versionNumber reports back.
  fake.Add("/dev/hidraw5", {0, 0, hidtest::kKeyboardDescriptor, 0x320F, 0x5055, 0x0203});
  HidInterface events, command;
  ASSERT_TRUE(events.OpenInterface("hidraw:/dev/hidraw5#vid_320f&pid_5055&mi_01&col03", true, true, true, false));
  ASSERT_TRUE(command.OpenInterface("hidraw:/dev/hidraw5#vid_320f&pid_5055&mi_01&col04", true, true, true, false));
  EXPECT_EQ(events.Caps().usagePage, 0x0C);
  EXPECT_EQ(events.Attributes().versionNumber, 0x0203);
  EXPECT_EQ(events.CollectionNumber(), 3u);
  EXPECT_EQ(command.Caps().usagePage, 0xFF1C);

  std::vector<uint8_t> reply(64, 0);
  reply[0] = 0x04;
  reply[3] = 0x01;
  fake.SendInput("/dev/hidraw5", {0x01, 0x01});  // system control: neither's
  fake.SendInput("/dev/hidraw5", reply);
  fake.SendInput("/dev/hidraw5", {0x03, 0x01, 0x04});

  uint8_t buffer[64];
  uint32_t got = 0;
  ASSERT_EQ(command.ReadReport(buffer, sizeof buffer, &got, 1000), 1);
  EXPECT_EQ(got, 64u);
  EXPECT_EQ(buffer[3], 0x01);
  // The only report left is the 0x03 one, which is not the command collection's, so this read ends
  // by its 50 ms time-out with 0.
  EXPECT_EQ(command.ReadReport(buffer, sizeof buffer, &got, 50), 0);
  ASSERT_EQ(events.ReadReport(buffer, sizeof buffer, &got, 1000), 1);
  EXPECT_EQ(got, 3u);
  ASSERT_TRUE(events.UnpackInputReport(buffer, got));
  // The two bytes after ID 0x03, 0x01 and 0x04, unpack as usage 0x401.
  EXPECT_EQ(events.InputItems().at(0).usages.at(0), 0x401);

  uint32_t written = 0;
  ASSERT_EQ(command.WriteReport(reply.data(), 64, &written, 1000), 1);
  // The written report arrives at the peer end of the socket pair, where TakeOutput reads it back
  // unchanged.
  EXPECT_EQ(fake.TakeOutput("/dev/hidraw5"), reply);
}

TEST(HidInterfaceHidrawTest, RefusedAndVanishedNodesFailTheOpen) {
  hidtest::FakeHidraw fake;
  // hidraw6 refuses every open with EACCES; hidraw7 opens normally until Vanish.
  fake.Add("/dev/hidraw6", {EACCES, 0, hidtest::kKeyboardDescriptor, 0x320F, 0x5055, 0});
  fake.Add("/dev/hidraw7", {0, 0, hidtest::kKeyboardDescriptor, 0x320F, 0x5055, 0});
  HidInterface hid;
  EXPECT_FALSE(hid.OpenInterface("hidraw:/dev/hidraw6#vid_320f&pid_5055&mi_01&col04", true, true, true, false));
  EXPECT_EQ(hid.LastOpenError(), EACCES);
  ASSERT_TRUE(hid.OpenInterface("hidraw:/dev/hidraw7#vid_320f&pid_5055&mi_01&col04", true, true, true, false));
  // Vanish closes the peer end, so the waiting read sees end of file and returns 0 before its 1000
  // ms. It also sets the node's open error to ENODEV, so reopening fails with that errno.
  fake.Vanish("/dev/hidraw7");
  uint8_t buffer[64];
  uint32_t got = 0;
  EXPECT_EQ(hid.ReadReport(buffer, sizeof buffer, &got, 1000), 0);
  EXPECT_FALSE(hid.OpenInterface("hidraw:/dev/hidraw7#vid_320f&pid_5055&mi_01&col04", true, true, true, false));
  EXPECT_EQ(hid.LastOpenError(), ENODEV);
}

}  // namespace
}  // namespace device
