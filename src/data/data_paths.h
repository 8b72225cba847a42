// Where a device's stored data lives. Every store takes its folders as arguments; these helpers
// give the program's real folders for a device kind name ("keyboard", "mouse", "MousePad",
// "HD").
#pragma once

#include <string>
#include <string_view>

namespace data {

// The program's DefaultData folder, with a trailing "/".
std::string DefaultDataFolder();
// DefaultData + kind + ".Json": the device's default file and profile template.
std::string DefaultFileOf(std::string_view kind);
// DefaultData + "default_light.json".
std::string ModeListPath();
// The device's user data folder (created when missing), with a trailing "/".
std::string UserFolderOf(std::string_view kind);
// User data folder + lighting prefix + ".config" ("vorna_light.config").
std::string LightConfigPathOf(std::string_view kind, std::string_view lightPrefix = "vorna_light");

}  // namespace data
