/*
 * Works out where the program reads and writes its files on a POSIX system. The program's data
 * folder comes from an environment override or from where the executable sits. The per-user data
 * and config folders come from the XDG variables, falling back to folders under the home folder,
 * and the runtime folder falls back to a per-user folder in /tmp. Every folder returned ends in
 * "/". The per-user and runtime getters create their folders on each call through MakeFolders, and
 * FolderExists and FileExists test a path's type with stat.
 */
#include "plat/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace plat {
namespace {

std::string WithSlash(std::string path) {
  // Appends a slash only when missing, so "/a" and "/a/" both give "/a/" and an empty path gives
  // "/".
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // XDG: a relative path in these variables is invalid and ignored.
  if (value && value[0] == '/') return value;
  return fallback;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // A missing or relative HOME gives "/tmp"; trailing slashes are trimmed but a lone "/" is kept,
  // so "/home/u//" gives "/home/u", ready for "/.config" to be appended.
  std::string folder = home && home[0] == '/' ? home : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

bool FolderExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool MakeFolders(const std::string& path, bool privateMode) {
  if (path.empty()) return false;
  const mode_t mode = privateMode ? 0700 : 0755;
  // Create each level that does not exist, from the top down.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    // Stops at each slash and once at the end: "/a/b" tries "/a" then "/a/b". Starting at 1 skips
    // the root, and a trailing slash only repeats the last level, which EEXIST absorbs.
    if (pos != path.size() && path[pos] != '/') continue;
    std::string level = path.substr(0, pos);
    if (mkdir(level.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  // Judged by the final path being a folder, so a plain file of that name gives false even though
  // mkdir reported EEXIST.
  return FolderExists(path);
}

std::string ExecutableFolder() {
  char buffer[4096];
  // readlink does not terminate its text, so the length n builds the string; a failure gives "./".
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "./";
  std::string path(buffer, static_cast<size_t>(n));
  // Keeps everything up to and including the last slash: "/opt/x/bin/app" gives "/opt/x/bin/".
  return path.substr(0, path.find_last_of('/') + 1);
}

std::string ProgramFolder() {
  // The override is taken as given, with only a trailing slash added; unlike the XDG values it may
  // be relative.
  if (const char* home = std::getenv("PELKA_HOME"); home && home[0]) return WithSlash(home);
  // Installed (<prefix>/bin + <prefix>/share/pelka-device) and the build tree (bin/ + share/)
  // have the same shape. The result is a plain path without "." or ".." steps.
  std::string folder = ExecutableFolder();          // ".../bin/"
  folder.pop_back();                                // ".../bin"
  folder = folder.substr(0, folder.find_last_of('/') + 1);  // ".../"
  // An executable directly under the root leaves nothing here: "/" becomes "" after pop_back and
  // the substring, so the root is used.
  if (folder.empty()) folder = "/";
  return folder + "share/pelka-device/";
}

std::string ProgramSubfolder(std::string_view sub) {
  return ProgramFolder() + std::string(sub) + "/";
}

std::string UserDataRoot() {
  std::string root =
      WithSlash(EnvOr("XDG_DATA_HOME", HomeFolder() + "/.local/share")) + kAppKeyName + "/";
  MakeFolders(root);
  return root;
}

std::string UserDataFolder(std::string_view kind) {
  std::string folder = UserDataRoot();
  if (!kind.empty()) {
    folder += std::string(kind) + "/";
    MakeFolders(folder);
  }
  return folder;
}

std::string ConfigFolder() {
  std::string folder =
      WithSlash(EnvOr("XDG_CONFIG_HOME", HomeFolder() + "/.config")) + kAppKeyName + "/";
  MakeFolders(folder);
  return folder;
}

std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && FolderExists(runtime)) return WithSlash(runtime);
  // Reached when the runtime variable is unset, relative or not an existing folder; the fallback
  // is per user id so users never share it.
  std::string folder = "/tmp/pelka-" + std::to_string(getuid()) + "/";
  MakeFolders(folder, true);
  return folder;
}

}  // namespace plat
