/*
 * Table-driven checks of two things. The first is how a proxy is picked for a URL from environment
 * variables. The second is how libproxy answers become libcurl proxy strings. Each case reads
 * variables through a callback backed by its own map, so the process environment is never
 * consulted. The expectations show that only lower-case http_proxy serves http URLs, and
 * https_proxy in either case serves https. all_proxy is used only when the scheme variable is
 * absent. no_proxy entries match whole host names or dot suffixes, ignore user, case and port,
 * accept a bare IPv6 address, and treat "*" as every host.
 */
#include "update/proxy_lookup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace update {
namespace {

TEST(ProxyLookupTest, VariablesChosenBySchemeAndExclusions) {
  struct Case {
    const char* url;
    std::map<std::string, std::string> variables;
    const char* proxy;
  };
  const Case cases[] = {
      {"http://update.example/api/", {}, ""},
      {"http://update.example/api/", {{"http_proxy", "http://p:3128"}}, "http://p:3128"},
      {"https://update.example/api/", {{"http_proxy", "http://p:3128"}}, ""},
      {"https://update.example/api/", {{"https_proxy", "http://s:8080"}}, "http://s:8080"},
      {"https://update.example/api/", {{"HTTPS_PROXY", "http://s:8080"}}, "http://s:8080"},
      {"http://update.example/api/", {{"HTTP_PROXY", "http://p:3128"}}, ""},
      {"http://update.example/api/", {{"all_proxy", "socks5://a:1080"}}, "socks5://a:1080"},
      {"http://update.example/api/",
       {{"http_proxy", "http://p:3128"}, {"all_proxy", "socks5://a:1080"}},
       "http://p:3128"},
      {"http://update.example/api/",
       {{"http_proxy", "http://p:3128"}, {"no_proxy", "other.example, .example"}},
       ""},
      {"http://user@UPDATE.example:8080/api/",
       {{"http_proxy", "http://p:3128"}, {"NO_PROXY", "update.example:80"}},
       ""},
      {"http://notexample/api/", {{"http_proxy", "http://p:3128"}, {"no_proxy", "example"}},
       "http://p:3128"},
      {"http://[::1]:81/", {{"http_proxy", "http://p:3128"}, {"no_proxy", "::1"}}, ""},
      {"http://10.1.2.3/", {{"http_proxy", "http://p:3128"}, {"no_proxy", "2.3"}}, "http://p:3128"},
      {"http://anything/", {{"http_proxy", "http://p:3128"}, {"no_proxy", "*"}}, ""},
      {"no scheme", {{"http_proxy", "http://p:3128"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The callback returns nullptr for a name the case lacks, which counts as an unset variable;
    // the returned pointer stays valid because c outlives the lookup.
    ProxyLookup lookup = ProxyFromVariables(c.url, [&](const char* name) -> const char* {
      auto found = c.variables.find(name);
      return found == c.variables.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(lookup.proxy, c.proxy);
    EXPECT_FALSE(lookup.failed);
  }
}

TEST(ProxyLookupTest, LibproxyEntriesMappedToWhatLibcurlTakes) {
  EXPECT_EQ(CurlProxyFromLibproxy("direct://"), "");
  EXPECT_EQ(CurlProxyFromLibproxy("http://p:3128"), "http://p:3128");
  EXPECT_EQ(CurlProxyFromLibproxy("socks://s:1080"), "socks5://s:1080");
  EXPECT_EQ(CurlProxyFromLibproxy("socks4://s:1080"), "socks4://s:1080");
  EXPECT_EQ(CurlProxyFromLibproxy("ftp://f:21"), "");
}

}  // namespace
}  // namespace update
