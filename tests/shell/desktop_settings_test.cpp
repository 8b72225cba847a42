// The desktop's keyboard and mouse settings: the tools are found on PATH in their order and
// started detached with their arguments; stand-in tools in a temp folder record how they ran.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/desktop_settings.h"
#include "support/temp_folder.h"

namespace {

class DesktopSettingsTest : public ::testing::Test {
 protected:
  // A stand-in tool that writes its name, arguments and parent process into `record`.
  void MakeTool(const std::string& name, bool executable = true) {
    const std::string path = bin_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\necho \"" << name << " $* $PPID\" > '" << record_ << "'\n";
    chmod(path.c_str(), executable ? 0755 : 0644);
  }
  // What the tool that ran recorded, once it has written it (empty after the time-out).
  std::string Recorded(int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(record_);
      std::string line;
      if (std::getline(in, line) && !line.empty()) return line;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

  testing_support::TempFolder folder_;
  std::string bin_ = [this] {
    std::filesystem::create_directories(folder_.path() + "/bin");
    return folder_.path() + "/bin";
  }();
  std::string record_ = folder_.path() + "/record";
  testing_support::ScopedEnv path_{"PATH", bin_ + ":/usr/bin:/bin"};
};

TEST_F(DesktopSettingsTest, TheFirstDesktopsToolIsStartedDetachedWithItsPanel) {
  MakeTool("xfce4-mouse-settings");
  MakeTool("kcmshell5");
  MakeTool("gnome-control-center", /*executable=*/false);  // not a program: passed over
  EXPECT_EQ(shell::OpenDesktopSettings(shell::DesktopSettings::kMouse), "kcmshell5");
  std::istringstream line(Recorded());
  std::string name, argument;
  int parent = 0;
  line >> name >> argument >> parent;
  EXPECT_EQ(name, "kcmshell5");
  EXPECT_EQ(argument, "kcm_mouse");
  EXPECT_NE(parent, getpid());  // not our child

  MakeTool("gnome-control-center");
  std::filesystem::remove(record_);
  EXPECT_EQ(shell::OpenDesktopSettings(shell::DesktopSettings::kKeyboard), "gnome-control-center");
  EXPECT_EQ(Recorded().rfind("gnome-control-center keyboard ", 0), 0u);
}

TEST_F(DesktopSettingsTest, NothingIsStartedWithoutATool) {
  testing_support::ScopedEnv empty("PATH", bin_);
  EXPECT_EQ(shell::OpenDesktopSettings(shell::DesktopSettings::kMouse), "");
  EXPECT_EQ(shell::FindProgramOnPath("sh", ""), "");
  EXPECT_EQ(shell::FindProgramOnPath("../bin/sh", "/usr/bin"), "");
  EXPECT_EQ(shell::FindProgramOnPath("sh", "/nonexistent::/bin"), "/bin/sh");
  // A file that cannot be run is reported, not taken as started.
  const std::string broken = bin_ + "/broken";
  std::ofstream(broken) << "not a program";
  chmod(broken.c_str(), 0755);
  EXPECT_FALSE(shell::StartDetached(broken, {}));
}

}  // namespace
