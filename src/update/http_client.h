// A small synchronous HTTP client for the update service: one blocking request with a
// form-encoded body, answer bytes stored in the caller's buffer. A request that cannot be sent
// directly is tried once more through the proxy the user's environment names; a request that was
// never sent leaves "NO_LINK_SERVER" in the answer buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace update {

// Marker stored at the start of the answer buffer when nothing could be sent (14 bytes, no
// terminator).
inline constexpr char kNoLinkServer[] = "NO_LINK_SERVER";
inline constexpr size_t kNoLinkServerLength = sizeof(kNoLinkServer) - 1;

// Codes kept in the last-error field, numbered as the Windows HTTP service numbers them.
inline constexpr int32_t kErrorPathNotFound = 3;          // empty URL
inline constexpr int32_t kErrorNotEnoughMemory = 8;       // handle or header list not created
inline constexpr int32_t kErrorInvalidParameter = 87;     // method not GET/POST, bad buffers
inline constexpr int32_t kErrorTimeout = 12002;           // body not sent within the send time-out
inline constexpr int32_t kErrorConnectionError = 12030;   // connection lost while sending the body
inline constexpr int32_t kErrorProxyLookupFailed = 12180; // proxy configuration could not be read

// One record per process, reset before every request by its only caller.
struct HttpClientSettings {
  std::string userAgent;
  int32_t resolveTimeoutMs = 0;  // 0 or less: no limit
  int32_t connectTimeoutMs = 0;
  int32_t sendTimeoutMs = 0;
  int32_t receiveTimeoutMs = 0;
  int32_t lastError = 0;
};

// The process-wide settings record.
HttpClientSettings& HttpSettings();
// Agent "WinHTTP Client/1.0"; time-outs resolve 0 (no limit), connect 60000, send 30000,
// receive 30000 ms; last error 0.
void ResetSettings();
int32_t LastError();

// Wakes a running Request from another thread: its sockets are shut down and the transfer ends
// (a request not yet sent counts as never sent). Stays cancelled until Reset.
class HttpCancel {
 public:
  void Cancel();
  void Reset();
  bool IsCancelled() const;

  // Used by the request while it owns a socket.
  bool Attach(int fd);  // false (and the socket is not kept) when already cancelled
  void Detach(int fd);

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  std::vector<int> sockets_;
};

// Sends one request and stores the answer body in answer[0, answerCapacity).
// Time-outs: resolve and connect bound the connection set-up together; send bounds each stall
// while the body goes out, receive each stall while waiting for or reading the answer (checked
// about once a second while idle). Certificates are verified; redirects are not followed (a 3xx
// answer is read like any other).
// method: "GET" or "POST" in any letter case, sent upper case. url: a full http:// or https://
// address. body: sent as given after the headers (bodyLength may be 0).
// Returns the number of answer bytes stored; 0 when nothing was received (the buffer starts with
// "NO_LINK_SERVER" when the request was never sent); -1 when refused before any network activity.
// An answer longer than the capacity ends the transfer once the buffer is full.
int32_t Request(std::string_view method, std::string_view url, const void* body, size_t bodyLength,
                char* answer, size_t answerCapacity, HttpCancel* cancel = nullptr);

// The header block the request carries, as one text ("Content-Length: N", the content type, an
// empty line, then the accept line).
std::string RequestHeaderText(size_t bodyLength);
// The header lines of such a text as they go on the wire: split at line breaks, empty lines
// left out (an empty line would end the header section early).
std::vector<std::string> HeaderLines(std::string_view headerText);

}  // namespace update
