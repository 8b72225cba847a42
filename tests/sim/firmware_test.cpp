/*
 * Tests the simulated device firmware in-process, with no child process or socket. Reports built
 * by Request go through Send into HandleOutput, and each test checks the returned Response (reply
 * bytes, delay, unplug flag) together with the state exposed by memory(). A firmware is built from
 * a device kind and a seed, and the seed decides the order of the factory key table. SetFault,
 * SetUnplugAfter and SetWireless change how the following reports are answered. EventReport and
 * KeyReport produce input reports, and Dump renders the memory as JSON.
 */
#include "sim/firmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "sim/sim_descriptors.h"

namespace sim {
namespace {

// A command report as a host would build it, written independently of both implementations.
std::vector<uint8_t> Request(uint8_t command, uint8_t length = 0, uint16_t offset = 0,
                             std::vector<uint8_t> data = {}, bool goodChecksum = true) {
  std::vector<uint8_t> report(64, 0);
  report[0] = 0x04;
  report[3] = command;
  report[4] = length;
  report[5] = static_cast<uint8_t>(offset);
  report[6] = static_cast<uint8_t>(offset >> 8);
  std::copy(data.begin(), data.end(), report.begin() + 8);
  unsigned sum = 0;
  for (size_t i = 3; i < 64; ++i) sum += report[i];
  // Adding one makes the stored checksum miss the real sum by exactly one.
  if (!goodChecksum) sum += 1;
  report[1] = static_cast<uint8_t>(sum);
  report[2] = static_cast<uint8_t>(sum >> 8);
  return report;
}

Response Send(Firmware& firmware, const std::vector<uint8_t>& report) {
  return firmware.HandleOutput(report.data(), report.size());
}

// Splits a flat table into 3-byte rows held in a multiset, so comparison ignores order but keeps
// duplicates. A shuffle check needs exactly that.
std::multiset<std::vector<uint8_t>> Rows(const uint8_t* table, size_t count) {
  std::multiset<std::vector<uint8_t>> rows;
  for (size_t i = 0; i < count; ++i) rows.insert({table[3 * i], table[3 * i + 1], table[3 * i + 2]});
  return rows;
}

TEST(FirmwareTest, FactoryKeyTablesHoldTheDefaultRowsShuffledBySeed) {
  Firmware keyboard(DeviceKind::kKeyboard, 1);
  Firmware sameSeed(DeviceKind::kKeyboard, 1);
  Firmware otherSeed(DeviceKind::kKeyboard, 2);
  ASSERT_EQ(keyboard.keyCount(), 170);
  EXPECT_EQ(keyboard.memory().info[5], 170);
  std::multiset<std::vector<uint8_t>> expected;
  for (const KeyAssignment& key : KeyboardFactoryKeys()) expected.insert({key[0], key[1], key[2]});
  EXPECT_EQ(Rows(keyboard.memory().keyTable.data(), 170), expected);
  // The same seed gives the same order and another seed a different one, while the set of rows
  // stays the factory set.
  EXPECT_EQ(keyboard.memory().keyTable, sameSeed.memory().keyTable);
  EXPECT_NE(keyboard.memory().keyTable, otherSeed.memory().keyTable);
  // Spot checks of the factory table itself.
  EXPECT_EQ(KeyboardFactoryKeys()[0], (KeyAssignment{0x20, 0x00, 0x29}));
  EXPECT_EQ(KeyboardFactoryKeys()[15], (KeyAssignment{0x20, 0x00, 0x48}));
  EXPECT_EQ(KeyboardFactoryKeys()[34], (KeyAssignment{0x20, 0x00, 0x2A}));
  EXPECT_EQ(KeyboardFactoryKeys()[95], (KeyAssignment{0x20, 0x20, 0x00}));
  EXPECT_EQ(KeyboardFactoryKeys()[110], (KeyAssignment{0xA0, 0x01, 0x00}));
  EXPECT_EQ(KeyboardFactoryKeys()[124], (KeyAssignment{0xD0, 0xA2, 0x05}));
  EXPECT_EQ(KeyboardFactoryKeys()[169], (KeyAssignment{0x20, 0x00, 0x00}));

  Firmware mouse(DeviceKind::kMouseReceiver, 5);
  ASSERT_EQ(mouse.keyCount(), 11);
  std::multiset<std::vector<uint8_t>> buttons;
  for (const KeyAssignment& key : MouseFactoryButtons()) buttons.insert({key[0], key[1], key[2]});
  EXPECT_EQ(Rows(mouse.memory().keyTable.data(), 11), buttons);
  // Bytes 9 and 10 of the mouse's info block are read as one little-endian value.
  EXPECT_EQ(mouse.memory().info[9] | (mouse.memory().info[10] << 8), 0x3325);
}

TEST(FirmwareTest, AnswersEchoTheCommandAndCarryStatus) {
  struct Case {
    const char* what;
    DeviceKind kind;
    std::vector<uint8_t> request;
    uint8_t echo;
    uint8_t status;
  };
  // Every rejected request still gets a full 64-byte reply echoing the command, with status 0xFF.
  // Boundaries: length 57 exceeds 56, and 500+56 = 556 exceeds 512. Info reads are past the end at
  // 24+24 = 48, since the dump holds 68 hex digits, i.e. 34 bytes.
  const Case cases[] = {
      {"begin", DeviceKind::kKeyboard, Request(0x01), 0x01, 0x00},
      {"bad checksum", DeviceKind::kKeyboard, Request(0x01, 0, 0, {}, false), 0x01, 0xFF},
      {"unknown command", DeviceKind::kKeyboard, Request(0x42), 0x42, 0xFF},
      {"data longer than 56", DeviceKind::kKeyboard, Request(0x06, 57), 0x06, 0xFF},
      {"read past the info block", DeviceKind::kKeyboard, Request(0x03, 24, 24), 0x03, 0xFF},
      {"key table beyond 512", DeviceKind::kKeyboard, Request(0x09, 56, 500), 0x09, 0xFF},
      {"no key table on a mousepad", DeviceKind::kMousepad, Request(0x07, 24), 0x07, 0xFF},
      {"no recoil on a keyboard", DeviceKind::kKeyboard, Request(0x17, 4), 0x17, 0xFF},
      {"receiver query by cable", DeviceKind::kMouse, Request(0xAA), 0xAA, 0xFF},
      {"receiver query", DeviceKind::kMouseReceiver, Request(0xAA), 0xAA, 0x00},
      {"macro block beyond its memory", DeviceKind::kMouse, Request(0x15, 8, 2044), 0x15, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Firmware firmware(c.kind, 1);
    Response response = Send(firmware, c.request);
    ASSERT_EQ(response.reply.size(), 64u);
    EXPECT_EQ(response.reply[0], 0x04);
    EXPECT_EQ(response.reply[3], c.echo);
    EXPECT_EQ(response.reply[7], c.status);
    // The reply copies the request's length byte unchanged.
    EXPECT_EQ(response.reply[4], c.request[4]);
    unsigned sum = 0;
    for (size_t i = 3; i < 64; ++i) sum += response.reply[i];
    // The reply's checksum is the low 16 bits of its bytes 3 to 63.
    EXPECT_EQ(response.reply[1] | (response.reply[2] << 8), sum & 0xFFFF);
  }
}

TEST(FirmwareTest, MemoryFollowsWritesAndBlocksRestartAtOffsetZero) {
  Firmware firmware(DeviceKind::kKeyboard, 1);
  // The second macro write at offset 4 extends the block; the third, at offset 0, starts it again.
  EXPECT_EQ(Send(firmware, Request(0x15, 4, 0, {1, 2, 3, 4})).reply[7], 0);
  EXPECT_EQ(Send(firmware, Request(0x15, 2, 4, {5, 6})).reply[7], 0);
  EXPECT_EQ(firmware.memory().macroBlock, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  Send(firmware, Request(0x15, 1, 0, {9}));
  EXPECT_EQ(firmware.memory().macroBlock, (std::vector<uint8_t>{9}));

  Send(firmware, Request(0x06, 3, 25, {7, 8, 9}));
  Response read = Send(firmware, Request(0x05, 4, 24));
  // Byte 24 was never written, so the read shows 0 before 7, 8, 9.
  EXPECT_EQ(std::vector<uint8_t>(read.reply.begin() + 8, read.reply.begin() + 12),
            (std::vector<uint8_t>{0, 7, 8, 9}));
  Send(firmware, Request(0x0B, 21, 0, std::vector<uint8_t>(21, 0x11)));
  EXPECT_EQ(firmware.memory().customKeyMask, std::vector<uint8_t>(21, 0x11));
  Send(firmware, Request(0x1C));
  EXPECT_TRUE(firmware.memory().hostLighting);
  Send(firmware, Request(0x12, 3, 0, {1, 2, 3}));
  EXPECT_EQ(firmware.memory().lightFrameReports, 1u);
  // Eight reports were sent but seven are logged. The light frame 0x12 is expected only in
  // lightFrameReports.
  EXPECT_EQ(std::vector<uint8_t>(firmware.memory().commands.begin(),
                                 firmware.memory().commands.end()),
            (std::vector<uint8_t>{0x15, 0x15, 0x15, 0x06, 0x05, 0x0B, 0x1C}));
}

TEST(FirmwareTest, Faults) {
  Firmware firmware(DeviceKind::kKeyboard, 1);
  firmware.SetFault({Fault::Mode::kNoReply});
  EXPECT_TRUE(Send(firmware, Request(0x06, 1, 0, {5})).reply.empty());
  // Settings byte 0 stays 0 because a command that gets no reply is not applied.
  EXPECT_EQ(firmware.memory().settings[0], 0) << "an unanswered command is not applied";
  firmware.SetFault({Fault::Mode::kStatus, 0, 0xFE});
  EXPECT_EQ(Send(firmware, Request(0x01)).reply[7], 0xFE);
  firmware.SetFault({Fault::Mode::kWrongEcho});
  EXPECT_NE(Send(firmware, Request(0x01)).reply[3], 0x01);
  EXPECT_NE(Send(firmware, Request(0x2A)).reply[3], 0xAA) << "a wrong echo never looks like 0xAA";
  firmware.SetFault({Fault::Mode::kLate, 250});
  EXPECT_EQ(Send(firmware, Request(0x01)).delayMs, 250u);
  // afterReports=2 lets two reports pass normally; the third gets status 0xFF.
  firmware.SetFault({Fault::Mode::kStatus, 0, 0xFF, /*afterReports=*/2});
  EXPECT_EQ(Send(firmware, Request(0x01)).reply[7], 0x00);
  EXPECT_EQ(Send(firmware, Request(0x01)).reply[7], 0x00);
  EXPECT_EQ(Send(firmware, Request(0x01)).reply[7], 0xFF);
  // An empty fault turns faults off before the unplug counter is tried.
  firmware.SetFault({});

  firmware.SetUnplugAfter(2);
  EXPECT_FALSE(Send(firmware, Request(0x01)).unplug);
  EXPECT_FALSE(Send(firmware, Request(0x01)).unplug);
  Response third = Send(firmware, Request(0x01));
  EXPECT_TRUE(third.unplug);
  EXPECT_TRUE(third.reply.empty());
  // The third report unplugs with no reply; the fourth is normal again.
  EXPECT_FALSE(Send(firmware, Request(0x01)).unplug) << "fires once";
}

TEST(FirmwareTest, ReceiverAnswersAaWhileItsDeviceIsOff) {
  Firmware receiver(DeviceKind::kKeyboardReceiver, 1);
  receiver.SetWireless(false);
  Response begin = Send(receiver, Request(0x01));
  EXPECT_EQ(begin.reply[3], 0xAA);
  Response query = Send(receiver, Request(0xAA));
  EXPECT_EQ(query.reply[3], 0xAA);
  EXPECT_EQ(query.reply[8], 0x00);
  // This write is ignored while the device is off; settings byte 0 stays 0.
  Send(receiver, Request(0x06, 1, 0, {3}));
  EXPECT_EQ(receiver.memory().settings[0], 0);
  receiver.SetWireless(true);
  EXPECT_EQ(Send(receiver, Request(0xAA)).reply[8], 0xFF);
  EXPECT_EQ(Send(receiver, Request(0x01)).reply[3], 0x01);
}

TEST(FirmwareTest, EventReportsAndProfileSwitches) {
  Firmware keyboard(DeviceKind::kKeyboard, 1);
  // The event code is sent low byte first after the leading 0x03. The headset's report below
  // starts with 0x01 and carries only the low byte.
  EXPECT_EQ(keyboard.EventReport(0x0402), (std::vector<uint8_t>{0x03, 0x02, 0x04}));
  EXPECT_EQ(keyboard.memory().settings[0], 0);
  // Unlike 0x0402, this code changes memory: settings byte 0 becomes 3, and one further byte of
  // the keyboard's settings also changes.
  keyboard.EventReport(0x1123);
  EXPECT_EQ(keyboard.memory().settings[0], 3);
  EXPECT_EQ(keyboard.memory().settings[3 * 25 + 17], 2);
  Firmware mouse(DeviceKind::kMouse, 1);
  mouse.EventReport(0x1141);
  EXPECT_EQ(mouse.memory().settings[0], 1);
  EXPECT_EQ(mouse.memory().settings[128 + 12], 4);
  Firmware headset(DeviceKind::kHeadset, 1);
  EXPECT_EQ(headset.EventReport(0x0004), (std::vector<uint8_t>{0x01, 0x04}));
  std::vector<uint8_t> led(17, 0);
  led[0] = 0xFF;
  led[1] = 0x22;
  // An output report starting 0xFF gets no reply and is stored byte for byte in ledReports.
  EXPECT_TRUE(headset.HandleOutput(led.data(), led.size()).reply.empty());
  ASSERT_EQ(headset.memory().ledReports.size(), 1u);
  EXPECT_EQ(headset.memory().ledReports[0], led);
}

// The keyboard collection's report lists what is held: modifiers as bits, keys in press order,
// ErrorRollOver in every slot beyond six keys; the headset has no keys.
TEST(FirmwareTest, KeyReportsListTheHeldKeys) {
  using Report = std::vector<uint8_t>;
  Firmware keyboard(DeviceKind::kKeyboard, 1);
  // Layout: 0x02 first, then modifier bits, then six key slots. A modifier usage sets bit
  // usage−0xE0, so 0xE1 sets 0x02.
  EXPECT_EQ(keyboard.KeyReport(0x04, true), (Report{0x02, 0, 0x04, 0, 0, 0, 0, 0}));
  EXPECT_EQ(keyboard.KeyReport(0xE1, true), (Report{0x02, 0x02, 0x04, 0, 0, 0, 0, 0}));
  EXPECT_EQ(keyboard.KeyReport(0x05, true), (Report{0x02, 0x02, 0x04, 0x05, 0, 0, 0, 0}));
  // Releasing 0x04 moves 0x05 into the first slot.
  EXPECT_EQ(keyboard.KeyReport(0x04, false), (Report{0x02, 0x02, 0x05, 0, 0, 0, 0, 0}));
  // Pressing a held key again adds no second copy.
  EXPECT_EQ(keyboard.KeyReport(0x05, true), (Report{0x02, 0x02, 0x05, 0, 0, 0, 0, 0}));
  // Six more keys join the held 0x05, making seven: more than six, so every slot reads 1.
  for (uint8_t usage = 0x10; usage < 0x16; ++usage) keyboard.KeyReport(usage, true);
  EXPECT_EQ(keyboard.KeyReport(0xE1, false), (Report{0x02, 0, 1, 1, 1, 1, 1, 1}));
  // Releasing 0x05 leaves six keys, listed in press order.
  EXPECT_EQ(keyboard.KeyReport(0x05, false), (Report{0x02, 0, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15}));
  // Usage 0 and a kind without keys both produce an empty report.
  EXPECT_TRUE(keyboard.KeyReport(0, true).empty());
  EXPECT_TRUE(Firmware(DeviceKind::kHeadset, 1).KeyReport(0x04, true).empty());
}

TEST(FirmwareTest, DumpCarriesTheMemory) {
  Firmware firmware(DeviceKind::kMousepad, 1);
  Send(firmware, Request(0x06, 2, 0, {0xAB, 0xCD}));
  Json::Value dump = firmware.Dump();
  EXPECT_EQ(dump["kind"].asString(), "mousepad");
  // Memory is dumped as lowercase hex. The 4096 digits of "settings" are 2048 bytes, and the
  // mousepad's key table is empty.
  EXPECT_EQ(dump["settings"].asString().substr(0, 6), "abcd00");
  EXPECT_EQ(dump["settings"].asString().size(), 4096u);
  EXPECT_EQ(dump["info"].asString().size(), 68u);
  EXPECT_EQ(dump["key_table"].asString(), "");
  EXPECT_EQ(dump["power_status"].asString(), "640000000000");
  // The log holds command numbers as integers, so the one settings write appears as 6.
  EXPECT_EQ(dump["commands"][0].asInt(), 6);
  for (const char* key : {"macro_block", "recoil_block", "custom_key_mask", "host_lighting",
                          "light_frame", "led_reports", "key_extra"}) {
    EXPECT_TRUE(dump.isMember(key)) << key;
  }
}

}  // namespace
}  // namespace sim
