/*
 * Exercises the profile data classes, which load one device object from a JSON profile file,
 * expose its groups as records or packed integer words, and save the object back. A typed fixture
 * writes a default file holding one device and points each profile class at that file and at
 * p.Json, so a test starts from that default device unless it calls UseObject. The tests cover the
 * round trip through the packed words, the fallback to the default device when the profile file is
 * missing, empty or unreadable, and that absent or mistyped members read as zero.
 */
#include "data/profile_data.h"

#include <gtest/gtest.h>

#include "data/json_access.h"
#include "data_test_util.h"

namespace data {
namespace {

using data_test::Parse;
using data_test::ReadText;
using data_test::TempFolder;
using data_test::WriteText;

// A profile object bound to a temporary folder with a small default file.
template <class Profile>
class ProfileFixture : public ::testing::Test {
 protected:
  // The default device gives every group a nonzero value, so a read that falls back to zeros or to
  // another source shows up. Both paths must be set before any load, since a load creates a
  // missing p.Json from this file.
  void SetUp() override {
    WriteText(dir / "default.Json", R"({"Device": [{
      "LightInfo": {"SelectItem": 3, "Light": 4, "Speed": 2, "Fx": 1, "MultiColor": true,
                    "Red": 255, "Green": 10, "Blue": 20, "ZZCCLedMode": 1, "CustomGroup": 2,
                    "OldLedmode": 5},
      "KeyList": [{"Assignment": 1048577, "DefaultAssignment": 2097193},
                  {"Assignment": 2097152, "DefaultAssignment": 2097152}],
      "Custom": {"kept": "yes"}}]})");
    profile.SetDefaultFilePath(dir / "default.Json");
    profile.SetProfileFilePath(dir / "p.Json");
  }
  // Parses the file from disk again, so it shows what was saved rather than the profile's
  // in-memory object, and returns the first element of its Device array.
  Json::Value FileDevice(const std::string& name) {
    return Element(Member(Parse(ReadText(dir / name)), "Device"), 0);
  }
  // Replaces p.Json with a profile whose only device is the given object text, then loads it, so
  // the test reads exactly that object.
  void UseObject(const std::string& deviceObject) {
    WriteText(dir / "p.Json", "{\"Device\": [" + deviceObject + "]}");
    profile.LoadDeviceObject(dir / "p.Json");
  }

  TempFolder dir;
  Profile profile;
};

using BasicProfile = ProfileFixture<CBasicProfiledata>;
using KeyboardProfile = ProfileFixture<CKeyboardProfiledata>;
using MouseProfile = ProfileFixture<CMouseProfiledata>;
using HeadsetProfile = ProfileFixture<CZu6533Profiledata>;

// With no p.Json, loading writes one whose device equals the default file's device and returns
// that device.
TEST_F(BasicProfile, MissingProfileIsCreatedFromDefaultFile) {
  Json::Value object = profile.LoadDeviceObject(dir / "p.Json");
  EXPECT_EQ(AsInt32(Member(Member(object, "LightInfo"), "SelectItem")), 3);
  EXPECT_EQ(FileDevice("p.Json"), FileDevice("default.Json"));
}

// An empty Device array counts as a missing device: the default device is put into it, and
// top-level members such as profilename stay.
TEST_F(BasicProfile, ProfileWithoutThisDeviceKeepsItsOtherMembers) {
  WriteText(dir / "p.Json", R"({"profilename": "Game", "profileUUID": "u1", "Device": []})");
  profile.LoadDeviceObject(dir / "p.Json");
  Json::Value file = Parse(ReadText(dir / "p.Json"));
  EXPECT_EQ(AsString(Member(file, "profilename")), "Game");
  EXPECT_EQ(Element(Member(file, "Device"), 0), FileDevice("default.Json"));
}

// Text that does not parse is copied unchanged to p.Json.bad before p.Json is rewritten from the
// default.
TEST_F(BasicProfile, UnreadableProfileIsKeptAsideBeforeItIsReplaced) {
  WriteText(dir / "p.Json", "{\"Device\": [ broken");
  profile.LoadDeviceObject(dir / "p.Json");
  EXPECT_EQ(ReadText(dir / "p.Json.bad"), "{\"Device\": [ broken");
  EXPECT_EQ(FileDevice("p.Json"), FileDevice("default.Json"));
}

// Without a default file, the load returns null and creates no file, and the getters return empty
// records rather than failing.
TEST_F(BasicProfile, NoDefaultFileWritesNothing) {
  profile.SetDefaultFilePath(dir / "none.Json");
  EXPECT_TRUE(profile.LoadDeviceObject(dir / "p.Json").isNull());
  EXPECT_FALSE(data_test::Exists(dir / "p.Json"));
  EXPECT_EQ(profile.GetLightInfo(), LightInfoRecord{});
  EXPECT_TRUE(profile.GetKeyList().empty());
}

TEST_F(BasicProfile, LightInfoReadsBooleansAndWritesIntegers) {
  profile.LoadDeviceObject(dir / "p.Json");
  LightInfoRecord r = profile.GetLightInfo();
  EXPECT_EQ(r.SelectItem, 3);
  EXPECT_EQ(r.MultiColor, 1);
  EXPECT_EQ(r.OldLedmode, 5);

  // Each word holds one byte per field, with the earlier field lower. For w1, Fx, Speed, Light and
  // SelectItem from high to low (1, 2, 4, 3) give 0x01020403. w2 is Blue 20, Green 10, Red 255 and
  // MultiColor 1. w3 carries ZZCCLedMode in its top byte, and w4 is OldLedmode 5 over CustomGroup
  // 2.
  LightInfoWords w = PackLightInfo(r);
  EXPECT_EQ(w.w1, 0x01020403u);
  EXPECT_EQ(w.w2, 0x140AFF01u);
  EXPECT_EQ(w.w3, 0x01000000u);
  EXPECT_EQ(w.w4, 0x0502u);
  // The low three bytes of w3 are filled with other bits to show they are not stored: the saved
  // LightInfo keeps its eleven members and reads back equal to r.
  profile.SetLightInfo(w.w1, w.w2, w.w3 | 0x00ABCDEF, w.w4);
  ASSERT_TRUE(profile.SaveCurrentObject());
  Json::Value saved = Member(FileDevice("p.Json"), "LightInfo");
  // MultiColor was true in the default file but is written back as the integer 1.
  EXPECT_TRUE(Member(saved, "MultiColor").isIntegral());
  EXPECT_EQ(AsInt32(Member(saved, "MultiColor")), 1);
  EXPECT_EQ(saved.size(), 11u);  // the three carried bytes are not stored
  EXPECT_EQ(profile.GetLightInfo(), r);
}

TEST_F(BasicProfile, AbsentOrMistypedGroupsReadAsZero) {
  // Three shapes must all read as zeros: no groups, groups of the wrong JSON type, and members
  // that are strings, null or out of int range.
  const char* objects[] = {
      R"({})",
      R"({"LightInfo": [1, 2], "KeyList": {"a": 1}, "AudioLightInfo": "x", "LightList": 7})",
      R"({"LightInfo": {"SelectItem": "3", "Light": null, "Red": 1e30}, "KeyList": [null, 5]})",
  };
  for (const char* object : objects) {
    UseObject(object);
    LightInfoRecord r = profile.GetLightInfo();
    EXPECT_EQ(r.SelectItem, 0) << object;
    EXPECT_EQ(profile.GetAudioLightInfo(), AudioLightRecord{}) << object;
    // Whatever entries the key list yields, each current assignment is all zero, the null and 5
    // elements included.
    for (const KeyEntry& key : profile.GetKeyList()) EXPECT_EQ(key.current, Assignment{});
  }
  // Members of the wrong type at the top level read as a missing device.
  WriteText(dir / "q.Json", R"({"Device": "text"})");
  profile.LoadDeviceObject(dir / "q.Json");
  EXPECT_EQ(FileDevice("q.Json"), FileDevice("default.Json"));
}

TEST_F(BasicProfile, KeyListSplitsCodesAndKeepsDefaults) {
  profile.LoadDeviceObject(dir / "p.Json");
  std::vector<KeyEntry> keys = profile.GetKeyList();
  ASSERT_EQ(keys.size(), 2u);
  // Each code splits into three bytes, high byte first: 1048577 is 0x100001, giving {0x10, 0x00,
  // 0x01}, and 2097193 is 0x200029.
  EXPECT_EQ(keys[0].current, (Assignment{0x10, 0x00, 0x01}));
  EXPECT_EQ(keys[0].defaults, (Assignment{0x20, 0x00, 0x29}));
  EXPECT_EQ(keys[1].index, 1);
  keys[0].current = {0x70, 0x02, 0x00};
  keys[0].defaults = {0x00, 0x00, 0x00};  // never written
  // Only current assignments are written back, so the saved DefaultAssignment keeps 2097193 and
  // the new bytes join to 0x700200.
  profile.SetKeyList(keys);
  ASSERT_TRUE(profile.SaveCurrentObject());
  Json::Value saved = Member(FileDevice("p.Json"), "KeyList");
  EXPECT_EQ(AsInt64(Member(Element(saved, 0), "Assignment")), 0x700200);
  EXPECT_EQ(AsInt64(Member(Element(saved, 0), "DefaultAssignment")), 2097193);
  // Members the program does not know survive a save.
  EXPECT_EQ(AsString(Member(Member(FileDevice("p.Json"), "Custom"), "kept")), "yes");
}

// The second object is loaded, changed and saved through other.Json alone, and p.Json stays equal
// to the default device.
TEST_F(BasicProfile, SecondObjectIsStoredIntoItsOwnFile) {
  profile.LoadDeviceObject(dir / "p.Json");
  profile.LoadSecondObject(dir / "other.Json");
  std::vector<KeyEntry> keys = profile.GetSecondKeyList();
  keys[1].current = {0x10, 0x02, 0x00};
  profile.SetSecondKeyList(keys);
  ASSERT_TRUE(profile.SaveSecondObject(dir / "other.Json"));
  EXPECT_EQ(AsInt64(Member(Element(Member(FileDevice("other.Json"), "KeyList"), 1), "Assignment")),
            0x100200);
  EXPECT_EQ(FileDevice("p.Json"), FileDevice("default.Json"));
}

TEST_F(BasicProfile, AudioLightPackingRoundTrip) {
  AudioLightRecord r{2, 1, 2, 3, 4, 5, 6, 1, 1};
  // The first four fields fill w1 and the next four fill w2, one byte each with the earlier field
  // lower, so 2, 1, 2, 3 gives 0x03020102. The last field travels separately as flags and is
  // stored as 7ColorFlags.
  AudioLightWords w = PackAudioLight(r);
  EXPECT_EQ(w.w1, 0x03020102u);
  EXPECT_EQ(w.w2, 0x01060504u);
  profile.SetAudioLightInfo(w.w1, w.w2, w.flags);
  EXPECT_EQ(profile.GetAudioLightInfo(), r);
  EXPECT_EQ(AsInt32(Member(Member(profile.CurrentObject(), "AudioLightInfo"), "7ColorFlags")), 1);
}

TEST_F(KeyboardProfile, SystemTriplePacksHalves) {
  UseObject(R"({"SystemStages": {"Repeat": 20, "RepeatDelay": 2, "Key6Flag": 1,
                                 "PollingRate": 3, "WFlag": 0, "WinFlag": 1}})");
  // Each word packs two 16-bit values, the first named in the low half. Repeat 20 and RepeatDelay
  // 2 give 0x00020014, Key6Flag 1 and PollingRate 3 give 0x00030001, and WFlag 0 and WinFlag 1
  // give 0x00010000.
  SystemTriple t = profile.GetKeyboardSystem();
  EXPECT_EQ(t, (SystemTriple{0x00020014, 0x00030001, 0x00010000}));
  profile.SetKeyboardSystem({0x00010005, 0x00020000, 0x00000001});
  EXPECT_EQ(profile.GetKeyboardSystem(), (SystemTriple{0x00010005, 0x00020000, 0x00000001}));
}

TEST_F(KeyboardProfile, CustomColorsCreateMissingGroupsAsZeros) {
  UseObject(R"({"CustomLightMode": {"LightColorInfo": [
      [{"Red": 1, "Green": 2, "Blue": 3, "Alpha": 4, "IsBright": 1}, null]]}})");
  // A group is read padded to the requested count with zero colors, and the null entry reads as
  // zeros as well.
  std::vector<CustomKeyColor> group0 = profile.GetCustomKeyColors(0, 3);
  ASSERT_EQ(group0.size(), 3u);
  EXPECT_EQ(group0[0], (CustomKeyColor{1, 2, 3, 4, 1}));
  EXPECT_EQ(group0[1], CustomKeyColor{});
  std::vector<CustomKeyColor> group2 = profile.GetCustomKeyColors(2, 4);
  EXPECT_EQ(group2, std::vector<CustomKeyColor>(4));
  // These reads also write the padded groups into the object, so group 2, absent before, now has
  // four entries and group 0 has three.
  const Json::Value& groups = Member(Member(profile.CurrentObject(), "CustomLightMode"),
                                     "LightColorInfo");
  EXPECT_EQ(ArraySize(Element(groups, 2)), 4);
  EXPECT_EQ(ArraySize(Element(groups, 0)), 3);

  profile.SetCustomKeyColors({{9, 8, 7, 6, 1}}, 1);
  EXPECT_EQ(profile.GetCustomKeyColors(1, 1)[0], (CustomKeyColor{9, 8, 7, 6, 1}));
  EXPECT_EQ(profile.GetCustomLightGroup(), 0);
  profile.SetCustomLightGroup(1);
  EXPECT_EQ(profile.GetCustomLightGroup(), 1);
}

TEST_F(MouseProfile, DpiStagesMergeOverEarlierStages) {
  UseObject(R"({"DPIStages": {"StageActive": 4, "StageDPIs": [
      {"StageActive": 1, "StageDPIX": 10}, {"StageActive": 1, "StageDPIX": 20},
      {"StageActive": 1, "StageDPIX": 30}, {"StageActive": 1, "StageDPIX": 40},
      {"StageActive": 1, "StageDPIX": 50, "StageXY": 1, "StageDPIY": 55,
       "StageColorR": 1, "StageColorG": 2, "StageColorB": 3}]}})");
  // Five stages are read whatever number the object lists.
  std::vector<DpiStageRecord> five = profile.GetDpiStages();
  ASSERT_EQ(five.size(), 5u);
  EXPECT_EQ(five[4], (DpiStageRecord{1, 1, 50, 55, 1, 2, 3}));
  EXPECT_EQ(profile.GetActiveDpiStage(), 4);

  // This object lists only two stages, so stages 2 to 4 keep the values read from the first
  // object.
  UseObject(R"({"DPIStages": {"StageActive": 1, "StageDPIs": [
      {"StageActive": 0, "StageDPIX": 11}, {"StageActive": 1, "StageDPIX": 22}]}})");
  std::vector<DpiStageRecord> merged = profile.GetDpiStages();
  ASSERT_EQ(merged.size(), 5u);
  EXPECT_EQ(merged[0].StageDPIX, 11);
  EXPECT_EQ(merged[1].StageDPIX, 22);
  EXPECT_EQ(merged[2].StageDPIX, 30);
  EXPECT_EQ(merged[4].StageDPIX, 50);
  EXPECT_EQ(profile.GetActiveDpiStage(), 1);

  // Saving the merged stages and the new active stage, then loading into a fresh object, gives the
  // same values back.
  profile.SetDpiStages(merged);
  profile.SetActiveDpiStage(3);
  ASSERT_TRUE(profile.SaveCurrentObject());
  CMouseProfiledata fresh;
  fresh.LoadDeviceObject(dir / "p.Json");
  EXPECT_EQ(fresh.GetDpiStages(), merged);
  EXPECT_EQ(fresh.GetActiveDpiStage(), 3);
}

TEST_F(MouseProfile, SystemTripleAndReportRate) {
  UseObject(R"({"SystemStages": {"DoubleClickTime": 500, "MouseSpeed": 10,
      "PointerPrecision": 1, "ScorllPage": 0, "WheelScorlllinse": 3}})");
  // As with the keyboard, each word holds two 16-bit values with the first in the low half:
  // DoubleClickTime 500 (0x1F4) and MouseSpeed 10 give 0x000A01F4. The third word has
  // WheelScorlllinse low and ReportStages' StageActive high, which is zero here because
  // ReportStages is absent.
  EXPECT_EQ(profile.GetMouseSystem(), (SystemTriple{0x000A01F4, 0x00000001, 0x00000003}));
  UseObject(R"({"SystemStages": {"WheelScorlllinse": 3}, "ReportStages": {"StageActive": 2}})");
  EXPECT_EQ(profile.GetMouseSystem()[2], 0x00020003u);
  profile.SetMouseSystem({1, 2, 0x00040005});
  EXPECT_EQ(profile.GetMouseSystem(), (SystemTriple{1, 2, 0x00040005}));
}

TEST_F(MouseProfile, CorrectionPresets) {
  UseObject(R"({"CorrectInfo": [{"CorrectPixThresh": 3, "CorrectMinSq": 9,
      "CorrectSelect": 1, "CorrectName": "\u6b65\u67aa"}, 5]})");
  // A non-object element such as 5 still yields a preset, all zero, so the list keeps the array's
  // length. The name's JSON escapes come out as UTF-8 bytes.
  std::vector<CorrectionPreset> presets = profile.GetCorrectionPresets();
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0], (CorrectionPreset{3, 9, 1, "\xE6\xAD\xA5\xE6\x9E\xAA"}));
  EXPECT_EQ(presets[1], CorrectionPreset{});
}

TEST_F(HeadsetProfile, EqualizerRowMapping) {
  UseObject(R"({"EQHzValueInfo": [
      [{"value": 99}], [{"value": 1}, {"value": -3}], [{"value": 2}], null, null, null, null,
      null, null, null, null, null, [{"value": 12}]]})");
  struct Case {
    int type;
    int row;
    int firstBand;
  } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 2}, {12, 12, 12}, {13, -1, 0}, {20, 1, 1}, {-4, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CZu6533Profiledata::EqRowOf(c.type), c.row) << c.type;
    std::vector<int> bands = profile.GetEqBands(c.type);
    if (c.row < 0) {
      EXPECT_TRUE(bands.empty());
      continue;
    }
    // A row is always returned as ten bands, with short rows padded with zeros.
    ASSERT_EQ(bands.size(), 10u) << c.type;
    EXPECT_EQ(bands[0], c.firstBand) << c.type;
  }
  EXPECT_EQ(profile.GetEqBands(1)[1], -3);
  // A null row reads as zeros and is filled in.
  EXPECT_EQ(profile.GetEqBands(5), std::vector<int>(10, 0));
  EXPECT_EQ(ArraySize(Element(Member(profile.CurrentObject(), "EQHzValueInfo"), 5)), 10);
  // The custom type has no row: writing it changes nothing.
  Json::Value before = profile.CurrentObject();
  // Type 13 maps to row -1, so the write is dropped and the whole object compares equal.
  profile.SetEqBands(13, std::vector<int>(10, 7));
  EXPECT_EQ(profile.CurrentObject(), before);
  profile.SetEqBands(3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_EQ(profile.GetEqBands(3), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(HeadsetProfile, SystemValuesCustomCurvesAndNames) {
  UseObject("{}");
  HeadsetSystem values{1, 2, 13, 0, 1, 37, 0, 80};
  // System values, custom curve 1 and the custom names must survive a save and a load into a fresh
  // object, while curve 0, never set, reads as ten zeros.
  profile.SetHeadsetSystem(values);
  profile.SetCustomEqBands(1, {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10});
  profile.SetCustomEqNames({"Bass", "\xE4\xBA\xBA\xE5\xA3\xB0"});
  ASSERT_TRUE(profile.SaveCurrentObject());
  CZu6533Profiledata fresh;
  fresh.LoadDeviceObject(dir / "p.Json");
  EXPECT_EQ(fresh.GetHeadsetSystem(), values);
  EXPECT_EQ(fresh.GetCustomEqBands(1)[9], -10);
  EXPECT_EQ(fresh.GetCustomEqBands(0), std::vector<int>(10, 0));
  EXPECT_EQ(fresh.GetCustomEqNames(),
            (std::vector<std::string>{"Bass", "\xE4\xBA\xBA\xE5\xA3\xB0"}));
}

}  // namespace
}  // namespace data
