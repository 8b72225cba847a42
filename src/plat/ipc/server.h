// The running program's local endpoint: outside programs of the same user (the audio recorder,
// a diagnostic tool) connect, name themselves as a window would (class name and title), and
// exchange data blocks and window messages with the program. Wire format: README.md beside this.
//
// One worker thread polls the listening socket, every connection and the worker's stop event;
// it sleeps while nothing arrives. Blocks reach the handler on that worker thread: a user that
// must act on the window thread posts from there (plat knows nothing of the toolkit).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "plat/ipc/block.h"
#include "plat/worker.h"

namespace plat::ipc {

// A connection, never reused within a process. 0 is no peer.
using PeerId = uint64_t;
inline constexpr PeerId kNoPeer = 0;

// Called on the server's worker thread. Keep it short: post the work elsewhere.
class ServerHandler {
 public:
  virtual ~ServerHandler() = default;
  virtual void OnPeerJoined(PeerId /*peer*/, const PeerName& /*name*/) {}
  virtual void OnPeerLeft(PeerId /*peer*/) {}
  virtual void OnData(PeerId peer, uint32_t type, const std::vector<uint8_t>& payload) = 0;
  virtual void OnMessage(PeerId peer, const Message& message) = 0;
};

// The program's endpoint: RuntimeFolder() + the application key + ".ipc".
std::string ProgramEndpointPath();

class Server {
 public:
  // An empty path means ProgramEndpointPath().
  explicit Server(std::string path = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens (socket mode 0600) and starts the worker. False (logged) when the path cannot be
  // bound or another live process already listens there. The handler must outlive Stop().
  bool Start(ServerHandler* handler);
  // Wakes and joins the worker, closes every connection and removes the socket file.
  void Stop();
  bool Running() const { return worker_.Running(); }
  const std::string& path() const { return path_; }

  // The first connected peer whose hello gave this class name and title; an empty class name
  // matches any class (as a window looked up by title only). Any thread.
  PeerId FindPeer(std::string_view className, std::string_view title) const;
  size_t PeerCount() const;
  // Sends one block, waiting up to timeoutMs while the peer's buffer is full. Any thread.
  bool Send(PeerId peer, const Block& block, uint32_t timeoutMs);
  bool SendData(PeerId peer, uint32_t type, const void* data, size_t size, uint32_t timeoutMs);
  bool SendMessage(PeerId peer, const Message& message, uint32_t timeoutMs);

 private:
  struct Peer;
  using PeerPtr = std::shared_ptr<Peer>;

  bool Listen();
  void Run(Worker::StartBlock& block);
  void AcceptPeer();
  // Reads what a peer sent; false when the connection ended.
  bool ReadPeer(const PeerPtr& peer);
  void HandleRecord(const PeerPtr& peer, const std::vector<uint8_t>& record);
  void RemovePeer(const PeerPtr& peer);
  PeerPtr PeerById(PeerId id) const;

  std::string path_;
  int listenFd_ = -1;
  ServerHandler* handler_ = nullptr;
  mutable std::mutex peersLock_;
  std::vector<PeerPtr> peers_;
  PeerId nextPeerId_ = 1;
  Worker worker_;
};

}  // namespace plat::ipc
