/*
 * Manages the desktop autostart entry that starts the program hidden. The path comes from
 * XDG_CONFIG_HOME when it is absolute, else from HOME plus "/.config". IsAutostartEnabled reads
 * the file, up to a size cap, and looks for the keys that switch an entry off. SetAutostart
 * removes the file, or creates its folder and writes the text from AutostartEntryText, where
 * ExecArgument quotes the program path.
 */
#include "shell/autostart.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "plat/file_util.h"
#include "plat/paths.h"

namespace shell {
namespace {

// The most bytes read from the entry when checking it.
constexpr size_t kMaxEntryBytes = 64 * 1024;

std::string ConfigHome() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask. With HOME unset,
  // the result is "/.config".
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config";
}

// An Exec argument. A plain one stands as it is; any other is quoted, and inside the quotes ",
// `, $ and \ take a backslash, which the desktop file's own string escaping doubles; a literal %
// is doubled.
std::string ExecArgument(const std::string& arg) {
  const auto plainChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '-' ||
           c == '_' || c == '+';
  };
  // An empty argument is quoted as "", so it stays a separate argument.
  if (!arg.empty() && std::all_of(arg.begin(), arg.end(), plainChar)) return arg;
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$') {
      // For example, $ is written as \\$. After the file's string unescaping this becomes \$
      // inside the quotes. A backslash becomes four backslashes in total.
      quoted += "\\\\";
    } else if (c == '\\') {
      quoted += "\\\\\\";
    } else if (c == '%') {
      // This extra % together with the one appended below gives "%%".
      quoted += '%';
    } else if (c == '\n' || c == '\r') {
      continue;  // a line break would end the entry's line
    }
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string AutostartEntryPath() {
  return ConfigHome() + "/autostart/pelka-device.desktop";
}

std::string AutostartEntryText(const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + std::string(plat::kAppKeyName) + "\n"
         "Comment=Applies the device settings when the session starts\n"
         "Exec=" + ExecArgument(program) + " --start-hidden\n"
         "Icon=pelka-device\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool IsAutostartEnabled() {
  const std::optional<std::string> text = plat::ReadWholeFile(AutostartEntryPath(), kMaxEntryBytes);
  if (!text) return false;
  // Each key is matched only after a newline, that is, at the start of a line.
  return text->find("\nHidden=true") == std::string::npos &&
         text->find("\nX-GNOME-Autostart-enabled=false") == std::string::npos;
}

bool SetAutostart(bool enabled, const std::string& program) {
  const std::string path = AutostartEntryPath();
  // A missing file counts as removed. errno is read only when remove failed.
  if (!enabled) return std::remove(path.c_str()) == 0 || errno == ENOENT;
  // The substring keeps everything up to and including the last '/': the autostart folder.
  if (!plat::MakeFolders(path.substr(0, path.rfind('/') + 1))) return false;
  return plat::WriteFileAtomic(path, AutostartEntryText(program));
}

}  // namespace shell
