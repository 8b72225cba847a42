// A profile switched on the mousepad or the headset itself: the device asks for a resync, its
// settings record names the active profile, and the page's profile list and profile follow. The
// mousepad goes the whole way from its event interface (simulator event 0x401) through the
// selector tab's timer 1002; the headset, whose resync comes from the same timer, is resynced
// as the timer does it.
#include <fstream>

#include "app/program_window_fixture.h"
#include "data/profile_list.h"
#include "devices/event_listener.h"
#include "devices/mousepad_device.h"
#include "ui/combo.h"

namespace {

constexpr uint16_t kPadVid = 0x2B3C;
constexpr uint16_t kPadPid = 0x4D5E;

class DeviceProfileFollowTest : public apptest::ProgramWindowTest {
 protected:
  void SetUp() override {
    // Rows 8 and 9 are the mousepad's command and event interfaces, option row 2 its page.
    std::ofstream(catalogue_) << R"({"interfaces": [{"row": 8, "vid": 11068, "pid": 19806},
                                                    {"row": 9, "vid": 11068, "pid": 19806}],
                                     "options": [{"row": 2, "vid": 11068, "pid": 19806}]})";
  }
  // Three profiles in the page's list, the first one chosen by the user.
  std::vector<std::string> ThreeProfiles(devices::CTarvolenUSBDevice* page) {
    EXPECT_TRUE(Click(page, "device_profile_menu_btn"));
    EXPECT_TRUE(Click(page, "device_add_btn"));
    EXPECT_TRUE(Click(page, "device_add_btn"));
    data::ProfileList list(page->UserDataFolder(), page->DefaultDataPath(), page->GetDeviceType());
    EXPECT_EQ(list.LoadList(), 3);
    EXPECT_EQ(ui::actions::SelectItem(On(page, "device_profile_combo"), 0),
              ui::actions::Result::kOk);
    EXPECT_TRUE(PumpUntil([&] {
      return Selected(page) == 0 &&
             !ui::HasWindowTimer(wnd_->GetHWND(), app::kTimerProfileSelect);
    }));
    EXPECT_TRUE(Settle(page));
    return {list.UuidOf(0), list.UuidOf(1), list.UuidOf(2)};
  }
  // The profile the device has switched to on its own (the simulator's switch usage sets its
  // active profile).
  bool SwitchOnDevice(const std::string& name, int profile) {
    return simulator_->SendEvent(name, static_cast<uint16_t>(0x1000 + profile)).empty();
  }
  static int Selected(devices::CTarvolenUSBDevice* page) {
    data::ProfileList list(page->UserDataFolder(), page->DefaultDataPath(), page->GetDeviceType());
    list.LoadList();
    return list.Selected();
  }
  static int ComboSelection(devices::CTarvolenUSBDevice* page) {
    return On<ui::CComboUI>(page, "device_profile_combo")->GetCurSel();
  }

  std::string catalogue_ = userFolders_ / "catalogue.json";
  testing_support::ScopedEnv catalogueEnv_{"PELKA_CATALOGUE", catalogue_};
};

TEST_F(DeviceProfileFollowTest, MousepadsOwnSwitchIsFollowedAfterItsResyncRequest) {
  ASSERT_NO_FATAL_FAILURE(Start({{sim::DeviceKind::kMousepad, kPadVid, kPadPid, "pad"}}));
  auto* pad = dynamic_cast<devices::CTarvolenMousePadDevice*>(
      CurrentPage(device::kTypeMousepad));
  ASSERT_NE(pad, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return pad->EventListeners().IsListening(device::kTypeMousepad); }));
  const std::vector<std::string> uuids = ThreeProfiles(pad);
  ASSERT_EQ(pad->GetProfileName(), uuids[0]);

  // The pad switches to profile 2 and asks for a resync: after 500 ms its record is read and
  // the page takes profile 2.
  ASSERT_TRUE(SwitchOnDevice("pad", 2));
  ASSERT_EQ(simulator_->SendEvent("pad", 0x401), "");
  EXPECT_TRUE(PumpUntil([&] { return pad->GetProfileName() == uuids[2]; }));
  EXPECT_EQ(pad->ActiveProfile(), 2);
  EXPECT_EQ(Selected(pad), 2);
  EXPECT_EQ(ComboSelection(pad), 2);

  // A profile the page's list does not have: the record is read, the page keeps its profile.
  ASSERT_TRUE(SwitchOnDevice("pad", 7));
  ASSERT_EQ(simulator_->SendEvent("pad", 0x401), "");
  EXPECT_TRUE(PumpUntil([&] { return pad->ActiveProfile() == 7; }));
  EXPECT_EQ(pad->GetProfileName(), uuids[2]);
  EXPECT_EQ(Selected(pad), 2);
}

TEST_F(DeviceProfileFollowTest, HeadsetsOwnSwitchIsFollowedByItsResync) {
  ASSERT_NO_FATAL_FAILURE(Start({{sim::DeviceKind::kHeadset, 0, 0, "hs"}}));
  devices::CTarvolenUSBDevice* headset = CurrentPage(device::kTypeHeadset);
  ASSERT_NE(headset, nullptr);
  const std::vector<std::string> uuids = ThreeProfiles(headset);
  ASSERT_EQ(headset->GetProfileName(), uuids[0]);

  ASSERT_TRUE(SwitchOnDevice("hs", 1));
  headset->OnDeviceResync();
  EXPECT_TRUE(PumpUntil([&] { return headset->GetProfileName() == uuids[1]; }));
  EXPECT_EQ(Selected(headset), 1);
  EXPECT_EQ(ComboSelection(headset), 1);
}

}  // namespace
