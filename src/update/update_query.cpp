/*
 * Asks the update service whether a newer version of one product exists. QueryBody forms the POST
 * body from the app key and installed version. QueryUpdate sends that body through Request into a
 * zeroed, fixed-size buffer. ParseUpdateAnswer then reads the JSON reply into an UpdateInfo,
 * comparing the server's version number with the local one. One flag chooses hexadecimal versions
 * (devices) or decimal versions (the application) for the body, the displayed texts and the parse
 * alike. LocalUpdateFile names where a downloaded file is kept.
 */
#include "update/update_query.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plat/debug_log.h"
#include "plat/file_util.h"
#include "plat/json_file.h"
#include "plat/paths.h"

namespace update {

namespace {

constexpr char kUpdateDataFolder[] = "UpdateData";

// Replaces invalid UTF-8 by U+FFFD so every text handed on is valid.
std::string CleanUtf8(std::string_view text) { return plat::Utf16ToUtf8(plat::Utf8ToUtf16(text)); }

// A text member of the answer. Numbers are taken as their decimal text; anything else (absent,
// arrays, objects, booleans) is treated as missing.
bool AnswerText(const Json::Value& root, const char* key, std::string* text) {
  const Json::Value& value = plat::JsonMember(root, key);
  if (value.isString()) {
    *text = CleanUtf8(value.asString());
    return true;
  }
  if (value.type() == Json::intValue) {
    *text = std::to_string(value.asInt64());
    return true;
  }
  if (value.type() == Json::uintValue) {
    *text = std::to_string(value.asUInt64());
    return true;
  }
  return false;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 is at least either base, so any other character ends a number.
  return 99;
}

std::string ChooseBaseUrl(std::string baseUrl) {
  if (baseUrl.empty()) {
    const char* fromEnvironment = std::getenv(kUpdateUrlVariable);
    // An explicit URL wins over the variable, and the variable over the default. A trailing '/' is
    // then added if missing.
    baseUrl = fromEnvironment && *fromEnvironment ? fromEnvironment : kDefaultUpdateBaseUrl;
  }
  if (baseUrl.back() != '/') baseUrl.push_back('/');
  return baseUrl;
}

}  // namespace

UpdateService::UpdateService(std::string baseUrl) : baseUrl_(ChooseBaseUrl(std::move(baseUrl))) {}

std::string QueryBody(std::string_view appKey, int32_t localVersion, bool hexVersions) {
  char version[32];
  // Example: key "K" with version 0x1a2 gives "app_key=K&version=1a2" followed by a zero byte when
  // hexVersions is set, and "&version=418" when it is not.
  std::snprintf(version, sizeof(version), hexVersions ? "&version=%x" : "&version=%d",
                localVersion);
  std::string body = "app_key=";
  body.append(appKey);
  body.append(version);
  body.push_back('\0');  // the terminator travels with the text
  return body;
}

std::string LocalVersionText(int32_t version, bool hexVersions) {
  char text[32];
  if (hexVersions) {
    // Hex output has at least four digits (0x12 gives "V0012"). A negative version prints as its
    // 32-bit pattern.
    std::snprintf(text, sizeof(text), "V%04x", static_cast<uint32_t>(version));
  } else {
    std::snprintf(text, sizeof(text), "V%d", version);
  }
  return text;
}

uint32_t ParseVersionNumber(std::string_view text, bool hexadecimal) {
  const int base = hexadecimal ? 16 : 10;
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  // A "0x" prefix is skipped only when a hex digit follows it, so "0x" alone reads as 0.
  if (hexadecimal && at + 2 < text.size() && text[at] == '0' &&
      (text[at + 1] == 'x' || text[at + 1] == 'X') && DigitValue(text[at + 2]) < base) {
    at += 2;
  }
  uint64_t value = 0;
  bool overflow = false;
  for (; at < text.size() && DigitValue(text[at]) < base; ++at) {
    value = value * base + DigitValue(text[at]);
    // Once the value passes UINT32_MAX it is pinned there. A long number therefore returns
    // UINT32_MAX rather than wrapping.
    if (value > UINT32_MAX) {
      overflow = true;
      value = UINT32_MAX;
    }
  }
  if (overflow) return UINT32_MAX;
  uint32_t result = static_cast<uint32_t>(value);
  // A leading '-' negates modulo 2^32, so "-1" gives UINT32_MAX.
  return negative ? 0u - result : result;
}

UpdateInfo ParseUpdateAnswer(std::string_view answer, int32_t result, int32_t localVersion,
                             bool hexVersions) {
  UpdateInfo info;
  // When nothing was received, the raw text becomes the name, for example "NO_LINK_SERVER". A JSON
  // reply replaces it only when it has its own "name".
  if (result == 0) info.name = CleanUtf8(answer);

  Json::Value root = plat::ParseJson(answer);
  // Any reply that is not a JSON object returns here, with only the name possibly set.
  if (!root.isObject()) return info;

  AnswerText(root, "path", &info.downloadAddress);
  AnswerText(root, "name", &info.name);
  AnswerText(root, "version_name", &info.serverVersionName);
  std::string serverVersion;
  if (AnswerText(root, "version", &serverVersion)) info.serverVersionText = "V" + serverVersion;
  // "device_id" may come too; it is not used.

  info.localVersionText = LocalVersionText(localVersion, hexVersions);
  // Decimal versions show the server's version name instead of "V" plus the version number.
  if (!hexVersions) info.serverVersionText = info.serverVersionName;

  // A missing version is parsed from empty text as 0. Against any local version of 0 or more, the
  // state is then kUpdateOk.
  int32_t serverNumber = static_cast<int32_t>(ParseVersionNumber(serverVersion, hexVersions));
  info.state = serverNumber > localVersion ? kNeedUpdate : kUpdateOk;
  return info;
}

UpdateInfo UpdateService::QueryUpdate(std::string_view appKey, int32_t localVersion,
                                      bool hexVersions, HttpCancel* cancel) const {
  std::string body = QueryBody(appKey, localVersion, hexVersions);
  std::vector<char> answer(kAnswerCapacity, '\0');
  ResetSettings();
  int32_t result = Request("POST", UpdatesUrl(), body.data(), body.size(), answer.data(),
                           answer.size(), cancel);
  plat::DebugLog("update query %s: %d\n", std::string(appKey).c_str(), result);
  // The answer may fill the whole buffer, so its text ends at the first zero byte or the end.
  std::string_view text(answer.data(), strnlen(answer.data(), answer.size()));
  // A refused request (-1) is treated as nothing received, so the buffer text becomes the name.
  return ParseUpdateAnswer(text, result < 0 ? 0 : result, localVersion, hexVersions);
}

std::string LocalUpdateFile(std::string_view name) {
  // Returns empty, and creates nothing, when plat::IsPlainFileName refuses the name.
  if (!plat::IsPlainFileName(name)) return {};
  const char* temp = std::getenv("TMPDIR");
  std::string folder = temp && *temp ? temp : "/tmp";
  if (folder.back() != '/') folder.push_back('/');
  folder += kUpdateDataFolder;
  plat::MakeFolders(folder);
  // Example: with TMPDIR unset, "Mouse" gives "/tmp/UpdateData/Mouse.exe".
  return folder + "/" + std::string(name) + ".exe";
}

}  // namespace update
