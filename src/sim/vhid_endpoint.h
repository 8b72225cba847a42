// The device side of one virtual HID interface on a vhid bus folder: the listening socket, the
// identity file, the host connections and the length-prefixed messages on them. Not thread-safe:
// the simulator's event loop owns every endpoint.
#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

namespace vhid {
constexpr uint8_t kMsgOutput = 1;  // host -> device: an output report
constexpr uint8_t kMsgInput = 2;   // device -> host: an input report
constexpr uint8_t kMsgHello = 3;   // device -> host: the identity, first on every connection
constexpr uint32_t kMaxMessage = 65536;
// A host that stops reading loses input reports past this much queued output, as a HID device
// drops reports nobody collects.
constexpr size_t kMaxQueuedOutput = 1u << 20;
}  // namespace vhid

struct VhidIdentity {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t version = 0x0100;
  uint16_t interfaceNumber = 0;
  std::string name;
  std::vector<uint8_t> descriptor;
};

// True for a usable bus name: letters, digits, '-', '_', '.', not empty, not starting with '.'.
bool IsValidBusName(const std::string& name);

class VhidEndpoint {
 public:
  using OutputHandler = std::function<void(const uint8_t* report, size_t length)>;

  VhidEndpoint(std::string busFolder, VhidIdentity identity);
  ~VhidEndpoint();
  VhidEndpoint(const VhidEndpoint&) = delete;
  VhidEndpoint& operator=(const VhidEndpoint&) = delete;

  // Listens on NAME.sock, then writes NAME.json atomically.
  bool Plug(std::string* error);
  // Removes NAME.json, then NAME.sock, then closes every connection.
  void Unplug();
  bool plugged() const { return listenFd_ >= 0; }

  std::string IdentityJson() const;
  std::string JsonPath() const;
  std::string SocketPath() const;
  const VhidIdentity& identity() const { return identity_; }
  size_t connectionCount() const { return connections_.size(); }

  // Event loop support: appends this endpoint's descriptors; HandlePoll gets the same slice back
  // after poll() and hands every output report to the handler. The handler may unplug the
  // endpoint; the rest of that poll round is then dropped.
  void AppendPollFds(std::vector<pollfd>& fds) const;
  void HandlePoll(const pollfd* fds, size_t count, const OutputHandler& onOutput);

  // Sends an input report on every open connection.
  void SendInput(const uint8_t* report, size_t length);

 private:
  struct Connection {
    int fd = -1;
    std::string in;
    std::string out;
    bool closing = false;
  };

  void Accept();
  void Receive(Connection& connection, const OutputHandler& onOutput);
  void Flush(Connection& connection);
  void Send(Connection& connection, uint8_t type, const uint8_t* payload, size_t length);
  void CloseMarked();

  std::string folder_;
  VhidIdentity identity_;
  int listenFd_ = -1;
  uint64_t plugGeneration_ = 0;
  std::vector<Connection> connections_;
};

}  // namespace sim
