// Waiting until another thread of this process is blocked in the kernel (a poll, a read, a
// condition wait), for tests that check that a blocking call is woken: the wake then goes to a
// call that really waits, with no guessed sleep before it.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace testing_support {

// The kernel's state letter of one of this process's threads ('R' running, 'S' sleeping, ...);
// 0 when the thread is gone.
inline char ThreadState(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::stringstream text;
  text << stat.rdbuf();
  const std::string line = text.str();
  const size_t name = line.rfind(')');  // the command name may hold spaces and parentheses
  if (name == std::string::npos || name + 2 >= line.size()) return 0;
  return line[name + 2];
}

// True once the thread sleeps in the kernel, false when it did not within the time-out.
inline bool WaitUntilBlocked(pid_t tid, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (ThreadState(tid) == 'S') return true;
    std::this_thread::yield();
  }
  return false;
}

// Waits until `done` returns true; false when it did not within the time-out.
template <typename Condition>
bool WaitFor(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testing_support
