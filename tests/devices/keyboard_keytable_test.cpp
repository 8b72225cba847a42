// Key table and macro block writes of the keyboard, checked in the simulated keyboard's memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "devices/device_key_button.h"
#include "devices/panel_links.h"
#include "keyboard_fixture.h"

namespace {

// These are indexes into the vectors from WorkingKeys, KeySlotMap and LightSlotMap, not slot
// numbers; the slot each position reaches comes from the map.
constexpr int kPosA = 64;  // positions of the A, S, D and F keys
constexpr int kPosS = 65;
constexpr int kPosD = 66;
constexpr int kPosF = 67;

// Adds two helpers that inspect the simulated keyboard's memory after the page has written to it.
class KeyboardKeyTableTest : public kbtest::KeyboardTest {
 protected:
  // True when the command byte appears anywhere in the simulator's command log, so tests clear the
  // log first to see only the step under test.
  static bool Sent(const sim::DeviceMemory& memory, uint8_t command) {
    return std::find(memory.commands.begin(), memory.commands.end(), command) !=
           memory.commands.end();
  }
  // Reads a little-endian 16-bit value: the low byte is at offset and the high byte at offset + 1,
  // so 0x2C, 0x00 reads 44; at() fails on a short block instead of reading past it.
  static uint16_t At16(const std::vector<uint8_t>& block, size_t offset) {
    return static_cast<uint16_t>(block.at(offset) | block.at(offset + 1) << 8);
  }
};

// Five macros with 2, 3, 1, 2 and 5 events; macro 7 is unknown, macro 4 is used twice and macro 1
// once, so only two records are needed.
TEST_F(KeyboardKeyTableTest, MacroKeysShareRecordsAndUnknownMacrosFallBackToDefaults) {
  MakeMacros({2, 3, 1, 2, 5});  // macros 0..4
  devices::CTarvolenKeyboardDevice& keyboard = Connected();
  const sim::DeviceMemory before = Keyboard();

  std::vector<data::KeyEntry> keys = keyboard.WorkingKeys();
  keys[kPosA].current = {0x70, 7, 0};  // macro 7 of 5: not in the library
  keys[kPosS].current = {0x70, 4, 1};
  keys[kPosD].current = {0x71, 4, 3};  // the same macro again
  keys[kPosF].current = {0x70, 1, 0};
  ASSERT_EQ(keyboard.WriteKeyAssignments(keys), device::kResultOk);
  ASSERT_TRUE(Settle());
  // The list is in the order keys first use a macro, S then F, with the repeated macro 4 listed
  // once and the unknown macro 7 absent.
  EXPECT_EQ(keyboard.UsedMacroList(), (std::vector<int>{4, 1}));

  const sim::DeviceMemory after = Keyboard();
  const auto& map = keyboard.KeySlotMap();
  // A's macro is unknown, so its slot gets the plain key code 0x20, 0x00, 0x04 instead of a macro
  // code.
  EXPECT_EQ(SlotCode(after, map[kPosA]), (data::Assignment{0x20, 0x00, 0x04}));
  // The middle byte becomes the index into the used list: macro 4 becomes 0 and macro 1 becomes 1,
  // while the first and third bytes are kept.
  EXPECT_EQ(SlotCode(after, map[kPosS]), (data::Assignment{0x70, 0, 1}));
  EXPECT_EQ(SlotCode(after, map[kPosD]), (data::Assignment{0x71, 0, 3}));
  EXPECT_EQ(SlotCode(after, map[kPosF]), (data::Assignment{0x70, 1, 0}));
  // Every other slot keeps what it held.
  for (int slot = 0; slot < keyboard.KeySlotCount(); ++slot) {
    // A is not skipped, so its fallback code must equal what A's slot already held before the
    // write.
    if (slot == map[kPosS] || slot == map[kPosD] || slot == map[kPosF]) continue;
    EXPECT_EQ(SlotCode(after, slot), SlotCode(before, slot)) << slot;
  }

  keyboard.SetWorkingKeys(keys);
  // CollectMacroSlots rebuilds the same used list from the working keys that UploadMacros sends.
  EXPECT_EQ(keyboard.CollectMacroSlots(), (std::vector<int>{4, 1}));
  ASSERT_EQ(keyboard.UploadMacros(), 0);
  ASSERT_TRUE(Settle());
  const std::vector<uint8_t> block = Keyboard().macroBlock;
  // Header, offset table of two, then macro 4 (5 events) and macro 1 (3 events).
  const size_t length = 16 + (2 + 4 + 5 * 4) + (2 + 4 + 3 * 4);
  // Worked: 16 + 26 + 18 = 60 bytes, where each macro costs a 2-byte table entry, a 4-byte header
  // and 4 bytes per event.
  ASSERT_EQ(block.size(), length);
  EXPECT_EQ(block[0], 0xAA);
  EXPECT_EQ(block[1], 0x55);
  // Bytes 2-3 hold the whole block length, 60, and bytes 4-5 hold the macro count.
  EXPECT_EQ(At16(block, 2), length);
  EXPECT_EQ(At16(block, 4), 2);
  // Table offsets are absolute: the first macro starts at 20, after the 16-byte header and two
  // 2-byte entries, and the second at 20 + 4 + 20 = 44.
  EXPECT_EQ(At16(block, 16), 20);
  EXPECT_EQ(At16(block, 18), 20 + 4 + 5 * 4);
  // Each macro record starts with its event count, 5 at 20 and 3 at 44.
  EXPECT_EQ(At16(block, 20), 5);
  EXPECT_EQ(At16(block, 44), 3);
  // Macro 4's first event: delay 1, "down" with type 10, button 8.
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 24, block.begin() + 28),
            (std::vector<uint8_t>{0x01, 0x00, 0x8A, 0x08}));
  // Its second event is an "up".
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 28, block.begin() + 32),
            (std::vector<uint8_t>{0x02, 0x00, 0x0A, 0x08}));
}

// UploadMacros returns 0 when no key uses a macro, and otherwise the number of events to drop; in
// every case no command 0x15 is logged and the block stays empty.
TEST_F(KeyboardKeyTableTest, UploadResultsWithoutSendingWhenThereIsNothingOrTooMuch) {
  struct Case {
    const char* name;
    std::vector<int> eventCounts;  // the library
    int macroOnKeyA;               // -1: no macro key
    int32_t expected;
  };
  // Capacity is 32 x 128 = 4096 bytes; one macro of 1021 events is 16 + 6 + 4084 = 4106 bytes,
  // ten too many: (10 / 4) + 1 = 3 events to drop.
  const Case cases[] = {
      {"no macro on any key", {3, 3}, -1, 0},
      {"no library", {}, -1, 0},
      {"block ten bytes too long", {1021}, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without files left by the previous case, so its library is only what
    // MakeMacros builds here.
    std::filesystem::remove_all(UserFolder());
    MakeMacros(c.eventCounts);
    devices::CTarvolenKeyboardDevice& keyboard = Connected();
    // Clearing the log and the block after connecting means anything found afterwards came from
    // this upload.
    EditKeyboard([](sim::DeviceMemory& m) {
      m.commands.clear();
      m.macroBlock.clear();
    });
    std::vector<data::KeyEntry> keys = keyboard.WorkingKeys();
    if (c.macroOnKeyA >= 0) keys[kPosA].current = {0x70, static_cast<uint8_t>(c.macroOnKeyA), 0};
    keyboard.SetWorkingKeys(keys);
    EXPECT_EQ(keyboard.UploadMacros(), c.expected);
    ASSERT_TRUE(Settle());
    const sim::DeviceMemory memory = Keyboard();
    EXPECT_FALSE(Sent(memory, 0x15));
    EXPECT_TRUE(memory.macroBlock.empty());
  }
}

TEST_F(KeyboardKeyTableTest, NoKeyTableWriteBeforeTheTableWasRead) {
  devices::CTarvolenKeyboardDevice& keyboard = Page();
  keyboard.LoadProfile();
  const sim::DeviceMemory before = Keyboard();
  EXPECT_NE(keyboard.WriteProfileKeyTable(0), device::kResultOk);
  ASSERT_TRUE(Settle());
  const sim::DeviceMemory after = Keyboard();
  EXPECT_EQ(after.keyTable, before.keyTable);
  EXPECT_FALSE(Sent(after, 0x09));
}

// Returns 0 when the block fits; otherwise bytes over divided by 4, plus 1: 1 over gives 1, 4 over
// gives 2, 9 over gives 3.
TEST(KeyboardProtocolTest, MacroExcessCount) {
  EXPECT_EQ(devices::MacroExcessCount(4096, 4096), 0);
  EXPECT_EQ(devices::MacroExcessCount(4096 + 1, 4096), 1);
  EXPECT_EQ(devices::MacroExcessCount(4096 + 4, 4096), 2);
  EXPECT_EQ(devices::MacroExcessCount(4096 + 9, 4096), 3);
}

// Slot s sets bit s / 21 of byte s % 21: 167 is byte 20 bit 7, while 169 would need bit 8 of byte
// 1 and is dropped.
TEST(KeyboardProtocolTest, CustomKeyMaskSetsBitSlotDiv21OfByteSlotMod21) {
  devices::SlotMap map;
  map.fill(devices::kNoSlot);
  map[0] = 0;    // byte 0 bit 0
  map[1] = 22;   // byte 1 bit 1
  map[2] = 167;  // byte 20 bit 7
  map[3] = 169;  // no bit left for it
  map[4] = 5;    // not lit
  const devices::CustomKeyMask mask =
      devices::BuildCustomKeyMask({true, true, true, true, false, true}, map);
  devices::CustomKeyMask expected{};
  expected[0] = 0x01;
  expected[1] = 0x02;
  expected[20] = 0x80;
  EXPECT_EQ(mask, expected);
}

}  // namespace

namespace {

// A key assignment editor as the page finds it through its link.
class FakeKeyPanel : public ui::CControlUI, public devices::IKeyAssignPanel {
 public:
  // Each override only records its call, so the test can check what the page passed to its editor.
  void InitPanel(int deviceType, ui::WindowHandle) override { initType = deviceType; }
  void FillMacroList(const std::vector<std::string>& names) override { macros = names; }
  void LoadKey(const data::KeyEntry& key) override { loaded.push_back(key); }
  void HidePanel() override { ++hides; }
  int initType = -1;
  std::vector<std::string> macros;
  std::vector<data::KeyEntry> loaded;
  int hides = 0;
};

// The page finds the panel among its children in InitPage, loads the selected key into it, hides
// it for an unknown key, and applies the edited key to the keyboard and the key button.
TEST_F(KeyboardKeyTableTest, EditorPanelGetsTheSelectedKeyAndItsResultReachesTheKeyboard) {
  MakeMacros({2});
  devices::CTarvolenKeyboardDevice& keyboard = Connected();
  auto* panel = new FakeKeyPanel();
  keyboard.Add(panel);
  keyboard.InitPage();
  ASSERT_EQ(keyboard.GetKeyPanel(), panel);
  EXPECT_EQ(panel->initType, device::kTypeKeyboard);

  keyboard.SetSelection(kPosA);
  ASSERT_EQ(panel->loaded.size(), 1u);
  EXPECT_EQ(panel->loaded[0], keyboard.WorkingKeys()[kPosA]);
  EXPECT_EQ(panel->macros, keyboard.MacroNames());
  // 100000 is beyond every key position, so the page hides the panel.
  keyboard.SetSelection(100000);  // no such key
  EXPECT_EQ(panel->hides, 1);

  data::KeyEntry edited = keyboard.WorkingKeys()[kPosA];
  edited.current = {0x20, 0x00, 0x05};  // B
  ASSERT_EQ(keyboard.SetKeyAssignment(edited), device::kResultOk);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(keyboard.WorkingKeys()[kPosA].current, edited.current);
  EXPECT_EQ(SlotCode(Keyboard(), keyboard.KeySlotMap()[kPosA]), edited.current);
  devices::CDeviceKeyButtonUI* button = keyboard.KeyButton(kPosA);
  ASSERT_NE(button, nullptr);
  // The tooltip shows the key's name above the name of its new assignment.
  EXPECT_EQ(button->GetToolTip(), "A\nB");
  // A key the table does not hold changes nothing.
  data::KeyEntry unknown = edited;
  unknown.index = 60000;
  // An index that matches no entry returns 0.
  EXPECT_EQ(keyboard.SetKeyAssignment(unknown), 0);
}

}  // namespace
