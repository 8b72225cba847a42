// The keyboard's settings record: reading it into the live state and the profile, writing it,
// profile switches reported by the keyboard, and the system-setting controls of the page.
#include <gtest/gtest.h>

#include <thread>

#include "keyboard_fixture.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/slider.h"

namespace {

class KeyboardSettingsTest : public kbtest::KeyboardTest {
 protected:
  // The 26 bytes of record `profile` in the keyboard's memory.
  std::vector<uint8_t> Record(int profile) {
    // Records are 25 bytes apart but 26 are read, so the last byte of record n is also the first
    // byte of record n + 1; record 2 covers bytes 50 to 75.
    const sim::DeviceMemory memory = Keyboard();
    auto begin = memory.settings.begin() + profile * 25;
    return std::vector<uint8_t>(begin, begin + 26);
  }
  // Returns -1 when the profile lacks the member, which no checked value equals.
  int Stage(const char* key) {
    return plat::JsonInt(plat::JsonMember(plat::JsonMember(ProfileObject(), "SystemStages"), key),
                         -1);
  }
  int Light(const char* key) {
    return plat::JsonInt(plat::JsonMember(plat::JsonMember(ProfileObject(), "LightInfo"), key), -1);
  }
};

// Byte 1 is a mode code: 0x06 becomes mode position 6, while 0xFE keeps the profile's mode, so the
// result is position 1.
TEST_F(KeyboardSettingsTest, ReadAppliesTheActiveRecordToLiveStateAndProfile) {
  struct Case {
    const char* name;
    uint8_t modeCode;
    int expectedMode;
  };
  // The default profile's mode is position 1.
  for (const Case& c : {Case{"breath code", 0x06, 6}, Case{"keep-mode byte", 0xFE, 1}}) {
    SCOPED_TRACE(c.name);
    EditKeyboard([&](sim::DeviceMemory& m) {
      m.settings.fill(0);
      // Record p starts at p * 25, so profile 2's record starts at 50.
      m.settings[0] = 2;  // active profile 2: record at 50
      const uint8_t record[26] = {9, c.modeCode, 3, 1,    1, 0, 10, 20, 30, 0, 0, 0, 0,
                                  0, 0,          0, 0x77, 5, 2, 1,  0,  1,  3, 0, 0, 4};
      std::copy(std::begin(record), std::end(record), m.settings.begin() + 50);
    });
    // Each case starts without the previous case's profile, so the 0xFE case falls back to the
    // default profile's mode.
    std::filesystem::remove_all(UserFolder());
    devices::CTarvolenKeyboardDevice& keyboard = Connected();
    EXPECT_EQ(keyboard.ActiveProfile(), 2);
    const data::LightInfoRecord& live = keyboard.LiveLighting();
    EXPECT_EQ(live.SelectItem, c.expectedMode);
    EXPECT_EQ(live.Light, 3);
    // Byte 3 is 1, and 4 - 1 gives speed 3.
    EXPECT_EQ(live.Speed, 3);  // sent as 4 - speed
    EXPECT_EQ(live.Fx, 1);
    EXPECT_EQ(live.MultiColor, 0);
    EXPECT_EQ((std::array<int, 3>{live.Red, live.Green, live.Blue}),
              (std::array<int, 3>{10, 20, 30}));
    EXPECT_EQ(live.ZZCCLedMode, 2);
    EXPECT_EQ(live.CustomGroup, 4);
    EXPECT_EQ(keyboard.System().WFlag, 1);
    EXPECT_EQ(keyboard.System().Key6Flag, 0);
    EXPECT_EQ(keyboard.System().WinFlag, 1);
    EXPECT_EQ(keyboard.System().PollingRate, 3);  // not read back: the profile's

    // The mirror keeps the active profile at index 0, where the raw record held 9.
    const devices::DeviceSettingsRecord mirror = keyboard.Mirror();
    EXPECT_EQ(mirror[0], 2);
    EXPECT_EQ(mirror[1], c.expectedMode);  // a mode position, no longer a code
    EXPECT_EQ(mirror[16], 0);
    EXPECT_EQ(mirror[17], 5);

    EXPECT_EQ(Light("SelectItem"), c.expectedMode);
    EXPECT_EQ(Light("Red"), 10);
    EXPECT_EQ(Light("CustomGroup"), 4);
    EXPECT_EQ(Stage("WFlag"), 1);
    EXPECT_EQ(Stage("WinFlag"), 1);
    EXPECT_EQ(Stage("PollingRate"), 3);
  }
}

// Two failures are tried: a record read refused with status 0xFF after the profile number has
// arrived, and no reply at all; the live state, the system settings, both mirrors and the profile
// file must stay as they were.
TEST_F(KeyboardSettingsTest, FailedReadChangesNothing) {
  struct Case {
    const char* name;
    sim::Fault fault;
  };
  sim::Fault refusedRecord;  // the profile number arrives, the record read is refused
  refusedRecord.mode = sim::Fault::Mode::kStatus;
  refusedRecord.status = 0xFF;
  refusedRecord.afterReports = 1;
  sim::Fault silent;
  silent.mode = sim::Fault::Mode::kNoReply;
  for (const Case& c : {Case{"refused record", refusedRecord}, Case{"no reply", silent}}) {
    SCOPED_TRACE(c.name);
    devices::CTarvolenKeyboardDevice& keyboard = Connected();
    const data::LightInfoRecord live = keyboard.LiveLighting();
    const devices::KeyboardSystem system = keyboard.System();
    const devices::DeviceSettingsRecord mirror = keyboard.Mirror();
    const std::string profileText = kbtest::ReadText(keyboard.Profile().GetProfileFilePath());
    ASSERT_FALSE(profileText.empty());

    // Short waits: the silent keyboard then costs milliseconds.
    keyboard.CommandChannel().SetTiming({200, 400, 1});
    ASSERT_EQ(simulator_->SetFault("keyboard", c.fault), "");
    int32_t result = device::kResultOk;
    // Only the callback's first argument, the result, is checked.
    keyboard.ReadDeviceSettings([&result](int32_t r, int32_t) { result = r; });
    ASSERT_TRUE(Settle());
    EXPECT_NE(result, device::kResultOk);
    // The fault and the timing are reset so the next case's Connected reads normally.
    ASSERT_EQ(simulator_->SetFault("keyboard", sim::Fault{}), "");
    keyboard.CommandChannel().SetTiming({});

    EXPECT_EQ(keyboard.LiveLighting(), live);
    EXPECT_EQ(keyboard.System(), system);
    EXPECT_EQ(keyboard.Mirror(), mirror);
    EXPECT_EQ(keyboard.MirrorBackup(), mirror);
    EXPECT_EQ(kbtest::ReadText(keyboard.Profile().GetProfileFilePath()), profileText);
  }
}

// Traced for WriteDeviceSettings(2, 7): the record lands at offset 50 with 7 in byte 0; mode 5
// goes out as 0x05, modes 29 and 30 as 0xFE; speed 1 goes out as 4 - 1 = 3; WFlag 0x101 goes out
// as 1 in byte 19.
TEST_F(KeyboardSettingsTest, WriteBuildsTheRecordAtStride25) {
  struct Case {
    uint8_t mode;      // mode position = code in the keyboard's list
    uint8_t expected;  // byte 1 as sent
  };
  for (const Case& c : {Case{5, 0x05}, Case{29, 0xFE}, Case{30, 0xFE}}) {
    SCOPED_TRACE(int(c.mode));
    devices::CTarvolenKeyboardDevice& keyboard = Connected();
    data::LightInfoRecord light;
    light.SelectItem = c.mode;
    light.Light = 4;
    light.Speed = 1;
    light.Fx = 1;
    light.MultiColor = 1;
    light.Red = 200;
    light.Green = 100;
    light.Blue = 50;
    light.ZZCCLedMode = 6;
    light.CustomGroup = 2;
    keyboard.Profile().SetLightInfo(light);
    devices::KeyboardSystem system;
    system.Repeat = 33;
    system.RepeatDelay = 2;
    system.Key6Flag = 1;
    system.PollingRate = 2;
    system.WFlag = 0x101;  // only the low byte goes out
    system.WinFlag = 1;
    keyboard.Profile().SetKeyboardSystem(devices::PackKeyboardSystem(system));

    // Repeat and RepeatDelay appear nowhere in the expected record.
    ASSERT_EQ(keyboard.WriteDeviceSettings(2, 7), 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Record(2),
              (std::vector<uint8_t>{7, c.expected, 4, 3, 1, 1, 200, 100, 50, 0, 0, 0, 0,
                                    0, 0,          0, 0, 0, 6, 1,   1,   1,  2, 0, 0, 2}));
  }
}

// Only 0x1123, giving profile 3 and byte 17 = 2, and 0x1005, giving profile 5, switch; 0x1203 and
// 0x0402 leave profile 0.
TEST_F(KeyboardSettingsTest, ProfileSwitchesReportedByTheKeyboard) {
  struct Case {
    uint32_t usage;
    int profile;
    int byte17;
  };
  const Case cases[] = {
      {0x1123, 3, 2},  // profile 3 with the keyboard's value 2
      {0x1005, 5, 0},  // profile only
      {0x1203, 0, 0},  // ignored
      {0x0402, 0, 0},  // ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usage);
    devices::CTarvolenKeyboardDevice& keyboard = Connected();
    ASSERT_EQ(keyboard.ActiveProfile(), 0);
    // Decided on the listener's thread; the page refresh follows on the window thread.
    std::thread listener([&] { keyboard.ApplyProfileSwitch(c.usage); });
    listener.join();
    backend_.RunPending();
    EXPECT_EQ(keyboard.ActiveProfile(), c.profile);
    EXPECT_EQ(keyboard.Mirror()[17], c.byte17);
  }
}

// Every control stores its value under SystemStages and sends command 0x06; the four flags land in
// record 0 bytes 19 to 22, while the repeat delay and rate stay in the profile.
TEST_F(KeyboardSettingsTest, SystemSettingControlsStoreAndWriteTheRecord) {
  struct Case {
    const char* control;
    const char* stage;
    int value;
    int recordByte;  // -1: kept in the profile only
  };
  const Case cases[] = {
      {"wflag_option", "WFlag", 1, 19},
      {"6flag_option", "Key6Flag", 1, 20},
      {"winlockflag_option", "WinFlag", 1, 21},
      {"polling_rate_option_1", "PollingRate", 1, 22},
      {"repeat_delay_check_3", "RepeatDelay", 3, -1},
      {"repeat_rate_slider", "Repeat", 70, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Connected();
    // Clearing the log means the search for 0x06 sees only this control's write.
    EditKeyboard([](sim::DeviceMemory& m) { m.commands.clear(); });
    ui::CControlUI* control = window_->Find<ui::CControlUI>(c.control);
    ASSERT_NE(control, nullptr);
    if (auto* slider = dynamic_cast<ui::CSliderUI*>(control)) {
      slider->SetValueAsUser(c.value);
    } else if (auto* option = dynamic_cast<ui::COptionUI*>(control)) {
      option->Selected(true, true);
    }
    ASSERT_TRUE(Settle());

    EXPECT_EQ(Stage(c.stage), c.value);
    const sim::DeviceMemory memory = Keyboard();
    EXPECT_NE(std::find(memory.commands.begin(), memory.commands.end(), 0x06),
              memory.commands.end());
    const std::vector<uint8_t> record = Record(0);
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(record[1], 0x00);  // the mode read from the keyboard at connection
    if (c.recordByte >= 0) {
      EXPECT_EQ(record[static_cast<size_t>(c.recordByte)], c.value);
    }
  }
  // The delay label follows the stored delay, and then the selected one.
  EXPECT_EQ(window_->Find<ui::CControlUI>("repeat_delay_time_label1")->GetText(), "Delay 1000ms");
  // The last case left delay 3, shown as 1000ms; selecting delay 0 shows 250ms and stores 0.
  window_->Find<ui::COptionUI>("repeat_delay_check_0")->Selected(true, true);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(window_->Find<ui::CControlUI>("repeat_delay_time_label1")->GetText(), "Delay 250ms");
  EXPECT_EQ(Stage("RepeatDelay"), 0);
}

TEST_F(KeyboardSettingsTest, ResetRepeatEmptiesTheTryOutBoxOnly) {
  Connected();
  auto* box = window_->Find<ui::CControlUI>("repeat_input_richedit");
  auto* reset = window_->Find<ui::CControlUI>("reset_repeat_btn");
  ASSERT_TRUE(box && reset);
  box->SetResourceText(false);
  box->SetText("aaaa");
  EditKeyboard([](sim::DeviceMemory& m) { m.commands.clear(); });
  // RunPending runs the click handler before the checks; the cleared log must stay empty, so reset
  // sends no command.
  window_->PaintManager().SendNotify(reset, ui::NotifyType::kClick);
  backend_.RunPending();
  EXPECT_EQ(box->GetText(), "");
  EXPECT_TRUE(Keyboard().commands.empty());
}

}  // namespace
