// Folders the program reads from and writes to.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The application key: names the per-user folders, the settings, the single-instance lock.
inline constexpr const char kAppKeyName[] = "PELKA RT-519XN Device";

// The program folder holding "DefaultData", "skin", "Font" and "SDK", with a trailing "/".
// $PELKA_HOME when set; else <exe>/../share/pelka-device/ (installed tree and build tree alike).
std::string ProgramFolder();
// ProgramFolder() + sub + "/".
std::string ProgramSubfolder(std::string_view sub);
// The running executable's folder, with a trailing "/".
std::string ExecutableFolder();

// $XDG_DATA_HOME (or ~/.local/share) + "/PELKA RT-519XN Device/", created when missing.
std::string UserDataRoot();
// UserDataRoot() + kind + "/", each missing level created. An empty kind gives the root.
std::string UserDataFolder(std::string_view kind);
// $XDG_CONFIG_HOME (or ~/.config) + "/PELKA RT-519XN Device/", created when missing.
std::string ConfigFolder();
// $XDG_RUNTIME_DIR, else /tmp/pelka-<uid>/ (created 0700); with a trailing "/".
std::string RuntimeFolder();

// Creates every missing level of a folder path (mode 0755, or 0700 when privateMode).
bool MakeFolders(const std::string& path, bool privateMode = false);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

}  // namespace plat
