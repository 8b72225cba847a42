// The mouse against the simulated mouse, by cable and through its receiver: connection, the
// settings record the stage controls write, model 0x3325's stage rule, buttons with macros, the
// recoil block, the receiver's presence check and an unplug in the middle of an upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "data/assign_code.h"
#include "data/recoil_store.h"
#include "devices/device_key_button.h"
#include "mouse_fixture.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/resource_manager.h"
#include "ui/slider.h"

namespace {

using mstest::Link;

constexpr uint8_t kAA = 0xAA;

class MouseDeviceTest : public mstest::MouseTest, public ::testing::WithParamInterface<Link> {};

uint16_t At16(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

TEST_P(MouseDeviceTest, ConnectionReadsTheButtonTableAndShowsTheStages) {
  devices::CTarvolenMouseDevice& mouse = Connected(GetParam());
  const sim::DeviceMemory memory = Memory();
  // Every button position found in the slot that holds its factory code.
  const auto defaults = data::DefaultButtonTable();
  for (int j = 0; j < devices::kMouseButtonCount; ++j) {
    const int slot = mouse.ButtonSlots()[j];
    ASSERT_LT(slot, 11) << j;
    EXPECT_EQ(memory.keyTable[3 * slot], defaults[j].type) << j;
    EXPECT_EQ(memory.keyTable[3 * slot + 1], defaults[j].p1) << j;
    EXPECT_EQ(memory.keyTable[3 * slot + 2], defaults[j].p2) << j;
  }
  // The simulated mouse: model 0x3325, S = 100, N = 123, D0 = 100.
  EXPECT_EQ(Control<ui::CSliderUI>("DPI_slider_4")->GetMaxValue(), 123);
  // The profile's stages on the page: stage 1 is step 7 and the active stage.
  ASSERT_EQ(mouse.Stages().size(), 5u);
  EXPECT_EQ(Control<ui::CSliderUI>("DPI_slider_1")->GetValue(), 7);
  EXPECT_EQ(Control<ui::CEditUI>("DPI_edit_1")->GetText(), "800");
  EXPECT_TRUE(Control<ui::COptionUI>("DPI_select_check_1")->IsSelected());
  EXPECT_FALSE(Control<ui::COptionUI>("DPI_select_check_0")->IsSelected());
  EXPECT_FALSE(Control<ui::CControlUI>("DPI_enable_check_1")->IsEnabled());
  EXPECT_TRUE(Control<ui::CControlUI>("DPI_enable_check_0")->IsEnabled());
  EXPECT_TRUE(Control<ui::COptionUI>("polling_rate_option_3")->IsSelected());
  EXPECT_EQ(Control<ui::CControlUI>("DPI_color_option_0")->GetBkColor(), 0xFFFF0000u);
  EXPECT_TRUE(mouse.PreviewRunning());
  // The settings record is not read at connection.
  const std::vector<uint8_t> commands = Commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x05), 0);
  if (GetParam() == Link::kReceiver) {
    EXPECT_EQ(commands.front(), kAA);
  }
}

TEST_P(MouseDeviceTest, StageControlsWriteTheRecordAsLaidOut) {
  devices::CTarvolenMouseDevice& mouse = Connected(GetParam());
  auto* slider = Control<ui::CSliderUI>("DPI_slider_2");
  slider->SetValue(40);
  Send(slider, ui::NotifyType::kValueChanged);
  std::vector<uint8_t> record = Record();
  // Stage 2 at 14 + 9 x 2: enabled, one value for X and Y, step 40, blue.
  EXPECT_EQ(std::vector<uint8_t>(record.begin() + 32, record.begin() + 41),
            (std::vector<uint8_t>{1, 0, 40, 0, 40, 0, 0, 0, 255}));
  EXPECT_EQ(Control<ui::CEditUI>("DPI_edit_2")->GetText(), "4100");
  EXPECT_EQ(record[12], 1);  // active stage
  EXPECT_EQ(record[11], 3);  // report rate
  EXPECT_EQ(record[59], 1);
  EXPECT_EQ(At16(record, 60), 1920);
  EXPECT_EQ(At16(record, 62), 1080);
  EXPECT_EQ(record[64], 0);  // no recoil preset selected
  EXPECT_EQ(record[65], 0);

  // Another stage becomes active; the report rate; a stage switched off.
  auto* select = Control<ui::COptionUI>("DPI_select_check_3");
  select->Selected(true, false);
  Send(select, ui::NotifyType::kSelectChanged);
  EXPECT_EQ(Record()[12], 3);
  EXPECT_EQ(mouse.Profile().GetActiveDpiStage(), 3);
  EXPECT_FALSE(Control<ui::CControlUI>("DPI_enable_check_3")->IsEnabled());
  EXPECT_TRUE(Control<ui::CControlUI>("DPI_enable_check_1")->IsEnabled());
  EXPECT_FALSE(Control<ui::COptionUI>("DPI_select_check_1")->IsSelected());

  auto* rate = Control<ui::COptionUI>("polling_rate_option_2");
  rate->Selected(true, false);
  Send(rate, ui::NotifyType::kSelectChanged);
  EXPECT_EQ(Record()[11], 2);

  auto* enable = Control<ui::COptionUI>("DPI_enable_check_4");
  enable->Selected(false, false);
  Send(enable, ui::NotifyType::kSelectChanged);
  record = Record();
  EXPECT_EQ(record[14 + 9 * 4], 0);
  EXPECT_FALSE(Control<ui::CControlUI>("DPI_layout_4")->IsEnabled());

  // A typed DPI, entered when the edit is left.
  auto* edit = Control<ui::CEditUI>("DPI_edit_0");
  edit->SetText("1650");
  Send(edit, ui::NotifyType::kKillFocus);
  EXPECT_EQ(Record()[14 + 2], 15);  // (1650 - 100) / 100
  EXPECT_EQ(edit->GetText(), "1600");
}

TEST_P(MouseDeviceTest, TheLastEnabledStageCannotBeSwitchedOff) {
  Connected(GetParam());
  auto* select = Control<ui::COptionUI>("DPI_select_check_0");
  select->Selected(true, false);
  Send(select, ui::NotifyType::kSelectChanged);
  for (int i : {0, 1, 2, 3}) {
    auto* check = Control<ui::COptionUI>("DPI_enable_check_" + std::to_string(i));
    if (i == 0) {
      EXPECT_FALSE(check->IsEnabled());  // the active stage
      continue;
    }
    check->Selected(false, false);
    Send(check, ui::NotifyType::kSelectChanged);
  }
  // Stages 0 and 4 are left: switching off stage 4 leaves stage 0 alone, and it stays on.
  auto* last = Control<ui::COptionUI>("DPI_enable_check_4");
  EXPECT_TRUE(last->IsEnabled());
  last->Selected(false, false);
  Send(last, ui::NotifyType::kSelectChanged);
  EXPECT_TRUE(Control<ui::COptionUI>("DPI_enable_check_0")->IsSelected());
  EXPECT_FALSE(Control<ui::CControlUI>("DPI_enable_check_0")->IsEnabled());
  const std::vector<uint8_t> record = Record();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(record[14 + 9 * i], i == 0 ? 1 : 0) << i;
}

TEST_P(MouseDeviceTest, ButtonAssignedToAMacroUploadsTheMacroBlock) {
  MakeMacros({2, 3});
  devices::CTarvolenMouseDevice& mouse = Connected(GetParam());
  std::vector<data::KeyEntry> keys = mouse.WorkingKeys();
  ASSERT_EQ(keys.size(), 11u);
  keys[3].current = {0x70, 1, 2};  // forward button: macro 1
  keys[4].current = {0x70, 9, 0};  // back button: macro 9 does not exist
  int32_t written = 99;
  ASSERT_EQ(mouse.WriteKeyAssignments(keys, [&](int32_t r) { written = r; }), device::kResultOk);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(written, device::kResultOk);
  const sim::DeviceMemory memory = Memory();
  const int forward = mouse.ButtonSlots()[3];
  const int back = mouse.ButtonSlots()[4];
  EXPECT_EQ(memory.keyTable[3 * forward], 0x70);
  EXPECT_EQ(memory.keyTable[3 * forward + 1], 0);  // first macro of the used list
  EXPECT_EQ(memory.keyTable[3 * back], 0x10);      // its default: the back button
  EXPECT_EQ(memory.keyTable[3 * back + 1], 0x08);

  mouse.SetWorkingKeys(keys);
  EXPECT_EQ(mouse.CollectMacroSlots(), std::vector<int>{1});
  int32_t uploaded = 99;
  ASSERT_EQ(mouse.UploadMacros(mouse.CollectMacroSlots(), [&](int32_t r) { uploaded = r; }), 0);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(uploaded, 0);
  const std::vector<uint8_t> block = Memory().macroBlock;
  ASSERT_EQ(block.size(), 16u + 2 + 4 + 3 * 4);
  EXPECT_EQ(At16(block, 0), 0x55AA);
  EXPECT_EQ(At16(block, 4), 1);
  EXPECT_EQ(At16(block, 18), 3);
}

// Each button shows what it does: its tooltip names the button and its assignment, and a button
// given another assignment shows the new one at once and is marked as changed.
TEST_P(MouseDeviceTest, ButtonCaptionsFollowTheAssignments) {
  devices::CTarvolenMouseDevice& mouse = Connected(GetParam());
  auto lines = [&](int key) {
    const std::string tip = Control<devices::CDeviceKeyButtonUI>("key_" + std::to_string(key))
                                ->GetToolTip();
    const size_t split = tip.find('\n');
    return std::pair<std::string, std::string>{tip.substr(0, split),
                                               split == std::string::npos ? "" : tip.substr(split + 1)};
  };
  const auto* resources = ui::CResourceManager::GetInstance();
  for (int key = 0; key < devices::kMouseButtonCount; ++key) {
    EXPECT_EQ(lines(key).first, resources->GetText(data::MouseKeyNames()[key])) << key;
  }
  const std::string left = lines(0).second;
  ASSERT_FALSE(left.empty());
  EXPECT_NE(lines(3).second, left);

  data::KeyEntry forward = mouse.WorkingKeys()[3];
  forward.current = mouse.WorkingKeys()[0].current;
  ASSERT_EQ(mouse.SetKeyAssignment(forward), device::kResultOk);
  EXPECT_EQ(lines(3).second, left);
  EXPECT_FALSE(Control<devices::CDeviceKeyButtonUI>("key_3")->IsKeyDefault());
  EXPECT_TRUE(Control<devices::CDeviceKeyButtonUI>("key_0")->IsKeyDefault());
  const int slot = mouse.ButtonSlots()[3];
  EXPECT_EQ(Memory().keyTable[3 * slot + 1], 0x01);  // the left button's code reached the mouse
}

TEST_P(MouseDeviceTest, RecoilEditsReachTheBlockAndTheFile) {
  devices::CTarvolenMouseDevice& mouse = Connected(GetParam());
  data::RecoilStore store(UserFolder(), data::DefaultDataFolder());
  store.EnsureFiles();
  ASSERT_TRUE(store.WriteBullet(2, 29, {true, 7, false, 9, 321}));
  int32_t sent = 99;
  ASSERT_EQ(mouse.UploadRecoil([&](int32_t r) { sent = r; }), device::kResultOk);
  const std::vector<uint8_t> block = Memory().recoilBlock;
  EXPECT_EQ(sent, device::kResultOk);
  devices::EventRecords guns;
  for (int g = 0; g < 4; ++g) guns.push_back(*store.LoadGunEvents(g));
  EXPECT_EQ(block, devices::BuildRecoilBlock(guns));
  ASSERT_EQ(block.size(), 16u + 4 * 6 + 4 * 4 * 180);
  EXPECT_EQ(At16(block, 4), 4);
  // Gun 2, bullet 29, element 6 x 29 + 3: delay 321, type 5 "up" (down), distance 9.
  const size_t gun2 = At16(block, 16 + 2 * 2) + 4;
  const size_t event = gun2 + 4 * (6 * 29 + 3);
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + event, block.begin() + event + 4),
            (std::vector<uint8_t>{0x41, 0x01, 0x05, 9}));
  EXPECT_EQ(store.ReadBullet(2, 29), (data::Bullet{true, 7, false, 9, 321}));
}

TEST_P(MouseDeviceTest, ReadSettingsAppliesTheRecordAndAFailedReadChangesNothing) {
  devices::CTarvolenMouseDevice& mouse = Connected(GetParam());
  simulator_->WithFirmware(Name(GetParam()), [](sim::Firmware& f) {
    f.memory().settings[0] = 1;
    f.memory().settings[128 + 2] = 3;   // light
    f.memory().settings[128 + 12] = 2;  // active stage
  });
  int32_t result = 99;
  int32_t profile = -1;
  auto read = [&](int32_t r, int32_t p) {
    result = r;
    profile = p;
  };
  mouse.ReadDeviceSettings(read);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(result, device::kResultOk);
  EXPECT_EQ(profile, 1);
  EXPECT_EQ(mouse.LiveLighting().Light, 3);
  EXPECT_EQ(mouse.ActiveStage(), 2);
  EXPECT_EQ(mouse.Profile().GetActiveDpiStage(), 2);

  // The second read fails (through the receiver the presence check comes first).
  const uint32_t answered = GetParam() == Link::kCable ? 1 : 2;
  simulator_->SetFault(Name(GetParam()), {sim::Fault::Mode::kStatus, 0, 0xFF, answered});
  simulator_->WithFirmware(Name(GetParam()),
                           [](sim::Firmware& f) { f.memory().settings[128 + 12] = 4; });
  mouse.ReadDeviceSettings(read);
  ASSERT_TRUE(Settle());
  EXPECT_NE(result, device::kResultOk);
  EXPECT_EQ(mouse.ActiveStage(), 2);
  EXPECT_EQ(mouse.Profile().GetActiveDpiStage(), 2);

  // A switch reported by the mouse: profile 3 with stage 2; other usages change nothing.
  mouse.ApplyProfileSwitch(0x1123);
  EXPECT_EQ(mouse.ActiveProfile(), 3);
  EXPECT_EQ(mouse.Mirror()[12], 2);
  mouse.ApplyProfileSwitch(0x1205);
  EXPECT_EQ(mouse.ActiveProfile(), 3);
}

// The commands run on the device's I/O worker: the page only shows that it is busy, and a mouse
// that goes away while a group is on the wire gets none of the groups queued behind it.
TEST_P(MouseDeviceTest, CommandsRunOnTheIoWorkerAndAnUnplugDropsTheQueuedOnes) {
  devices::CTarvolenMouseDevice& mouse = Page(GetParam());
  mouse.OnConnected();
  EXPECT_TRUE(mouse.IoBusy());
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(mouse.IoBusy());
  ASSERT_EQ(mouse.KeySlotCount(), 11);

  const sim::DeviceMemory before = Memory();
  ClearCommands();
  sim::Fault slow;
  slow.mode = sim::Fault::Mode::kLate;
  slow.lateMs = 40;
  ASSERT_EQ(simulator_->SetFault(Name(GetParam()), slow), "");
  std::vector<data::KeyEntry> keys = mouse.WorkingKeys();
  keys[3].current = {0x10, 0x01, 0x00};
  int32_t written = 99;
  int32_t sent = 99;
  ASSERT_EQ(mouse.WriteCurrentSettings(), device::kResultOk);
  ASSERT_EQ(mouse.WriteKeyAssignments(keys, [&](int32_t r) { written = r; }), device::kResultOk);
  ASSERT_EQ(mouse.UploadRecoil([&](int32_t r) { sent = r; }), device::kResultOk);
  EXPECT_TRUE(mouse.IoBusy());
  while (!mouse.CommandChannel().IsBusy()) std::this_thread::yield();
  // The device manager lets the page go: queued work ends as gone, the interface closes and
  // the mouse is unplugged.
  mouse.DetachIo();
  ASSERT_EQ(simulator_->Unplug(Name(GetParam())), "");
  const sim::DeviceMemory after = Memory();
  EXPECT_EQ(written, device::kResultNoReply);
  EXPECT_EQ(sent, device::kResultNoReply);
  EXPECT_EQ(mouse.Io().Pending(), 0);
  EXPECT_FALSE(mouse.IoBusy());
  EXPECT_FALSE(mouse.WriteFailed()) << "a mouse that went away is not a refused write";
  for (uint8_t command : {device::kCmdWriteKeyTable, device::kCmdWriteRecoil}) {
    EXPECT_EQ(std::count(after.commands.begin(), after.commands.end(), command), 0) << int(command);
  }
  EXPECT_EQ(after.keyTable, before.keyTable);
  EXPECT_EQ(after.recoilBlock, before.recoilBlock);
}

INSTANTIATE_TEST_SUITE_P(Links, MouseDeviceTest, ::testing::Values(Link::kCable, Link::kReceiver),
                         [](const auto& info) {
                           return info.param == Link::kCable ? "Cable" : "Receiver";
                         });

using MouseReceiverTest = mstest::MouseTest;

// Through the receiver every command of every group is preceded by the presence check, and a
// mouse that does not answer gets no command at all.
TEST_F(MouseReceiverTest, PresenceCheckPrecedesEveryCommandOfEveryGroup) {
  MakeMacros({2});
  devices::CTarvolenMouseDevice& mouse = Connected(Link::kReceiver);
  std::vector<data::KeyEntry> keys = mouse.WorkingKeys();
  keys[3].current = {0x70, 0, 0};
  mouse.SetWorkingKeys(keys);
  const std::vector<std::function<void()>> groups = {
      [&] { mouse.WriteCurrentSettings(); },
      [&] { mouse.WriteKeyAssignments(keys); },
      [&] { mouse.UploadMacros(mouse.CollectMacroSlots()); },
      [&] { mouse.UploadRecoil(); },
  };
  for (size_t g = 0; g < groups.size(); ++g) {
    ClearCommands();
    groups[g]();
    const std::vector<uint8_t> commands = Commands();
    ASSERT_FALSE(commands.empty()) << g;
    for (size_t i = 0; i < commands.size(); ++i) {
      // A chunked write is one command of several reports.
      if (commands[i] == kAA || (i > 0 && commands[i] == commands[i - 1])) continue;
      ASSERT_GT(i, 0u) << g;
      EXPECT_EQ(commands[i - 1], kAA) << "group " << g << " command " << int(commands[i]);
    }
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x01), 1) << g;
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x02), 1) << g;
  }

  ASSERT_EQ(simulator_->SetWireless("rx", false), "");
  for (size_t g = 0; g < groups.size(); ++g) {
    ClearCommands();
    groups[g]();
    const std::vector<uint8_t> commands = Commands();
    EXPECT_TRUE(std::all_of(commands.begin(), commands.end(), [](uint8_t c) { return c == kAA; }))
        << g;
  }
  int32_t result = 99;
  mouse.ReadDeviceSettings([&](int32_t r, int32_t) { result = r; });
  ASSERT_TRUE(Settle());
  EXPECT_EQ(result, device::kResultNoWireless);
}

TEST_F(MouseReceiverTest, UnplugInTheMiddleOfARecoilUploadEndsCleanly) {
  for (Link link : {Link::kCable, Link::kReceiver}) {
    devices::CTarvolenMouseDevice& mouse = Connected(link);
    // The block takes 52 reports by cable; the mouse goes after a few of them.
    ASSERT_EQ(simulator_->SetUnplugAfter(Name(link), 12), "");
    const auto start = std::chrono::steady_clock::now();
    int32_t sent = 99;
    mouse.UploadRecoil([&](int32_t r) { sent = r; });
    ASSERT_TRUE(Settle());
    EXPECT_NE(sent, device::kResultOk);
    EXPECT_LT(devtest::SecondsSince(start), 12.0);
    EXPECT_FALSE(simulator_->IsPlugged(Name(link)));
    // Later operations fail at once instead of waiting on a device that is gone.
    sent = 99;
    mouse.UploadRecoil([&](int32_t r) { sent = r; });
    ASSERT_TRUE(Settle());
    EXPECT_NE(sent, device::kResultOk);
    ASSERT_EQ(simulator_->Plug(Name(link)), "");
  }
}

// Model 0x3325 shows steps above 48 200 DPI apart and takes typed DPI above 5000 in 200s.
TEST(MouseStageRuleTest, WideStepModelAtItsEdges) {
  const devices::DpiScale wide{0x3325, 100, 123, 100};
  const devices::DpiScale plain{0x1234, 100, 123, 100};
  struct Case {
    devices::DpiScale scale;
    int step;
    int shown;
  };
  for (const Case& c : {Case{wide, 0, 100}, Case{wide, 48, 4900}, Case{wide, 49, 5100},
                        Case{wide, 50, 5300}, Case{plain, 49, 5000}}) {
    EXPECT_EQ(devices::ShownDpi(c.scale, c.step), c.shown) << c.step;
  }
  struct Entry {
    devices::DpiScale scale;
    int dpi;
    int step;
  };
  for (const Entry& e : {Entry{wide, 50, 0}, Entry{wide, 100, 0}, Entry{wide, 5000, 49},
                         Entry{wide, 5100, 48}, Entry{wide, 5300, 49}, Entry{wide, 99999, 123},
                         Entry{plain, 5100, 50}, Entry{{0x3325, 0, 0, 100}, 900, 0}}) {
    EXPECT_EQ(devices::StepFromDpi(e.scale, e.dpi), e.step) << e.dpi;
  }
}

}  // namespace
