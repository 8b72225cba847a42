// The device side of one simulated device on the kernel's uhid interface: the same reports as on
// vhid, carried as struct uhid_event records over one descriptor (/dev/uhid, or anything that
// delivers one event per read, such as a SOCK_SEQPACKET socket in tests). Once created, the
// kernel shows the device as a hidraw node. Not thread-safe: the simulator's event loop owns it.
#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/vhid_endpoint.h"

struct uhid_event;

namespace sim {

class UhidEndpoint {
 public:
  using OutputHandler = VhidEndpoint::OutputHandler;

  // Takes ownership of fd (switched to non-blocking). The identity is the one vhid serves.
  UhidEndpoint(int fd, VhidIdentity identity);
  ~UhidEndpoint();  // Unplug(), then closes the descriptor
  UhidEndpoint(const UhidEndpoint&) = delete;
  UhidEndpoint& operator=(const UhidEndpoint&) = delete;

  // Writes UHID_CREATE2.
  bool Plug(std::string* error);
  // Writes UHID_DESTROY.
  void Unplug();
  bool plugged() const { return created_; }
  // What the kernel reported: started between START and STOP, opened between OPEN and CLOSE
  // (some process holds the hidraw node open).
  bool started() const { return started_; }
  bool opened() const { return opened_; }
  int fd() const { return fd_; }
  const VhidIdentity& identity() const { return identity_; }

  // Event loop support, as on VhidEndpoint: one descriptor while plugged.
  void AppendPollFds(std::vector<pollfd>& fds) const;
  void HandlePoll(const pollfd* fds, size_t count, const OutputHandler& onOutput);

  // Sends an input report as UHID_INPUT2; a report longer than the event holds is dropped.
  void SendInput(const uint8_t* report, size_t length);

 private:
  // Handles one event of `length` bytes read into *in_.
  void HandleEvent(size_t length, const OutputHandler& onOutput);
  void AnswerGetReport();
  void AnswerSetReport(size_t length, const OutputHandler& onOutput);
  void Hangup();
  bool WriteEvent(uint32_t type, size_t payloadLength);

  int fd_ = -1;
  VhidIdentity identity_;
  bool created_ = false;
  bool started_ = false;
  bool opened_ = false;
  uint64_t plugGeneration_ = 0;
  std::unique_ptr<uhid_event> in_;
  std::unique_ptr<uhid_event> out_;
};

}  // namespace sim
