// Finds the proxy the user's environment names for a URL: through libproxy when the library is
// installed (it evaluates automatic-configuration scripts and the desktop's settings), otherwise
// from the usual variables http_proxy, https_proxy, all_proxy and no_proxy.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace update {

struct ProxyLookup {
  // A proxy address as libcurl takes it ("http://host:port", "socks5://host:port"); empty when
  // the request should go direct.
  std::string proxy;
  // True when the configuration could not be read (the caller records an error).
  bool failed = false;
};

ProxyLookup FindProxyForUrl(const std::string& url);

// The variables' rule alone, with the variables read through `getVariable` (nullptr when unset).
using VariableReader = std::function<const char*(const char* name)>;
ProxyLookup ProxyFromVariables(std::string_view url, const VariableReader& getVariable);

// True when `host` is excluded by a no_proxy list: "*" excludes every host; other entries are
// host names or addresses (a leading "." is ignored) matching the host itself and, for names, its
// subdomains; a ":port" on an entry is ignored. Compared without regard to case.
bool HostExcluded(std::string_view host, std::string_view noProxyList);

// libproxy's answer mapped to a libcurl proxy address: "direct://" gives empty, "socks://"
// becomes "socks5://", kinds libcurl cannot use give empty.
std::string CurlProxyFromLibproxy(std::string_view entry);

}  // namespace update
