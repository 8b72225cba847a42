// "Start with the desktop session": an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/pelka-device.desktop) that starts the program hidden in the tray.
#pragma once

#include <string>

namespace shell {

// The entry's path ($XDG_CONFIG_HOME, else ~/.config, then "autostart/pelka-device.desktop").
std::string AutostartEntryPath();
// True when the entry exists and is not switched off ("Hidden=true" or
// "X-GNOME-Autostart-enabled=false", as desktop settings tools leave it).
bool IsAutostartEnabled();
// Writes the entry (atomically) starting `program` with --start-hidden, or removes it. False
// when the file could not be written or removed.
bool SetAutostart(bool enabled, const std::string& program);
// The entry's text for a program path (quoted as the desktop entry format asks).
std::string AutostartEntryText(const std::string& program);

}  // namespace shell
