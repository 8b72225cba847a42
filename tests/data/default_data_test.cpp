// Checks the default data files shipped in resources/DefaultData against the tables they must
// agree with.
#include <gtest/gtest.h>

#include <set>

#include "data/data_paths.h"
#include "data/factory_tables.h"
#include "data/json_access.h"
#include "data/light_data.h"
#include "data/profile_data.h"
#include "data/profile_list.h"
#include "data/recoil_store.h"
#include "data_test_util.h"
#include "plat/json_file.h"

namespace data {
namespace {

// Resolves a name against the shipped resources/DefaultData folder in the source tree, never
// against a user copy.
std::string DefaultFile(const std::string& name) {
  return data_test::SourcePath("resources/DefaultData/" + name);
}

// A missing or unparseable file reads as null; the check is non-fatal and names the file, so the
// caller still receives the null value.
Json::Value ReadDefault(const std::string& name) {
  Json::Value document = plat::ReadJsonFile(DefaultFile(name));
  EXPECT_FALSE(document.isNull()) << name;
  return document;
}

// Points the profile's default path at the shipped file before loading it; the ASSERTs return only
// from this helper, so a caller carries on and its own checks then fail.
template <class Profile>
void LoadDefault(Profile* profile, const std::string& name) {
  profile->SetDefaultFilePath(DefaultFile(name));
  ASSERT_TRUE(IsProfileDocument(ReadDefault(name))) << name;
  ASSERT_TRUE(profile->LoadDeviceObject(DefaultFile(name)).isObject()) << name;
}

// Each named group must exist at the top of the device object; a missing one is reported by its
// name.
void ExpectGroups(const Json::Value& device, std::initializer_list<const char*> groups) {
  for (const char* group : groups) EXPECT_FALSE(Member(device, group).isNull()) << group;
}

// A factory-fresh file must carry the factory table key by key, both as the current and as the
// default assignment; a size mismatch stops before any indexing.
void ExpectFactoryKeys(const std::vector<KeyEntry>& keys, std::span<const Assignment> factory) {
  ASSERT_EQ(keys.size(), factory.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].current, factory[i]) << i;
    EXPECT_EQ(keys[i].defaults, factory[i]) << i;
  }
}

TEST(DefaultData, KeyboardFile) {
  CKeyboardProfiledata profile;
  LoadDefault(&profile, "keyboard.Json");
  ExpectFactoryKeys(profile.GetKeyList(), DefaultKeyTable());
  ExpectGroups(profile.CurrentObject(), {"LightInfo", "AudioLightInfo", "SystemStages",
                                         "CustomLightMode", "LightList"});
  EXPECT_FALSE(profile.GetLightList().empty());
  // Custom colours for all keyboard keys must come back as 170 entries.
  EXPECT_EQ(profile.GetCustomKeyColors(0, kKeyboardKeyCount).size(), 170u);
  // The selected mode must index into the 46 keyboard modes that ModeLists requires below.
  EXPECT_LT(profile.GetLightInfo().SelectItem, 46);
}

TEST(DefaultData, MouseFile) {
  CMouseProfiledata profile;
  LoadDefault(&profile, "mouse.Json");
  ExpectFactoryKeys(profile.GetKeyList(), DefaultButtonTable());
  std::vector<DpiStageRecord> stages = profile.GetDpiStages();
  // All five DPI stages must be active, and the active stage must index into them.
  ASSERT_EQ(stages.size(), 5u);
  for (const DpiStageRecord& s : stages) EXPECT_EQ(s.StageActive, 1);
  EXPECT_LT(profile.GetActiveDpiStage(), 5);
  ExpectGroups(profile.CurrentObject(),
               {"LightInfo", "SystemStages", "ReportStages", "CorrectInfo", "LightList"});
  EXPECT_LE(profile.GetMouseSystem()[2] >> 16, 4u);  // report-rate option 0..4
  // The selected mode must index into the 10 mouse modes that ModeLists requires.
  EXPECT_LT(profile.GetLightInfo().SelectItem, 10);
}

TEST(DefaultData, MousePadFile) {
  CBasicProfiledata profile;
  LoadDefault(&profile, "MousePad.Json");
  ExpectGroups(profile.CurrentObject(), {"LightInfo", "LightList"});
}

TEST(DefaultData, HeadsetFileCarriesTheEqualizerPresets) {
  // Row t - 1 holds the expected ten band gains of equalizer type t; row 5, all zeros, is type 5.
  const int presets[12][10] = {
      {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},     {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
      {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},   {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},         {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
      {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
      {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
      {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
  };
  CZu6533Profiledata profile;
  LoadDefault(&profile, "HD.Json");
  // Types start at 1, so type 3 is compared with row 2: {10, 4, 0, -3, -4, -3, -2, -1, 0, 0}.
  for (int type = 1; type <= 12; ++type) {
    EXPECT_EQ(profile.GetEqBands(type),
              std::vector<int>(presets[type - 1], presets[type - 1] + 10)) << type;
  }
  const Json::Value& device = profile.CurrentObject();
  // Each listed setting must be an integer inside SystemSetStages; the names are matched exactly
  // as stored in the file.
  for (const char* key : {"MagicEnable", "MagicType", "EqType", "CustomEqSeletIndex", "MicInSelect",
                          "MicInValue", "MicMoniterSelect", "MicMoniterValue"}) {
    EXPECT_TRUE(Member(Member(device, "SystemSetStages"), key).isIntegral()) << key;
  }
  // A fresh headset file has an empty custom equalizer: the arrays exist but hold nothing, and no
  // custom names are read back.
  EXPECT_TRUE(Member(device, "CustomEQHzValueInfo").isArray());
  EXPECT_EQ(ArraySize(Member(device, "CustomEQHzValueInfo")), 0);
  EXPECT_EQ(ArraySize(Member(device, "CustomEQNameInfo")), 0);
  EXPECT_TRUE(profile.GetCustomEqNames().empty());
}

TEST(DefaultData, ModeLists) {
  const Json::Value document = ReadDefault("default_light.json");
  // Keyboard and mouse must have exactly 46 and 10 modes; mouse pad and headset may have from 1 to
  // 64.
  struct Model {
    int index;
    size_t minModes;
    size_t maxModes;
  } models[] = {{kModelKeyboard, 46, 46}, {kModelMouse, 10, 10}, {kModelMousePad, 1, 64},
                {kModelHeadset, 1, 64}};
  for (const Model& m : models) {
    const Json::Value& entries = Element(Member(document, "DefaultLightName"), m.index);
    // The raw entries are type-checked directly, so a loosely typed value in the shipped file is
    // caught even where ParseModeList would accept it.
    for (const Json::Value& entry : entries) {
      EXPECT_TRUE(Member(entry, "LightName").isString());
      EXPECT_TRUE(Member(entry, "visible").isBool());
      EXPECT_TRUE(Member(entry, "value").isIntegral());
    }
    ModeList modes = ParseModeList(document, m.index);
    EXPECT_GE(modes.codes.size(), m.minModes) << m.index;
    EXPECT_LE(modes.codes.size(), m.maxModes) << m.index;
    // Duplicate codes would let one code map back to more than one position.
    EXPECT_EQ(std::set<int>(modes.codes.begin(), modes.codes.end()).size(), modes.codes.size())
        << "codes must be distinct in model " << m.index;
    EXPECT_FALSE(modes.areaNames.empty()) << m.index;
    for (size_t i = 0; i < modes.codes.size(); ++i) {
      EXPECT_GE(modes.codes[i], 0);
      EXPECT_LE(modes.codes[i], 0xFF);
      EXPECT_FALSE(modes.names[i].empty());
      // The two streamed keyboard modes are sent as 0xFE; no other mode may use their codes.
      if (m.index == kModelKeyboard && (modes.codes[i] == 0x1D || modes.codes[i] == 0x1E)) {
        EXPECT_TRUE(i == 29 || i == 30) << i;
      }
    }
  }
  // Pins the two streamed modes to positions 29 and 30, so the check above cannot pass merely
  // because those codes are absent.
  EXPECT_EQ(ParseModeList(document, kModelKeyboard).codes[29], 0x1D);
  EXPECT_EQ(ParseModeList(document, kModelKeyboard).codes[30], 0x1E);
}

TEST(DefaultData, RecoilPatterns) {
  // Bullet b owns events 6b to 6b + 5 (bullet 2 owns 12 to 17): a button press with delay 10, its
  // release, an X move, a Y move with a nonzero delay, and two events with button 0.
  for (int gun = 0; gun < kGunCount; ++gun) {
    const Json::Value document = ReadDefault(RecoilFileName(gun));
    EXPECT_TRUE(IsRecoilDocument(document)) << gun;
    std::optional<std::vector<MacroEvent>> events = ParseMacroEvents(document, true, 180);
    ASSERT_TRUE(events);
    for (int b = 0; b < kBulletsPerGun; ++b) {
      const MacroEvent* e = &(*events)[static_cast<size_t>(b * 6)];
      EXPECT_EQ(e[0], (MacroEvent{true, 1, kEventMouseButton, 10}));
      EXPECT_EQ(e[1], (MacroEvent{false, 1, kEventMouseButton, 0}));
      EXPECT_EQ(e[2].type, kEventMoveX);
      EXPECT_EQ(e[3].type, kEventMoveY);
      EXPECT_GT(e[3].delay, 0u);
      EXPECT_EQ(e[4].button, 0);
      EXPECT_EQ(e[5].button, 0);
    }
  }
}

TEST(DefaultData, SettingsFiles) {
  // At least two languages, each with a string name, file and text, and both required IDs among
  // them.
  const Json::Value languages = Member(ReadDefault("Language.config"), "Language");
  ASSERT_GE(ArraySize(languages), 2);
  std::set<int> ids;
  for (const Json::Value& language : languages) {
    for (const char* key : {"Language_name", "Language_file", "Language_text"}) {
      EXPECT_TRUE(Member(language, key).isString()) << key;
    }
    ids.insert(AsInt32(Member(language, "Language_ID")));
  }
  EXPECT_TRUE(ids.count(1033));  // English
  EXPECT_TRUE(ids.count(2052));  // Simplified Chinese

  const Json::Value styles = Member(Member(ReadDefault("AudioFile.json"), "Device"), "AudioLightInfo");
  EXPECT_TRUE(Member(styles, "nAudioStyle").isIntegral());
  // Style names are numbered 1 to 4 while colour levels use 0 to 3, so style 0 pairs nStyleName1
  // with nStyleR0, nStyleG0 and nStyleB0; each level must lie in 0..9.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Member(styles, ("nStyleName" + std::to_string(i + 1)).c_str()).isString());
    for (const char* c : {"R", "G", "B"}) {
      int level = AsInt32(Member(styles, ("nStyle" + std::string(c) + std::to_string(i)).c_str()));
      EXPECT_GE(level, 0);
      EXPECT_LE(level, 9);
    }
  }

  const Json::Value colours = Member(ReadDefault("color_option_info.config"), "coloroptioninfo");
  // Both palettes hold exactly 20 colours of eight uppercase hex digits; a lowercase digit fails
  // the check.
  for (const char* list : {"palletDialogcoloroption", "palletDialogcollectcoloroption"}) {
    ASSERT_EQ(ArraySize(Member(colours, list)), 20) << list;
    for (const Json::Value& item : Member(colours, list)) {
      const std::string colour = AsString(Member(item, "color"));
      EXPECT_EQ(colour.size(), 8u);
      EXPECT_EQ(colour.find_first_not_of("0123456789ABCDEF"), std::string::npos) << colour;
    }
  }
  EXPECT_TRUE(Member(colours, "palletDialogcoloroption_selectitem").isIntegral());
  EXPECT_TRUE(Member(colours, "palletDialogcollectcoloroption_selectitem").isIntegral());
}

}  // namespace
}  // namespace data

namespace data {
namespace {

// Points both variables at the shipped resources and a fresh temporary folder, keeping the old
// values so they can be put back; a variable that was unset is unset again rather than set to
// empty.
TEST(DataPaths, FollowTheProgramAndUserFolders) {
  data_test::TempFolder home;
  const char* oldHome = getenv("PELKA_HOME");
  const char* oldData = getenv("XDG_DATA_HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  const std::string savedData = oldData ? oldData : "";
  setenv("PELKA_HOME", data_test::SourcePath("resources").c_str(), 1);
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);

  EXPECT_TRUE(data_test::Exists(DefaultFileOf("keyboard")));
  EXPECT_TRUE(data_test::Exists(ModeListPath()));
  const std::string mouseFolder = UserFolderOf("mouse");
  // The user folder is the data home plus a fixed device folder and the model name; nothing is
  // inserted after home.path(), so that path must already end with a separator, and the folder
  // exists once asked for.
  EXPECT_EQ(mouseFolder, home.path() + "PELKA RT-519XN Device/mouse/");
  EXPECT_TRUE(data_test::Exists(mouseFolder));
  EXPECT_EQ(LightConfigPathOf("mouse"), mouseFolder + "vorna_light.config");

  // Only non-fatal checks come before this, so the restore always runs.
  if (oldHome) setenv("PELKA_HOME", savedHome.c_str(), 1); else unsetenv("PELKA_HOME");
  if (oldData) setenv("XDG_DATA_HOME", savedData.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace data
