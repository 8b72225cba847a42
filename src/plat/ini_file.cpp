/*
 * Keeps an INI text as a list of lines, each tagged with its section and key, so that Text()
 * writes back every kept line, comment and blank in their first order. Parse fills that list, Get
 * searches it for the first matching key, and Set edits one line in place or inserts new ones.
 * Read and Write wrap Parse and Text with file access, and WriteIniValue chains Read, Set and
 * Write for a single change.
 */
#include "plat/ini_file.h"

#include <algorithm>
#include <cctype>

#include "plat/file_util.h"

namespace plat {
namespace {

std::string_view Trim(std::string_view text) {
  // Carriage return counts as blank, so lines of a file with CRLF endings lose their trailing
  // '\r'.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts to unsigned char keep bytes above 0x7F from reaching std::tolower as
           // negative values, which it does not accept.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string OneLine(std::string_view text) {
  std::string clean;
  for (char c : text) {
    // Dropping these three characters keeps a name or value on one line, so the written line
    // parses back as the same key.
    if (c != '\n' && c != '\r' && c != '\0') clean += c;
  }
  return clean;
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  std::string section;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(start, end - start);
    // When the last line has no '\n', end is text.size() and start moves past it, ending the loop;
    // a final '\n' likewise adds no empty line.
    start = end + 1;
    if (raw.find('\0') != std::string_view::npos) continue;
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') {
      // Comment and blank lines are stored trimmed, so indentation before them is not written
      // back.
      ini.lines_.push_back({section, {}, std::string(line)});
    } else if (line.front() == '[') {
      // "[]" is dropped by the size check, but "[ ]" trims to "" and puts the lines after it in
      // the same section as those before any header.
      if (line.back() != ']' || line.size() < 3) continue;  // a broken header is dropped
      section = std::string(Trim(line.substr(1, line.size() - 2)));
      ini.lines_.push_back({section, {}, std::string(line)});
    } else {
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos || eq == 0) continue;
      // The key ends at the first '=': "a = b=c" gives key "a".
      const std::string key(Trim(line.substr(0, eq)));
      if (key.empty()) continue;
      ini.lines_.push_back({section, key, std::string(line)});
    }
  }
  return ini;
}

IniFile IniFile::Read(const std::string& path) {
  std::optional<std::string> text = ReadWholeFile(path, kMaxIniFileBytes);
  return text ? Parse(*text) : IniFile();
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  for (const Line& line : lines_) {
    if (line.key.empty() || !EqualNoCase(line.section, section) || !EqualNoCase(line.key, key))
      continue;
    // Key lines always hold '=' (Parse requires it, Set writes it), so the value is everything
    // after the first one, trimmed: "a = b=c" gives "b=c". The first matching line wins over later
    // duplicates.
    return std::string(Trim(std::string_view(line.text).substr(line.text.find('=') + 1)));
  }
  return std::nullopt;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string cleanSection = OneLine(section);
  const std::string cleanKey = OneLine(key);
  const std::string text = cleanKey + "=" + OneLine(value);
  // The key where it is; else after the last line of its section; else a new section at the end.
  int lastOfSection = -1;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (!EqualNoCase(lines_[i].section, cleanSection)) continue;
    if (!lines_[i].key.empty() && EqualNoCase(lines_[i].key, cleanKey)) {
      lines_[i].text = text;
      return;
    }
    // Blank lines do not move lastOfSection, so a new key lands after the section's last non-blank
    // line, ahead of the blank that separates it from the next section. Example: "[a]", "x=1", ""
    // and Set("a", "y", "2") give lastOfSection 1, and "y=2" is inserted at index 2, before the
    // blank.
    if (!lines_[i].text.empty()) lastOfSection = static_cast<int>(i);
  }
  if (lastOfSection < 0) {
    // A blank line, tagged with the previous line's section, separates the new section from the
    // text before it, unless the document is empty or already ends in a blank.
    if (!lines_.empty() && !lines_.back().text.empty()) {
      lines_.push_back({lines_.back().section, {}, ""});
    }
    lines_.push_back({cleanSection, {}, "[" + cleanSection + "]"});
    lines_.push_back({cleanSection, cleanKey, text});
    return;
  }
  lines_.insert(lines_.begin() + lastOfSection + 1, Line{cleanSection, cleanKey, text});
}

std::string IniFile::Text() const {
  std::string text;
  // Every line, the last included, ends in '\n'; an empty document gives "".
  for (const Line& line : lines_) text += line.text + "\n";
  return text;
}

bool IniFile::Write(const std::string& path) const {
  return WriteFileAtomic(path, Text());
}

bool WriteIniValue(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value) {
  // A file that cannot be read starts an empty document, so the write then holds just this section
  // and key.
  IniFile ini = IniFile::Read(path);
  ini.Set(section, key, value);
  return ini.Write(path);
}

}  // namespace plat
