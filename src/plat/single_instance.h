// One running instance per user: the first start holds a lock file in the runtime folder and
// listens on a socket beside it; a later start tells the first to come to the front and exits.
// A lock left by a crashed run is released by the kernel with its process, so it never blocks.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "plat/worker.h"

namespace plat {

class SingleInstance {
 public:
  enum class Outcome { kFirst, kOtherNotified, kFailed };

  // folder defaults to RuntimeFolder(); name defaults to the application key.
  explicit SingleInstance(std::string folder = {}, std::string name = {});
  ~SingleInstance();

  // Claims the instance. kFirst: this process owns it and onActivate runs (on the listener
  // thread) whenever a later start asks to be brought to the front. kOtherNotified: another
  // process owns it and has been told. kFailed: neither (the caller may go on alone).
  Outcome Claim(std::function<void()> onActivate);
  void Release();

  std::string LockPath() const;
  std::string SocketPath() const;

 private:
  bool NotifyOwner() const;
  bool Listen();

  std::string folder_;
  std::string name_;
  int lockFd_ = -1;
  int listenFd_ = -1;
  std::function<void()> onActivate_;
  Worker listener_;
};

}  // namespace plat
