// Synchronised lighting: the "deng_same_mode" command over the device lists, and the worker that
// writes the shared colour while the devices' previews pause.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/lighting_sync.h"
#include "devices/headset_device.h"
#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"
#include "devices/mousepad_device.h"
#include "support/temp_folder.h"

namespace {

uint32_t Word1(uint8_t mode, uint8_t level, uint8_t speed, uint8_t direction) {
  return mode | uint32_t{level} << 8 | uint32_t{speed} << 16 | uint32_t{direction} << 24;
}

class LightingSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (devices::CTarvolenUSBDevice* d : All()) {
      d->SetLedCount(4);
      d->CommandChannel().SetOpen(true);
      d->SetEffectParams(Word1(2, 1, 1, 0), 0, 0, 0);
    }
    absentMouse_.CommandChannel().SetOpen(false);
  }
  std::vector<devices::CTarvolenUSBDevice*> All() {
    return {&keyboard_, &mouse_, &absentMouse_, &pad_, &headset_};
  }
  app::DeviceLists Lists() { return {&keyboards_, &mice_, &pads_, &headsets_}; }

  // The devices store their profiles in a data folder of the test's own.
  testing_support::TempFolder dataHome_;
  testing_support::ScopedEnv dataEnv_{"XDG_DATA_HOME", dataHome_.path()};
  testing_support::ScopedEnv homeEnv_{"PELKA_HOME", std::string(PELKA_SOURCE_DIR) + "/resources"};

  devices::CTarvolenKeyboardDevice keyboard_;
  devices::CTarvolenMouseDevice mouse_, absentMouse_;
  devices::CTarvolenMousePadDevice pad_;
  devices::CTarvolenZU6533Device headset_;
  std::vector<devices::CTarvolenUSBDevice*> keyboards_{&keyboard_}, mice_{&mouse_, &absentMouse_},
      pads_{&pad_}, headsets_{&headset_};
  app::LightingSync sync_;
};

TEST_F(LightingSyncTest, KeyboardModeFortyGivesModeOneToEveryOtherOpenDevice) {
  // Colourful, colour 0x10 0x20 0x30, sub-mode 7 (the further parameters travel along).
  keyboard_.SetEffectParams(Word1(40, 3, 4, 1), 0x30201000 | 1, 7u << 24, 9);
  ASSERT_TRUE(app::SynchroniseLighting(keyboard_, Lists(), sync_, 1920, 1080));
  const lighting::SyncSettings shared = sync_.Settings();
  EXPECT_EQ(shared, (lighting::SyncSettings{3, 4, 3, 1, 1, 0x10, 0x20, 0x30}));
  for (devices::CTarvolenUSBDevice* d : {static_cast<devices::CTarvolenUSBDevice*>(&mouse_),
                                         static_cast<devices::CTarvolenUSBDevice*>(&pad_),
                                         static_cast<devices::CTarvolenUSBDevice*>(&headset_)}) {
    const devices::EffectParams p = d->GetEffectParams();
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.speed, 4);
    EXPECT_EQ(p.brightness, 3);
    EXPECT_EQ(p.red, 0x10);
    EXPECT_EQ(p.extra1, 7u << 24);
    EXPECT_TRUE(d->CommandChannel().SyncLighting());
  }
  EXPECT_EQ(keyboard_.GetEffectParams().mode, 40);
  EXPECT_TRUE(keyboard_.CommandChannel().SyncLighting());
  // A device that is not attached keeps its own lighting.
  EXPECT_EQ(absentMouse_.GetEffectParams().mode, 2);
  EXPECT_FALSE(absentMouse_.CommandChannel().SyncLighting());
}

TEST_F(LightingSyncTest, ModeWithoutASharedTypeChangesNothing) {
  mouse_.SetEffectParams(Word1(5, 4, 4, 1), 0, 0, 0);  // the mouse's comet has no shared type
  EXPECT_FALSE(app::SynchroniseLighting(mouse_, Lists(), sync_, 1920, 1080));
  EXPECT_EQ(pad_.GetEffectParams().mode, 2);
  EXPECT_FALSE(pad_.CommandChannel().SyncLighting());
}

TEST_F(LightingSyncTest, WorkerSleepsUntilSyncIsOnThenPaintsEveryDeviceWhilePreviewsPause) {
  plat::Worker worker;
  worker.Start([this](plat::Worker::StartBlock& block) {
    sync_.Run(block, [this] { return All(); });
  });
  // Nothing synchronised: the worker looks once and sleeps; a worker looking on a clock (once a
  // second) would have looked again within this wait.
  auto checksReach = [this](uint64_t count, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (sync_.Checks() < count) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  };
  ASSERT_TRUE(checksReach(1, 5000));
  EXPECT_FALSE(checksReach(2, 1500));

  mouse_.SetEffectParams(Word1(3, 2, 0, 1), 0x00FF0000, 0, 0);  // steady in green
  ASSERT_TRUE(app::SynchroniseLighting(mouse_, Lists(), sync_, 1920, 1080));
  for (devices::CTarvolenUSBDevice* d : All()) d->StartPreview();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (sync_.StepsWritten() < 3 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(sync_.StepsWritten(), 3u);
  // Steady at level 2 in the mouse's colour, on every LED of every device.
  for (devices::CTarvolenUSBDevice* d : All()) {
    EXPECT_EQ(d->GetLedEntry(3), (devices::LedState{0, 0xFF, 0, 135})) << d->GetClass();
  }
  worker.Stop(1000);
  for (devices::CTarvolenUSBDevice* d : All()) d->StopPreview();
}

}  // namespace
