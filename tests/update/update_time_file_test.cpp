/*
 * Tests the file that keeps the last update-check date as {"updatelasttime":{"value":DATE}} in
 * updatetime.config. It checks seeding on the first read, keeping a stored date, replacing the
 * whole file on write and reading malformed content as no date. It also checks that date texts
 * carry no leading zeros.
 */
#include "update/update_time_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "plat/file_util.h"
#include "plat/json_file.h"
#include "plat/paths.h"

namespace update {
namespace {

class UpdateTimeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder per process and test name keeps parallel runs and separate tests apart, and
    // removing any leftover file makes each test start with no date.
    folder_ = ::testing::TempDir() + "update_time_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    plat::MakeFolders(folder_);
    unlink((folder_ + "/updatetime.config").c_str());
  }
  std::string folder_;
};

TEST_F(UpdateTimeFileTest, FirstCheckSeedsTodayLaterChecksKeepTheStoredDate) {
  UpdateTimeFile file(folder_);
  EXPECT_EQ(file.Path(), folder_ + "/updatetime.config");
  EXPECT_FALSE(file.Read());
  EXPECT_EQ(file.ReadOrSeed("2024-7-29"), "2024-7-29");
  // A stored date wins over any later seed.
  EXPECT_EQ(file.ReadOrSeed("2024-8-1"), "2024-7-29");

  Json::Value expected;
  expected["updatelasttime"]["value"] = "2024-7-29";
  EXPECT_EQ(plat::ReadJsonFile(file.Path()), expected);
}

TEST_F(UpdateTimeFileTest, WriteReplacesTheWholeFile) {
  UpdateTimeFile file(folder_);
  // The extra members written here must be gone after Write.
  ASSERT_TRUE(plat::WriteFileAtomic(file.Path(), R"({"other":1,"updatelasttime":{"value":"x","y":2}})"));
  ASSERT_TRUE(file.Write("2025-1-2"));
  Json::Value expected;
  expected["updatelasttime"]["value"] = "2025-1-2";
  EXPECT_EQ(plat::ReadJsonFile(file.Path()), expected);
}

TEST_F(UpdateTimeFileTest, MalformedContentReadsAsNoDate) {
  UpdateTimeFile file(folder_);
  // An empty file, non-JSON, a non-object, a plain string in place of the object, and a numeric
  // value all read as no date.
  for (const char* content : {"", "not json", "[1,2]", R"({"updatelasttime":"2024-1-1"})",
                              R"({"updatelasttime":{"value":20240101}})"}) {
    SCOPED_TRACE(content);
    ASSERT_TRUE(plat::WriteFileAtomic(file.Path(), content));
    EXPECT_FALSE(file.Read());
  }
  EXPECT_EQ(file.ReadOrSeed("2024-2-3"), "2024-2-3");
  EXPECT_EQ(file.Read(), "2024-2-3");
}

TEST(UpdateDateTest, DateHasNoLeadingZeros) {
  EXPECT_EQ(DateText(2024, 7, 29), "2024-7-29");
  EXPECT_EQ(DateText(2025, 12, 1), "2025-12-1");
  EXPECT_EQ(TodayText().size() >= 8u, true);
}

}  // namespace
}  // namespace update
