/*
 * Path, naming, text and file helpers shared by the stores. The text helpers step through UTF-8
 * one code point at a time with NextCodePoint, so case folding and blank tests work on code points
 * rather than bytes. The file helpers never delete anything: unusable files are renamed aside, and
 * copies go through an atomic write on the target.
 */
#include "data/store_util.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "plat/file_util.h"
#include "plat/json_file.h"
#include "plat/paths.h"

namespace data {

// "a" + "b" gives "a/b", "a/" + "b" gives "a/b", and "" + "b" gives "b".
std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

// "a/b/c.Json" gives "a/b/".
std::string FolderOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash + 1));
}

std::string UniqueTimestampName(const std::function<bool(const std::string&)>& taken) {
  // Up to 20 time stamps are tried 1 ms apart. After that, a numbered suffix ("_1", "_2" ...) is
  // added to one fresh stamp, and the loop ends only when taken rejects a name.
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::string name = plat::TimestampName();
    if (!taken(name)) return name;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string base = plat::TimestampName();
  for (int suffix = 1;; ++suffix) {
    std::string name = base + "_" + std::to_string(suffix);
    if (!taken(name)) return name;
  }
}

namespace {

char32_t FoldCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;  // Latin-1
  if (c >= 0x391 && c <= 0x3A9) return c + 0x20;                // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic
  // Code points 0x400..0x40F are folded by +0x50, while 0x410..0x42F are folded by +0x20.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// Next code point of UTF-8 text; invalid bytes stand for themselves.
char32_t NextCodePoint(std::string_view text, size_t* i) {
  unsigned char lead = static_cast<unsigned char>(text[*i]);
  // A lead byte of 0xF0 or above expects 3 continuation bytes, 0xE0 or above expects 2, and 0xC0
  // or above expects 1. A sequence cut off at the end of the text yields only its lead byte.
  size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (extra == 0 || *i + extra >= text.size()) {
    ++*i;
    return lead;
  }
  // The mask keeps the payload bits of the lead byte: for a two-byte sequence, 0x3F >> 1 = 0x1F.
  char32_t cp = lead & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    unsigned char next = static_cast<unsigned char>(text[*i + k]);
    if ((next & 0xC0) != 0x80) {
      ++*i;
      return lead;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  *i += extra + 1;
  return cp;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (FoldCase(NextCodePoint(a, &i)) != FoldCase(NextCodePoint(b, &j))) return false;
  }
  // Both texts must be used up, so "ab" and "abc" are not equal.
  return i == a.size() && j == b.size();
}

bool IsBlank(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    char32_t c = NextCodePoint(text, &i);
    bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' ||
                 c == 0xA0 || c == 0x3000;
    if (!blank) return false;
  }
  return true;
}

std::string KeepAside(const std::string& path) {
  struct stat info;
  // A missing, non-regular or empty file has nothing worth keeping, so it is left alone.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return {};
  // A file kept aside earlier is not replaced: the next one gets ".bad2", ".bad3" ...
  for (int n = 1; n <= kMaxKeptAside; ++n) {
    const std::string target = path + ".bad" + (n == 1 ? std::string() : std::to_string(n));
    if (plat::FileExists(target)) continue;
    if (std::rename(path.c_str(), target.c_str()) != 0) return {};
    return target;
  }
  return {};
}

bool CopyFileAtomic(const std::string& source, const std::string& target, size_t maxBytes) {
  std::optional<std::string> content = plat::ReadWholeFile(source, maxBytes);
  if (!content) return false;
  return plat::WriteFileAtomic(target, *content);
}

}  // namespace data
