// The Debian package a user installs: what `cpack -G DEB` puts into it, the dependencies it
// declares, the AppStream metainfo it carries, and the program started from the unpacked files
// exactly as the menu entry starts it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "program_harness.h"

namespace {

using testing_support::TempFolder;

// The command's file: itself when it has a "/", else the first match on PATH.
std::string OnPath(const std::string& command) {
  if (command.find('/') != std::string::npos) return command;
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / command;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return command;
}

// Runs a command to its end; its standard output, or nullopt when it failed or ran too long.
std::optional<std::string> RunCommand(const std::vector<std::string>& args, int timeoutMs,
                                      const std::string& errorLog = {}) {
  std::vector<std::string> resolved = args;
  resolved[0] = OnPath(args[0]);
  itest::ChildProcess child;
  if (!child.Start(resolved, {}, true, errorLog)) return std::nullopt;
  std::string output;
  std::string line;
  while (child.ReadLine(&line, timeoutMs)) output += line + "\n";
  if (child.Wait(timeoutMs) != 0) return std::nullopt;
  return output;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value of "Key=" in the [Desktop Entry] group of a desktop file.
std::string DesktopValue(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

class PackageTest : public testing::Test {
 protected:
  // One package for the whole suite: building it takes a few seconds.
  static void SetUpTestSuite() {
    out_ = new TempFolder();
    const auto made = RunCommand({"cpack", "--config", std::string(PELKA_BINARY_DIR) +
                                  "/CPackConfig.cmake", "-G", "DEB", "-B", out_->path()},
                                 180000, *out_ / "cpack.log");
    if (!made) return;
    for (const auto& entry : std::filesystem::directory_iterator(out_->path())) {
      if (entry.path().extension() == ".deb") deb_ = entry.path().string();
    }
  }
  static void TearDownTestSuite() {
    delete out_;
    out_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(deb_.empty()) << "cpack made no package; see " << (*out_ / "cpack.log");
  }

  static TempFolder* out_;
  static std::string deb_;
};

TempFolder* PackageTest::out_ = nullptr;
std::string PackageTest::deb_;

TEST_F(PackageTest, HoldsTheProgramItsDataAndTheDesktopIntegration) {
  const auto listing = RunCommand({"dpkg-deb", "--contents", deb_}, 30000);
  ASSERT_TRUE(listing.has_value());
  std::set<std::string> files;
  std::istringstream lines(*listing);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t path = line.find(" ./");
    if (path != std::string::npos) files.insert(line.substr(path + 2));
  }
  for (const char* expected : {
           "/usr/bin/pelka-device",
           "/usr/bin/pelka-audio-recorder",  // started by the program from its own folder
           "/usr/lib/udev/rules.d/70-pelka-device.rules",
           "/usr/share/applications/pelka-device.desktop",
           "/usr/share/icons/hicolor/128x128/apps/pelka-device.png",
           "/usr/share/metainfo/com.pelka.device.metainfo.xml",
           "/usr/share/pelka-device/DefaultData/Language.config",
           "/usr/share/pelka-device/DefaultData/keyboard.Json",
           "/usr/share/pelka-device/skin/res.xml",
           "/usr/share/pelka-device/skin/main.xml",
           "/usr/share/pelka-device/skin/setwnd.xml",
           "/usr/share/pelka-device/skin/lan_en.xml",
           "/usr/share/pelka-device/skin/XML/DeviceXml/keyboarddevice.xml",
       }) {
    EXPECT_EQ(files.count(expected), 1u) << expected;
  }
  // Developer tools, tests and the skin's drawing sources stay out.
  for (const std::string& file : files) {
    EXPECT_EQ(file.find("pelka-devsim"), std::string::npos) << file;
    EXPECT_EQ(file.find("_tests"), std::string::npos) << file;
    EXPECT_EQ(file.find("/skin/tools/"), std::string::npos) << file;
    EXPECT_EQ(file.find("/skin/gallery/"), std::string::npos) << file;
    EXPECT_NE(file.substr(0, 5), "/home") << file;
  }

  // Library dependencies come from the binary; the fonts are named by hand.
  const auto depends = RunCommand({"dpkg-deb", "--field", deb_, "Depends"}, 30000);
  ASSERT_TRUE(depends.has_value());
  for (const char* package :
       {"libqt6widgets6", "libqt6gui6", "libjsoncpp", "libpugixml", "libudev1", "libcurl4", "libpulse0",
        "fonts-noto-core", "fonts-noto-cjk"}) {
    EXPECT_NE(depends->find(package), std::string::npos) << package << " in " << *depends;
  }
}

TEST_F(PackageTest, UnpackedProgramStartsAsTheMenuEntryStartsIt) {
  TempFolder root;
  ASSERT_TRUE(RunCommand({"dpkg-deb", "--extract", deb_, root.path()}, 60000).has_value());
  const std::string desktop = FileText(root / "usr/share/applications/pelka-device.desktop");
  const std::string exec = DesktopValue(desktop, "Exec");
  ASSERT_FALSE(exec.empty());
  EXPECT_EQ(DesktopValue(desktop, "Icon"), "pelka-device");
  ASSERT_TRUE(std::filesystem::exists(root / "usr/share/icons/hicolor/128x128/apps/pelka-device.png"));

  // Exec names the program on the PATH; here the unpacked /usr/bin stands for it. The program
  // finds its data beside itself and shows its window with the installed texts.
  itest::Harness h;
  h.SetProgram(root / ("usr/bin/" + exec.substr(0, exec.find(' '))));
  ASSERT_TRUE(h.StartProgram());
  EXPECT_TRUE(h.WaitWindowVisible(true));
  const Json::Value title = h.Call(R"({"op":"get","name":"app_model"})");
  ASSERT_TRUE(title["ok"].asBool());
  EXPECT_NE(title["text"].asString(), "main_title_text");

  // Devices work from the installed files: the keyboard is found and opened, and the headset's
  // page loads the audio library from the installed "SDK" folder (its controls are enabled).
  ASSERT_TRUE(h.StartSimulator({"keyboard@kb1", "headset@hs"}));
  EXPECT_TRUE(h.WaitDevice("keyboard", "open", true));
  EXPECT_TRUE(h.WaitDevice("keyboard", "preview", true));
  ASSERT_TRUE(h.WaitDevice("HD", "open", true));
  EXPECT_TRUE(h.Wait("", "6533_eq_option_3", "enabled", true));
  EXPECT_TRUE(h.Call(R"({"op":"quit"})")["ok"].asBool());
  EXPECT_EQ(h.program().Wait(10000), 0);
}

TEST(MetainfoTest, ValidatesAndNamesTheInstalledMenuEntry) {
  const std::string file =
      std::string(PELKA_SOURCE_DIR) + "/resources/linux/com.pelka.device.metainfo.xml";
  EXPECT_TRUE(RunCommand({"appstreamcli", "validate", "--no-net", "--pedantic", file}, 60000)
                  .has_value());
  const std::string text = FileText(file);
  EXPECT_NE(text.find("<id>com.pelka.device</id>"), std::string::npos);
  EXPECT_NE(text.find("<launchable type=\"desktop-id\">pelka-device.desktop</launchable>"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(std::string(PELKA_SOURCE_DIR) +
                                      "/resources/linux/pelka-device.desktop"));
}

}  // namespace
