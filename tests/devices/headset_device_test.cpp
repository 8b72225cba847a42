// The headset's device side: the LED frame reports, the shared settings record with its bad
// replies, and the audio library loader's endpoint choice.
#include <dlfcn.h>

#include "devices/headset_fixture.h"
#include "devices/headset_led_frame.h"
#include "sim/firmware.h"

namespace hstest {
namespace {

using devices::HeadsetLedFrame;
using devices::LedState;

TEST(HeadsetLedFrame, TwelveReportsInGroupAndRegisterOrderWithValuesCapped) {
  std::vector<LedState> leds(13);
  for (int i = 0; i < 13; ++i) leds[static_cast<size_t>(i)] = {static_cast<uint8_t>(10 * i), 200, 255, 255};
  const HeadsetLedFrame frame = devices::BuildHeadsetLedFrame(leds);
  const uint8_t expected[12][2] = {{0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD},
                                   {0x22, 0xAB}, {0x22, 0xAE}, {0x44, 0xAB}, {0x44, 0xAE},
                                   {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};
  for (size_t r = 0; r < 12; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(frame[r][0], 0xFF);
    EXPECT_EQ(frame[r][1], expected[r][0]);
    EXPECT_EQ(frame[r][2], expected[r][1]);
    EXPECT_EQ(frame[r][3], 0);
    const bool first = r % 2 == 0;
    const int count = first ? 7 : 6;
    for (int i = 0; i < 13; ++i) {
      const size_t at = 4 + static_cast<size_t>(i);
      if (at >= 17) break;
      const int led = (first ? 0 : 7) + i;
      const int plane = static_cast<int>(r / 4);
      const int colour = plane == 0 ? 10 * led : plane == 1 ? 200 : 255;
      const int value = i < count ? std::min(colour * 255 / 256, 247) : 0;
      EXPECT_EQ(frame[r][at], value) << "byte " << at;
    }
  }
  // 255 x 255 / 256 = 254 is sent as 247; fewer LEDs than the headset has leave the rest dark.
  EXPECT_EQ(frame[8][4], 247);
  const HeadsetLedFrame partial = devices::BuildHeadsetLedFrame(std::vector<LedState>(2, {255, 0, 0, 128}));
  EXPECT_EQ(partial[0][4], 127);
  EXPECT_EQ(partial[0][6], 0);
}

TEST_F(HeadsetTest, ColourChangeSendsTwelveReportsOnceAndAnUnchangedFrameIsNotResent) {
  auto& headset = Page();
  // The LED state is set by hand here: the preview engine must not paint over it.
  headset.StopPreview();
  // The simulator takes the reports on its own thread: wait (bounded) until it has `count`.
  auto received = [this](uint64_t count) {
    return MemoryWhen("headset", [count](const sim::DeviceMemory& m) { return m.reportsReceived >= count; });
  };
  for (int i = 0; i < 13; ++i) headset.SetLedEntry(i, 0xFF8000, 255);
  const uint64_t before = Memory("headset").reportsReceived;
  headset.StreamLightFrame();
  sim::DeviceMemory memory = received(before + 12);
  ASSERT_EQ(memory.reportsReceived, before + 12);
  ASSERT_EQ(memory.ledReports.size(), 12u);
  EXPECT_EQ(memory.ledReports[0][4], 247);  // red 255 -> 254 -> capped
  EXPECT_EQ(memory.ledReports[4][4], 127);  // green 128
  EXPECT_EQ(memory.ledReports[8][4], 0);    // blue

  // The same frame again, then a changed one: had the unchanged frame gone out, the twelve
  // reports that arrive next would be it, not the changed one.
  headset.StreamLightFrame();
  headset.SetLedEntry(3, 0x0000FF, 255);
  headset.StreamLightFrame();
  memory = received(before + 24);
  EXPECT_EQ(memory.reportsReceived, before + 24);
  EXPECT_EQ(memory.ledReports[8][4 + 3], 247);  // blue of LED 3 in the changed frame
  EXPECT_EQ(memory.ledReports[0][4 + 3], 0);    // and its red gone

  // A frame handed in while a command runs on the worker is dropped. The chip never showed it,
  // so the next tick sends it, although the LEDs have not changed since.
  sim::Fault late;
  late.mode = sim::Fault::Mode::kLate;
  late.lateMs = 100;
  ASSERT_EQ(simulator_->SetFault("headset", late), "");
  headset.WriteDeviceSettings(0, 0, 0, 0, 0);
  headset.SetLedEntry(5, 0x00FF00, 255);
  const uint64_t droppedBefore = headset.Io().FramesDropped();
  headset.StreamLightFrame();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(headset.Io().FramesDropped(), droppedBefore + 1);
  EXPECT_EQ(Memory("headset").ledReports[4][4 + 5], 127) << "a frame went out during the command";
  ASSERT_EQ(simulator_->SetFault("headset", sim::Fault{}), "");
  const uint64_t now = Memory("headset").reportsReceived;
  headset.StreamLightFrame();
  memory = received(now + 12);
  EXPECT_EQ(memory.reportsReceived, now + 12);
  EXPECT_EQ(memory.ledReports[4][4 + 5], 247);  // green of LED 5
}

TEST_F(HeadsetTest, SettingsRecordAndPowerStatusRoundTripAndGarbledRepliesChangeNothing) {
  auto& headset = Page();
  // A record the headset holds for profile 0: speed byte 1 is speed 3 in the mirror.
  simulator_->WithFirmware("headset", [](sim::Firmware& f) {
    f.memory().settings[0] = 0;
    f.memory().settings[3] = 1;
    f.memory().settings[6] = 0x12;
  });
  ASSERT_EQ(ReadSettings(), std::make_pair(device::kResultOk, 0));
  const devices::PadSettingsRecord good = headset.Mirror();
  EXPECT_EQ(good[3], 3);
  EXPECT_EQ(good[6], 0x12);

  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  for (const Case& bad : {Case{"profile out of range", 0, 200}, Case{"speed out of range", 3, 9}}) {
    SCOPED_TRACE(bad.what);
    simulator_->WithFirmware("headset", [&](sim::Firmware& f) { f.memory().settings[bad.offset] = bad.value; });
    const auto [result, profile] = ReadSettings();
    EXPECT_NE(result, -999) << "the read never completed";
    EXPECT_NE(result, device::kResultOk);
    EXPECT_EQ(headset.Mirror(), good);
    EXPECT_EQ(profile, 0);
    EXPECT_EQ(headset.ActiveProfile(), 0);
    simulator_->WithFirmware("headset", [&](sim::Firmware& f) {
      f.memory().settings[0] = 0;
      f.memory().settings[3] = 1;
    });
  }
  // No answer at all.
  sim::Fault fault;
  fault.mode = sim::Fault::Mode::kNoReply;
  ASSERT_EQ(simulator_->SetFault("headset", fault), "");
  const int32_t silent = ReadSettings().first;
  EXPECT_NE(silent, -999) << "the read never completed";
  EXPECT_NE(silent, device::kResultOk);
  EXPECT_EQ(headset.Mirror(), good);
  // A resync the silent headset could not answer tells the main window nothing.
  headset.OnDeviceResync();
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(window_->resyncProfiles.empty());
  ASSERT_EQ(simulator_->SetFault("headset", sim::Fault{}), "");

  // Written back at profile x 64 with the speed turned round again.
  EXPECT_EQ(headset.WriteDeviceSettings(0, 0, 0, 0, 0), 1);
  ASSERT_TRUE(Settle());
  const sim::DeviceMemory memory = Memory("headset");
  EXPECT_EQ(memory.settings[3], 1);
  EXPECT_EQ(memory.settings[6], 0x12);

  headset.OnDeviceResync();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(window_->resyncProfiles, std::vector<int>{0});

  // Power status: a plausible reply reaches the main window, a battery level of 200 does not.
  simulator_->WithFirmware("headset", [](sim::Firmware& f) { f.memory().power = {57, 1, 0, 0, 3, 2}; });
  headset.ReadPowerStatus();
  ASSERT_TRUE(Settle());
  simulator_->WithFirmware("headset", [](sim::Firmware& f) { f.memory().power = {200, 1, 0, 0, 4, 2}; });
  headset.ReadPowerStatus();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(window_->powerValues, std::vector<int>{3});
}

TEST(AudioLibraryLoader, PicksEndpointsAndRefusesALibraryWithoutItsFunctions) {
  const std::string sdk = std::string(PELKA_BINARY_DIR) + "/share/pelka-device/SDK/libosConfLib.so";
  testing_support::TempFolder config;
  testing_support::ScopedEnv configEnv("XDG_CONFIG_HOME", config.path());
  testing_support::ScopedEnv pulseEnv("PULSE_SERVER", "unix:/nonexistent/pelka-test-native");
  devices::CAudioConfLibrary library;
  ASSERT_TRUE(library.Load(sdk)) << library.LoadError();
  ASSERT_TRUE(library.ChooseEndpoints());
  EXPECT_EQ(library.Playback().record.classCode, 1u);
  EXPECT_EQ(library.Capture().record.classCode, 2u);
  EXPECT_NE(library.Capture().features[0] & devices::kFeatureMagicVoice, 0u);
  // Values come back as decimal text and convert as numbers.
  ASSERT_EQ(library.WriteFloat(library.Capture(), "VolumeScalarControl", 0.5f, {-1}), 0);
  double level = 0;
  ASSERT_EQ(library.ReadNumber(library.Capture(), "VolumeScalarControl", {-1}, &level), 0);
  EXPECT_DOUBLE_EQ(level, 0.5);
  // A library that is present but is not the audio library: nothing is called.
  devices::CAudioConfLibrary wrong;
  EXPECT_FALSE(wrong.Load("libm.so.6"));
  EXPECT_FALSE(wrong.IsLoaded());
  EXPECT_FALSE(wrong.ChooseEndpoints());
  int32_t value = 0;
  EXPECT_EQ(wrong.ReadInt(wrong.Capture(), "MuteControl", {}, &value), devices::kAudioNotLoaded);
  EXPECT_EQ(wrong.WriteInt(wrong.Capture(), "MuteControl", 1), devices::kAudioNotLoaded);

  double number = 0;
  EXPECT_TRUE(devices::ParseDecimal(" 0.37 ", &number));
  for (const char* bad : {"", "abc", "1x", "nan", "inf"}) EXPECT_FALSE(devices::ParseDecimal(bad, &number)) << bad;
}

}  // namespace
}  // namespace hstest
