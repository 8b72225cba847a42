// The background JSON writer: the last document of a burst reaches the file, reads see queued
// changes, changes of different keys all land, a removed file stays removed, and nothing queued
// is lost when it stops.
#include "plat/json_write_queue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plat/json_file.h"
#include "support/temp_folder.h"

namespace {

Json::Value Number(int n) {
  Json::Value document(Json::objectValue);
  document["n"] = n;
  return document;
}

// A change that sets member `key` of the document to `value`.
plat::JsonWriteQueue::Edit Set(const std::string& key, int value) {
  return [key, value](Json::Value& document) {
    if (!document.isObject()) document = Json::Value(Json::objectValue);
    document[key] = value;
  };
}

TEST(JsonWriteQueueTest, BurstsCoalesceAndTheLastDocumentLands) {
  testing_support::TempFolder folder;
  const std::string path = folder / "profile.json";
  plat::JsonWriteQueue queue;
  for (int n = 1; n <= 200; ++n) {
    queue.Write(path, Number(n));
    // Readers see what the file will hold, never the older file.
    ASSERT_EQ(plat::JsonInt(queue.Read(path, 1 << 20)["n"], -1), n);
  }
  queue.Flush();
  EXPECT_EQ(plat::JsonInt(plat::ReadJsonFile(path)["n"], -1), 200);
  EXPECT_LT(queue.Written(), 200u) << "a burst costs a few writes, not one per edit";
  EXPECT_EQ(queue.Failed(), 0u);
}

TEST(JsonWriteQueueTest, ChangesApplyToTheFileAndKeepTheirOrderPerKey) {
  testing_support::TempFolder folder;
  const std::string path = folder / "profile.json";
  Json::Value start(Json::objectValue);
  start["kept"] = "yes";
  ASSERT_TRUE(plat::WriteJsonFile(start, path));
  plat::JsonWriteQueue queue;
  for (int n = 0; n < 50; ++n) {
    queue.Update(path, 1, Set("a", n));
    queue.Update(path, 2, Set("b", 100 + n));
  }
  const Json::Value seen = queue.Read(path, 1 << 20);
  EXPECT_EQ(plat::JsonInt(seen["a"], -1), 49);
  EXPECT_EQ(plat::JsonInt(seen["b"], -1), 149);
  queue.Flush();
  const Json::Value file = plat::ReadJsonFile(path);
  EXPECT_EQ(plat::JsonInt(file["a"], -1), 49);
  EXPECT_EQ(plat::JsonInt(file["b"], -1), 149);
  EXPECT_EQ(file["kept"].asString(), "yes") << "members nobody changed survive";
}

TEST(JsonWriteQueueTest, ARemovedFileStaysRemovedWhateverWasQueuedBeforeOrComesAfter) {
  testing_support::TempFolder folder;
  const std::string path = folder / "deleted.json";
  const std::string kept = folder / "kept.json";
  plat::JsonWriteQueue queue;
  queue.Write(path, Number(1));
  queue.Flush();
  ASSERT_TRUE(std::filesystem::exists(path));
  // A save still waiting, the removal, then late saves of whoever still had the file open.
  queue.Write(path, Number(2));
  queue.Remove(path);
  EXPECT_TRUE(queue.Read(path, 1 << 20).isNull());
  queue.Write(path, Number(3));
  queue.Update(path, 1, Set("late", 1));
  queue.Write(kept, Number(4));
  queue.Flush();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(plat::JsonInt(plat::ReadJsonFile(kept)["n"], -1), 4);
  EXPECT_EQ(queue.Failed(), 0u);
}

TEST(JsonWriteQueueTest, StoppingWritesEverythingQueued) {
  testing_support::TempFolder folder;
  {
    plat::JsonWriteQueue queue;
    for (int i = 0; i < 20; ++i) queue.Write(folder / ("f" + std::to_string(i) + ".json"), Number(i));
  }  // destroyed: stops
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(plat::JsonInt(plat::ReadJsonFile(folder / ("f" + std::to_string(i) + ".json"))["n"], -1), i);
  }
}

}  // namespace
