/*
 * Tests Request, the update query's HTTP call, against a local test server. The verb is
 * upper-cased and checked, the header lines and body go out exactly as given, and the answer is
 * copied into a caller buffer of fixed size. A request that never goes out writes the
 * NO_LINK_SERVER marker and returns 0; one that was sent returns the bytes read, even after a
 * time-out. The fixture runs with no proxy configured unless a test sets one, and a failed direct
 * attempt is tried once more through that proxy.
 */
#include "update/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "update/test_http_server.h"

namespace update {
namespace {

using update_test::ClosedPort;
using update_test::NoProxyVariables;
using update_test::ReceivedRequest;
using update_test::ScopedEnv;
using update_test::TestHttpServer;

// Size of the answer buffer the update query passes; the cut-off test uses it as the limit.
constexpr size_t kCapacity = 102400;

// A handler that answers every request with the same status and body.
TestHttpServer::Handler Answer(int status, std::string body) {
  return [status, body](const ReceivedRequest&) { return TestHttpServer::Response(status, body); };
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettings(); }

  // Sends and keeps the answer buffer (zero-filled before the call, as the update query does).
  int32_t Send(std::string_view method, const std::string& url, std::string_view body,
               HttpCancel* cancel = nullptr) {
    // Zero-filling lets tests check that nothing is written past the returned count.
    answer_.assign(kCapacity, '\0');
    return Request(method, url, body.data(), body.size(), answer_.data(), answer_.size(), cancel);
  }
  std::string AnswerText(int32_t count) const { return std::string(answer_.data(), count); }
  bool AnswerUntouchedFrom(size_t from) const {
    for (size_t i = from; i < answer_.size(); ++i) {
      if (answer_[i] != '\0') return false;
    }
    return true;
  }

  NoProxyVariables noProxy_;
  std::vector<char> answer_;
};

TEST_F(HttpClientTest, SendsCanonicalVerbTheHeaderLinesAndTheBodyAsGiven) {
  struct Case {
    const char* method;
    std::string body;
    const char* requestLine;
  };
  const Case cases[] = {
      {"post", std::string("app_key=PELKA_0&version=64\0", 27), "POST /api/updates HTTP/1.1\r\n"},
      {"POST", "", "POST /api/updates HTTP/1.1\r\n"},
      {"gEt", "", "GET /api/updates HTTP/1.1\r\n"},
      {"GET", "a=1", "GET /api/updates HTTP/1.1\r\n"},
      // A body past libcurl's own "100 Continue" threshold goes out the same way.
      {"POST", std::string(2 * 1024 * 1024, 'b'), "POST /api/updates HTTP/1.1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " with " + std::to_string(c.body.size()) + " bytes");
    // A fresh server for each case, so Requests holds only this case's request.
    TestHttpServer server(Answer(200, R"({"name":"x"})"));
    // The return value is the count of answer bytes copied, 12 for this JSON body.
    ASSERT_EQ(Send(c.method, server.Url("/api/updates"), c.body), 12);
    EXPECT_EQ(AnswerText(12), R"({"name":"x"})");
    EXPECT_TRUE(AnswerUntouchedFrom(12));
    EXPECT_EQ(LastError(), 0);

    std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& head = requests[0].head;
    // rfind at position 0 checks that the head starts with the request line, which shows the verb
    // was upper-cased.
    EXPECT_EQ(head.rfind(c.requestLine, 0), 0u) << head;
    // The three lines in this order, and the empty line between the content type and the accept
    // line not sent (it would end the header section there).
    std::string lines = "\r\nContent-Length: " + std::to_string(c.body.size()) +
                        "\r\nContent-Type: application/x-www-form-urlencoded"
                        "\r\nAccept:application/prs.Vorna.v1+json\r\n";
    EXPECT_NE(head.find(lines), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nUser-Agent: WinHTTP Client/1.0\r\n"), std::string::npos) << head;
    // The only blank line is the one that ends the header, in the last four bytes of the head.
    EXPECT_EQ(head.find("\r\n\r\n"), head.size() - 4) << head;
    for (const char* absent : {"Expect:", "Transfer-Encoding:", "Accept: */*", "Accept-Encoding"}) {
      EXPECT_EQ(head.find(absent), std::string::npos) << absent << " in " << head;
    }
    // Compared as std::string so an embedded NUL, as in the first case's 27-byte body, is checked
    // too.
    EXPECT_TRUE(requests[0].body == c.body);
  }
}

// RequestHeaderText keeps a blank line between content type and accept, and HeaderLines drops it
// when splitting, which is why the wire header has none there.
TEST_F(HttpClientTest, HeaderTextKeepsItsEmptyLineButTheWireLinesDoNot) {
  EXPECT_EQ(RequestHeaderText(27),
            "Content-Length: 27\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "\r\nAccept:application/prs.Vorna.v1+json\r\n");
  EXPECT_EQ(HeaderLines(RequestHeaderText(0)),
            (std::vector<std::string>{"Content-Length: 0",
                                      "Content-Type: application/x-www-form-urlencoded",
                                      "Accept:application/prs.Vorna.v1+json"}));
}

TEST_F(HttpClientTest, RefusesBadCallsBeforeAnyNetworkActivity) {
  TestHttpServer server(Answer(200, "{}"));
  struct Case {
    const char* method;
    std::string url;
    int32_t error;
  };
  const Case cases[] = {
      {"PUT", server.Url("/api/updates"), kErrorInvalidParameter},
      {"GETS", server.Url("/api/updates"), kErrorInvalidParameter},
      {"", server.Url("/api/updates"), kErrorInvalidParameter},
      {"POST", "", kErrorPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.url);
    ResetSettings();
    std::vector<char> answer(64, 'x');
    // Refused calls return -1 and leave all 64 'x' bytes in place; bad verbs give
    // kErrorInvalidParameter and an empty URL gives kErrorPathNotFound.
    EXPECT_EQ(Request(c.method, c.url, "a", 1, answer.data(), answer.size()), -1);
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(std::string(answer.data(), answer.size()), std::string(64, 'x'));
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpClientTest, AnswerIsCutAtTheCapacityAndTheCallReturnsNormally) {
  // Sizes at, one past and far past the capacity all return exactly kCapacity with the body's
  // first kCapacity bytes.
  for (size_t size : {kCapacity, kCapacity + 1, size_t{300000}}) {
    SCOPED_TRACE(size);
    std::string body(size, '\0');
    // A repeating a-to-z pattern makes a shifted or cut copy show in the comparison.
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
    TestHttpServer server(Answer(200, body));
    ASSERT_EQ(Send("POST", server.Url("/api/updates"), "x"), static_cast<int32_t>(kCapacity));
    EXPECT_TRUE(std::equal(answer_.begin(), answer_.end(), body.begin()));
  }
}

TEST_F(HttpClientTest, ErrorStatusAnswerIsReadLikeAnyOther) {
  TestHttpServer server(Answer(404, "no such product"));
  // A 404 is not an error to the caller: its 15-byte body is returned as a 200's would be.
  ASSERT_EQ(Send("POST", server.Url("/api/updates"), "x"), 15);
  EXPECT_EQ(AnswerText(15), "no such product");
}

TEST_F(HttpClientTest, RequestNeverSentLeavesTheMarker) {
  ClosedPort closed;
  TestHttpServer plain(Answer(200, "{}"));
  // Each fails before a request is written: a closed port, schemes other than http and https, a
  // malformed URL, an over-long host or path, and a TLS handshake with a plain server.
  const std::string urls[] = {
      "http://127.0.0.1:" + std::to_string(closed.Port()) + "/api/updates",
      "ftp://127.0.0.1/api/updates",
      "file:///etc/passwd",
      "not a url",
      "http://" + std::string(300, 'h') + "/api/",
      "http://127.0.0.1/" + std::string(1400, 'p'),
      // TLS to a server that speaks plain HTTP: the handshake fails, nothing is sent.
      "https://127.0.0.1:" + std::to_string(plain.Port()) + "/api/updates",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url.substr(0, 80));
    ResetSettings();
    EXPECT_EQ(Send("POST", url, "x"), 0);
    // The marker fills kNoLinkServerLength bytes, the rest stays zero and the call returns 0.
    EXPECT_EQ(AnswerText(kNoLinkServerLength), "NO_LINK_SERVER");
    EXPECT_TRUE(AnswerUntouchedFrom(kNoLinkServerLength));
    EXPECT_EQ(LastError(), 0);  // no proxy configured: nothing was looked up
  }
  EXPECT_TRUE(plain.Requests().empty());
}

TEST_F(HttpClientTest, MarkerIsCutToASmallBuffer) {
  ClosedPort closed;
  char small[4] = {0, 0, 0, 0};
  std::string url = "http://127.0.0.1:" + std::to_string(closed.Port()) + "/";
  // With a 4-byte buffer only the first four marker bytes are written, with no terminator.
  EXPECT_EQ(Request("GET", url, nullptr, 0, small, 4), 0);
  EXPECT_EQ(std::string(small, 4), "NO_L");
}

TEST_F(HttpClientTest, ServerThatNeverAnswersEndsAtTheReceiveTimeout) {
  TestHttpServer server([](const ReceivedRequest&) { return std::nullopt; });
  HttpSettings().receiveTimeoutMs = 300;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Send("POST", server.Url("/api/updates"), "app_key=x"), 0);
  auto elapsed = std::chrono::steady_clock::now() - start;
  // The call waits at least the 300 ms receive time-out but returns well before 5 s.
  EXPECT_GE(elapsed, std::chrono::milliseconds(300));
  EXPECT_LT(elapsed, std::chrono::seconds(5));
  EXPECT_TRUE(AnswerUntouchedFrom(0));  // sent, so no marker
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpClientTest, StalledAnswerKeepsWhatArrived) {
  TestHttpServer server([](const ReceivedRequest&) -> std::optional<std::string> {
    // Promises more than it sends, then the server holds the connection: the answer stops at
    // the receive time-out with the bytes read so far.
    return "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial";
  });
  HttpSettings().receiveTimeoutMs = 300;
  // 7 is the length of "partial", the bytes that arrived before the stall.
  EXPECT_EQ(Send("POST", server.Url("/api/updates"), "x"), 7);
  EXPECT_EQ(AnswerText(7), "partial");
}

TEST_F(HttpClientTest, CancelWakesARequestWaitingForItsAnswer) {
  TestHttpServer server([](const ReceivedRequest&) { return std::nullopt; });
  HttpCancel cancel;
  std::thread canceller([&] {
    // The cancel comes 200 ms in, while the request waits on a server that never answers.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel.Cancel();
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Send("POST", server.Url("/api/updates"), "x", &cancel), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  canceller.join();

  // A cancelled token refuses to connect at all.
  EXPECT_EQ(Send("POST", server.Url("/api/updates"), "x", &cancel), 0);
  EXPECT_EQ(AnswerText(kNoLinkServerLength), "NO_LINK_SERVER");
  // Still one request on the server: the second call never connected.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpClientTest, FailedDirectAttemptIsSentOnceMoreThroughTheProxy) {
  ClosedPort closed;
  TestHttpServer proxy(Answer(200, R"({"via":"proxy"})"));
  std::string proxyAddress = "http://127.0.0.1:" + std::to_string(proxy.Port());
  ScopedEnv httpProxy("http_proxy", proxyAddress.c_str());
  std::string target = "http://127.0.0.1:" + std::to_string(closed.Port()) + "/api/updates";

  // The direct connection to the closed port fails, so the same request is repeated through
  // http_proxy, and the proxy's 15-byte answer is what the caller gets.
  ASSERT_EQ(Send("post", target, "x"), 15);
  EXPECT_EQ(AnswerText(15), R"({"via":"proxy"})");
  std::vector<ReceivedRequest> requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Through a proxy the request line carries the full target URL, and the lower-case verb goes out
  // upper-cased.
  EXPECT_EQ(requests[0].head.rfind("POST " + target + " HTTP/1.1\r\n", 0), 0u) << requests[0].head;
  EXPECT_EQ(requests[0].body, "x");

  // A host the exclusion list names is not sent through the proxy.
  ScopedEnv noProxy("no_proxy", "localhost,127.0.0.1");
  EXPECT_EQ(Send("POST", target, "x"), 0);
  EXPECT_EQ(AnswerText(kNoLinkServerLength), "NO_LINK_SERVER");
  EXPECT_EQ(proxy.Requests().size(), 1u);
}

}  // namespace
}  // namespace update
