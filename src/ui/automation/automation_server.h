// The automation channel's transport: a UNIX stream socket (mode 0600, peers of the same user
// only) taking JSON requests one per line and writing one answer line per request, in order.
// Each client has its own thread; every command runs on the window thread through a posted
// task, so the window thread is never held for longer than one command. Every wait (accept,
// read, write, the posted task, "wait" polls) is woken by Stop, so the threads always join.
#pragma once

#include <json/value.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "plat/event.h"
#include "plat/worker.h"
#include "ui/automation/automation_target.h"

namespace ui::automation {

// Posts a task to the window thread (any thread may call it). False when the loop is gone.
using PostToWindowThread = std::function<bool(std::function<void()>)>;

class AutomationServer {
 public:
  // Longest request line accepted; a longer one is answered with bad-request and the client
  // is disconnected (its stream can no longer be split into requests reliably).
  static constexpr size_t kMaxLineBytes = 1 << 20;
  // Interval between two checks of a "wait" condition.
  static constexpr uint32_t kWaitPollMs = 20;

  // The target must outlive the server. Stop (or the destructor) must run on the window thread
  // or after the loop has ended, so that no posted command is running at that moment.
  AutomationServer(AutomationTarget* target, PostToWindowThread post);
  ~AutomationServer();
  AutomationServer(const AutomationServer&) = delete;
  AutomationServer& operator=(const AutomationServer&) = delete;

  // Listens on the path. A stale socket file left by an ended run is replaced; any other file
  // there, or a socket someone still listens on, is left alone and Start fails.
  bool Start(const std::string& socketPath, std::string* error = nullptr);
  // Closes the socket, disconnects every client and joins all threads. Removes the socket file.
  void Stop();

  const std::string& SocketPath() const { return path_; }
  size_t ClientCount() const;

 private:
  struct Client;

  void AcceptLoop(plat::Worker::StartBlock& block);
  void ServeClient(Client* client);
  // One request line to one answer (never throws, never blocks past Stop).
  Json::Value Answer(const std::string& line, bool* quitAfter);
  Json::Value RunWait(const Json::Value& request);
  // Runs fn on the window thread and waits for it; false when stopped or the loop is gone. With
  // `nested`, also returns (setting it) once fn runs a nested loop (a modal window it opened).
  bool OnWindowThread(std::function<void(AutomationTarget&)> fn, bool* nested = nullptr);
  bool WriteLine(int fd, const std::string& text);
  void ReapClients(bool all);

  AutomationTarget* target_;
  PostToWindowThread post_;
  std::string path_;
  int listenFd_ = -1;
  plat::Event stop_{plat::Event::Reset::kManual};
  // Read by posted tasks on the window thread: false once the server stopped.
  std::shared_ptr<std::atomic<bool>> alive_;
  plat::Worker acceptor_;
  mutable std::mutex clientsMutex_;
  std::list<std::unique_ptr<Client>> clients_;
};

// The socket path given as "--automation SOCKET" (or "--automation=SOCKET"), or empty.
std::string AutomationSocketFromArgs(int argc, char** argv);

}  // namespace ui::automation
