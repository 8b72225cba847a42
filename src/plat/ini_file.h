// A small INI document ("main.ini" and the like): "[section]" headers and "key=value" lines, read
// leniently and written back atomically. Section and key names compare without case, as the
// files were first written on a system that did; order and comments of a file are kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Files larger than this are treated as damaged and read as empty.
constexpr size_t kMaxIniFileBytes = 1u << 20;

class IniFile {
 public:
  // Lines that are neither a header, a "key=value" pair, a comment (";" or "#") nor blank are
  // dropped, and so are lines with a NUL byte; a damaged file never stops the good lines around
  // it from being read.
  static IniFile Parse(std::string_view text);
  // A missing, unreadable or oversized file gives an empty document.
  static IniFile Read(const std::string& path);

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Replaces the key's value or appends the key (and its section). Line breaks and NUL bytes are
  // taken out of names and values, so a value can never add lines of its own.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  std::string Text() const;
  // Writes Text() atomically (temporary file + rename). False when it could not be written.
  bool Write(const std::string& path) const;

 private:
  struct Line {
    std::string section;  // the section the line belongs to ("" before the first header)
    std::string key;      // empty for headers and comments
    std::string text;     // the line as written
  };
  std::vector<Line> lines_;
};

// Reads the file, sets one value and writes it back atomically.
bool WriteIniValue(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace plat
