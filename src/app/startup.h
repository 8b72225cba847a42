// The program's entry: command line, private fonts, single instance, toolkit resources and
// control classes, registered messages, the main window and the message loop, and the
// shut-down in reverse order.
#pragma once

#include <string>
#include <vector>

namespace app {

inline constexpr const char kProgramName[] = "pelka-device";
inline constexpr const char kProgramVersion[] = "1.0.0";

// Font files of the program's "Font" folder, in loading order.
inline constexpr const char* kFontFiles[] = {"Simplified_Chinese.ttf", "Vantorex-Regular.otf",
                                             "NotoSansThai-Regular.ttf",
                                             "NotoSansCJKtc-Regular.otf"};

struct CommandLine {
  bool help = false;
  bool version = false;
  bool startHidden = false;
  std::string automationSocket;
  std::string error;  // not empty: the command line is wrong
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

// Loads the fonts that exist (through the toolkit's backend); returns how many were loaded.
int LoadPrivateFonts(const std::string& fontFolder);

// Runs the program; returns the process exit code.
int RunApplication(int argc, char** argv);

}  // namespace app
