/*
 * Chooses a proxy for a URL in one of two ways. When libproxy loads and all four of its entry
 * points resolve, a libproxy factory is asked, and the first entry libcurl can take is mapped into
 * libcurl's form. Otherwise the proxy variables are read from the environment, with no_proxy
 * checked first against the URL's host. The library is loaded once per process behind a once flag
 * and is never unloaded, so later lookups reuse the same function pointers. Each libproxy lookup
 * creates and frees its own factory. Both paths write the chosen proxy, or "direct", to the debug
 * log.
 */
#include "update/proxy_lookup.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "plat/debug_log.h"
#include "plat/shared_library.h"

namespace update {

namespace {

constexpr char kLibproxyName[] = "libproxy.so.1";

// libproxy's C interface, resolved at run time so the library stays optional.
struct Libproxy {
  using FactoryNew = void* (*)();
  using GetProxies = char** (*)(void* factory, const char* url);
  using FreeProxies = void (*)(char** proxies);
  using FactoryFree = void (*)(void* factory);

  plat::SharedLibrary library;
  FactoryNew factoryNew = nullptr;
  GetProxies getProxies = nullptr;
  FreeProxies freeProxies = nullptr;
  FactoryFree factoryFree = nullptr;

  // All four entry points must resolve. A library missing any one of them is treated as absent,
  // and the environment variables are used instead.
  bool Usable() const { return factoryNew && getProxies && freeProxies && factoryFree; }
};

// Loaded on first use and kept for the life of the process.
const Libproxy& LoadLibproxy() {
  static Libproxy libproxy;
  static std::once_flag once;
  // call_once makes concurrent first callers wait for a single load. If Open fails, every pointer
  // stays null and Usable stays false for the rest of the process.
  std::call_once(once, [] {
    if (!libproxy.library.Open(kLibproxyName)) return;
    libproxy.factoryNew = libproxy.library.Function<Libproxy::FactoryNew>("px_proxy_factory_new");
    libproxy.getProxies =
        libproxy.library.Function<Libproxy::GetProxies>("px_proxy_factory_get_proxies");
    libproxy.freeProxies =
        libproxy.library.Function<Libproxy::FreeProxies>("px_proxy_factory_free_proxies");
    libproxy.factoryFree = libproxy.library.Function<Libproxy::FactoryFree>("px_proxy_factory_free");
  });
  return libproxy;
}

// Expects a usable library. A null factory or a null list sets failed and leaves proxy empty, so
// the caller goes direct but can still record the error.
ProxyLookup ProxyFromLibproxy(const Libproxy& libproxy, const std::string& url) {
  ProxyLookup result;
  void* factory = libproxy.factoryNew();
  if (!factory) {
    result.failed = true;
    return result;
  }
  char** proxies = libproxy.getProxies(factory, url.c_str());
  if (!proxies) {
    result.failed = true;
  } else {
    // Entries come in order of preference; the first one libcurl can use (or "direct://") wins.
    for (char** entry = proxies; *entry; ++entry) {
      std::string_view text(*entry);
      // A direct entry ahead of any usable proxy means the request goes direct, so the loop stops
      // with proxy still empty.
      if (text.rfind("direct://", 0) == 0) break;
      result.proxy = CurlProxyFromLibproxy(text);
      if (!result.proxy.empty()) break;
    }
    // result.proxy holds its own std::string, so freeing the list here leaves it valid. The
    // factory is released only after its list.
    libproxy.freeProxies(proxies);
  }
  libproxy.factoryFree(factory);
  return result;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Scheme (lower case) and host (lower case, IPv6 without brackets) of a URL.
bool SplitSchemeAndHost(std::string_view url, std::string* scheme, std::string* host) {
  size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) return false;
  *scheme = Lower(url.substr(0, schemeEnd));
  std::string_view authority = url.substr(schemeEnd + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // Only the part after the last '@' is kept, which drops user information even when it contains
  // '@' itself.
  size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    *host = Lower(authority.substr(1, close - 1));
  } else {
    *host = Lower(authority.substr(0, authority.find(':')));
  }
  return !host->empty();
}

// Any entry with a colon counts as IPv6, and any entry of only digits and dots counts as IPv4.
// Such entries match only exactly, never as a domain suffix.
bool LooksNumeric(std::string_view entry) {
  if (entry.find(':') != std::string_view::npos) return true;  // IPv6
  for (char c : entry) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
  }
  return true;
}

bool EntryMatches(std::string_view host, std::string_view entry) {
  if (!entry.empty() && entry.front() == '[') {
    size_t close = entry.find(']');
    entry = entry.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
  } else if (entry.find(':') == entry.rfind(':') && entry.find(':') != std::string_view::npos) {
    entry = entry.substr(0, entry.find(':'));  // "name:port"
  }
  while (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
  if (entry.empty()) return false;
  std::string lowered = Lower(entry);
  if (host == lowered) return true;
  // Example: host "api.example.org" against entry ".example.org" (trimmed to "example.org"). The
  // last 11 characters match and the character before them is '.', so the host matches.
  // "badexample.org" fails because that character is 'd'. The size check keeps the index in range.
  if (LooksNumeric(lowered) || host.size() <= lowered.size()) return false;
  return host.substr(host.size() - lowered.size()) == lowered &&
         host[host.size() - lowered.size() - 1] == '.';
}

const char* FirstSet(const VariableReader& getVariable, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = getVariable(name);
    // An empty variable counts as unset, so the next name in the list is tried.
    if (value && *value) return value;
  }
  return nullptr;
}

}  // namespace

// Entries are split at commas and trimmed. An empty entry, such as one between two commas, never
// matches.
bool HostExcluded(std::string_view host, std::string_view noProxyList) {
  std::string lowerHost = Lower(host);
  while (!noProxyList.empty()) {
    size_t comma = noProxyList.find(',');
    std::string_view entry = Trim(noProxyList.substr(0, comma));
    noProxyList = comma == std::string_view::npos ? std::string_view() : noProxyList.substr(comma + 1);
    // Only an entry that is exactly "*" excludes every host. A "*" inside a name has no special
    // meaning.
    if (entry == "*") return true;
    if (EntryMatches(lowerHost, entry)) return true;
  }
  return false;
}

std::string CurlProxyFromLibproxy(std::string_view entry) {
  static constexpr const char* kUsable[] = {"http://",   "https://",  "socks4://",
                                            "socks4a://", "socks5://", "socks5h://"};
  if (entry.rfind("socks://", 0) == 0) return "socks5://" + std::string(entry.substr(8));
  for (const char* prefix : kUsable) {
    if (entry.rfind(prefix, 0) == 0) return std::string(entry);
  }
  return {};
}

ProxyLookup ProxyFromVariables(std::string_view url, const VariableReader& getVariable) {
  ProxyLookup result;
  std::string scheme, host;
  // A URL that cannot be split gives an empty, non-failed result, meaning the request goes direct.
  if (!SplitSchemeAndHost(url, &scheme, &host)) return result;
  if (const char* noProxy = FirstSet(getVariable, {"no_proxy", "NO_PROXY"})) {
    if (HostExcluded(host, noProxy)) return result;
  }
  // Upper-case HTTP_PROXY is not read: programs run from web servers get it from a request header.
  const char* proxy = scheme == "https"
                          ? FirstSet(getVariable, {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
                          : FirstSet(getVariable, {"http_proxy", "all_proxy", "ALL_PROXY"});
  // The value is trimmed. A value of only spaces therefore yields an empty proxy, meaning direct.
  if (proxy) result.proxy = std::string(Trim(proxy));
  return result;
}

ProxyLookup FindProxyForUrl(const std::string& url) {
  const Libproxy& libproxy = LoadLibproxy();
  // When libproxy is usable, its answer is final, even a failed one. The variables are read only
  // when the library is absent.
  if (libproxy.Usable()) {
    ProxyLookup result = ProxyFromLibproxy(libproxy, url);
    plat::DebugLog("proxy (libproxy) for %s: %s%s\n", url.c_str(),
                   result.proxy.empty() ? "direct" : result.proxy.c_str(),
                   result.failed ? " (lookup failed)" : "");
    return result;
  }
  ProxyLookup result = ProxyFromVariables(url, [](const char* name) { return std::getenv(name); });
  plat::DebugLog("proxy (environment) for %s: %s\n", url.c_str(),
                 result.proxy.empty() ? "direct" : result.proxy.c_str());
  return result;
}

}  // namespace update
