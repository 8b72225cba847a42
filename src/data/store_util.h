// Helpers shared by the stores: paths, unique time-stamped names, name comparison, copies.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace data {

// Results of renaming a profile or a macro.
enum RenameResult { kRenameFailed = -1, kRenameTaken = 0, kRenameDone = 1, kRenameBlank = 2 };

// folder + name, with one "/" between them.
std::string JoinPath(std::string_view folder, std::string_view name);
// The folder part of a path with a trailing "/" ("" for a bare file name).
std::string FolderOf(std::string_view path);

// A TimestampName for which `taken` answers false; a name taken already (two calls within one
// millisecond) is retried after a short pause, then suffixed.
std::string UniqueTimestampName(const std::function<bool(const std::string&)>& taken);

// Equality without regard to letter case (ASCII, Latin-1, Greek and Cyrillic letters).
bool EqualsNoCase(std::string_view a, std::string_view b);
// True for an empty text or one of blanks only (ASCII white space, U+00A0, U+3000).
bool IsBlank(std::string_view text);

// Moves a file that exists but could not be used to path + ".bad" (".bad2", ".bad3" ... when
// earlier ones are there) so that writing a fresh file in its place loses nothing. Returns the
// new path; empty (and no effect) when the file is missing or empty or the move failed.
inline constexpr int kMaxKeptAside = 100;
std::string KeepAside(const std::string& path);

// Copies a file byte for byte (atomically on the target side). False when the source cannot be
// read (or is larger than maxBytes) or the target cannot be written.
bool CopyFileAtomic(const std::string& source, const std::string& target, size_t maxBytes);

}  // namespace data
