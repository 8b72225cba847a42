// Opens the desktop's own keyboard or mouse settings: the settings tools of the common desktops
// are tried in order (GNOME, KDE Plasma, Xfce), found on PATH and started detached from this
// program, never through a shell.
#pragma once

#include <string>
#include <vector>

namespace shell {

enum class DesktopSettings { kKeyboard = 0, kMouse = 1 };

// One way of opening the settings: a program name and its arguments.
struct SettingsTool {
  std::string program;
  std::vector<std::string> arguments;
};

// The tools tried for `which`, in order.
std::vector<SettingsTool> DesktopSettingsTools(DesktopSettings which);
// The executable file `program` names in the colon-separated `searchPath` (empty parts are the
// current folder), or "" when there is none. A name with a "/" is not searched.
std::string FindProgramOnPath(const std::string& program, const std::string& searchPath);
// Starts `path` with `arguments` in a session of its own, not as a child of this program (it
// outlives it and is never waited for). False when it could not be started.
bool StartDetached(const std::string& path, const std::vector<std::string>& arguments);
// The first tool found on $PATH, started; "" when none was found or started, else the program
// started.
std::string OpenDesktopSettings(DesktopSettings which);

}  // namespace shell
