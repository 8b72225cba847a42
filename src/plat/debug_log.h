// Diagnostic output. Silent unless PELKA_DEBUG=1, then UTF-8 lines on stderr. Tests can capture
// the lines with SetDebugSink regardless of the variable.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace plat {

// printf-style; the text is written as given (the caller supplies any trailing line break).
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugLogText(std::string_view text);
// Returns a hex dump of bytes as "AA BB CC ...", used for command and reply traces.
std::string HexBytes(const unsigned char* data, size_t length);

bool DebugLogEnabled();
// Replaces the output (nullptr restores stderr/PELKA_DEBUG behaviour). While a sink is set every
// line reaches it, enabled or not.
void SetDebugSink(std::function<void(std::string_view)> sink);

}  // namespace plat
