/*
 * Tests the JSON file layer through its functions. Reading returns a null value for missing,
 * empty, broken, oversized or too deeply nested input. Writing replaces the target whole, so a
 * failed or killed write leaves the old document and no temporary file. Further tests cover the
 * helpers around it: splitting numbered names, base names and hex text, UTF-8/UTF-16 conversion,
 * plain file name checks, type-tolerant accessors and bounded number conversion. Each test works
 * inside its own TempFolder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "plat/file_util.h"
#include "plat/json_file.h"
#include "support/temp_folder.h"

namespace plat {
namespace {

using testing_support::TempFolder;

// Binary mode writes the bytes exactly as given, with no line ending translated. The temporary
// stream closes at the end of the statement, before any later read of the file.
void WriteRaw(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

TEST(JsonFileTest, ReadGivesNullForMissingEmptyBrokenAndOversizedFiles) {
  TempFolder folder;
  WriteRaw(folder / "empty.json", "");
  WriteRaw(folder / "broken.json", "{\"a\": [1, 2");
  // The file is 2003 bytes ('[' plus 2000 spaces plus '1]'). It is valid JSON but above the
  // 1000-byte limit passed below, so the size limit alone makes the read null.
  WriteRaw(folder / "big.json", "[" + std::string(2000, ' ') + "1]");
  EXPECT_TRUE(ReadJsonFile(folder / "missing.json").isNull());
  EXPECT_TRUE(ReadJsonFile(folder / "empty.json").isNull());
  EXPECT_TRUE(ReadJsonFile(folder / "broken.json").isNull());
  EXPECT_TRUE(ReadJsonFile(folder / "big.json", 1000).isNull());
  EXPECT_TRUE(ReadJsonFile(folder.path()).isNull()) << "a folder is not a file";
  // 100000 opening brackets, unbalanced as well as deep. The input is refused as a whole rather
  // than yielding a partial value.
  EXPECT_TRUE(ParseJson(std::string(100000, '[')).isNull()) << "deep nesting is refused";
}

TEST(JsonFileTest, CommentsAreAllowedAndWritesRoundTripWithOneTrailingLineBreak) {
  TempFolder folder;
  // Holds both a line comment and a block comment, so the reader must accept comments. The CJK
  // value checks that string bytes pass through unchanged.
  WriteRaw(folder / "c.json", "// list\n{ \"name\": \"键盘\", /* size */ \"n\": 3 }");
  Json::Value read = ReadJsonFile(folder / "c.json");
  ASSERT_TRUE(read.isObject());
  EXPECT_EQ(read["name"].asString(), "键盘");

  Json::Value doc;
  doc["Name"] = "แป้นพิมพ์ 键盘";
  doc["List"].append(1);
  ASSERT_TRUE(WriteJsonFile(doc, folder / "out.json"));
  // Reads at most 1 MiB (1 << 20 bytes). The dereference relies on the successful write just
  // above.
  std::string text = *ReadWholeFile(folder / "out.json", 1 << 20);
  // Exactly one line break ends the file: the last character is '\n' and the one before it is not.
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text[text.size() - 2], '\n');
  EXPECT_NE(text.find("แป้นพิมพ์ 键盘"), std::string::npos) << "UTF-8 written as is";
  // The written text must read back as an equal value, so the writer emits nothing the reader
  // cannot parse.
  EXPECT_EQ(ReadJsonFile(folder / "out.json"), doc);
}

TEST(JsonFileTest, FailedWriteLeavesTheOldFileAndNoTemporaryBehind) {
  TempFolder folder;
  Json::Value old;
  old["v"] = 1;
  ASSERT_TRUE(WriteJsonFile(old, folder / "p.json"));
  // The parent folder does not exist, so this write fails before any file is made.
  EXPECT_FALSE(WriteJsonFile(old, folder / "no-such-folder/p.json"));
  // A target that is a folder cannot be replaced: the rename fails after the data was written.
  ASSERT_EQ(mkdir((folder / "dir.json").c_str(), 0755), 0);
  EXPECT_FALSE(WriteJsonFile(old, folder / "dir.json"));
  // Counts every entry in the folder. A temporary file left by either failed write would push the
  // count above 2.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(folder.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2) << "only p.json and dir.json";
  // The earlier good file is untouched by both failed attempts.
  EXPECT_EQ(ReadJsonFile(folder / "p.json"), old);
}

// A writer killed at any moment leaves either the old or the new document, never a half file.
TEST(JsonFileTest, InterruptedWritesNeverLeaveAHalfFile) {
  TempFolder folder;
  const std::string target = folder / "profile.Json";
  Json::Value oldDoc, newDoc;
  oldDoc["generation"] = "old";
  newDoc["generation"] = "new";
  // The digits alone come to 88,890 bytes, so writing this document takes long enough for a kill
  // to land in the middle of it.
  for (int i = 0; i < 20000; ++i) newDoc["KeyList"].append(i);  // big enough to be cut
  ASSERT_TRUE(WriteJsonFile(oldDoc, target));

  // The kill delay rises from 3 ms by 1.5 ms each round, up to 19.5 ms in round 11, so the kill
  // lands at different points of the write cycle.
  for (int round = 0; round < 12; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child alternates the two documents without end and never returns; only SIGKILL ends it.
    if (child == 0) {
      for (;;) {
        WriteJsonFile(newDoc, target);
        WriteJsonFile(oldDoc, target);
      }
    }
    usleep(3000 + round * 1500);
    kill(child, SIGKILL);
    // Reaping the child makes sure the writer is gone before the file is read.
    waitpid(child, nullptr, 0);
    Json::Value now = ReadJsonFile(target);
    // A half-written file would parse as null or as some other value, failing this check.
    ASSERT_TRUE(now == oldDoc || now == newDoc) << "round " << round;
  }
}

// One table row: the input, whether splitting should succeed, and the prefix and number expected
// when it does.
struct SplitCase {
  const char* text;
  bool ok;
  const char* prefix;
  int number;
};

TEST(JsonFileTest, SplitNumberedNameSplitsAtTheLastUnderscore) {
  // In these rows the prefix keeps the underscore, and no digits after it gives 0. Digits are read
  // up to the first non-digit, so "light_7x" gives 7. A name with no underscore, the empty one
  // included, fails.
  const SplitCase cases[] = {
      {"key_12", true, "key_", 12},
      {"DPI_slider_3", true, "DPI_slider_", 3},
      {"color_option_", true, "color_option_", 0},
      {"light_7x", true, "light_", 7},
      {"nounderscore", false, "", 0},
      {"", false, "", 0},
  };
  for (const SplitCase& c : cases) {
    std::string prefix;
    // Starts at -1, a value no row expects, so an output left unset cannot pass by chance.
    int number = -1;
    EXPECT_EQ(SplitNumberedName(c.text, &prefix, &number), c.ok) << c.text;
    // Outputs are not checked after a failed split, so the function may leave them as they were.
    if (!c.ok) continue;
    EXPECT_EQ(prefix, c.prefix) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
  }
}

TEST(JsonFileTest, NamesAndHex) {
  // BaseName drops the folder part, split at '/' or '\\', and then the extension. The "/a.b/c"
  // case shows that a dot in a folder name is not taken for an extension.
  EXPECT_EQ(BaseName("/a/b/profile_1.Json"), "profile_1");
  EXPECT_EQ(BaseName("C:\\x\\macro.mac"), "macro");
  EXPECT_EQ(BaseName("noext"), "noext");
  EXPECT_EQ(BaseName("/a.b/c"), "c");
  EXPECT_EQ(Hex8(0), "00000000");
  // Always eight upper-case hex digits, zero-padded on the left.
  EXPECT_EQ(Hex8(0xFF00A0B1u), "FF00A0B1");
  std::string stamp = TimestampName();
  // 2026_12_12_13_45_01_007
  ASSERT_EQ(stamp.size(), 23u) << stamp;
  EXPECT_EQ(std::count(stamp.begin(), stamp.end(), '_'), 6);
}

TEST(JsonFileTest, Utf8AndUtf16RoundTripIncludingCjkThaiAndAstralCharacters) {
  // Covers empty input, ASCII, CJK, Thai with combining marks, Latin letters with diacritics, and
  // an emoji outside the Basic Multilingual Plane.
  const std::string samples[] = {"", "Profile 1", "配置文件", "โปรไฟล์", "ÄÖü", "😀 key",
                                 "配置 โปรไฟล์ mixed"};
  for (const std::string& s : samples) {
    std::u16string wide = Utf8ToUtf16(s);
    EXPECT_EQ(Utf16ToUtf8(wide), s);
  }
  // A CJK character fits in one UTF-16 unit; the emoji needs two.
  EXPECT_EQ(Utf8ToUtf16("键").size(), 1u);
  EXPECT_EQ(Utf8ToUtf16("😀").size(), 2u) << "a surrogate pair";
  // Broken input becomes replacement characters instead of being dropped or overrun.
  EXPECT_EQ(Utf8ToUtf16(std::string("a\xE9\x94") + "b"), u"a\uFFFDb");
  // A two-byte encoding of a one-byte character is refused and yields one replacement character.
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD") << "overlong form";
  // A lone high surrogate turns into EF BF BD, the UTF-8 bytes of U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy") << "unpaired surrogate";
}

TEST(FileUtilTest, PlainFileNames) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {{"2024_07_29_10_00_00_123", true}, {"macro 1.mac", true}, {"", false},
               {".", false},  {"..", false},  {"../x", false},  {"a/b", false},
               {"a\\b", false}, {"a..b", false}};
  // Only a single name part passes. Empty, '.', '..', and anything containing '/', '\\' or '..'
  // are refused; spaces are allowed.
  for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
  // The explicit length 3 keeps the embedded NUL in the view, which a plain C string would cut
  // off. The NUL makes the name not plain.
  EXPECT_FALSE(IsPlainFileName(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

TEST(JsonFileTest, SafeAccessorsNeverAbortOnWrongTypes) {
  Json::Value doc = ParseJson(R"({"n": 5, "neg": -3, "s": "x", "b": true, "d": 2.9, "big": 1e300,
                                  "arr": [1], "obj": {"k": 1}})");
  ASSERT_TRUE(doc.isObject());
  // Each accessor returns a fallback instead of failing on a type mismatch. A double truncates
  // (2.9 gives 2), a double beyond int range gives the fallback, and a bool reads as 1.
  EXPECT_EQ(JsonInt(JsonMember(doc, "n")), 5);
  EXPECT_EQ(JsonInt(JsonMember(doc, "d")), 2);
  EXPECT_EQ(JsonInt(JsonMember(doc, "big"), -1), -1);
  EXPECT_EQ(JsonInt(JsonMember(doc, "s"), -1), -1);
  EXPECT_EQ(JsonInt(JsonMember(doc, "b")), 1);
  // A negative number read unsigned wraps like a cast: -3 becomes 4294967293.
  EXPECT_EQ(JsonUInt(JsonMember(doc, "neg")), static_cast<uint32_t>(-3));
  EXPECT_EQ(JsonString(JsonMember(doc, "n"), "fb"), "fb");
  EXPECT_EQ(JsonString(JsonMember(doc, "s")), "x");
  // The number 5 reads as true, so non-zero numbers count as true.
  EXPECT_TRUE(JsonBool(JsonMember(doc, "n")));
  EXPECT_TRUE(JsonMember(doc, "missing").isNull());
  // Asking an array for a member, or an object for an element, gives null rather than an error.
  EXPECT_TRUE(JsonMember(JsonMember(doc, "arr"), "k").isNull()) << "member of an array";
  EXPECT_TRUE(JsonElement(JsonMember(doc, "obj"), 0).isNull()) << "element of an object";
  EXPECT_EQ(JsonInt(JsonElement(JsonMember(doc, "arr"), 0)), 1);
  // Index 1 is past the end of the one-element array.
  EXPECT_TRUE(JsonElement(JsonMember(doc, "arr"), 1).isNull());
}

TEST(JsonFileTest, NestingLimitIgnoresBracketsInsideStrings) {
  // 5000 '[' sit inside a string value that ends with an escaped quote and then the real closing
  // quote. The depth scan must neither count the brackets nor end the string at the escaped quote.
  std::string deepButQuoted = "{\"a\": \"" + std::string(5000, '[') + "\\\"\"}";
  EXPECT_TRUE(ParseJson(deepButQuoted).isObject());
  // 300 levels are refused while the 150 below are accepted, so the nesting limit lies between
  // them.
  std::string deep = std::string(300, '[') + std::string(300, ']');
  EXPECT_TRUE(ParseJson(deep).isNull());
  // Comments may hold quotes and brackets; neither may hide real nesting from the check.
  std::string quoteInComment = "// \"\n" + std::string(300, '[') + std::string(300, ']');
  EXPECT_TRUE(ParseJson(quoteInComment).isNull());
  std::string blockComment = "/* \" [[ */" + std::string(300, '[') + std::string(300, ']');
  EXPECT_TRUE(ParseJson(blockComment).isNull());
  // Brackets inside both comment kinds are not counted, so this parses as the array [1].
  EXPECT_TRUE(ParseJson("/* [[[[ */ [1] // ]]]]").isArray());
  std::string fine = std::string(150, '[') + std::string(150, ']');
  EXPECT_TRUE(ParseJson(fine).isArray());
}

// Numbers from outside convert without overflow: the ends saturate and are reported as out of
// range rather than cast.
TEST(JsonFileTest, BoundedNumbersSaturateInsteadOfOverflowing) {
  // Values clamp to the int64 ends, NaN maps to 0, and the rest truncate toward zero (-2.9 gives
  // -2).
  EXPECT_EQ(SaturatingInt64(1e300), INT64_MAX);
  EXPECT_EQ(SaturatingInt64(-1e300), INT64_MIN);
  EXPECT_EQ(SaturatingInt64(std::nan("")), 0);
  EXPECT_EQ(SaturatingInt64(-2.9), -2);

  struct Case {
    const char* json;
    bool wholeOnly;
    JsonNumber result;
    int64_t value;
  };
  // Each row is checked against the range 0 to INT32_MAX, and value stays 0 unless the result is
  // kOk. 3000000000 exceeds 2147483647 and -1 falls below 0. 7.5 fails as not whole, but gives 7
  // when fractions are allowed.
  const Case cases[] = {
      {"[7]", true, JsonNumber::kOk, 7},
      {"[7.0]", true, JsonNumber::kOk, 7},
      {"[7.5]", true, JsonNumber::kNotWhole, 0},
      {"[7.5]", false, JsonNumber::kOk, 7},
      {"[3000000000]", true, JsonNumber::kOutOfRange, 0},
      {"[18446744073709551615]", true, JsonNumber::kOutOfRange, 0},
      {"[-9223372036854775808]", true, JsonNumber::kOutOfRange, 0},
      {"[1e300]", false, JsonNumber::kOutOfRange, 0},
      {"[-1e300]", false, JsonNumber::kOutOfRange, 0},
      {"[-1]", true, JsonNumber::kOutOfRange, 0},
      {"[2147483647]", true, JsonNumber::kOk, 2147483647},
      {"[true]", true, JsonNumber::kNotANumber, 0},
      {"[\"5\"]", true, JsonNumber::kNotANumber, 0},
      {"[null]", true, JsonNumber::kNotANumber, 0},
  };
  for (const Case& c : cases) {
    int64_t value = 0;
    // [0] takes the only element of the parsed one-element array.
    EXPECT_EQ(JsonBoundedNumber(ParseJson(c.json)[0], 0, INT32_MAX, c.wholeOnly, &value), c.result) << c.json;
    EXPECT_EQ(value, c.value) << c.json;
  }
}

}  // namespace
}  // namespace plat
