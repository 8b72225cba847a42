// Small file helpers shared by every store.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Writes the bytes to a temporary file in the target's folder, flushes it to disk and renames it
// over the target, so the target is either the old or the new content, never a half file.
bool WriteFileAtomic(const std::string& path, std::string_view content);
// Reads a whole file; nothing when it cannot be opened or is larger than maxBytes.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes);
// errno of the last failed ReadWholeFile on this thread.
int LastReadError();

// True for a file name stem that may be joined to a folder: not empty, no "/", no "\", no NUL,
// not "." or "..", no ".." anywhere.
bool IsPlainFileName(std::string_view name);

}  // namespace plat
