// A small client of the automation socket for tests: one request line out, one answer line in.
#pragma once

#include <json/value.h>

#include <string>

namespace uitest {

class AutomationClient {
 public:
  AutomationClient() = default;
  ~AutomationClient();
  AutomationClient(const AutomationClient&) = delete;
  AutomationClient& operator=(const AutomationClient&) = delete;

  bool Connect(const std::string& path);
  void Close();
  bool SendLine(const std::string& line);
  // The next answer line, or empty after timeoutMs or when the server closed the stream.
  std::string ReadLine(int timeoutMs = 5000);
  // True once a read found the stream closed by the server.
  bool ClosedByServer() const { return closedByServer_; }
  // Sends the request and parses its answer (null on no answer).
  Json::Value Call(const Json::Value& request, int timeoutMs = 5000);
  Json::Value Call(const std::string& requestText, int timeoutMs = 5000);
  Json::Value Call(const char* requestText, int timeoutMs = 5000) { return Call(std::string(requestText), timeoutMs); }

 private:
  int fd_ = -1;
  std::string buffer_;
  bool closedByServer_ = false;
};

}  // namespace uitest
