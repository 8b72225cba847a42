// The other end of the program's endpoint: an outside program (the audio recorder, a test)
// connects, names itself, and then sends and receives blocks. Not thread-safe: one owner thread.
#pragma once

#include <cstdint>
#include <string>

#include "plat/ipc/block.h"

namespace plat::ipc {

class Client {
 public:
  Client() = default;
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Connects to path and sends the hello block. False when nobody listens there, when the
  // listener runs as another user, or when the hello cannot be sent.
  bool Connect(const std::string& path, const PeerName& name);
  void Close();
  bool Connected() const { return fd_ >= 0; }
  // For poll(): readable when a block (or the end of the connection) arrives.
  int fd() const { return fd_; }

  bool Send(const Block& block, uint32_t timeoutMs);
  bool SendData(uint32_t type, const void* data, size_t size, uint32_t timeoutMs);

  enum class ReceiveResult { kBlock, kNothing, kDropped, kClosed };
  // Takes one waiting block without blocking. kDropped: a malformed or oversized block was
  // skipped (logged). kClosed: the connection ended and is closed here.
  ReceiveResult Receive(Block* block);

 private:
  int fd_ = -1;
};

}  // namespace plat::ipc
