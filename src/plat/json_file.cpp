/*
 * JSON reading, writing and typed access, plus small text helpers. ParseJson first scans nesting
 * depth itself, then hands the text to the JSON library's reader with comments allowed;
 * ReadJsonFile reads the file through ReadWholeFile and parses it the same way. The Json*
 * accessors give a fallback where the library would throw, and WriteJsonFile writes StyledJson
 * text through WriteFileAtomic. The rest handles timestamps, file names, numbered names,
 * UTF-8/UTF-16 conversion and hex digits.
 */
#include "plat/json_file.h"

#include <json/reader.h>
#include <json/writer.h>
#include <sys/time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "plat/debug_log.h"
#include "plat/file_util.h"

namespace plat {

namespace {

// Deepest nesting of arrays and objects accepted. The JSON library would report deeper nesting
// by throwing, so it is refused here before the library sees it.
constexpr int kMaxJsonDepth = 200;

// Counts brackets outside strings and comments, so text nested 201 deep is refused as soon as its
// 201st opener is seen; closers only decrement.
bool NestingWithinLimit(std::string_view text) {
  int depth = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    char c = text[i];
    if (c == '"') {  // skip a string, honouring escapes
      for (++i; i < n && text[i] != '"'; ++i) {
        // A backslash skips the next character, so an escaped quote does not end the string.
        if (text[i] == '\\') ++i;
      }
      ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {  // line comment
      while (i < n && text[i] != '\n' && text[i] != '\r') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {  // block comment
      size_t close = text.find("*/", i + 2);
      i = close == std::string_view::npos ? n : close + 2;
    } else {
      if (c == '[' || c == '{') {
        if (++depth > kMaxJsonDepth) return false;
      } else if (c == ']' || c == '}') {
        --depth;
      }
      ++i;
    }
  }
  return true;
}

}  // namespace

Json::Value ParseJson(std::string_view text) {
  if (!NestingWithinLimit(text)) return {};
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["collectComments"] = true;
  // The library's own limit sits 50 above the pre-scan's, leaving headroom over what
  // NestingWithinLimit already let through; parse errors give null and their message is not used.
  builder["stackLimit"] = kMaxJsonDepth + 50;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return {};
  return root;
}

Json::Value ReadJsonFile(const std::string& path, size_t maxBytes) {
  std::optional<std::string> content = ReadWholeFile(path, maxBytes);
  if (!content) {
    DebugLog("readjsonFile 错误吗：：%d\n", LastReadError());
    return {};
  }
  // An empty file is logged by its path and gives null without parsing.
  if (content->empty()) {
    DebugLog("%s\n", path.c_str());
    return {};
  }
  return ParseJson(*content);
}

int JsonInt(const Json::Value& value, int fallback) {
  if (value.isInt()) return value.asInt();
  if (value.isUInt()) return static_cast<int>(value.asUInt());
  if (value.isDouble()) {
    double d = value.asDouble();
    // Doubles in int range truncate toward zero: 2.9 gives 2, -2.9 gives -2, and 3e9 gives the
    // fallback.
    if (d >= -2147483648.0 && d <= 2147483647.0) return static_cast<int>(d);
    return fallback;
  }
  if (value.isBool()) return value.asBool() ? 1 : 0;
  return fallback;
}

uint32_t JsonUInt(const Json::Value& value, uint32_t fallback) {
  if (value.isUInt()) return value.asUInt();
  if (value.isInt()) return static_cast<uint32_t>(value.asInt());
  if (value.isDouble()) {
    double d = value.asDouble();
    // Only 0 to 4294967295 converts; -1.5 or 5e9 gives the fallback.
    if (d >= 0.0 && d <= 4294967295.0) return static_cast<uint32_t>(d);
    return fallback;
  }
  if (value.isBool()) return value.asBool() ? 1u : 0u;
  return fallback;
}

bool JsonBool(const Json::Value& value, bool fallback) {
  if (value.isBool()) return value.asBool();
  // Numbers go through JsonInt with fallback 0, so 0.4 reads false, 2 reads true and 3e10 reads
  // false.
  if (value.isNumeric()) return JsonInt(value, 0) != 0;
  return fallback;
}

double JsonDouble(const Json::Value& value, double fallback) {
  return value.isNumeric() ? value.asDouble() : fallback;
}

std::string JsonString(const Json::Value& value, const std::string& fallback) {
  return value.isString() ? value.asString() : fallback;
}

int64_t SaturatingInt64(double value) {
  // 2^63 is exactly representable; every double below it converts without overflow.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // NaN fails every comparison, so it is caught first; -2^63 itself falls through and converts
  // exactly to INT64_MIN.
  if (std::isnan(value)) return 0;
  if (value >= kTwoTo63) return INT64_MAX;
  if (value < -kTwoTo63) return INT64_MIN;
  return static_cast<int64_t>(value);
}

JsonNumber JsonBoundedNumber(const Json::Value& value, int64_t min, int64_t max, bool wholeOnly,
                             int64_t* out) {
  if (!value.isNumeric() || value.isBool()) return JsonNumber::kNotANumber;
  int64_t number = 0;
  if (value.isInt64()) {
    number = value.asInt64();
  } else if (value.isUInt64()) {
    return JsonNumber::kOutOfRange;  // above every int64
  } else {
    const double d = value.asDouble();
    if (!std::isfinite(d)) return JsonNumber::kOutOfRange;
    // Checked before saturating: with wholeOnly, 2.5 is kNotWhole even when min and max would
    // admit 2.
    if (wholeOnly && std::trunc(d) != d) return JsonNumber::kNotWhole;
    number = SaturatingInt64(d);
    // Saturated values at the ends stand for anything beyond them.
    if (number == INT64_MAX || number == INT64_MIN) return JsonNumber::kOutOfRange;
  }
  // Example: 3000000000 with min 0 and max 2147483647 ends here as kOutOfRange; on every result
  // but kOk, *out is left unchanged.
  if (number < min || number > max) return JsonNumber::kOutOfRange;
  *out = number;
  return JsonNumber::kOk;
}

const Json::Value& JsonMember(const Json::Value& object, const char* key) {
  // A static null lets callers keep the returned reference after the call and chain lookups such
  // as JsonMember(JsonMember(doc, "a"), "b").
  static const Json::Value kNull;
  if (!object.isObject()) return kNull;
  const Json::Value* found = object.find(key, key + std::strlen(key));
  return found ? *found : kNull;
}

const Json::Value& JsonElement(const Json::Value& array, Json::ArrayIndex index) {
  static const Json::Value kNull;
  if (!array.isArray() || index >= array.size()) return kNull;
  return array[index];
}

std::string StyledJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  // Tab indentation, and emitUTF8 keeps non-ASCII text as raw UTF-8 rather than escapes; the
  // appended newline ends the file with a line break.
  builder["indentation"] = "\t";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value) + "\n";
}

bool WriteJsonFile(const Json::Value& value, const std::string& path) {
  return WriteFileAtomic(path, StyledJson(value));
}

std::string TimestampName() {
  timeval now;
  gettimeofday(&now, nullptr);
  tm local;
  localtime_r(&now.tv_sec, &local);
  char text[64];
  // The year and month are adjusted from tm's 1900-based year and 0-based month; the last field is
  // tv_usec / 1000, so 0 to 999 milliseconds.
  snprintf(text, sizeof text, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900,
           local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
           static_cast<int>(now.tv_usec / 1000));
  return text;
}

std::string BaseName(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
  return std::string(name);
}

bool SplitNumberedName(std::string_view text, std::string* prefix, int* number) {
  size_t underscore = text.find_last_of('_');
  if (underscore == std::string_view::npos) return false;
  // The prefix keeps the underscore: "profile_12" splits into "profile_" and 12.
  if (prefix) *prefix = std::string(text.substr(0, underscore + 1));
  // Decimal digits after the "_", as a C library conversion would read them.
  long value = 0;
  size_t i = underscore + 1;
  bool negative = i < text.size() && text[i] == '-';
  if (negative || (i < text.size() && text[i] == '+')) ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamped at every step so the sum never grows past int range: "x_99999999999" gives
    // 2147483647, and with a minus sign it gives -2147483647.
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  // With no digits after the underscore or sign, value stays 0, so "x_" and "x_abc" both give 0
  // and still return true.
  if (number) *number = static_cast<int>(negative ? -value : value);
  return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < text.size()) {
    unsigned char lead = byte(i);
    char32_t cp;
    size_t extra;
    // The lead byte fixes the sequence length and its payload bits; a continuation byte
    // (10xxxxxx), or 0xF8 and above, used as a lead becomes one U+FFFD.
    if (lead < 0x80) {
      cp = lead;
      extra = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F;
      extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F;
      extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07;
      extra = 3;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool valid = true;
    size_t k = 1;  // bytes of this sequence looked at so far
    for (; k <= extra; ++k) {
      if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      // Six payload bits per continuation byte: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
      cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms (C0 80 decodes to 0, which is below 0x80), values past U+10FFFF and encoded
    // surrogates all become U+FFFD.
    if (!valid || cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // A complete but rejected sequence is skipped whole. A broken one is skipped only up to the
      // bad byte, which is then read again as a new lead, so E2 82 41 gives U+FFFD then 'A'.
      i += valid ? extra + 1 : k;
      continue;
    }
    if (cp >= 0x10000) {
      // Split into a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD800 + 0x3D =
      // 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // A high surrogate followed by a low one joins into one code point; either kind alone
      // becomes U+FFFD.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // unpaired surrogate
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string Hex8(uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  // The lowest nibble fills the last digit first, so 0x1A gives "0000001A".
  for (int i = 7; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 15];
  return text;
}

}  // namespace plat
