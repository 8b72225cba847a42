// The program with the simulated headset: its page shows the audio state the stand-in audio
// library holds, the user's choices reach the library's store and the profile file, and without
// the library the audio controls are disabled while the page still works.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "plat/json_file.h"
#include "program_harness.h"

namespace {

using itest::Harness;

class HeadsetAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No sound server: the library keeps everything in its store.
    h.SetEnv("PULSE_SERVER", "unix:/nonexistent/pelka-itest-native");
  }
  Json::Value Get(const std::string& name) {
    return h.Call(R"({"op":"get","name":)" + itest::Quoted(name) + "}");
  }
  Json::Value Store() {
    return plat::ReadJsonFile(h.folder() / "config/PELKA RT-519XN Device/osconf.json");
  }
  double Stored(const char* endpoint, const char* name) {
    return plat::JsonDouble(plat::JsonMember(plat::JsonMember(Store(), endpoint), name), -999);
  }
  // Waits (bounded) for a value in the library's store.
  bool WaitStored(const char* endpoint, const char* name, double value) {
    for (int i = 0; i < 400; ++i) {
      if (std::abs(Stored(endpoint, name) - value) < 1e-6) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void ShowVoiceTab() {
    for (int index = 0; index < 8; ++index) {
      const Json::Value tab = h.Call(R"({"op":"get","name":"6533_voice_Op_tab","index":)" + std::to_string(index) + "}");
      if (!tab["ok"].asBool()) break;
      if (!tab["visible"].asBool()) continue;
      h.Call(R"({"op":"click","name":"6533_voice_Op_tab","index":)" + std::to_string(index) + "}");
      break;
    }
    ASSERT_TRUE(h.Wait("", "6533_eq_option_3", "visible", true));
  }
  Harness h;
};

TEST_F(HeadsetAudioTest, PresetAndMicrophoneLevelGoThroughThePageToTheLibrary) {
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(h.StartSimulator({"headset@hs"}));
  ASSERT_TRUE(h.WaitDevice("HD", "selected", true));
  ShowVoiceTab();
  EXPECT_TRUE(Get("6533_eq_option_3")["enabled"].asBool());

  Json::Value click = h.Call(R"({"op":"click","name":"6533_eq_option_3"})");
  ASSERT_TRUE(click["ok"].asBool()) << click.toStyledString();
  EXPECT_TRUE(h.Wait("", "6533_eq_hz_slider_0", "value", 10));
  EXPECT_TRUE(WaitStored("playback", "EQ_Slider1", 10));
  EXPECT_EQ(Stored("playback", "EQ_Slider5"), -4);

  Json::Value level = h.Call(R"({"op":"setvalue","name":"6533_MicIn_slider","value":37})");
  ASSERT_TRUE(level["ok"].asBool()) << level.toStyledString();
  EXPECT_TRUE(WaitStored("capture", "VolumeScalarControl", 0.37f));
}

TEST_F(HeadsetAudioTest, WithoutTheLibraryTheAudioControlsAreDisabledAndThePageWorks) {
  // A program folder without its "SDK" folder.
  const std::string home = h.folder() / "home";
  const std::string share = std::string(PELKA_BINARY_DIR) + "/share/pelka-device/";
  std::filesystem::create_directories(home);
  for (const char* sub : {"DefaultData", "skin", "Font"})
    std::filesystem::create_directory_symlink(share + sub, home + "/" + sub);
  h.SetEnv("PELKA_HOME", home);
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(h.StartSimulator({"headset@hs"}));
  ASSERT_TRUE(h.WaitDevice("HD", "selected", true));
  EXPECT_TRUE(h.Device("HD")["open"].asBool());
  const Json::Value option = Get("6533_eq_option_3");
  EXPECT_FALSE(option["enabled"].asBool());
  EXPECT_NE(option["tooltip"].asString(), "");
  EXPECT_FALSE(Get("magic_enable_option")["enabled"].asBool());
  EXPECT_TRUE(Store().isNull());
}

}  // namespace
