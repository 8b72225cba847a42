/*
 * Accepts same-user connections on a Unix SOCK_SEQPACKET socket and serves them from one worker
 * thread. Run copies peers_ under peersLock_ and polls the stop event, the listener and each
 * copied peer; AcceptPeer then adds new peers, and ReadPeer hands each record to HandleRecord,
 * which calls the handler. A peer whose connection ends is removed by RemovePeer. Peers are shared
 * pointers, so a Send on another thread keeps a socket open after its peer leaves; peersLock_
 * guards the list and each peer's name, which FindPeer reads from any thread.
 */
#include "plat/ipc/server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "plat/debug_log.h"
#include "plat/ipc/socket.h"
#include "plat/paths.h"

namespace plat::ipc {
namespace {

// More connections than any real use needs; later ones are refused.
constexpr size_t kMaxPeers = 16;
// Records taken from one peer per wake, so a busy peer cannot starve the others.
constexpr int kRecordsPerWake = 32;

}  // namespace

struct Server::Peer {
  // The descriptor closes when the last shared reference goes, be it the list's, the worker's copy
  // or a sender's.
  ~Peer() {
    if (fd >= 0) close(fd);
  }
  PeerId id = kNoPeer;
  int fd = -1;
  pid_t pid = 0;
  bool named = false;
  PeerName name;
};

std::string ProgramEndpointPath() { return RuntimeFolder() + kAppKeyName + ".ipc"; }

Server::Server(std::string path) : path_(path.empty() ? ProgramEndpointPath() : std::move(path)) {}

Server::~Server() { Stop(); }

bool Server::Start(ServerHandler* handler) {
  // Stopping first lets a second Start replace the old worker, connections and socket file.
  Stop();
  // handler_ is set before the worker starts, so the worker thread sees it from its first wake.
  handler_ = handler;
  if (!Listen()) return false;
  worker_.Start([this](Worker::StartBlock& block) { Run(block); });
  return true;
}

bool Server::Listen() {
  sockaddr_un address;
  if (!FillUnixAddress(path_, &address)) {
    DebugLog("ipc: endpoint path too long: %s\n", path_.c_str());
    return false;
  }
  // A socket file nobody answers on is left by a run that ended without cleaning up.
  int probe = ConnectRecordSocket(path_);
  // A successful connect means a live listener; a failed one means the file, if any, is stale and
  // may be unlinked.
  if (probe >= 0) {
    close(probe);
    DebugLog("ipc: another process already listens on %s\n", path_.c_str());
    return false;
  }
  unlink(path_.c_str());
  listenFd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0) return false;
  // A umask of 0077 makes bind create the socket file as 0600; the old mask is restored right
  // after.
  mode_t old = umask(0077);
  int bound = bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  umask(old);
  if (bound != 0 || listen(listenFd_, 8) != 0) {
    DebugLog("ipc: cannot listen on %s (errno %d)\n", path_.c_str(), errno);
    close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  return true;
}

void Server::Stop() {
  // The worker is joined first, so Run no longer reads peers_ or listenFd_ while they are torn
  // down.
  worker_.Stop(kInfinite);
  std::vector<PeerPtr> gone;
  {
    std::lock_guard<std::mutex> hold(peersLock_);
    gone.swap(peers_);
  }
  gone.clear();  // closes the connections (a sender on another thread keeps its own reference)
  if (listenFd_ >= 0) {
    close(listenFd_);
    listenFd_ = -1;
    unlink(path_.c_str());
  }
}

void Server::Run(Worker::StartBlock& block) {
  std::vector<pollfd> fds;
  std::vector<PeerPtr> polled;
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(peersLock_);
      // Polling a copy lets the lock be released during poll and reads; a peer accepted during
      // this wake is polled from the next pass on.
      polled = peers_;
    }
    fds.clear();
    fds.push_back({block.stop.fd(), POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    for (const PeerPtr& peer : polled) fds.push_back({peer->fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      DebugLog("ipc: poll failed (errno %d)\n", errno);
      return;
    }
    // Any event on the stop descriptor ends the loop, even while peers still have data waiting.
    if (fds[0].revents != 0) return;
    if (fds[1].revents & POLLIN) AcceptPeer();
    for (size_t i = 0; i < polled.size(); ++i) {
      short events = fds[i + 2].revents;
      // POLLHUP and POLLERR also lead to ReadPeer, whose read then reports the end and gets the
      // peer removed.
      if (events == 0) continue;
      // Read first: a peer that sent its last block and hung up still has it delivered.
      if (!ReadPeer(polled[i])) RemovePeer(polled[i]);
    }
  }
}

void Server::AcceptPeer() {
  int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  uid_t uid = 0;
  pid_t pid = 0;
  if (!PeerCredentials(fd, &uid, &pid) || uid != geteuid()) {
    DebugLog("ipc: refused a connection from another user (uid %u, pid %d)\n",
             static_cast<unsigned>(uid), static_cast<int>(pid));
    close(fd);
    return;
  }
  auto peer = std::make_shared<Peer>();
  peer->fd = fd;
  peer->pid = pid;
  std::lock_guard<std::mutex> hold(peersLock_);
  // The limit counts every connection, named or not, so a 17th connection is refused until one
  // leaves.
  if (peers_.size() >= kMaxPeers) {
    DebugLog("ipc: refused a connection from pid %d: too many connections\n",
             static_cast<int>(pid));
    return;  // the peer's destructor closes the socket
  }
  // Ids start at 1 and only grow, so none equals kNoPeer and none is reused within the process.
  peer->id = nextPeerId_++;
  peers_.push_back(std::move(peer));
}

bool Server::ReadPeer(const PeerPtr& peer) {
  std::vector<uint8_t> record;
  // After 32 records the peer is left for the next wake; its socket stays readable, so poll
  // returns at once, and the other peers get their turn in between.
  for (int i = 0; i < kRecordsPerWake; ++i) {
    size_t oversize = 0;
    switch (ReceiveRecord(peer->fd, &record, &oversize)) {
      case RecordResult::kRecord:
        HandleRecord(peer, record);
        break;
      case RecordResult::kNothing:
        return true;
      case RecordResult::kOversize:
        DebugLog("ipc: dropped a block of %zu bytes from pid %d: too large\n", oversize,
                 static_cast<int>(peer->pid));
        // An oversized record is skipped and reading goes on with the next one.
        break;
      case RecordResult::kClosed:
      case RecordResult::kFailed:
        return false;
    }
  }
  return true;
}

void Server::HandleRecord(const PeerPtr& peer, const std::vector<uint8_t>& record) {
  Block block;
  ParseError error = ParseBlock(record.data(), record.size(), &block);
  // A block that does not parse is dropped but the connection stays open.
  if (error != ParseError::kNone) {
    DebugLog("ipc: dropped a block of %zu bytes from pid %d: %s\n", record.size(),
             static_cast<int>(peer->pid), ParseErrorText(error));
    return;
  }
  switch (block.kind) {
    case BlockKind::kHello: {
      PeerName name;
      DecodeHello(block.payload, &name);  // checked by ParseBlock
      {
        // The name is written under the lock because FindPeer reads it from other threads; the
        // handler runs after the lock is released, so it may call FindPeer or Send without
        // deadlocking on the same mutex.
        std::lock_guard<std::mutex> hold(peersLock_);
        peer->name = name;
        peer->named = true;
      }
      // A second hello replaces the name and calls OnPeerJoined again.
      if (handler_) handler_->OnPeerJoined(peer->id, name);
      break;
    }
    case BlockKind::kData:
      if (handler_) handler_->OnData(peer->id, block.type, block.payload);
      break;
    case BlockKind::kMessage: {
      Message message;
      DecodeMessage(block.payload, &message);
      if (handler_) handler_->OnMessage(peer->id, message);
      break;
    }
  }
}

void Server::RemovePeer(const PeerPtr& peer) {
  bool named = false;
  {
    std::lock_guard<std::mutex> hold(peersLock_);
    auto found = std::find(peers_.begin(), peers_.end(), peer);
    // A peer already gone from the list, as after Stop, is not removed or reported twice.
    if (found == peers_.end()) return;
    named = peer->named;
    peers_.erase(found);
  }
  // Only a peer that sent a hello gets OnPeerLeft, matching the OnPeerJoined it got.
  if (named && handler_) handler_->OnPeerLeft(peer->id);
}

Server::PeerPtr Server::PeerById(PeerId id) const {
  std::lock_guard<std::mutex> hold(peersLock_);
  for (const PeerPtr& peer : peers_) {
    if (peer->id == id) return peer;
  }
  return nullptr;
}

PeerId Server::FindPeer(std::string_view className, std::string_view title) const {
  std::lock_guard<std::mutex> hold(peersLock_);
  for (const PeerPtr& peer : peers_) {
    // Titles and class names compare exactly, with case; the first match in connection order wins.
    if (!peer->named || peer->name.title != title) continue;
    if (className.empty() || peer->name.className == className) return peer->id;
  }
  return kNoPeer;
}

size_t Server::PeerCount() const {
  std::lock_guard<std::mutex> hold(peersLock_);
  return peers_.size();
}

bool Server::Send(PeerId id, const Block& block, uint32_t timeoutMs) {
  // The check comes before the lookup and the encoding, so an oversized block never reaches the
  // socket.
  if (block.payload.size() > kMaxPayload) return false;
  PeerPtr peer = PeerById(id);  // keeps the socket open while sending, even if the peer leaves
  if (!peer) return false;
  return SendRecord(peer->fd, EncodeBlock(block), timeoutMs);
}

bool Server::SendData(PeerId peer, uint32_t type, const void* data, size_t size,
                      uint32_t timeoutMs) {
  return Send(peer, MakeData(type, data, size), timeoutMs);
}

bool Server::SendMessage(PeerId peer, const Message& message, uint32_t timeoutMs) {
  return Send(peer, MakeMessage(message), timeoutMs);
}

}  // namespace plat::ipc
