/*
 * Tests folder lookup and the settings store. Data and config folders come from XDG_DATA_HOME and
 * XDG_CONFIG_HOME when these hold absolute paths, else from folders under HOME. The program folder
 * comes from PELKA_HOME, else from the executable's location. Settings keeps named 32-bit values
 * in one JSON file: a damaged file or a wrongly typed value reads as absent, and the next write
 * still succeeds. ScopedEnv sets a variable only for the scope it lives in.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "plat/json_file.h"
#include "plat/paths.h"
#include "plat/settings.h"
#include "support/temp_folder.h"

namespace plat {
namespace {

using testing_support::ScopedEnv;
using testing_support::TempFolder;

TEST(PathsTest, UserDataFolderIsCreatedLevelByLevelUnderXdgDataHome) {
  TempFolder folder;
  // Neither level exists yet, so UserDataFolder must create each one. It returns the path with a
  // trailing '/'.
  ScopedEnv data("XDG_DATA_HOME", folder / "deep/er");
  std::string kb = UserDataFolder("keyboard");
  EXPECT_EQ(kb, folder / "deep/er/PELKA RT-519XN Device/keyboard/");
  EXPECT_TRUE(FolderExists(kb));
  // An empty name gives the top data folder itself.
  EXPECT_EQ(UserDataFolder(""), folder / "deep/er/PELKA RT-519XN Device/");
}

TEST(PathsTest, RelativeXdgValuesAreIgnoredAndHomeIsUsed) {
  TempFolder folder;
  ScopedEnv home("HOME", folder.path());
  ScopedEnv data("XDG_DATA_HOME", "relative/path");
  // An empty XDG_CONFIG_HOME is ignored like the relative XDG_DATA_HOME, so both fall back to
  // folders under HOME.
  ScopedEnv config("XDG_CONFIG_HOME", "");
  EXPECT_EQ(UserDataRoot(), folder / ".local/share/PELKA RT-519XN Device/");
  EXPECT_EQ(ConfigFolder(), folder / ".config/PELKA RT-519XN Device/");
}

TEST(PathsTest, ProgramFolderFollowsPelkaHomeElseTheExecutable) {
  {
    ScopedEnv home("PELKA_HOME", "/opt/pelka");
    EXPECT_EQ(ProgramFolder(), "/opt/pelka/");
    EXPECT_EQ(ProgramSubfolder("DefaultData"), "/opt/pelka/DefaultData/");
  }
  // Unset after the scope ends, so the executable-based fallback is taken.
  unsetenv("PELKA_HOME");
  std::string exe = ExecutableFolder();  // ".../bin/"
  // Drops the last folder: rfind starts before the trailing '/', so "/x/bin/" gives "/x/".
  std::string prefix = exe.substr(0, exe.rfind('/', exe.size() - 2) + 1);
  EXPECT_EQ(ProgramFolder(), prefix + "share/pelka-device/");
  // The result is normalised, with no ".." step left in it.
  EXPECT_EQ(ProgramFolder().find("/../"), std::string::npos);
  // The build tree carries the same layout as an installation.
  EXPECT_TRUE(FolderExists(ProgramSubfolder("DefaultData")));
  EXPECT_TRUE(FolderExists(ProgramSubfolder("SDK")));
}

TEST(SettingsTest, DwordsRoundTripAndADamagedFileIsReplacedNotFatal) {
  TempFolder folder;
  Settings settings(folder.path());
  // An absent value is an empty optional, not zero.
  EXPECT_FALSE(settings.ReadDword("LANGUAGE").has_value());
  ASSERT_TRUE(settings.WriteDword("LANGUAGE", 2));
  ASSERT_TRUE(settings.WriteDword("Other", 0xFFFFFFFFu));
  EXPECT_EQ(settings.ReadDword("LANGUAGE"), 2u);
  // A fresh Settings on the same folder sees the value, so writes reach the file and the full
  // 32-bit range survives.
  EXPECT_EQ(Settings(folder.path()).ReadDword("Other"), 0xFFFFFFFFu);

  // Puts broken JSON into the file behind the store's back.
  std::ofstream(settings.FilePath()) << "{ garbage";
  EXPECT_FALSE(settings.ReadDword("LANGUAGE").has_value());
  ASSERT_TRUE(settings.WriteDword("LANGUAGE", 1));
  EXPECT_EQ(settings.ReadDword("LANGUAGE"), 1u);

  std::ofstream(settings.FilePath()) << "{\"LANGUAGE\": \"two\"}";
  EXPECT_FALSE(settings.ReadDword("LANGUAGE").has_value()) << "a value of the wrong type";
}

TEST(SettingsTest, DefaultStoreLivesInTheConfigFolder) {
  TempFolder folder;
  ScopedEnv config("XDG_CONFIG_HOME", folder.path());
  EXPECT_EQ(Settings().FilePath(), folder / "PELKA RT-519XN Device/settings.json");
}

}  // namespace
}  // namespace plat
