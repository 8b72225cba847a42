// Killing the program while it saves: a child process saves profiles and macros in a loop and is
// killed with SIGKILL at a random moment; every file it was writing is then either its old or its
// new content, never a half-written one, and the stores open as before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/json_access.h"
#include "data/macro_store.h"
#include "data/profile_data.h"
#include "data/profile_list.h"
#include "data_test_util.h"

namespace data {
namespace {

using data_test::TempFolder;

constexpr int kRounds = 25;
constexpr int kProfiles = 3;
constexpr int kMacroEvents = 400;

// One turn of what the program does when the user saves and switches: rename and select a
// profile (list and profile file), store the profile's settings, save a macro (macro file) and
// rename it (library). Every file written carries `turn`.
void SaveTurn(const std::string& folder, const std::string& templatePath, int turn) {
  ProfileList list(folder, templatePath);
  list.LoadList();
  const int profile = turn % kProfiles;
  list.Rename(profile, "profile-" + std::to_string(turn));
  list.Select(profile);
  CKeyboardProfiledata data;
  data.SetDefaultFilePath(templatePath);
  data.SetSlotIndex(0);
  data.SetProfileFilePath(list.PathOf(profile));
  data.LoadDeviceObject(list.PathOf(profile));
  data.SetLightInfo(static_cast<uint32_t>(turn), 0, 0, 0);
  data.SaveCurrentObject();

  MacroLibrary macros(folder);
  macros.Load();
  std::vector<MacroEvent> events(kMacroEvents,
                                 MacroEvent{true, 4, 10, static_cast<uint32_t>(turn)});
  macros.SaveMacro(0, events);
  macros.RenameMacro(0, "macro-" + std::to_string(turn));
}

// Every event of a macro file carries the same delay: the turn that wrote it.
bool WholeMacroFile(const std::string& path) {
  const std::optional<std::vector<MacroEvent>> events =
      ParseMacroEvents(plat::ReadJsonFile(path), true);
  if (!events || events->size() != static_cast<size_t>(kMacroEvents)) return false;
  for (const MacroEvent& e : *events) {
    if (e.delay != events->front().delay) return false;
  }
  return true;
}

class SaveKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    templatePath_ = data_test::SourcePath("resources/DefaultData/keyboard.Json");
    folder_ = dir_.path() + "/";
    // Start state: three profiles and one macro, all written whole.
    ProfileList list(folder_, templatePath_);
    ASSERT_EQ(list.LoadList(), 1);
    ASSERT_EQ(list.Add(), 1);
    ASSERT_EQ(list.Add(), 2);
    MacroLibrary macros(folder_);
    ASSERT_FALSE(macros.AddMacro().empty());
    SaveTurn(folder_, templatePath_, 0);
  }

  // Every store file is whole: it parses and holds what its store expects.
  void ExpectWholeFiles(int round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    ProfileList list(folder_, templatePath_);
    ASSERT_EQ(list.Count(), kProfiles);
    for (int i = 0; i < kProfiles; ++i) {
      const Json::Value profile = plat::ReadJsonFile(list.PathOf(i));
      EXPECT_TRUE(IsProfileDocument(profile)) << list.PathOf(i);
    }
    MacroLibrary macros(folder_);
    ASSERT_EQ(macros.Load().size(), 1u);
    EXPECT_TRUE(WholeMacroFile(macros.MacroPath(0)));
    // Nothing was ever unreadable, so nothing was kept aside.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      EXPECT_EQ(entry.path().string().find(".bad"), std::string::npos) << entry.path();
    }
  }

  TempFolder dir_;
  std::string folder_;
  std::string templatePath_;
};

TEST_F(SaveKillTest, EveryFileIsOldOrNewAfterAKillAtARandomPoint) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 30000);
  int lastTurnSeen = 0;
  int roundsThatSaved = 0;
  for (int round = 1; round <= kRounds; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const int firstTurn = round * 1000;  // macro delays stay below 65536
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      for (int turn = firstTurn;; ++turn) {
        SaveTurn(folder_, templatePath_, turn);
        if (turn == firstTurn) {
          const char one = 1;
          if (write(ready[1], &one, 1) != 1) _exit(2);
        }
      }
    }
    close(ready[1]);
    char byte = 0;
    // The child has saved once whole; the kill then lands anywhere in a later save.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    ExpectWholeFiles(round);
    if (HasFatalFailure()) return;
    MacroLibrary macros(folder_);
    macros.Load();
    const int turnSeen = static_cast<int>(macros.LoadMacro(0)->front().delay);
    if (turnSeen != lastTurnSeen) ++roundsThatSaved;
    lastTurnSeen = turnSeen;
  }
  // The loop did save between the kills (the files moved on).
  EXPECT_GT(roundsThatSaved, kRounds / 2);
}

}  // namespace
}  // namespace data
