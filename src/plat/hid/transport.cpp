/*
 * Builds and splits the HID path text, caches the transport environment and picks which transports
 * apply. SplitHidPath and PathTokens are the two halves of the path form; AppendCollectionPaths
 * parses a node's descriptor to emit one path per top-level collection. The environment is read
 * once, lazily, under a mutex and handed out as copies until ReloadTransportEnvironment replaces
 * it. ActiveTransports and TransportForPath both consult the two fixed transports in the order
 * hidraw, then vhid.
 */
#include "plat/hid/transport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "plat/hid/report_descriptor.h"

namespace plat::hid {

bool SplitHidPath(std::string_view path, std::string_view* scheme, std::string_view* node,
                  std::string_view* tokens) {
  size_t colon = path.find(':');
  // The first colon ends the scheme, so later colons belong to the node; a colon at position 0
  // means an empty scheme.
  if (colon == std::string_view::npos || colon == 0) return false;
  size_t hash = path.find('#', colon + 1);
  // The node runs to the first '#' after the colon, or to the end: "vhid:pad#vid_0001" gives
  // "pad", and "vhid:pad" gives "pad" with empty tokens.
  std::string_view nodePart = path.substr(colon + 1, hash == std::string_view::npos ? std::string_view::npos : hash - colon - 1);
  if (nodePart.empty()) return false;
  if (scheme != nullptr) *scheme = path.substr(0, colon);
  if (node != nullptr) *node = nodePart;
  if (tokens != nullptr) *tokens = hash == std::string_view::npos ? std::string_view() : path.substr(hash + 1);
  return true;
}

std::string PathTokens(uint16_t vendorId, uint16_t productId, int interfaceNumber, int collection) {
  char text[64];
  int n = std::snprintf(text, sizeof text, "vid_%04x&pid_%04x", vendorId, productId);
  if (interfaceNumber >= 0) {
    // n carries the length written so far; 64 bytes hold the longest result (17 + 6 + 6
    // characters). Masking keeps each token at two hex digits.
    n += std::snprintf(text + n, sizeof text - n, "&mi_%02x", interfaceNumber & 0xFF);
  }
  if (collection > 0) std::snprintf(text + n, sizeof text - n, "&col%02x", collection & 0xFF);
  return text;
}

void AppendCollectionPaths(std::string_view scheme, std::string_view node, const NodeInfo& info,
                           std::vector<std::string>* paths) {
  ReportDescriptor descriptor;
  // Starting at 1 makes an unparsable descriptor still yield one path.
  size_t collections = 1;
  if (ParseReportDescriptor(info.descriptor.data(), info.descriptor.size(), &descriptor)) {
    collections = descriptor.collections.size();
  }
  std::string prefix;
  prefix.reserve(scheme.size() + node.size() + 2);
  prefix.append(scheme).append(":").append(node).append("#");
  for (size_t i = 0; i < collections; ++i) {
    // A single collection gets number 0, which drops the "&col" token; otherwise numbers are
    // 1-based, so three collections give &col01, &col02 and &col03.
    int number = collections > 1 ? static_cast<int>(i + 1) : 0;
    paths->push_back(prefix + PathTokens(info.vendorId, info.productId, info.interfaceNumber, number));
  }
}

namespace {

std::mutex environmentMutex;
std::optional<TransportEnvironment> environment;  // guarded by environmentMutex

TransportEnvironment ReadTransportEnvironment() {
  auto value = [](const char* name) -> std::string {
    const char* text = std::getenv(name);
    return text != nullptr ? text : "";
  };
  TransportEnvironment read;
  read.vhidBus = value("PELKA_VHID_DIR");
  if (read.vhidBus.empty()) {
    std::string runtime = value("XDG_RUNTIME_DIR");
    read.vhidBus = !runtime.empty() ? runtime + "/pelka-vhid"
                                    : "/tmp/pelka-vhid-" + std::to_string(getuid());
  }
  read.transportFilter = value("PELKA_HID_TRANSPORTS");
  return read;
}

}  // namespace

TransportEnvironment CurrentTransportEnvironment() {
  std::lock_guard<std::mutex> lock(environmentMutex);
  // Only the first call reads the variables; later calls copy the cached values.
  if (!environment) environment = ReadTransportEnvironment();
  return *environment;
}

void ReloadTransportEnvironment() {
  // The variables are read before locking, so the mutex is held only for the swap.
  TransportEnvironment read = ReadTransportEnvironment();
  std::lock_guard<std::mutex> lock(environmentMutex);
  environment = std::move(read);
}

std::vector<Transport*> ActiveTransports() {
  Transport* all[] = {HidrawTransport(), VhidTransport()};
  const std::string filter = CurrentTransportEnvironment().transportFilter;
  std::vector<Transport*> active;
  for (Transport* transport : all) {
    if (filter.empty()) {
      active.push_back(transport);
      continue;
    }
    std::string_view list(filter);
    std::string_view scheme(transport->Scheme());
    size_t start = 0;
    // Using <= also checks an empty name after a trailing comma. Names are compared exactly,
    // without trimming: "hidraw,vhid" keeps both, while "hidraw, vhid" keeps only hidraw.
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      std::string_view name = list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      if (name == scheme) {
        active.push_back(transport);
        break;
      }
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  }
  return active;
}

Transport* TransportForPath(std::string_view path) {
  std::string_view scheme;
  if (!SplitHidPath(path, &scheme, nullptr, nullptr)) return nullptr;
  // The filter is not consulted here, so a path of a filtered-out transport still resolves.
  for (Transport* transport : {HidrawTransport(), VhidTransport()}) {
    if (scheme == transport->Scheme()) return transport;
  }
  return nullptr;
}

}  // namespace plat::hid
