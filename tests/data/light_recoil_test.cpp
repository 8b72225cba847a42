/*
 * Exercises the lighting and recoil data against small files written into a temporary folder per
 * test. The mode-list tests parse inline documents and rewrite one file to show that LoadModeList
 * follows changes and removal. LightFilesTest writes a light list whose entries name effect files
 * and drives a basic profile's custom effect through the selected entry. RecoilStoreTest writes a
 * default pattern for every gun, then checks how the store creates, reads, writes, imports,
 * exports and resets the user copies, always comparing bytes or parsed values of the files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "data/json_access.h"
#include "data/light_data.h"
#include "data/profile_data.h"
#include "data/recoil_store.h"
#include "data_test_util.h"

namespace data {
namespace {

using data_test::Exists;
using data_test::Parse;
using data_test::ReadText;
using data_test::TempFolder;
using data_test::WriteText;

TEST(ModeList, ParsesOneModelAndKeepsHiddenPositions) {
  Json::Value doc = Parse(R"({
    "DefaultLightName": [
      [{"LightName": "k0", "visible": true, "value": 1}],
      [{"LightName": "m0", "visible": true, "value": 7},
       {"LightName": "m1", "visible": false, "value": 9},
       {"LightName": "m2", "visible": 1, "value": 11}]],
    "AreaLightName": [[], [{"LightName": "logo"}]]})");
  // kModelMouse picks the second inner array of both lists, so the mouse modes and the "logo" area
  // are read; a hidden mode keeps its position and code, and a visible of 1 counts as true.
  ModeList modes = ParseModeList(doc, kModelMouse);
  EXPECT_EQ(modes.names, (std::vector<std::string>{"m0", "m1", "m2"}));
  EXPECT_EQ(modes.visible, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(modes.codes, (std::vector<int>{7, 9, 11}));
  EXPECT_EQ(modes.areaNames, (std::vector<std::string>{"logo"}));
  EXPECT_EQ(modes.CodeOf(2), 11);
  EXPECT_EQ(modes.CodeOf(12), 7);  // out of range: position 0
  EXPECT_EQ(modes.PositionOfCode(9), 1);
  EXPECT_EQ(modes.PositionOfCode(3), -1);
  // A model past the end of the lists, or a DefaultLightName that is not an array, gives an empty
  // list rather than a failure.
  EXPECT_TRUE(ParseModeList(doc, 5).names.empty());
  EXPECT_TRUE(ParseModeList(Parse(R"({"DefaultLightName": 3})"), 0).names.empty());
}

// The file is parsed once for all readers, yet a changed or removed file is read again.
TEST(ModeList, LoadedFileFollowsChangesAndRemoval) {
  TempFolder dir;
  const std::string path = dir / "default_light.json";
  WriteText(path, R"({"DefaultLightName": [[{"LightName": "a", "value": 1}]]})");
  EXPECT_EQ(LoadModeList(path, 0).names, (std::vector<std::string>{"a"}));
  EXPECT_EQ(LoadModeList(path, 0).codes, (std::vector<int>{1}));
  WriteText(path, R"({"DefaultLightName": [[{"LightName": "bb", "value": 2},
                                            {"LightName": "c", "value": 3}]]})");
  // The second write turns one mode into two, so a reused earlier result would show here.
  EXPECT_EQ(LoadModeList(path, 0).names, (std::vector<std::string>{"bb", "c"}));
  std::filesystem::remove(path);
  EXPECT_TRUE(LoadModeList(path, 0).names.empty());
}

class LightFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Entry 0 names a full effect file, entry 1 a stem with a parent step, entry 2 a file without
    // an effect list; the default path names a file that is never written.
    WriteText(dir / "vorna_light.config", R"({"LightInfo": [[
        {"LightName": "Wave", "Guid": "e0"}, {"LightName": "Bad", "Guid": "../e0"},
        {"LightName": "Empty", "Guid": "e2"}]]})");
    WriteText(dir / "e0.light", R"({"LEDEffectList": [
        {"LEDREGMode": 2, "LEDDirection": 1, "LEDBrightness": 4, "LEDSpeed": 3,
         "LEDMultiColor": 0, "red": 255, "green": 1, "blue": 2, "Time": 100000, "Cyle": -1},
        {"red": 9}]})");
    WriteText(dir / "e2.light", R"({"Other": 1})");
    profile.SetDefaultFilePath(dir / "none");
  }
  // Only SelectItem is set; the rest of the record keeps its defaults.
  void Select(int item) {
    LightInfoRecord r;
    r.SelectItem = static_cast<uint8_t>(item);
    profile.SetLightInfo(r);
  }
  TempFolder dir;
  CBasicProfiledata profile;
};

TEST_F(LightFilesTest, LightListEntries) {
  std::vector<LightListEntry> entries = LoadLightList(dir / "vorna_light.config", 0);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "Wave");
  // The light list keeps the guid with a parent step as written; it is turned away only when the
  // effect file is looked up below.
  EXPECT_EQ(entries[1].guid, "../e0");
  EXPECT_TRUE(LoadLightList(dir / "missing.config", 0).empty());
}

TEST_F(LightFilesTest, CustomEffectFromTheSelectedEntry) {
  // No light list loaded: the previous (empty) result.
  Select(0);
  EXPECT_TRUE(profile.GetCustomEffect().empty());

  profile.LoadLightConfig(dir / "vorna_light.config");
  std::vector<EffectStepRecord> steps = profile.GetCustomEffect();
  ASSERT_EQ(steps.size(), 2u);
  // The record order differs from the key order in the file: LEDREGMode 2, brightness 4, speed 3,
  // direction 1, multicolour 0, then colour, Time and Cyle; keys missing from the second step read
  // as 0.
  EXPECT_EQ(steps[0], (EffectStepRecord{2, 4, 3, 1, 0, 255, 1, 2, 100000, -1}));
  EXPECT_EQ(steps[1], (EffectStepRecord{0, 0, 0, 0, 0, 9, 0, 0, 0, 0}));

  // A stem that is not a plain file name, or a missing entry, reads as a missing file: the
  // previous steps stay.
  Select(1);
  EXPECT_EQ(profile.GetCustomEffect(), steps);
  Select(7);
  EXPECT_EQ(profile.GetCustomEffect(), steps);
  // A file without "LEDEffectList" gives no steps.
  Select(2);
  EXPECT_TRUE(profile.GetCustomEffect().empty());

  // A missing light list keeps the last result.
  profile.LoadLightConfig(dir / "missing.config");
  Select(0);
  EXPECT_TRUE(profile.GetCustomEffect().empty());
}

class RecoilStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both folders exist before the store writes one default file per gun, each holding
    // kBulletsPerGun bullets built by BulletEvents.
    std::filesystem::create_directories(dir / "user");
    std::filesystem::create_directories(dir / "defaults");
    for (int g = 0; g < kGunCount; ++g) {
      Json::Value document(Json::objectValue);
      Json::Value& events = document["Events"] = Json::Value(Json::arrayValue);
      for (int b = 0; b < kBulletsPerGun; ++b) {
        // Bullet b of gun g is {b even, g + b, true, 2b, 90}, so gun 2 bullet 3 later reads back
        // as {false, 5, true, 6, 90}.
        for (Json::Value& e : BulletEvents(Bullet{b % 2 == 0, g + b, true, 2 * b, 90})) {
          events.append(e);
        }
      }
      plat::WriteJsonFile(document, store.DefaultPath(g));
    }
  }
  TempFolder dir;
  RecoilStore store{dir / "user", dir / "defaults"};
};

TEST_F(RecoilStoreTest, EnsureFilesCopiesOnlyMissingOrBroken) {
  WriteText(store.UserPath(1), R"({"Events": []})");  // readable: left alone
  WriteText(store.UserPath(3), "not json");
  // Gun 1 is readable and skipped; 0 and 2 were missing and 3 was unparseable, so three are
  // copied, and the broken text is kept beside it with a .bad suffix.
  EXPECT_EQ(store.EnsureFiles(), 3);
  EXPECT_EQ(ReadText(store.UserPath(0)), ReadText(store.DefaultPath(0)));
  EXPECT_EQ(ReadText(store.UserPath(1)), R"({"Events": []})");
  EXPECT_EQ(ReadText(store.UserPath(3)), ReadText(store.DefaultPath(3)));
  EXPECT_EQ(ReadText(store.UserPath(3) + ".bad"), "not json");
  // A second run finds every file readable and copies none.
  EXPECT_EQ(store.EnsureFiles(), 0);
}

TEST_F(RecoilStoreTest, ReadAndWriteBullets) {
  store.EnsureFiles();
  EXPECT_EQ(store.ReadBullet(2, 3), (Bullet{false, 5, true, 6, 90}));
  const Json::Value before = Parse(ReadText(store.UserPath(2)));
  // Bullet 29 is the last one and owns events 174 to 179, so events 0 to 173 must stay equal as
  // parsed values.
  ASSERT_TRUE(store.WriteBullet(2, 29, Bullet{true, 7, false, 300, 1234}));
  EXPECT_EQ(store.ReadBullet(2, 29), (Bullet{true, 7, false, 300, 1234}));
  const Json::Value after = Parse(ReadText(store.UserPath(2)));
  ASSERT_TRUE(IsRecoilDocument(after));
  for (int i = 0; i < 174; ++i) EXPECT_EQ(after["Events"][i], before["Events"][i]) << i;
  // The final Bullet field becomes the integer delay of the bullet's fourth event, index 177,
  // while the leading press at 174 keeps action down and delay 10.
  EXPECT_TRUE(Member(after["Events"][177], "Delay").isIntegral());
  EXPECT_EQ(AsInt32(Member(after["Events"][177], "Delay")), 1234);
  EXPECT_EQ(AsString(Member(after["Events"][174], "Action")), "down");
  EXPECT_EQ(AsInt32(Member(after["Events"][174], "Delay")), 10);

  // Directions other than "down" read as "up".
  Json::Value odd = after;
  // Event 2 is bullet 0's X move, whose action decides xDown.
  odd["Events"][2]["Action"] = "sideways";
  plat::WriteJsonFile(odd, store.UserPath(2));
  EXPECT_FALSE(store.ReadBullet(2, 0)->xDown);

  // Gun 4 and bullet 30 are past the end, and bullet -1 cannot be written.
  EXPECT_FALSE(store.ReadBullet(4, 0));
  EXPECT_FALSE(store.ReadBullet(0, 30));
  EXPECT_FALSE(store.WriteBullet(0, -1, Bullet{}));
}

TEST_F(RecoilStoreTest, WritingIntoABrokenFileStartsFromTheDefault) {
  // Two bare numbers are no recoil pattern, so the write rebuilds from the default file and bullet
  // 1 of gun 0 then reads {false, 1, true, 2, 90}.
  WriteText(store.UserPath(0), R"({"Events": [1, 2]})");
  ASSERT_TRUE(store.WriteBullet(0, 0, Bullet{false, 1, false, 1, 1}));
  EXPECT_EQ(store.ReadBullet(0, 1), (Bullet{false, 1, true, 2, 90}));  // from the default
  // With the default gone too, the write starts from empty bullets: an untouched one reads as
  // Bullet{} while the written one keeps its values.
  std::filesystem::remove(store.DefaultPath(1));
  ASSERT_TRUE(store.WriteBullet(1, 5, Bullet{true, 3, true, 4, 5}));
  EXPECT_EQ(store.ReadBullet(1, 0), Bullet{});
  EXPECT_EQ(store.ReadBullet(1, 5), (Bullet{true, 3, true, 4, 5}));
}

TEST_F(RecoilStoreTest, ImportValidatesResetAndExportCopyBytes) {
  store.EnsureFiles();
  const std::string original = ReadText(store.UserPath(1));
  std::string good = ReadText(store.DefaultPath(3));
  Json::Value shortPattern = Parse(good);
  shortPattern["Events"].resize(174);
  Json::Value badEvent = Parse(good);
  badEvent["Events"][10] = 5;
  Json::Value badDelay = Parse(good);
  badDelay["Events"][11]["Delay"] = Json::Value(Json::arrayValue);
  // Each rejected input breaks one rule: not an object, 174 events, a non-object event, an array
  // delay, or text cut in half; every failure must leave the user file's bytes unchanged.
  for (const std::string& text :
       {std::string("[]"), plat::StyledJson(shortPattern), plat::StyledJson(badEvent),
        plat::StyledJson(badDelay), good.substr(0, good.size() / 2)}) {
    WriteText(dir / "in.shoot", text);
    EXPECT_FALSE(store.ImportGun(1, dir / "in.shoot"));
    EXPECT_EQ(ReadText(store.UserPath(1)), original);
  }
  WriteText(dir / "in.shoot", good);
  // Import and export copy the file's bytes as they are, and reset restores the default file's
  // bytes.
  ASSERT_TRUE(store.ImportGun(1, dir / "in.shoot"));
  EXPECT_EQ(ReadText(store.UserPath(1)), good);
  ASSERT_TRUE(store.ExportGun(1, dir / "out.shoot"));
  EXPECT_EQ(ReadText(dir / "out.shoot"), good);
  ASSERT_TRUE(store.ResetGun(1));
  EXPECT_EQ(ReadText(store.UserPath(1)), ReadText(store.DefaultPath(1)));
  EXPECT_EQ(store.LoadGunEvents(1)->size(), 180u);
}

}  // namespace
}  // namespace data
