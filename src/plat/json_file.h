// JSON file utilities shared by every store (profiles, lists, macros, light and recoil files,
// settings, update answers).
#pragma once

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Files larger than this are not read (their document is null).
constexpr size_t kMaxJsonFileBytes = 8u << 20;

// A missing, empty, oversized or unparsable file gives a null document. Comments are allowed.
Json::Value ReadJsonFile(const std::string& path, size_t maxBytes = kMaxJsonFileBytes);
// Parses JSON text with the same rules as ReadJsonFile; null on failure.
Json::Value ParseJson(std::string_view text);
// Styled (indented) output plus one line break, written atomically. False on failure (logged).
bool WriteJsonFile(const Json::Value& value, const std::string& path);
// Styled text as written by WriteJsonFile.
std::string StyledJson(const Json::Value& value);

// Local time as "%d_%02d_%02d_%02d_%02d_%02d_%03d" (year, month, day, h, m, s, ms).
std::string TimestampName();
// File name of a path without folder and extension.
std::string BaseName(std::string_view path);
// Splits "prefix_N" at the last "_": prefix (including the "_") and the decimal number after it
// (0 when no digits follow). False when the text has no "_".
bool SplitNumberedName(std::string_view text, std::string* prefix, int* number);

// UTF-8 <-> UTF-16. Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Eight upper-case hexadecimal digits, most significant first.
std::string Hex8(uint32_t value);

}  // namespace plat
