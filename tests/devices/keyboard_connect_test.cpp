// The keyboard's connection sequence against the simulated keyboard: key table and map, profile,
// settings, and the page it fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "devices/device_key_button.h"
#include "keyboard_fixture.h"
#include "ui/button.h"
#include "ui/list.h"

namespace {

using devices::kFnFallbackSlot;
using devices::kFnPosition;
using devices::kNoSlot;

constexpr data::Assignment kFnCode{0xA0, 0x01, 0x00};

class KeyboardConnectTest : public kbtest::KeyboardTest {};

TEST_F(KeyboardConnectTest, MapsEveryFactoryKeyToTheSlotHoldingIt) {
  struct Case {
    const char* name;
    bool removeFn;
  };
  for (const Case& c : {Case{"with Fn", false}, Case{"without Fn", true}}) {
    SCOPED_TRACE(c.name);
    EditKeyboard([](sim::DeviceMemory& m) { m.commands.clear(); });
    if (c.removeFn) {
      EditKeyboard([](sim::DeviceMemory& m) {
        const int slot = SlotOf(m, kFnCode);
        ASSERT_GE(slot, 0);
        m.keyTable[3 * slot] = 0x20;  // now an unused key
        m.keyTable[3 * slot + 1] = 0x00;
        m.keyTable[3 * slot + 2] = 0xFE;
      });
    }
    devices::CTarvolenKeyboardDevice& keyboard = Page();
    keyboard.OnConnected();
    ASSERT_TRUE(Settle());
    const sim::DeviceMemory memory = Keyboard();
    ASSERT_EQ(keyboard.KeySlotCount(), memory.info[5]);

    const auto factory = data::DefaultKeyTable();
    for (int j = 0; j < devices::kLogicalKeyCount; ++j) {
      const int expected = SlotOf(memory, factory[j]);
      if (j == kFnPosition && expected < 0) {
        EXPECT_EQ(keyboard.KeySlotMap()[j], kFnFallbackSlot);
      } else if (expected < 0) {
        EXPECT_EQ(keyboard.KeySlotMap()[j], kNoSlot) << j;
      } else {
        EXPECT_EQ(keyboard.KeySlotMap()[j], expected) << j;
      }
    }
    EXPECT_EQ(keyboard.KeySlotMap()[kFnPosition] == kFnFallbackSlot, c.removeFn);
    EXPECT_EQ(keyboard.LightSlotMap(), keyboard.KeySlotMap());
    EXPECT_EQ(keyboard.KeyExtra(),
              std::vector<uint8_t>(memory.keyExtra.begin(), memory.keyExtra.end()));

    // Start, information block, key table, extra bytes, finish; then the settings reads (one
    // entry per command however many reports it took).
    std::vector<uint8_t> commands(memory.commands.begin(), memory.commands.end());
    commands.erase(std::unique(commands.begin(), commands.end()), commands.end());
    const std::vector<uint8_t> expectedStart = {0x01, 0x03, 0x07, 0x1B, 0x02, 0x05};
    ASSERT_GE(commands.size(), expectedStart.size());
    EXPECT_EQ(std::vector<uint8_t>(commands.begin(), commands.begin() + expectedStart.size()),
              expectedStart);
  }
}

TEST_F(KeyboardConnectTest, OversizedKeyTableStopsAfterTheInformationBlock) {
  EditKeyboard([](sim::DeviceMemory& m) { m.info[5] = 171; });  // 513 bytes
  devices::CTarvolenKeyboardDevice& keyboard = Page();
  int32_t result = device::kResultOk;
  keyboard.ReadKeyTable([&result](int32_t r) { result = r; });
  ASSERT_TRUE(Settle());
  EXPECT_NE(result, device::kResultOk);
  EXPECT_EQ(keyboard.KeySlotCount(), 0);
  EXPECT_EQ(keyboard.KeySlotMap()[0], kNoSlot);
  const sim::DeviceMemory memory = Keyboard();
  EXPECT_EQ(std::vector<uint8_t>(memory.commands.begin(), memory.commands.end()),
            (std::vector<uint8_t>{0x01, 0x03}));
}

TEST_F(KeyboardConnectTest, ConnectionFillsThePageFromTheProfileAndTheKeyboard) {
  // The keyboard reports profile 0 with its own flags: Win lock on, six-key mode on.
  EditKeyboard([](sim::DeviceMemory& m) {
    m.settings[21] = 1;  // WinFlag
    m.settings[20] = 1;  // Key6Flag
  });
  devices::CTarvolenKeyboardDevice& keyboard = Page();
  keyboard.OnConnected();
  ASSERT_TRUE(Settle());

  // The profile was created from the default file and took the keyboard's flags.
  const Json::Value stages = plat::JsonMember(ProfileObject(), "SystemStages");
  EXPECT_EQ(plat::JsonInt(plat::JsonMember(stages, "WinFlag"), -1), 1);
  EXPECT_EQ(plat::JsonInt(plat::JsonMember(stages, "Key6Flag"), -1), 1);
  EXPECT_EQ(plat::JsonInt(plat::JsonMember(stages, "PollingRate"), -1), 3);

  auto* polling3 = window_->Find<ui::COptionUI>("polling_rate_option_3");
  auto* polling0 = window_->Find<ui::COptionUI>("polling_rate_option_0");
  auto* winLock = window_->Find<ui::COptionUI>("winlockflag_option");
  auto* wflag = window_->Find<ui::COptionUI>("wflag_option");
  auto* delay1 = window_->Find<ui::COptionUI>("repeat_delay_check_1");
  auto* label = window_->Find<ui::CControlUI>("repeat_delay_time_label1");
  ASSERT_TRUE(polling3 && polling0 && winLock && wflag && delay1 && label);
  EXPECT_TRUE(polling3->IsSelected());
  EXPECT_FALSE(polling0->IsSelected());
  EXPECT_TRUE(winLock->IsSelected());
  EXPECT_FALSE(wflag->IsSelected());
  EXPECT_TRUE(delay1->IsSelected());
  EXPECT_EQ(label->GetText(), "Delay 500ms");

  // Captions: Esc keeps its factory assignment; its tooltip names the key and the caption.
  auto* esc = window_->Find<devices::CDeviceKeyButtonUI>("key_0");
  ASSERT_NE(esc, nullptr);
  EXPECT_EQ(esc->GetToolTip(), "Esc\nEsc");
  EXPECT_TRUE(esc->IsKeyDefault());
  auto* list = window_->Find<ui::CListUI>("device_setkeyinfo_list");
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->GetCount(), 1);
  auto* row = dynamic_cast<ui::CContainerUI*>(list->GetItemAt(0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetItemAt(0)->GetText(), "Esc");
  EXPECT_EQ(row->GetItemAt(1)->GetText(), "Esc");
  // The list sits on the key assignment tab: the row itself is shown as its key is.
  EXPECT_TRUE(row->IsOwnVisible());
}

// Captions refreshed while the page is not the one shown (another device selected) keep the rows
// of the model's keys shown; keys the model lacks have hidden rows.
TEST_F(KeyboardConnectTest, KeyListRowsFollowTheKeysEvenWhileThePageIsHidden) {
  devices::CTarvolenKeyboardDevice& keyboard = Page();
  keyboard.OnConnected();
  ASSERT_TRUE(Settle());
  keyboard.SetVisible(false);
  keyboard.RefreshKeyCaptions();
  auto* list = window_->Find<ui::CListUI>("device_setkeyinfo_list");
  ASSERT_NE(list, nullptr);
  for (const char* name : {"key_0", "key_18"}) {
    SCOPED_TRACE(name);
    auto* button = window_->Find<devices::CDeviceKeyButtonUI>(name);
    ASSERT_NE(button, nullptr);
    const int k = std::stoi(std::string(name).substr(4));
    if (button->GetToolTip().empty()) continue;  // no caption, no row
    ASSERT_GT(list->GetCount(), k);
    EXPECT_EQ(list->GetItemAt(k)->IsOwnVisible(), button->IsOwnVisible());
  }
  keyboard.SetVisible(true);
  EXPECT_TRUE(list->GetItemAt(0)->IsOwnVisible());
}

TEST_F(KeyboardConnectTest, CaptionsFollowTheWorkingKeyTable) {
  devices::CTarvolenKeyboardDevice& keyboard = Page();
  keyboard.OnConnected();
  ASSERT_TRUE(Settle());
  std::vector<data::KeyEntry> keys = keyboard.WorkingKeys();
  ASSERT_GT(keys.size(), 64u);
  keys[64].current = {0x20, 0x00, 0x05};  // the A key sends B
  keys[0].current = {0x15, 0x00, 0x00};   // a type without caption
  keyboard.SetWorkingKeys(keys);
  keyboard.RefreshPage();

  auto* a = window_->Find<devices::CDeviceKeyButtonUI>("key_64");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetToolTip(), "A\nB");
  EXPECT_FALSE(a->IsKeyDefault());
  auto* esc = window_->Find<devices::CDeviceKeyButtonUI>("key_0");
  EXPECT_EQ(esc->GetToolTip(), "");
  auto* list = window_->Find<ui::CListUI>("device_setkeyinfo_list");
  ASSERT_GE(list->GetCount(), 65);
  // The uncaptioned key's row stays hidden and empty.
  auto* row0 = dynamic_cast<ui::CContainerUI*>(list->GetItemAt(0));
  EXPECT_FALSE(row0->IsVisible());
  EXPECT_EQ(row0->GetItemAt(1)->GetText(), "");
  auto* row64 = dynamic_cast<ui::CContainerUI*>(list->GetItemAt(64));
  EXPECT_EQ(row64->GetItemAt(1)->GetText(), "B");
}

TEST_F(KeyboardConnectTest, ClosedChannelReadsNothingAndKeepsTheProfile) {
  devices::CTarvolenKeyboardDevice& keyboard = Page(/*open=*/false);
  keyboard.OnConnected();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(keyboard.KeySlotCount(), 0);
  EXPECT_EQ(Keyboard().commandsTotal, 0u);
  const Json::Value stages = plat::JsonMember(ProfileObject(), "SystemStages");
  EXPECT_EQ(plat::JsonInt(plat::JsonMember(stages, "PollingRate"), -1), 3);
  EXPECT_EQ(plat::JsonInt(plat::JsonMember(stages, "WinFlag"), -1), 0);
}

}  // namespace
