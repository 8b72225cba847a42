/*
 * Builds the paths of a device's default and user data files from the program's DefaultData folder
 * and the per-kind user folder.
 */
#include "data/data_paths.h"

#include "data/light_data.h"
#include "data/store_util.h"
#include "plat/paths.h"

namespace data {

std::string DefaultDataFolder() { return plat::ProgramSubfolder("DefaultData"); }

std::string DefaultFileOf(std::string_view kind) {
  // For example, kind "mouse" gives DefaultData's path followed by "mouse.Json", with that
  // capitalisation of the extension.
  return DefaultDataFolder() + std::string(kind) + ".Json";
}

std::string ModeListPath() { return DefaultDataFolder() + kModeListFileName; }

std::string UserFolderOf(std::string_view kind) { return plat::UserDataFolder(kind); }

std::string LightConfigPathOf(std::string_view kind, std::string_view lightPrefix) {
  return JoinPath(UserFolderOf(kind), std::string(lightPrefix) + ".config");
}

}  // namespace data
