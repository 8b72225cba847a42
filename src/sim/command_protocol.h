// The text interface of pelka-devsim: device arguments on the command line, then one command per
// line, each answered by one line ("ok", "error TEXT", or the JSON text of "dump").
#pragma once

#include <optional>
#include <string>

#include "sim/simulator.h"

namespace sim {

// "keyboard", "headset", "mouse:VID:PID", "mousepad:VID:PID", "kbreceiver:VID:PID",
// "msreceiver:VID:PID" (hexadecimal IDs), each optionally followed by "@NAME".
std::optional<DeviceSpec> ParseDeviceArgument(const std::string& text, std::string* error);

// Runs one command line; returns the answer line without its line break. Sets *quit for "quit".
std::string ExecuteCommand(Simulator& simulator, const std::string& line, bool* quit);

}  // namespace sim
