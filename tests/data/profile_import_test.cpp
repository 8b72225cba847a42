/*
 * Checks the profile import helpers. CheckProfileFile sorts a candidate file into one
 * ProfileFileCheck reason for a given device kind and hands back the parsed document only on
 * success. ProfileFileStem turns a profile name into a file name stem.
 */
#include "data/profile_import.h"

#include <gtest/gtest.h>

#include "data/profile_data.h"
#include "data_test_util.h"

namespace data {
namespace {

using data_test::TempFolder;
using data_test::WriteText;

TEST(ProfileImportTest, ReasonsByFileAndDeviceKind) {
  TempFolder dir;
  struct Case {
    const char* text;
    int kind;
    ProfileFileCheck expected;
  };
  // The device's members decide the kind. A KeyList device passes for kinds 1 and 9 but not 3,
  // DPIStages passes for 6 but not 1, EQHzValueInfo passes for 7 but not 3, CustomLightMode fails
  // for 2, and a device with only LightInfo passes for 3.
  const Case cases[] = {
      {"", 1, ProfileFileCheck::kUnreadable},
      {"{ cut", 1, ProfileFileCheck::kUnreadable},
      {"[1]", 1, ProfileFileCheck::kNotAnObject},
      {R"({"profileUUID": "u", "Device": [{}]})", 1, ProfileFileCheck::kNoName},
      {R"({"profilename": "n", "Device": [{}]})", 1, ProfileFileCheck::kNoUuid},
      {R"({"profilename": "n", "profileUUID": "u", "Device": {}})", 1, ProfileFileCheck::kNoDevice},
      {R"({"profilename": "n", "profileUUID": "u", "Device": [{"KeyList": []}]})", 1,
       ProfileFileCheck::kOk},
      {R"({"profilename": "n", "profileUUID": "u", "Device": [{"KeyList": []}]})", 9,
       ProfileFileCheck::kOk},
      {R"({"profilename": "n", "profileUUID": "u", "Device": [{"DPIStages": []}]})", 1,
       ProfileFileCheck::kOtherKind},
      {R"({"profilename": "n", "profileUUID": "u", "Device": [{"DPIStages": []}]})", 6,
       ProfileFileCheck::kOk},
      {R"({"profilename": "n", "profileUUID": "u", "Device": [{"CustomLightMode": 1}]})", 2,
       ProfileFileCheck::kOtherKind},
      {R"({"profilename": "n", "profileUUID": "u", "Device": [{"KeyList": []}]})", 3,
       ProfileFileCheck::kOtherKind},
      {R"({"profilename": "n", "profileUUID": "u", "Device": [{"EQHzValueInfo": []}]})", 3,
       ProfileFileCheck::kOtherKind},
      {R"({"profilename": "n", "profileUUID": "u", "Device": [{"EQHzValueInfo": []}]})", 7,
       ProfileFileCheck::kOk},
      {R"({"profilename": "n", "profileUUID": "u", "Device": [{"LightInfo": {}}]})", 3,
       ProfileFileCheck::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " kind " << c.kind);
    WriteText(dir / "in.json", c.text);
    Json::Value document;
    EXPECT_EQ(CheckProfileFile(dir / "in.json", c.kind, &document), c.expected);
    // The out document is an object only when the check succeeds, and only kOk has an empty
    // message key.
    EXPECT_EQ(document.isObject(), c.expected == ProfileFileCheck::kOk);
    EXPECT_EQ(std::string(ProfileCheckMessageKey(c.expected)).empty(),
              c.expected == ProfileFileCheck::kOk);
  }
  EXPECT_EQ(CheckProfileFile(dir / "missing.json", 1, nullptr), ProfileFileCheck::kUnreadable);
  // One byte past kMaxProfileBytes is refused as too large, whatever the content.
  WriteText(dir / "big.json", std::string(kMaxProfileBytes + 1, ' '));
  EXPECT_EQ(CheckProfileFile(dir / "big.json", 1, nullptr), ProfileFileCheck::kTooLarge);
  // Every default profile of the program is a profile of its own kind.
  const std::pair<const char*, int> defaults[] = {
      {"keyboard.Json", 1}, {"mouse.Json", 2}, {"MousePad.Json", 3}, {"HD.Json", 7}};
  for (const auto& [file, kind] : defaults) {
    const std::string path = data_test::SourcePath(std::string("resources/DefaultData/") + file);
    EXPECT_EQ(CheckProfileFile(path, kind, nullptr), ProfileFileCheck::kOk) << file;
    for (const auto& [other, otherKind] : defaults) {
      // Each shipped default file is checked against every other kind. Checks of the mousepad file
      // against other kinds are skipped, while the other files must still fail as kind 3.
      if (otherKind == kind || (kind == 3 && otherKind != 3)) continue;
      // A mousepad profile holds only lighting, which every kind has.
      EXPECT_EQ(CheckProfileFile(path, otherKind, nullptr), ProfileFileCheck::kOtherKind)
          << file << " on " << other;
    }
  }
}

TEST(ProfileImportTest, ExportFileStem) {
  // Characters that cannot appear in file names and control characters become underscores.
  // Trailing dots and spaces are dropped, a name left empty becomes profile, and non-ASCII text
  // passes through unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"Game", "Game"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"tab\there\n", "tab_here_"},
      {"trailing. . ", "trailing"},
      {"..", "profile"},
      {"", "profile"},
      {"\xE0\xB9\x80\xE0\xB8\x81\xE0\xB8\xA1 \xE6\xB8\xB8\xE6\x88\x8F",
       "\xE0\xB9\x80\xE0\xB8\x81\xE0\xB8\xA1 \xE6\xB8\xB8\xE6\x88\x8F"},
  };
  for (const auto& [name, stem] : cases) EXPECT_EQ(ProfileFileStem(name), stem) << name;
  // Long names are cut at a whole character.
  std::string longName;
  for (int i = 0; i < 100; ++i) longName += "\xE6\xB8\xB8";  // 300 bytes
  const std::string cut = ProfileFileStem(longName);
  // A 300-byte name of three-byte characters comes out as 198 bytes, which is 66 whole characters,
  // rather than splitting one.
  EXPECT_EQ(cut.size(), 198u);
  EXPECT_EQ(cut.substr(0, 3), "\xE6\xB8\xB8");
}

}  // namespace
}  // namespace data
