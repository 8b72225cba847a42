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
// Type-safe reads of untrusted documents. The JSON library's own accessors abort (throw) on a
// value of the wrong type; these give the fallback instead. Numbers convert between integer and
// floating forms when they fit; booleans read as 0/1.
int JsonInt(const Json::Value& value, int fallback = 0);
uint32_t JsonUInt(const Json::Value& value, uint32_t fallback = 0);
bool JsonBool(const Json::Value& value, bool fallback = false);
double JsonDouble(const Json::Value& value, double fallback = 0.0);
std::string JsonString(const Json::Value& value, const std::string& fallback = {});
// A number from outside (a request, a file) read into [min, max] without undefined behaviour:
// every conversion saturates, so 3000000000 for an int field or 1e300 for a time-out is a clear
// kOutOfRange, never an overflowing cast. Booleans and other types are kNotANumber; with
// wholeOnly, 2.5 is kNotWhole (2.0 is whole). A fraction is truncated toward zero otherwise.
enum class JsonNumber { kOk, kNotANumber, kNotWhole, kOutOfRange };
JsonNumber JsonBoundedNumber(const Json::Value& value, int64_t min, int64_t max, bool wholeOnly,
                             int64_t* out);
// The double saturated to the int64 range (NaN gives 0).
int64_t SaturatingInt64(double value);
// Member of an object / element of an array, or a null value when the container has another type
// or lacks it (operator[] on a non-object or non-array value throws, and on a const object it
// never creates members).
const Json::Value& JsonMember(const Json::Value& object, const char* key);
const Json::Value& JsonElement(const Json::Value& array, Json::ArrayIndex index);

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
