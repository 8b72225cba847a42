/*
 * Tests ProfileList, which keeps the list file ProfileList.ini and one JSON file per profile in a
 * user folder, names new profiles and creates them from a template device. The fixture builds that
 * folder and a template. WriteListFile writes a list plus matching profile files whose Light value
 * equals their position, so a test can tell which file a profile came from. Tests cover naming,
 * the profile limit, delete and select, rename, import checks, export and reset, and recovery when
 * the list file or a UUID is bad.
 */
#include "data/profile_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/json_access.h"
#include "data_test_util.h"
#include "plat/json_write_queue.h"

namespace data {
namespace {

using data_test::Exists;
using data_test::Parse;
using data_test::ReadText;
using data_test::TempFolder;
using data_test::WriteText;

class ProfileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The template's Light 4 and empty custom EQ groups let reset tests tell template values apart
    // from a profile's own.
    std::filesystem::create_directory(dir / "user");
    WriteText(dir / "template.Json",
              R"({"profilename": "", "profileUUID": "", "Device": [{"LightInfo": {"Light": 4},
                 "CustomEQNameInfo": [], "CustomEQHzValueInfo": []}]})");
  }
  ProfileList MakeList(int kind = 1) {
    return ProfileList(dir / "user", dir / "template.Json", kind);
  }
  // Reads the profile's file from disk through PathOf, so the test checks what the list actually
  // wrote.
  Json::Value ProfileFile(const ProfileList& list, int i) {
    return Parse(ReadText(list.PathOf(i)));
  }
  void WriteListFile(const std::string& names) {
    // names: comma-separated; UUIDs u0, u1, ...
    Json::Value doc(Json::objectValue);
    doc["profileselect"] = 0;
    Json::Value& entries = doc["profilelist"] = Json::Value(Json::arrayValue);
    size_t start = 0;
    int n = 0;
    // Splitting keeps empty names: an empty string yields one entry with an empty name, and a
    // trailing comma adds one more, because substr with npos takes the rest of the string.
    while (start <= names.size()) {
      size_t comma = names.find(',', start);
      std::string name = names.substr(start, comma == std::string::npos ? comma : comma - start);
      Json::Value e(Json::objectValue);
      e["profilename"] = name;
      e["profileUUID"] = "u" + std::to_string(n);
      entries.append(e);
      WriteText(dir / ("user/u" + std::to_string(n) + ".Json"),
                R"({"profilename": ")" + name + R"(", "profileUUID": "u)" + std::to_string(n) +
                    R"(", "Device": [{"LightInfo": {"Light": )" + std::to_string(n) + "}}]}");
      ++n;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    plat::WriteJsonFile(doc, dir / "user/ProfileList.ini");
  }

  TempFolder dir;
};

TEST_F(ProfileListTest, MissingListGivesOneProfileFromTemplate) {
  ProfileList list = MakeList();
  // With no list file, LoadList creates one profile named profile1 from the template with a new
  // UUID. It writes a list entry carrying profileislink 0 and an empty profilelinkmame.
  ASSERT_EQ(list.LoadList(), 1);
  EXPECT_EQ(list.NameOf(0), "profile1");
  Json::Value file = ProfileFile(list, 0);
  EXPECT_EQ(AsString(Member(file, "profilename")), "profile1");
  EXPECT_EQ(AsString(Member(file, "profileUUID")), list.UuidOf(0));
  EXPECT_EQ(Member(file, "Device"), Member(Parse(ReadText(dir / "template.Json")), "Device"));
  Json::Value listFile = Parse(ReadText(list.ListPath()));
  Json::Value entry = Element(Member(listFile, "profilelist"), 0);
  EXPECT_EQ(AsInt32(Member(entry, "profileislink")), 0);
  EXPECT_EQ(AsString(Member(entry, "profilelinkmame")), "");
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(ProfileListTest, NamingRules) {
  struct Case {
    const char* existing;
    const char* operation;  // "add", "copy0", "import"
    int times;
    std::vector<std::string> added;
  } cases[] = {
      {"Profile1,profile3", "add", 1, {"profile2"}},
      {"PROFILE2", "add", 2, {"profile1", "profile3"}},
      {"Game", "copy0", 2, {"Game copy", "Game copy copy"}},
      {"Other", "import", 3, {"Game", "Game(1)", "Game(1)(2)"}},
      {"game", "import", 1, {"Game(1)"}},
  };
  WriteText(dir / "Game.json", R"({"profilename": "x", "profileUUID": "y", "Device": [{}]})");
  for (const Case& c : cases) {
    WriteListFile(c.existing);
    ProfileList list = MakeList();
    ASSERT_GT(list.LoadList(), 0);
    const int before = list.Count();
    for (int t = 0; t < c.times; ++t) {
      int position = std::string(c.operation) == "add"     ? list.Add()
                     : std::string(c.operation) == "copy0" ? list.Copy(0)
                                                           : list.Import(dir / "Game.json");
      // Every new profile is appended, so its position equals the count before it.
      ASSERT_EQ(position, before + t) << c.existing << " " << c.operation;
      EXPECT_EQ(list.NameOf(position), c.added[static_cast<size_t>(t)]);
      Json::Value file = ProfileFile(list, position);
      EXPECT_EQ(AsString(Member(file, "profilename")), c.added[static_cast<size_t>(t)]);
      EXPECT_EQ(AsString(Member(file, "profileUUID")), list.UuidOf(position));
    }
    EXPECT_EQ(list.Count(), before + c.times);
  }
}

TEST_F(ProfileListTest, CopyTakesTheSourceSettingsAndAddSelects) {
  WriteListFile("A,B");
  ProfileList list = MakeList();
  list.LoadList();
  int copy = list.Copy(1);
  // The copy's Device equals the source's, but the copy gets its own UUID, and Add then selects
  // the profile it adds.
  EXPECT_EQ(Member(ProfileFile(list, copy), "Device"), Member(ProfileFile(list, 1), "Device"));
  EXPECT_NE(list.UuidOf(copy), list.UuidOf(1));
  int added = list.Add();
  EXPECT_EQ(list.Selected(), added);
  EXPECT_NE(list.UuidOf(added), list.UuidOf(copy));
}

TEST_F(ProfileListTest, LimitsOfFiftyAndOne) {
  ProfileList list = MakeList();
  list.LoadList();
  // Profile 0 exists after LoadList, so kMaxProfiles - 1 adds fill the list, and further Add or
  // Copy calls return -1.
  for (int i = 1; i < kMaxProfiles; ++i) ASSERT_EQ(list.Add(), i);
  EXPECT_EQ(list.Add(), -1);
  EXPECT_EQ(list.Copy(0), -1);
  EXPECT_EQ(list.Count(), kMaxProfiles);

  WriteListFile("only");
  ProfileList single = MakeList();
  single.LoadList();
  // The last remaining profile cannot be deleted, and its file stays.
  EXPECT_FALSE(single.Delete(0));
  EXPECT_TRUE(Exists(single.PathOf(0)));
}

TEST_F(ProfileListTest, DeleteRemovesFileAndSelectsPrevious) {
  WriteListFile("a,b,c");
  ProfileList list = MakeList();
  list.LoadList();
  const std::string first = list.PathOf(0);
  ASSERT_TRUE(list.Delete(0));
  // The file goes through the profile files' write queue, after any save still waiting for it.
  plat::JsonWriteQueue::Shared().Flush();
  EXPECT_FALSE(Exists(first));
  EXPECT_EQ(list.Count(), 2);
  // Deleting position 0 leaves position 0 selected, since the selection does not go below zero,
  // and Select past the end fails.
  EXPECT_EQ(list.Selected(), 0);
  EXPECT_EQ(list.NameOf(0), "b");
  ASSERT_TRUE(list.Delete(1));
  EXPECT_EQ(list.Selected(), 0);
  EXPECT_FALSE(list.Select(5));
}

TEST_F(ProfileListTest, Rename) {
  WriteListFile("Game,Work");
  ProfileList list = MakeList();
  list.LoadList();
  // A name that is blank after trimming spaces is refused. A name equal to another profile's
  // except in case is taken, but a profile may take its own name in another case.
  EXPECT_EQ(list.Rename(0, "  "), kRenameBlank);
  EXPECT_EQ(list.Rename(0, ""), kRenameBlank);
  EXPECT_EQ(list.Rename(0, "WORK"), kRenameTaken);
  EXPECT_EQ(list.Rename(0, "GAME"), kRenameDone);  // its own name in other case
  EXPECT_EQ(list.Rename(1, "\xC3\x89t\xC3\xA9"), kRenameDone);
  // The name just given to profile 1 makes this name count as taken for profile 0.
  EXPECT_EQ(list.Rename(0, "\xC3\xA9T\xC3\x89"), kRenameTaken);
  EXPECT_EQ(list.Rename(7, "x"), kRenameFailed);
  // Rename writes the new name into the profile's file as well as into the list.
  EXPECT_EQ(AsString(Member(ProfileFile(list, 0), "profilename")), "GAME");
  list.Count();
  EXPECT_EQ(list.NameOf(1), "\xC3\x89t\xC3\xA9");
}

TEST_F(ProfileListTest, ImportRejectsWhatIsNotAProfile) {
  WriteListFile("a");
  ProfileList list = MakeList();
  list.LoadList();
  const std::string listBefore = ReadText(list.ListPath());
  // Each of these is rejected: empty text, a non-object, no UUID, no Device, a non-object device,
  // text after the object, and a device with DPIStages on this kind 1 list.
  const char* bad[] = {
      "",
      "[1, 2]",
      R"({"profilename": "x", "Device": [{}]})",
      R"({"profilename": "x", "profileUUID": "y"})",
      R"({"profilename": "x", "profileUUID": "y", "Device": [3]})",
      "{\"profilename\": \"x\", \"profileUUID\": \"y\", \"Device\": [{}] trailing",
      // A mouse's profile on the keyboard's list.
      R"({"profilename": "x", "profileUUID": "y", "Device": [{"DPIStages": [], "KeyList": []}]})",
  };
  for (const char* text : bad) {
    WriteText(dir / "in.json", text);
    EXPECT_EQ(list.Import(dir / "in.json"), -1) << text;
  }
  EXPECT_EQ(list.Import(dir / "missing.json"), -1);
  // Oversized files are not read at all.
  WriteText(dir / "big.json", R"({"profilename": "x", "profileUUID": "y", "Device": [{"pad": ")" +
                                  std::string(5u << 20, 'a') + "\"}]}");
  EXPECT_EQ(list.Import(dir / "big.json"), -1);
  // Failed imports leave the list file unchanged byte for byte and add no file to the user folder.
  EXPECT_EQ(ReadText(list.ListPath()), listBefore);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "user"),
                          std::filesystem::directory_iterator()),
            2);  // the list and the one profile
}

TEST_F(ProfileListTest, ExportAndResetKeepNameAndUuid) {
  WriteListFile("a,b");
  // For the headset kind, Reset restores template values such as Light 4 but keeps the profile's
  // name, UUID and custom EQ names.
  ProfileList list = MakeList(kDeviceKindHeadset);
  list.LoadList();
  WriteText(list.PathOf(1), R"({"profilename": "b", "profileUUID": "u1", "Device": [{
      "LightInfo": {"Light": 1}, "CustomEQNameInfo": [{"Name": "Mine"}],
      "CustomEQHzValueInfo": [[{"value": 3}]]}]})");
  // Export writes a file whose parsed JSON equals the profile's file.
  ASSERT_TRUE(list.Export(1, dir / "out.json"));
  EXPECT_EQ(Parse(ReadText(dir / "out.json")), ProfileFile(list, 1));

  ASSERT_TRUE(list.Reset(1));
  Json::Value file = ProfileFile(list, 1);
  EXPECT_EQ(AsString(Member(file, "profilename")), "b");
  EXPECT_EQ(AsString(Member(file, "profileUUID")), "u1");
  Json::Value device = Element(Member(file, "Device"), 0);
  EXPECT_EQ(AsInt32(Member(Member(device, "LightInfo"), "Light")), 4);
  EXPECT_EQ(AsString(Member(Element(Member(device, "CustomEQNameInfo"), 0), "Name")), "Mine");

  // Other kinds take the template whole.
  ProfileList keyboard = MakeList(1);
  // The keyboard list reads the same list file, and its Reset takes the template's empty custom EQ
  // name array.
  keyboard.LoadList();
  ASSERT_TRUE(keyboard.Reset(1));
  EXPECT_EQ(
      ArraySize(Member(Element(Member(ProfileFile(keyboard, 1), "Device"), 0), "CustomEQNameInfo")),
      0);
}

TEST_F(ProfileListTest, UnsafeUuidNamesNoFile) {
  // A UUID containing a path gets no file path, and profileselect 9, beyond the two entries, loads
  // as 1.
  WriteText(dir / "user/ProfileList.ini", R"({"profileselect": 9, "profilelist": [
      {"profilename": "a", "profileUUID": "../outside"}, {"profilename": "b", "profileUUID": "u1"}]})");
  WriteText(dir / "outside.Json", "{}");
  ProfileList list = MakeList();
  ASSERT_EQ(list.LoadList(), 2);
  EXPECT_EQ(list.PathOf(0), "");
  EXPECT_EQ(list.Selected(), 1);
  // Deleting that profile succeeds without touching the file its UUID points toward.
  EXPECT_TRUE(list.Delete(0));
  EXPECT_TRUE(Exists(dir / "outside.Json"));
}

TEST_F(ProfileListTest, UnreadableListIsKeptAside) {
  WriteText(dir / "user/ProfileList.ini", "{ not json");
  ProfileList list = MakeList();
  ASSERT_EQ(list.LoadList(), 1);
  // LoadList starts over with one profile after copying the unreadable text to
  // ProfileList.ini.bad.
  EXPECT_EQ(ReadText(dir / "user/ProfileList.ini.bad"), "{ not json");
  // A second broken list does not replace the first one kept aside.
  WriteText(dir / "user/ProfileList.ini", "[ broken again");
  ASSERT_EQ(MakeList().LoadList(), 1);
  // The second unreadable text goes to .bad2, so the first copy stays as it was.
  EXPECT_EQ(ReadText(dir / "user/ProfileList.ini.bad"), "{ not json");
  EXPECT_EQ(ReadText(dir / "user/ProfileList.ini.bad2"), "[ broken again");
}

TEST_F(ProfileListTest, BrokenListIsMadeAgainFromTheProfileFiles) {
  WriteListFile("Game,Work,\u0e40\u0e01\u0e21");
  WriteText(dir / "user/u9.Json", "{ unreadable profile");
  WriteText(dir / "user/ProfileList.ini", "{\"profilelist\": [ cut short");
  ProfileList list = MakeList();
  // With the list unreadable, it is rebuilt from the profile files that parse. Names, UUIDs and
  // settings come from those files, and u9, which does not parse, is left out and left unchanged.
  ASSERT_EQ(list.LoadList(), 3);
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"Game", "Work", "\u0e40\u0e01\u0e21"}));
  EXPECT_EQ(list.UuidOf(1), "u1");
  EXPECT_EQ(AsInt32(Member(ProfileFile(list, 1)["Device"][0]["LightInfo"], "Light")), 1);
  // The rebuilt list is on disk, the broken one beside it, the unreadable profile untouched.
  EXPECT_EQ(MakeList().Count(), 3);
  EXPECT_TRUE(Exists(dir / "user/ProfileList.ini.bad"));
  EXPECT_EQ(ReadText(dir / "user/u9.Json"), "{ unreadable profile");
}

}  // namespace
}  // namespace data
