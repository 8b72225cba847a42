#include "update/http_client.h"

#include <curl/curl.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "plat/debug_log.h"
#include "update/proxy_lookup.h"

namespace update {

namespace {

constexpr char kUserAgent[] = "WinHTTP Client/1.0";
constexpr int32_t kDefaultConnectTimeoutMs = 60000;
constexpr int32_t kDefaultSendTimeoutMs = 30000;
constexpr int32_t kDefaultReceiveTimeoutMs = 30000;
// Limits of the URL parts the request accepts.
constexpr size_t kMaxHostLength = 260;
constexpr size_t kMaxPathLength = 1300;
// Connection set-up bound used when both resolve and connect time-outs are "no limit".
constexpr long kUnlimitedConnectMs = 0x7FFFFFFF;

using Clock = std::chrono::steady_clock;

HttpClientSettings g_settings = [] {
  HttpClientSettings settings;
  settings.userAgent = kUserAgent;
  settings.connectTimeoutMs = kDefaultConnectTimeoutMs;
  settings.sendTimeoutMs = kDefaultSendTimeoutMs;
  settings.receiveTimeoutMs = kDefaultReceiveTimeoutMs;
  return settings;
}();

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The state of one sending attempt, shared with the libcurl callbacks.
struct Transfer {
  const char* verb = nullptr;
  curl_off_t bodyLength = 0;
  char* answer = nullptr;
  size_t capacity = 0;
  size_t stored = 0;
  HttpCancel* cancel = nullptr;
  int32_t sendTimeoutMs = 0;
  int32_t receiveTimeoutMs = 0;

  bool sent = false;  // the request line and headers went out
  bool timedOut = false;
  curl_off_t uploaded = 0;
  curl_off_t downloaded = 0;
  Clock::time_point lastActivity = Clock::now();
};

size_t OnAnswerBytes(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t length = size * count;
  transfer->lastActivity = Clock::now();
  size_t room = transfer->capacity - transfer->stored;
  size_t kept = std::min(room, length);
  if (kept > 0) std::memcpy(transfer->answer + transfer->stored, data, kept);
  transfer->stored += kept;
  // A short count ends the transfer: the answer is never read past the caller's buffer.
  return kept == length ? length : 0;
}

size_t OnHeaderLine(char*, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  transfer->lastActivity = Clock::now();
  return size * count;
}

// Marks the request as sent once its own request line has gone out (a proxy's CONNECT does not
// count) and forwards libcurl's trace to the debug log.
int OnTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  if (type == CURLINFO_HEADER_OUT) {
    size_t verbLength = std::strlen(transfer->verb);
    if (size > verbLength && std::memcmp(data, transfer->verb, verbLength) == 0 &&
        data[verbLength] == ' ') {
      transfer->sent = true;
      transfer->lastActivity = Clock::now();
    }
  } else if (type == CURLINFO_TEXT && plat::DebugLogEnabled()) {
    plat::DebugLogText(std::string_view(data, size));
  }
  return 0;
}

bool Expired(Clock::time_point since, int32_t limitMs) {
  return limitMs > 0 && Clock::now() - since > std::chrono::milliseconds(limitMs);
}

// Called by libcurl several times a second while data moves and about once a second while idle.
int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto* transfer = static_cast<Transfer*>(user);
  if (transfer->cancel && transfer->cancel->IsCancelled()) return 1;
  if (uploaded != transfer->uploaded || downloaded != transfer->downloaded) {
    transfer->uploaded = uploaded;
    transfer->downloaded = downloaded;
    transfer->lastActivity = Clock::now();
  }
  if (!transfer->sent) return 0;  // connection set-up is bounded by the connect time-out
  bool sending = transfer->uploaded < transfer->bodyLength;
  int32_t limit = sending ? transfer->sendTimeoutMs : transfer->receiveTimeoutMs;
  if (Expired(transfer->lastActivity, limit)) {
    transfer->timedOut = true;
    return 1;
  }
  return 0;
}

curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* cancel = static_cast<HttpCancel*>(user);
  int fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd < 0) return CURL_SOCKET_BAD;
  if (cancel && !cancel->Attach(fd)) {
    close(fd);
    return CURL_SOCKET_BAD;
  }
  return fd;
}

int OnCloseSocket(void* user, curl_socket_t fd) {
  if (auto* cancel = static_cast<HttpCancel*>(user)) cancel->Detach(fd);
  return close(fd);
}

// The checks the URL must pass before anything is sent: an http or https address with a host
// and a path of bounded length.
bool UrlAcceptable(const std::string& url) {
  CURLU* parts = curl_url();
  if (!parts) return false;
  bool acceptable = false;
  if (curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    char* path = nullptr;
    char* query = nullptr;
    if (curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_PATH, &path, 0) == CURLUE_OK) {
      curl_url_get(parts, CURLUPART_QUERY, &query, 0);
      size_t pathLength = std::strlen(path) + (query ? std::strlen(query) + 1 : 0);
      acceptable = (strcasecmp(scheme, "http") == 0 || strcasecmp(scheme, "https") == 0) &&
                   host[0] != '\0' && std::strlen(host) <= kMaxHostLength &&
                   pathLength <= kMaxPathLength;
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(path);
    curl_free(query);
  }
  curl_url_cleanup(parts);
  return acceptable;
}

long ConnectTimeoutMs(const HttpClientSettings& settings) {
  // Name resolution and connection set-up share libcurl's one bound.
  if (settings.connectTimeoutMs <= 0) return kUnlimitedConnectMs;
  long total = settings.connectTimeoutMs;
  if (settings.resolveTimeoutMs > 0) total += settings.resolveTimeoutMs;
  return total;
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  bool Append(const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (!grown) return false;
    list = grown;
    return true;
  }
};

struct CurlHandle {
  CURL* curl = curl_easy_init();
  ~CurlHandle() {
    if (curl) curl_easy_cleanup(curl);
  }
};

void SetUpHandle(CURL* curl, const std::string& url, bool post, const void* body,
                 size_t bodyLength, const HttpClientSettings& settings, curl_slist* headers,
                 Transfer* transfer, HttpCancel* cancel) {
  static const char kEmptyBody[] = "";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, settings.userAgent.c_str());
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs(settings));
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // the first attempt goes direct
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (post || bodyLength > 0) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, bodyLength > 0 ? body : kEmptyBody);
    if (!post) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnAnswerBytes);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, transfer);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);  // the trace tells when the request went out
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, OnTrace);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, transfer);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, cancel);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, OnCloseSocket);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, cancel);
}

// One sending attempt with the handle as set up; the answer bytes land in the transfer.
CURLcode Perform(CURL* curl, Transfer* transfer) {
  transfer->sent = false;
  transfer->timedOut = false;
  transfer->stored = 0;
  transfer->uploaded = 0;
  transfer->downloaded = 0;
  transfer->lastActivity = Clock::now();
  CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &transfer->uploaded);
  long status = 0;  // not evaluated: an error page is read like any other answer
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  plat::DebugLog("http: result %d (%s), sent %d, status %ld, %zu bytes\n", static_cast<int>(code),
                 curl_easy_strerror(code), transfer->sent ? 1 : 0, status, transfer->stored);
  return code;
}

// The one further attempt through the user's proxy. True when the request went out.
bool SendThroughProxy(CURL* curl, const std::string& url, Transfer* transfer, HttpCancel* cancel) {
  if (cancel && cancel->IsCancelled()) return false;
  ProxyLookup lookup = FindProxyForUrl(url);
  if (lookup.failed) g_settings.lastError = kErrorProxyLookupFailed;
  if (lookup.proxy.empty()) return false;
  curl_easy_setopt(curl, CURLOPT_PROXY, lookup.proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");  // the look-up already applied the exclusions
  Perform(curl, transfer);
  return transfer->sent;
}

}  // namespace

void HttpCancel::Cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelled_ = true;
  for (int fd : sockets_) shutdown(fd, SHUT_RDWR);
}

void HttpCancel::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelled_ = false;
}

bool HttpCancel::IsCancelled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cancelled_;
}

bool HttpCancel::Attach(int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cancelled_) return false;
  sockets_.push_back(fd);
  return true;
}

void HttpCancel::Detach(int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), fd), sockets_.end());
}

HttpClientSettings& HttpSettings() { return g_settings; }

void ResetSettings() {
  g_settings.userAgent = kUserAgent;
  g_settings.resolveTimeoutMs = 0;
  g_settings.connectTimeoutMs = kDefaultConnectTimeoutMs;
  g_settings.sendTimeoutMs = kDefaultSendTimeoutMs;
  g_settings.receiveTimeoutMs = kDefaultReceiveTimeoutMs;
  g_settings.lastError = 0;
}

int32_t LastError() { return g_settings.lastError; }

std::string RequestHeaderText(size_t bodyLength) {
  return "Content-Length: " + std::to_string(bodyLength) +
         "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "\r\nAccept:application/prs.Vorna.v1+json\r\n";
}

std::vector<std::string> HeaderLines(std::string_view headerText) {
  std::vector<std::string> lines;
  while (!headerText.empty()) {
    size_t end = headerText.find("\r\n");
    std::string_view line = headerText.substr(0, end);
    if (!line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    headerText.remove_prefix(end + 2);
  }
  return lines;
}

int32_t Request(std::string_view method, std::string_view url, const void* body, size_t bodyLength,
                char* answer, size_t answerCapacity, HttpCancel* cancel) {
  if (url.empty()) {
    g_settings.lastError = kErrorPathNotFound;
    return -1;
  }
  bool post = method.size() == 4 && strncasecmp(method.data(), "POST", 4) == 0;
  bool get = method.size() == 3 && strncasecmp(method.data(), "GET", 3) == 0;
  if ((!post && !get) || (!answer && answerCapacity > 0) || (!body && bodyLength > 0)) {
    g_settings.lastError = kErrorInvalidParameter;
    return -1;
  }
  InitCurlOnce();
  CurlHandle handle;
  if (!handle.curl) {
    g_settings.lastError = kErrorNotEnoughMemory;
    return -1;
  }

  std::string address(url);
  Transfer transfer;
  transfer.verb = post ? "POST" : "GET";
  transfer.bodyLength = static_cast<curl_off_t>(bodyLength);
  transfer.answer = answer;
  transfer.capacity = answerCapacity;
  transfer.cancel = cancel;
  transfer.sendTimeoutMs = g_settings.sendTimeoutMs;
  transfer.receiveTimeoutMs = g_settings.receiveTimeoutMs;

  bool sent = false;
  if (UrlAcceptable(address)) {
    // Each line of the header text becomes one header. The text's empty line is not sent: on the
    // wire it would end the header section and push the accept line into the body. The Windows
    // client's header call takes the text line by line, so its requests never carried it either.
    HeaderList headers;
    bool headersMade = true;
    for (const std::string& line : HeaderLines(RequestHeaderText(bodyLength))) {
      headersMade = headers.Append(line) && headersMade;
    }
    // libcurl would otherwise ask for "100 Continue" before larger bodies.
    headersMade = headers.Append("Expect:") && headersMade;
    if (!headersMade) g_settings.lastError = kErrorNotEnoughMemory;

    SetUpHandle(handle.curl, address, post, body, bodyLength, g_settings, headers.list, &transfer,
                cancel);
    Perform(handle.curl, &transfer);
    sent = transfer.sent || SendThroughProxy(handle.curl, address, &transfer, cancel);
    if (sent && transfer.uploaded < transfer.bodyLength) {
      g_settings.lastError = transfer.timedOut ? kErrorTimeout : kErrorConnectionError;
    }
  }

  if (!sent) {
    if (answerCapacity > 0) {
      std::memcpy(answer, kNoLinkServer, std::min(kNoLinkServerLength, answerCapacity));
    }
    return 0;
  }
  return static_cast<int32_t>(std::min<size_t>(transfer.stored, INT32_MAX));
}

}  // namespace update
