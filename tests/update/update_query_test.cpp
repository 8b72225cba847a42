/*
 * Tests the update query path piece by piece. It covers the entry table and the app keys built
 * from it, version numbers and texts, the form body, and parsing the service's JSON answer into an
 * UpdateInfo. It also covers how the service address is chosen and how a local file name is
 * formed. The fixture tests then run a real QueryUpdate against TestHttpServer or a refusing
 * ClosedPort. Proxy variables are cleared there, so requests go straight to loopback.
 */
#include "update/update_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/test_http_server.h"
#include "plat/paths.h"
#include "update/update_entry.h"

namespace update {
namespace {

using update_test::ClosedPort;
using update_test::NoProxyVariables;
using update_test::ReceivedRequest;
using update_test::ScopedEnv;
using update_test::TestHttpServer;

TEST(UpdateEntryTest, TableAndAppKeys) {
  auto entries = UpdateEntryTable();
  // Expected kinds of the table's entries in order; with every version still zero, each key is the
  // literal "NULL".
  const int32_t kinds[] = {1, 1, 2, 0};
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].kind, kinds[i]);
    EXPECT_EQ(entries[i].version, 0);
    EXPECT_EQ(BuildAppKey(entries[i]), "NULL");
    EXPECT_FALSE(entries[i].name.empty());
  }
  EXPECT_EQ(entries[kApplicationEntry].versionName, "V1.0.0.0");

  // Once a version is set, the key is built from the entry; these cases pin the exact text for two
  // firmware entries and the application entry.
  entries[0].version = 0x0102;
  EXPECT_EQ(BuildAppKey(entries[0]), "PELKA_1_RT519XN_mouse_1");
  entries[2].version = 7;
  EXPECT_EQ(BuildAppKey(entries[2]), "PELKA_2_RT519XN_mousepad_3");
  entries[kApplicationEntry].version = 100;
  EXPECT_EQ(BuildAppKey(entries[kApplicationEntry]), "PELKA_0_RT519XN_app_0");
}

TEST(UpdateEntryTest, InstalledVersionTextToNumber) {
  // The expected numbers join the digits and skip dots. A leading space is tolerated, and reading
  // stops at the first other character ("1.2b7" gives 12). No digits give 0, and overflow clamps
  // to INT32_MAX.
  const std::pair<const char*, int32_t> cases[] = {
      {"1.0.2", 102}, {"1.0.0.0", 1000}, {"2.10.3", 2103}, {"", 0},         {"abc", 0},
      {"1.2b7", 12},  {" 3.1", 31},      {"9.9.9.9.9.9.9.9.9.9.9", INT32_MAX},
  };
  for (const auto& [text, number] : cases) {
    EXPECT_EQ(VersionNumberFromDisplayText(text), number) << text;
  }
  EXPECT_GT(ReadInstalledVersion(), 0);
}

TEST(UpdateQueryTest, BodyCarriesKeyVersionAndATerminator) {
  // The body ends with a NUL byte counted in its length: "app_key=K_1&version=1ab" is 23
  // characters plus the terminator, 24. The flag selects hex (0x1ab gives "1ab") or decimal (259).
  EXPECT_EQ(QueryBody("K_1", 0x1ab, true), std::string("app_key=K_1&version=1ab\0", 24));
  EXPECT_EQ(QueryBody("K_0", 259, false), std::string("app_key=K_0&version=259\0", 24));
}

TEST(UpdateQueryTest, VersionNumbersReadLikeTheServiceWritesThem) {
  struct Case {
    const char* text;
    bool hex;
    uint32_t value;
  };
  const Case cases[] = {
      {"0103", true, 0x103},  {"0103", false, 103},      {" 0x1A", true, 0x1a},
      {"1A", false, 1},       {"0xg", true, 0},          {"", true, 0},
      {"-1", true, 0xFFFFFFFFu}, {"123456789ABC", true, 0xFFFFFFFFu}, {"99999999999", false, 0xFFFFFFFFu},
      {"1.2.3", false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseVersionNumber(c.text, c.hex), c.value) << c.text << " hex " << c.hex;
  }
  // Local texts start with V. Hex is padded to at least four digits and never cut; decimal is not
  // padded.
  EXPECT_EQ(LocalVersionText(0x0102, true), "V0102");
  EXPECT_EQ(LocalVersionText(0x12345, true), "V12345");
  EXPECT_EQ(LocalVersionText(102, false), "V102");
}

TEST(UpdateQueryTest, AnswersGiveTextsAndState) {
  struct Case {
    const char* label;
    std::string answer;
    int32_t result;
    int32_t local;
    bool hex;
    int32_t state;
    const char* name;
    const char* localText;
    const char* serverText;
    const char* serverName;
    const char* path;
  };
  const std::string device =
      R"({"name":"Mouse","version":"0103","version_name":"fw 1.3","path":"https://d/x.bin","device_id":5})";
  // A hex firmware version newer than the local one needs an update and carries name, texts and
  // path; an equal or older one does not. In decimal mode the expected server text equals
  // version_name. A JSON number as version gives no server text but still needs an update. All
  // ones compare as -1, so they are never newer. The unreachable marker becomes the name. Empty,
  // non-JSON, non-object, wrongly typed or deeply nested answers leave fields empty, and an
  // invalid byte becomes U+FFFD.
  const Case cases[] = {
      {"newer device firmware", device, 1, 0x0102, true, kNeedUpdate, "Mouse", "V0102", "V0103",
       "fw 1.3", "https://d/x.bin"},
      {"same device firmware", R"({"name":"Mouse","version":"0102"})", 1, 0x0102, true, kUpdateOk,
       "Mouse", "V0102", "V0102", "", ""},
      {"older device firmware", R"({"name":"Mouse","version":"0101"})", 1, 0x0102, true, kUpdateOk,
       "Mouse", "V0102", "V0101", "", ""},
      {"newer application", R"({"name":"App","version":"101","version_name":"1.0.1"})", 1, 100,
       false, kNeedUpdate, "App", "V100", "1.0.1", "1.0.1", ""},
      {"numeric version", R"({"name":"App","version":101})", 1, 100, false, kNeedUpdate, "App",
       "V100", "", "", ""},
      {"all ones compares as -1", R"({"name":"M","version":"FFFFFFFF"})", 1, 0x0102, true,
       kUpdateOk, "M", "V0102", "VFFFFFFFF", "", ""},
      {"unreachable", "NO_LINK_SERVER", 0, 0x0102, true, kUpdateOk, "NO_LINK_SERVER", "", "", "",
       ""},
      {"nothing received", "", 0, 0x0102, true, kUpdateOk, "", "", "", "", ""},
      {"not JSON", "<html>busy</html>", 17, 100, false, kUpdateOk, "", "", "", "", ""},
      {"JSON but not an object", R"(["name","Mouse"])", 16, 100, false, kUpdateOk, "", "", "",
       "", ""},
      {"wrong member types", R"({"name":["a"],"version":{"v":1},"path":true,"version_name":null})",
       1, 0x0102, true, kUpdateOk, "", "V0102", "", "", ""},
      {"deep nesting", std::string(50000, '[') + std::string(50000, ']'), 100000, 1, true,
       kUpdateOk, "", "", "", "", ""},
      {"invalid UTF-8 replaced", "{\"name\":\"M\xff\"}", 1, 1, true, kUpdateOk, "M\xef\xbf\xbd",
       "V0001", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    UpdateInfo info = ParseUpdateAnswer(c.answer, c.result, c.local, c.hex);
    EXPECT_EQ(info.state, c.state);
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.localVersionText, c.localText);
    EXPECT_EQ(info.serverVersionText, c.serverText);
    EXPECT_EQ(info.serverVersionName, c.serverName);
    EXPECT_EQ(info.downloadAddress, c.path);
  }
}

TEST(UpdateQueryTest, BaseAddressFromParameterVariableOrDefault) {
  {
    // With the variable unset, the default base, which must be HTTPS, is used with "updates"
    // appended.
    ScopedEnv unset(kUpdateUrlVariable, nullptr);
    EXPECT_EQ(UpdateService().UpdatesUrl(), std::string(kDefaultUpdateBaseUrl) + "updates");
    EXPECT_EQ(UpdateService().BaseUrl().rfind("https://", 0), 0u);
  }
  // A set variable replaces the default and gains the missing slash before "updates"; a base
  // passed to the constructor takes precedence over the variable.
  ScopedEnv set(kUpdateUrlVariable, "http://127.0.0.1:9/api");
  EXPECT_EQ(UpdateService().UpdatesUrl(), "http://127.0.0.1:9/api/updates");
  EXPECT_EQ(UpdateService("http://h/api/").UpdatesUrl(), "http://h/api/updates");
}

// Every test here runs with proxy variables cleared, so requests reach the loopback server
// directly.
class UpdateServiceTest : public ::testing::Test {
 protected:
  NoProxyVariables noProxy_;
};

TEST_F(UpdateServiceTest, QueryPostsTheFormAndReadsTheAnswer) {
  TestHttpServer server([](const ReceivedRequest&) {
    return TestHttpServer::Response(
        200, R"({"name":"Mouse","version":"0103","version_name":"1.3","path":"https://d/m.bin"})");
  });
  UpdateService service(server.Url("/api/"));
  // 0x0102 in hex mode becomes local text V0102, and the server's "0103" is newer, so an update is
  // needed.
  UpdateInfo info = service.QueryUpdate("PELKA_1_RT519XN_mouse_1", 0x0102, true);
  EXPECT_EQ(info.state, kNeedUpdate);
  EXPECT_EQ(info.name, "Mouse");
  EXPECT_EQ(info.localVersionText, "V0102");
  EXPECT_EQ(info.serverVersionText, "V0103");
  EXPECT_EQ(info.downloadAddress, "https://d/m.bin");

  std::vector<ReceivedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].head.rfind("POST /api/updates HTTP/1.1\r\n", 0), 0u);
  // "app_key=" (8), the 23-character key, "&version=" (9), "102" (3) and the trailing NUL make 44
  // bytes, the Content-Length the server must have seen.
  const std::string body("app_key=PELKA_1_RT519XN_mouse_1&version=102\0", 44);
  EXPECT_EQ(requests[0].body, body);
  EXPECT_NE(requests[0].head.find("\r\nContent-Length: 44\r\n"), std::string::npos);
}

TEST_F(UpdateServiceTest, FullBufferAnswerIsReadWithinTheBuffer) {
  // 102400 bytes of answer leave no terminator in the buffer; the text must end at its edge.
  std::string big = R"({"name":")" + std::string(kAnswerCapacity, 'n') + R"("})";
  TestHttpServer server([&](const ReceivedRequest&) { return TestHttpServer::Response(200, big); });
  UpdateInfo info = UpdateService(server.Url("/api/")).QueryUpdate("K", 100, false);
  EXPECT_EQ(info.name, "");  // cut JSON does not parse
  EXPECT_EQ(info.state, kUpdateOk);
}

TEST_F(UpdateServiceTest, UnreachableServiceGivesTheMarkerAsName) {
  // Connections to this port are refused, which QueryUpdate reports as the NO_LINK_SERVER name
  // with no update.
  ClosedPort closed;
  UpdateService service("http://127.0.0.1:" + std::to_string(closed.Port()) + "/api/");
  UpdateInfo info = service.QueryUpdate("K", 100, false);
  EXPECT_EQ(info.name, "NO_LINK_SERVER");
  EXPECT_EQ(info.state, kUpdateOk);
}

TEST(UpdateQueryTest, LocalFileOnlyForPlainNames) {
  std::string temp = ::testing::TempDir() + "update_local_file";
  // TMPDIR is redirected so the UpdateData folder is created under the test's own temporary
  // directory.
  ScopedEnv tmpdir("TMPDIR", temp.c_str());
  EXPECT_EQ(LocalUpdateFile("Mouse"), temp + "/UpdateData/Mouse.exe");
  EXPECT_TRUE(plat::FolderExists(temp + "/UpdateData"));
  // A name that reaches outside that folder, or an empty name, gives an empty path.
  EXPECT_EQ(LocalUpdateFile("../Mouse"), "");
  EXPECT_EQ(LocalUpdateFile(""), "");
}

}  // namespace
}  // namespace update
