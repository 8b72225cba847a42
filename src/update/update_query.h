// The version query to the update service: one form-encoded POST per product, its JSON answer
// turned into the content of one update-list row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "update/http_client.h"

namespace update {

// States of an update-list row. A query yields kNeedUpdate or kUpdateOk; the others belong to the
// download steps.
enum UpdateState : int32_t {
  kLessUpdate = 0,
  kNeedUpdate = 1,
  kNeedUpdateAgain = 2,
  kDownloadWait = 3,
  kDownloading = 4,
  kDownloadOk = 5,
  kUpdating = 6,
  kUpdateOk = 7,
  kUpdateFail = 8,
};

struct UpdateInfo {
  int32_t state = kUpdateOk;
  std::string name;               // also carries "NO_LINK_SERVER" when the service was unreachable
  std::string localVersionText;   // the installed version as shown
  std::string serverVersionName;  // "version_name" of the answer
  std::string serverVersionText;  // the newest version as shown
  std::string downloadAddress;    // "path" of the answer
  std::string localFile;          // where a download would be stored
  int32_t rowIndex = 0;
};

// Size of the answer buffer of one query.
inline constexpr size_t kAnswerCapacity = 102400;

inline constexpr char kDefaultUpdateBaseUrl[] = "https://update.pelka-device.example/api/";
// Environment variable that replaces the default base address.
inline constexpr char kUpdateUrlVariable[] = "PELKA_UPDATE_URL";

class UpdateService {
 public:
  // baseUrl: the service's address ending in "/api/"; empty takes $PELKA_UPDATE_URL, else the
  // default. A missing final "/" is added.
  explicit UpdateService(std::string baseUrl = {});

  const std::string& BaseUrl() const { return baseUrl_; }
  // The address the query is posted to: the base address followed by "updates".
  std::string UpdatesUrl() const { return baseUrl_ + "updates"; }

  // Asks for the newest version of the product named by appKey. Resets the HTTP client's settings
  // first. A cancelled or unreachable query gives the name "NO_LINK_SERVER"; an answer that is
  // not a JSON object gives an empty name.
  UpdateInfo QueryUpdate(std::string_view appKey, int32_t localVersion, bool hexVersions,
                         HttpCancel* cancel = nullptr) const;

 private:
  std::string baseUrl_;
};

// "app_key=KEY&version=V" (V lower-case hexadecimal when hexVersions, else decimal) followed by
// one zero byte, which is sent as part of the body.
std::string QueryBody(std::string_view appKey, int32_t localVersion, bool hexVersions);

// The answer handling of a query: `answer` is the buffer's text (up to its first zero byte),
// `result` what the request returned.
UpdateInfo ParseUpdateAnswer(std::string_view answer, int32_t result, int32_t localVersion,
                             bool hexVersions);

// "V" and the version as four or more lower-case hexadecimal digits, or "V" and the decimal number.
std::string LocalVersionText(int32_t version, bool hexVersions);
// A version text read as an unsigned 32-bit number in base 16 or 10: leading blanks and a sign
// allowed, "0x" allowed in base 16, digits up to the first character that does not fit,
// 0xFFFFFFFF when too large.
uint32_t ParseVersionNumber(std::string_view text, bool hexadecimal);

// The temporary folder's "UpdateData" subfolder (created when missing) and name + ".exe"; empty
// when the name cannot be a file name.
std::string LocalUpdateFile(std::string_view name);

}  // namespace update
