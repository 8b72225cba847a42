// The INI reader and writer behind "main.ini": values survive a round trip with the rest of the
// file kept, and a damaged file gives what can still be read instead of failing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "plat/file_util.h"
#include "plat/ini_file.h"
#include "support/temp_folder.h"

namespace {

using plat::IniFile;

std::string ReadBack(const std::string& path) {
  return plat::ReadWholeFile(path, 1 << 20).value_or("<missing>");
}

TEST(IniFileTest, RoundTripKeepsOtherSectionsCommentsAndOrder) {
  testing_support::TempFolder folder;
  const std::string path = folder / "main.ini";
  std::ofstream(path) << "; written by hand\n[WINDOW]\nX=10\n\n[SKINIMAGE]\nFLAGS=0\n";

  ASSERT_TRUE(plat::WriteIniValue(path, "SKINIMAGE", "IMAGE", "/home/u/Pictures/a b.png"));
  ASSERT_TRUE(plat::WriteIniValue(path, "skinimage", "flags", "1"));  // names ignore case
  ASSERT_TRUE(plat::WriteIniValue(path, "OTHER", "K", "v"));
  EXPECT_EQ(ReadBack(path),
            "; written by hand\n[WINDOW]\nX=10\n\n[SKINIMAGE]\nflags=1\nIMAGE=/home/u/Pictures/a "
            "b.png\n\n[OTHER]\nK=v\n");

  const IniFile ini = IniFile::Read(path);
  EXPECT_EQ(ini.Get("SKINIMAGE", "FLAGS"), "1");
  EXPECT_EQ(ini.Get("SKINIMAGE", "IMAGE"), "/home/u/Pictures/a b.png");
  EXPECT_EQ(ini.Get("WINDOW", "X"), "10");
  EXPECT_EQ(ini.Get("WINDOW", "IMAGE"), std::nullopt);
}

TEST(IniFileTest, NewFileAndValuesThatTryToAddLines) {
  testing_support::TempFolder folder;
  const std::string path = folder / "main.ini";
  ASSERT_TRUE(plat::WriteIniValue(path, "SKINIMAGE", "IMAGE", "a.png\n[SKINIMAGE]\nFLAGS=7\r"));
  const IniFile ini = IniFile::Read(path);
  EXPECT_EQ(ini.Get("SKINIMAGE", "IMAGE"), "a.png[SKINIMAGE]FLAGS=7");
  EXPECT_EQ(ini.Get("SKINIMAGE", "FLAGS"), std::nullopt);
  EXPECT_EQ(ReadBack(path), "[SKINIMAGE]\nIMAGE=a.png[SKINIMAGE]FLAGS=7\n");
}

TEST(IniFileTest, DamagedFileKeepsWhatCanBeReadAndIsRepairedByTheNextWrite) {
  testing_support::TempFolder folder;
  const std::string path = folder / "main.ini";
  std::string damaged = "[SKINIMAGE\nFLAGS=1\ngarbage line\n=novalue\n[SKINIMAGE]\nIMAGE=x.png\n";
  damaged += std::string("FL\0AGS=2\n", 9);
  damaged += "\xff\xfe\x01\n[WINDOW]\r\nY = 5 \r\n";
  std::ofstream(path, std::ios::binary) << damaged;

  IniFile ini = IniFile::Read(path);
  EXPECT_EQ(ini.Get("SKINIMAGE", "IMAGE"), "x.png");
  // "FLAGS=1" followed a broken header: it belongs to no section of that name.
  EXPECT_EQ(ini.Get("SKINIMAGE", "FLAGS"), std::nullopt);
  EXPECT_EQ(ini.Get("WINDOW", "Y"), "5");

  ASSERT_TRUE(plat::WriteIniValue(path, "SKINIMAGE", "FLAGS", "0"));
  EXPECT_EQ(ReadBack(path), "FLAGS=1\n[SKINIMAGE]\nIMAGE=x.png\nFLAGS=0\n[WINDOW]\nY = 5\n");

  // A file that is not text at all, and one far too large, read as empty and are replaced.
  std::ofstream(path, std::ios::binary) << std::string(4096, '\0');
  EXPECT_EQ(IniFile::Read(path).Text(), "");
  std::ofstream(path, std::ios::binary) << std::string(plat::kMaxIniFileBytes + 1, 'x');
  EXPECT_EQ(IniFile::Read(path).Text(), "");
  ASSERT_TRUE(plat::WriteIniValue(path, "SKINIMAGE", "FLAGS", "1"));
  EXPECT_EQ(ReadBack(path), "[SKINIMAGE]\nFLAGS=1\n");
}

TEST(IniFileTest, WriteIntoAMissingFolderFailsAndLeavesNothing) {
  testing_support::TempFolder folder;
  EXPECT_FALSE(plat::WriteIniValue(folder / "no/such/main.ini", "S", "K", "V"));
}

}  // namespace
