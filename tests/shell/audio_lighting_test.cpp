// Audio lighting's stored styles against real files in a temporary folder (the default-file
// fall-back, saving beside the file's other members, the reset and its failure), and the spectrum
// reduction against values worked out by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "plat/json_file.h"
#include "shell/audio_lighting.h"
#include "support/temp_folder.h"

namespace shell {
namespace {

using testing_support::TempFolder;

constexpr char kDefaults[] = R"({"Device": {"AudioLightInfo": {
  "nAudioStyle": 2, "nStyleName1": "", "nStyleName2": "Two", "nStyleName3": "", "nStyleName4": "",
  "nStyleR0": 9, "nStyleG0": 0, "nStyleB0": 0, "nStyleR1": 0, "nStyleG1": 9, "nStyleB1": 0,
  "nStyleR2": 0, "nStyleG2": 0, "nStyleB2": 9, "nStyleR3": 9, "nStyleG3": 9, "nStyleB3": 9}}})";

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

struct Files {
  TempFolder folder;
  std::string user = folder / "AudioFile.json";
  std::string defaults = folder / "default.json";
  AudioFile file{user, defaults};
  Files() { WriteText(defaults, kDefaults); }
};

TEST(AudioFile, MissingOrBrokenUserFileFallsBackToTheDefaultAndCopiesIt) {
  for (const char* userText : {"", "{ not json", R"({"Device": 5})", R"([1, 2])"}) {
    Files f;
    if (*userText) WriteText(f.user, userText);
    f.file.Load();
    const AudioStyle style = f.file.Style();
    EXPECT_EQ(style.index, 2) << userText;
    EXPECT_EQ(style.names[1], "Two");
    EXPECT_EQ(style.levels[3], (std::array<uint8_t, 3>{9, 9, 9}));
    EXPECT_EQ(plat::ReadJsonFile(f.user), plat::ReadJsonFile(f.defaults)) << userText;
  }
}

TEST(AudioFile, StyleReadsUntrustedMembersWithinRange) {
  Files f;
  WriteText(f.user, R"({"Device": {"AudioLightInfo": {"nAudioStyle": 7, "nStyleName1": 3,
      "nStyleR0": 40, "nStyleG0": -2, "nStyleB0": "x", "nStyleR1": 4}}})");
  f.file.Load();
  const AudioStyle style = f.file.Style();
  EXPECT_EQ(style.index, 0);
  EXPECT_EQ(style.names[0], "");
  EXPECT_EQ(style.levels[0], (std::array<uint8_t, 3>{9, 0, 0}));
  EXPECT_EQ(style.levels[1][0], 4);
  // A document without the styles: index 0, empty names, zero levels.
  WriteText(f.user, R"({"Device": {"Other": 1}})");
  f.file.Load();
  EXPECT_EQ(f.file.Style(), AudioStyle{});
}

TEST(AudioFile, SaveKeepsTheFilesOtherMembersAndResetRestoresTheDefault) {
  Files f;
  WriteText(f.user, R"({"Extra": "kept", "Device": {"Keep": true, "AudioLightInfo": {}}})");
  f.file.Load();
  AudioStyle style;
  style.index = 3;
  style.names = {"第一组", "Loud", "第三组", "第四组"};
  style.levels[3] = {1, 2, 3};
  ASSERT_TRUE(f.file.Save(style));
  const Json::Value saved = plat::ReadJsonFile(f.user);
  EXPECT_EQ(saved["Extra"].asString(), "kept");
  EXPECT_TRUE(saved["Device"]["Keep"].asBool());
  EXPECT_EQ(saved["Device"]["AudioLightInfo"]["nStyleName2"].asString(), "Loud");
  EXPECT_EQ(saved["Device"]["AudioLightInfo"]["nStyleB3"].asInt(), 3);
  AudioFile reread(f.user, f.defaults);
  reread.Load();
  EXPECT_EQ(reread.Style(), style);

  ASSERT_TRUE(f.file.Reset());
  EXPECT_EQ(f.file.Style().index, 2);
  EXPECT_EQ(plat::ReadJsonFile(f.user), plat::ReadJsonFile(f.defaults));
  // Without a readable default the user's file and the styles stay as they are.
  ASSERT_TRUE(f.file.Save(style));
  WriteText(f.defaults, "broken");
  EXPECT_FALSE(f.file.Reset());
  EXPECT_EQ(f.file.Style(), style);
  EXPECT_EQ(plat::ReadJsonFile(f.user)["Device"]["AudioLightInfo"]["nStyleName2"].asString(), "Loud");
}

TEST(AudioFile, DefaultNamesOfTheFourStyles) {
  EXPECT_EQ(DefaultAudioStyleName(0), "第一组");
  EXPECT_EQ(DefaultAudioStyleName(2), "第三组");
  EXPECT_EQ(DefaultAudioStyleName(3), "第四组");
}

TEST(SpectrumReducer, BandsAverageTheChangeEveryThirdMessageDelivers) {
  SpectrumReducer reducer;
  std::vector<int32_t> spectrum(500, 0);
  // Band 4 covers samples 20-24: a change of 100 in each gives (0 + 500) / 5 = 100.
  for (int i = 20; i < 25; ++i) spectrum[i] = 100;
  spectrum[124] = -50;   // band 24 (samples 120-124): |−50| / 5 = 10
  spectrum[300] = 9000;  // beyond sample 124 nothing counts
  EXPECT_FALSE(reducer.Push(spectrum));
  EXPECT_EQ(reducer.Bands()[4], 100);
  EXPECT_EQ(reducer.Bands()[24], 10);
  EXPECT_EQ(reducer.Bands()[3], 0);
  // The same frame again: no change, so every band shrinks to a fifth.
  EXPECT_FALSE(reducer.Push(spectrum));
  EXPECT_EQ(reducer.Bands()[4], 20);
  EXPECT_EQ(reducer.Bands()[24], 2);
  // The third message delivers: the 25 bands, then 475 zeros.
  EXPECT_TRUE(reducer.Push(spectrum));
  EXPECT_EQ(reducer.Block()[4], 4);
  EXPECT_EQ(reducer.Block()[24], 0);
  for (int i = 25; i < 500; ++i) ASSERT_EQ(reducer.Block()[i], 0);
  EXPECT_FALSE(reducer.Push(spectrum));
  EXPECT_FALSE(reducer.Push(spectrum));
  EXPECT_TRUE(reducer.Push(spectrum));
}

TEST(SpectrumReducer, ExtremeSamplesNeitherOverflowNorWrap) {
  SpectrumReducer reducer;
  std::vector<int32_t> high(500, INT32_MAX), low(500, INT32_MIN);
  reducer.Push(high);
  reducer.Push(low);
  reducer.Push(std::vector<int32_t>(3, 1));  // short: the rest counts as 0
  for (int32_t band : reducer.Bands()) EXPECT_GE(band, 0);
  EXPECT_EQ(reducer.Bands()[0], INT32_MAX);
}

}  // namespace
}  // namespace shell
