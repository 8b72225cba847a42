/*
 * Tests the macro library: a macro.config list of names and guids, one .mac event file per guid,
 * and a deletion flow that renumbers macro assignments in saved profiles and in the working key
 * table. Each fixture owns a temporary folder; tests write the config and macro files directly,
 * drive MacroLibrary, then compare return values, file bytes and reloaded lists. Every call works
 * on the same folder, so earlier writes in a test shape what later calls see. MacroDeletionTest
 * answers the deletion prompts from a queue and records which message keys were asked.
 */
#include "data/macro_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/json_access.h"
#include "data/profile_data.h"
#include "data_test_util.h"

namespace data {
namespace {

using data_test::Exists;
using data_test::Parse;
using data_test::ReadText;
using data_test::TempFolder;
using data_test::WriteText;

class MacroStoreTest : public ::testing::Test {
 protected:
  void WriteLibrary(const std::string& entries) {
    // Wraps the entries in the MacroInfo array; an empty string gives an empty library.
    WriteText(dir / "macro.config", R"({"MacroInfo": [)" + entries + "]}");
  }
  TempFolder dir;
  MacroLibrary library{dir.path()};
};

TEST_F(MacroStoreTest, AddNamesAndLimit) {
  // Names compare without case, so MACRO_3 holds number 3: new macros take the lowest free
  // numbers, first 2 and then 4.
  WriteLibrary(R"({"MacroName": "macro_1", "Guid": "g1"}, {"MacroName": "MACRO_3", "Guid": "g3"})");
  EXPECT_EQ(library.AddMacro(), "macro_2");
  EXPECT_EQ(library.AddMacro(), "macro_4");
  EXPECT_EQ(library.Count(), 4);
  EXPECT_NE(library.macros()[2].guid, library.macros()[3].guid);

  // A second library on the same folder, emptied by the next write; the add after kMaxMacros
  // returns an empty name and leaves the config bytes alone.
  MacroLibrary full(dir / "");
  WriteLibrary("");
  for (int i = 0; i < kMaxMacros; ++i) ASSERT_FALSE(full.AddMacro().empty()) << i;
  const std::string before = ReadText(full.LibraryPath());
  EXPECT_EQ(full.AddMacro(), "");
  EXPECT_EQ(ReadText(full.LibraryPath()), before);
}

TEST_F(MacroStoreTest, UnreadableLibraryIsKeptAside) {
  WriteText(dir / "macro.config", "{\"MacroInfo\": [ broken");
  // The unparseable library is moved aside to macro.config.bad and a new list begins, so the first
  // name is macro_1.
  EXPECT_EQ(library.AddMacro(), "macro_1");
  EXPECT_EQ(ReadText(dir / "macro.config.bad"), "{\"MacroInfo\": [ broken");
  // So is a macro file that cannot be read when the macro is saved again.
  WriteText(library.MacroPath(0), "{\"Events\": [ cut");
  ASSERT_TRUE(library.SaveMacro(0, {{true, 4, 10, 5}}));
  EXPECT_EQ(ReadText(library.MacroPath(0) + ".bad"), "{\"Events\": [ cut");
  EXPECT_EQ(library.LoadMacro(0)->size(), 1u);
}

TEST_F(MacroStoreTest, Rename) {
  WriteLibrary(R"({"MacroName": "Reload", "Guid": "g1"}, {"MacroName": "Jump", "Guid": "g2"})");
  // A name of only whitespace counts as blank, jUMP collides with Jump regardless of case, and
  // index 3 lies past the two entries.
  EXPECT_EQ(library.RenameMacro(0, " \t"), kRenameBlank);
  EXPECT_EQ(library.RenameMacro(0, "jUMP"), kRenameTaken);
  EXPECT_EQ(library.RenameMacro(3, "x"), kRenameFailed);
  EXPECT_EQ(library.RenameMacro(0, "Fire"), kRenameDone);
  EXPECT_EQ(library.Load()[0], (MacroInfo{"Fire", "g1"}));
}

TEST_F(MacroStoreTest, SaveAndLoadEvents) {
  WriteLibrary(R"({"MacroName": "m", "Guid": "g1"})");
  library.Load();
  std::vector<MacroEvent> events = {{true, 0x04, kEventKey, 120},
                                    {false, 0x04, kEventKey, 0},
                                    {true, 0x01, kEventMouseButton, 65535}};
  ASSERT_TRUE(library.SaveMacro(0, events));
  // The file is named after the guid, stores the macro name and version 64, and writes each delay
  // as a string.
  Json::Value file = Parse(ReadText(dir / "g1.mac"));
  EXPECT_EQ(AsString(Member(file, "MacroName")), "m");
  EXPECT_EQ(AsInt32(Member(file, "Version")), 64);
  EXPECT_TRUE(Member(Element(Member(file, "Events"), 0), "Delay").isString());
  EXPECT_EQ(AsString(Member(Element(Member(file, "Events"), 0), "Delay")), "120");
  // A delay of 65535 survives the round trip unchanged.
  EXPECT_EQ(library.LoadMacro(0), events);
  // One event over kMaxMacroEvents is refused, as is a macro index past the only entry.
  EXPECT_FALSE(library.SaveMacro(0, std::vector<MacroEvent>(kMaxMacroEvents + 1)));
  EXPECT_FALSE(library.SaveMacro(1, events));
}

TEST_F(MacroStoreTest, EventParsingAndUploadRecord) {
  // Each raw event maps to a four-byte upload record: delay low byte, delay high byte, type with
  // 0x80 added for a down action, then the button's low byte.
  struct Case {
    const char* event;
    std::array<uint8_t, 4> upload;
  } cases[] = {
      {R"({"Action": "down", "Button": 4, "Type": 10, "Delay": "300"})", {0x2C, 0x01, 0x8A, 0x04}},
      {R"({"Action": "up", "Button": 4, "Type": 10, "Delay": 250})", {0xFA, 0x00, 0x0A, 0x04}},
      {R"({"Action": "down", "Button": 2, "Type": 9, "Delay": "70000"})", {0xFF, 0xFF, 0x89, 0x02}},
      {R"({"Action": "sideways", "Button": 3, "Type": 5, "Delay": "x"})", {0x00, 0x00, 0x05, 0x03}},
      {R"({"Button": 300, "Type": 4, "Delay": -5})", {0x00, 0x00, 0x04, 0x2C}},
      {R"([1])", {0, 0, 0, 0}},
  };
  // Down, type 10, delay "300" gives 300 = 0x012C as 0x2C, 0x01 and 10 = 0x0A with the down bit as
  // 0x8A; 70000 is capped at 0xFFFF, "x" and -5 read as 0, any action but down reads as up, button
  // 300 keeps 0x2C, and a non-object gives zeros.
  for (const Case& c : cases) {
    EXPECT_EQ(UploadRecord(ParseMacroEvent(Parse(c.event))), c.upload) << c.event;
  }
}

TEST_F(MacroStoreTest, ImportValidatesAndCopiesBytes) {
  // Rejected: a non-object, no Events, Events not an array, a non-object event, and unterminated
  // text.
  const char* bad[] = {
      "[]",
      R"({"MacroName": "x"})",
      R"({"Events": {"0": {}}})",
      R"({"Events": [{"Action": "down"}, 7]})",
      "{\"Events\": [] ",
  };
  for (const char* text : bad) {
    WriteText(dir / "in.mac", text);
    EXPECT_EQ(library.ImportMacro(dir / "in.mac"), -1) << text;
  }
  std::string tooMany = R"({"Events": [)";
  // Builds kMaxMacroEvents + 1 empty events, one over the limit.
  for (int i = 0; i <= kMaxMacroEvents; ++i) tooMany += std::string(i ? "," : "") + "{}";
  WriteText(dir / "in.mac", tooMany + "]}");
  EXPECT_EQ(library.ImportMacro(dir / "in.mac"), -1);
  // No failed import may create the library file.
  EXPECT_FALSE(Exists(dir / "macro.config"));

  const std::string good =
      "{\"MacroName\": \"orig\", \"Guid\": \"other\", \"Events\": [{\"Action\": \"down\", "
      "\"Button\": 4, \"Type\": 10, \"Delay\": \"5\"}]}";
  WriteText(dir / "in.mac", good);
  // The import takes the next free name and a new slot, ignoring the name and guid inside, yet the
  // file bytes are copied unchanged.
  ASSERT_EQ(library.ImportMacro(dir / "in.mac"), 0);
  EXPECT_EQ(library.macros()[0].name, "macro_1");
  EXPECT_EQ(ReadText(library.MacroPath(0)), good);
  ASSERT_TRUE(library.ExportMacro(0, dir / "out.mac"));
  EXPECT_EQ(ReadText(dir / "out.mac"), good);
}

TEST_F(MacroStoreTest, DeleteAndUnsafeStems) {
  // The library lives in lib/; "../victim" would name a file beside that folder.
  std::filesystem::create_directory(dir / "lib");
  MacroLibrary nested(dir / "lib");
  WriteText(dir / "lib/macro.config", R"({"MacroInfo": [{"MacroName": "a", "Guid": "../victim"},
      {"MacroName": "b", "Guid": "g2"}, {"MacroName": "c", "Guid": ""}]})");
  WriteText(dir / "victim.mac", "{}");
  WriteText(dir / "lib/g2.mac", R"({"Events": []})");
  nested.Load();
  // A guid with a parent step, or an empty guid, gives no macro path, so loading and saving that
  // macro fail.
  EXPECT_EQ(nested.MacroPath(0), "");
  EXPECT_EQ(nested.MacroPath(2), "");
  EXPECT_FALSE(nested.LoadMacro(0));
  EXPECT_FALSE(nested.SaveMacro(0, {}));
  // Deleting such an entry drops it from the list without touching the file beside lib/; b then
  // sits at index 0 and is deleted together with its file.
  ASSERT_TRUE(nested.DeleteMacro(0));
  EXPECT_TRUE(Exists(dir / "victim.mac"));
  ASSERT_TRUE(nested.DeleteMacro(0));
  EXPECT_FALSE(Exists(dir / "lib/g2.mac"));
  EXPECT_EQ(nested.Load(), (std::vector<MacroInfo>{{"c", ""}}));
}

TEST(MacroMouseTable, Rows) {
  std::span<const MacroMouseRow> rows = MacroMouseTable();
  // Ten rows of type 0x10 whose p2 alternates between 0x81 and 0x01, four of type 0x15, and a last
  // one of type 0x12.
  ASSERT_EQ(rows.size(), 15u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(rows[i].type, 0x10);
    EXPECT_EQ(rows[i].p2, i % 2 == 0 ? 0x81 : 0x01);
  }
  EXPECT_EQ(rows[8].p1, 0x08);
  EXPECT_STREQ(rows[8].name, "mouse_key_back");
  for (size_t i = 10; i < 14; ++i) EXPECT_EQ(rows[i].type, 0x15);
  EXPECT_EQ(rows[12].p2, 0x85);
  EXPECT_EQ(rows[14].type, 0x12);
}

// Three profiles of a keyboard with three macros; macro 1 is deleted.
class MacroDeletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(dir / "macro.config", R"({"MacroInfo": [{"MacroName": "a", "Guid": "g0"},
        {"MacroName": "b", "Guid": "g1"}, {"MacroName": "c", "Guid": "g2"}]})");
    // Each guid gets an existing .mac file so the deletion has one to remove.
    for (const char* g : {"g0", "g1", "g2"}) WriteText(dir / (std::string(g) + ".mac"), "{}");
    // Key 0: macro 2; key 1: macro 1 repeated 5 times; key 2: macro 0; key 3: a letter.
    const std::string keys = R"({"Device": [{"KeyList": [
        {"Assignment": 7340544, "DefaultAssignment": 2097156},
        {"Assignment": 7405829, "DefaultAssignment": 2097157},
        {"Assignment": 7340032, "DefaultAssignment": 2097158},
        {"Assignment": 2097159, "DefaultAssignment": 2097159}]}]})";
    // All three profiles share the same keys; p0 becomes the working table and p1 and p2 are the
    // saved profiles the deletion rewrites.
    for (const char* p : {"p0.Json", "p1.Json", "p2.Json"}) WriteText(dir / p, keys);
    profile.SetDefaultFilePath(dir / "none.Json");
    profile.LoadDeviceObject(dir / "p0.Json");
    working = profile.GetKeyList();
  }
  std::vector<uint32_t> StoredCodes(const std::string& file) {
    std::vector<uint32_t> codes;
    const Json::Value document = Parse(ReadText(dir / file));
    for (const Json::Value& key : Member(Element(Member(document, "Device"), 0), "KeyList")) {
      codes.push_back(static_cast<uint32_t>(AsInt64(Member(key, "Assignment"))));
    }
    return codes;
  }
  // Hands the queued answers to the prompts in order, answering kOk once the queue runs out, and
  // records each prompt's key.
  MacroDeletion Delete(int m, std::vector<Answer> answers) {
    asked.clear();
    return DeleteMacroWithFixup(&library, m, &working, {dir / "p1.Json", dir / "p2.Json"}, &profile,
                                [&](const std::string& key) {
                                  asked.push_back(key);
                                  Answer a = answers.empty() ? Answer::kOk : answers.front();
                                  if (!answers.empty()) answers.erase(answers.begin());
                                  return a;
                                });
  }

  TempFolder dir;
  MacroLibrary library{dir.path()};
  CKeyboardProfiledata profile;
  std::vector<KeyEntry> working;
  std::vector<std::string> asked;
};

TEST_F(MacroDeletionTest, RenumbersEveryProfile) {
  MacroDeletion result = Delete(1, {Answer::kOk, Answer::kOk});
  EXPECT_TRUE(result.deleted);
  EXPECT_TRUE(result.workingTableChanged);
  // Two prompts are asked, message_text_4 first and then message_text_2, since the working table
  // uses the macro.
  EXPECT_EQ(asked, (std::vector<std::string>{"message_text_4", "message_text_2"}));
  // 7340544 is 0x700200 and 7405829 is 0x710105: with macro 1 gone, key 0 moves to 0x700100, key 1
  // returns to its default 0x200005, and 0x700000 and the letter stay.
  const std::vector<uint32_t> expected = {0x700100, 0x200005, 0x700000, 0x200007};
  EXPECT_EQ(StoredCodes("p1.Json"), expected);
  EXPECT_EQ(StoredCodes("p2.Json"), expected);
  std::vector<uint32_t> workingCodes;
  for (const KeyEntry& k : working) workingCodes.push_back(Pack(k.current));
  EXPECT_EQ(workingCodes, expected);
  // Macro 1 leaves the list and its file is removed.
  EXPECT_EQ(library.Load(), (std::vector<MacroInfo>{{"a", "g0"}, {"c", "g2"}}));
  EXPECT_FALSE(Exists(dir / "g1.mac"));
}

TEST_F(MacroDeletionTest, CancelChangesNothing) {
  const std::string libraryBefore = ReadText(dir / "macro.config");
  const std::string p1Before = ReadText(dir / "p1.Json");
  const std::vector<KeyEntry> workingBefore = working;
  // Cancelling at the first or the second prompt leaves the library, profiles, working table and
  // macro file as they were.
  for (std::vector<Answer> answers :
       {std::vector<Answer>{Answer::kCancel}, std::vector<Answer>{Answer::kOk, Answer::kCancel}}) {
    MacroDeletion result = Delete(1, answers);
    EXPECT_FALSE(result.deleted);
    EXPECT_EQ(ReadText(dir / "macro.config"), libraryBefore);
    EXPECT_EQ(ReadText(dir / "p1.Json"), p1Before);
    EXPECT_EQ(working, workingBefore);
    EXPECT_TRUE(Exists(dir / "g1.mac"));
  }
}

TEST_F(MacroDeletionTest, UnusedMacroAsksOnceAndNoSelectionDoesNothing) {
  working.resize(3);  // the working table no longer uses macro 2
  working[0].current = {0x20, 0, 4};
  // With no answers queued every prompt gets kOk; only the first prompt is asked, yet the saved
  // profiles still had macro 2 on key 0 and it returns to its default.
  MacroDeletion result = Delete(2, {});
  EXPECT_EQ(asked, (std::vector<std::string>{"message_text_4"}));
  EXPECT_TRUE(result.deleted);
  EXPECT_FALSE(result.workingTableChanged);
  EXPECT_EQ(StoredCodes("p1.Json")[0], 0x200004u);  // default of key 0
  // Out-of-range indices change nothing and ask nothing.
  EXPECT_FALSE(Delete(-1, {}).deleted);
  EXPECT_FALSE(Delete(7, {}).deleted);
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace data
