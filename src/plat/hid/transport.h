// HID transports: where interface nodes come from and how one open handle moves reports.
//
// A path names one top-level collection of one node: "<scheme>:<node>#vid_XXXX&pid_XXXX[&mi_XX]
// [&colXX]". Two schemes exist: "hidraw" (kernel nodes, /dev/hidrawN) and "vhid" (virtual devices
// served by other processes over UNIX sockets). Both deliver input reports with the report ID as
// first byte (0 when the descriptor uses no IDs) and take output reports in the same form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::hid {

// What a node says about itself.
struct NodeInfo {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t version = 0;
  int interfaceNumber = -1;  // -1 when the node is not a USB interface
  std::vector<uint8_t> descriptor;
};

struct OpenMode {
  bool read = false;
  bool write = false;
  // Exclusive: no other handle of this program family may be open on the node at the same time
  // (advisory flock(LOCK_EX) on the node; shared opens take LOCK_SH). The check is non-blocking:
  // a conflicting open fails with EWOULDBLOCK.
  bool exclusive = false;
};

enum class IoResult {
  kDone,      // a report was moved
  kTimeout,   // nothing within the time-out
  kWoken,     // one of the wake descriptors became readable; nothing was moved
  kFailed,    // the handle is unusable (device gone, I/O error, protocol error)
};

// One open handle on a node. Thread use: one reader and one writer may run at the same time;
// the object is destroyed only when neither is inside a call.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual const NodeInfo& Info() const = 0;
  // Waits for the next input report, at most timeoutMs (0xFFFFFFFF = no limit), and returns
  // kWoken as soon as any of wakeFds is readable (the descriptors are only polled, never read).
  virtual IoResult Read(std::vector<uint8_t>* report, uint32_t timeoutMs, const int* wakeFds,
                        int wakeCount) = 0;
  // Sends one output report (first byte the report ID) under the same rules.
  virtual IoResult Write(const uint8_t* report, size_t length, uint32_t timeoutMs,
                         const int* wakeFds, int wakeCount) = 0;
};

// Notices that a transport's nodes may have come or gone, without listing them.
class NodeWatch {
 public:
  virtual ~NodeWatch() = default;
  // Readable (POLLIN) while notices are pending.
  virtual int fd() const = 0;
  // Reads every pending notice without blocking; true when one of them may mean that a node
  // came, went or changed (also when notices were lost).
  virtual bool Drain() = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // "hidraw" or "vhid"; a path of this transport starts with Scheme() + ":".
  virtual const char* Scheme() const = 0;
  // Appends one path per top-level collection of every present node; false when the node list
  // could not be read at all (what was found is still appended).
  virtual bool Enumerate(std::vector<std::string>* paths) = 0;
  // Opens the node part of a path (between "<scheme>:" and "#"). On failure returns nullptr and
  // sets *error to an errno value.
  virtual std::unique_ptr<Connection> Open(const std::string& node, const OpenMode& mode,
                                           int* error) = 0;
  // Appends the watches that notice the transport's nodes coming and going; false when none can
  // be set up, so that only listing finds changes.
  virtual bool Watch(std::vector<std::unique_ptr<NodeWatch>>* watches) = 0;
};

// What the transports take from the environment. It is read once, at the first use (the program
// makes that at start-up, before any worker runs), so that workers never read the environment
// while another thread may change it.
struct TransportEnvironment {
  // The vhid bus folder: $PELKA_VHID_DIR, else $XDG_RUNTIME_DIR/pelka-vhid, else
  // /tmp/pelka-vhid-<uid>.
  std::string vhidBus;
  // $PELKA_HID_TRANSPORTS (comma-separated schemes, e.g. "vhid"); empty means every transport.
  std::string transportFilter;
};
// A copy of the values read at start-up. Any thread.
TransportEnvironment CurrentTransportEnvironment();
// Reads the variables again. For start-up and for tests that set them per test; call it while no
// HID worker runs.
void ReloadTransportEnvironment();

// The transports enumeration visits, in order. The transport filter (PELKA_HID_TRANSPORTS)
// limits the list; unset means every transport.
std::vector<Transport*> ActiveTransports();
// The transport whose scheme starts the path, or nullptr.
Transport* TransportForPath(std::string_view path);
Transport* HidrawTransport();
Transport* VhidTransport();

// Splits "<scheme>:<node>#<tokens>" into its parts; false when the form does not match.
bool SplitHidPath(std::string_view path, std::string_view* scheme, std::string_view* node,
                  std::string_view* tokens);
// "vid_XXXX&pid_XXXX[&mi_XX][&colXX]" in lower-case hex; interfaceNumber < 0 and collection 0
// leave their token out.
std::string PathTokens(uint16_t vendorId, uint16_t productId, int interfaceNumber, int collection);
// Appends the paths of every top-level collection in the node's descriptor ("&colXX" only when
// there are several). A descriptor that does not parse gives one path without "&col".
void AppendCollectionPaths(std::string_view scheme, std::string_view node, const NodeInfo& info,
                           std::vector<std::string>* paths);

}  // namespace plat::hid
