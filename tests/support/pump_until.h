// Runs the headless window thread's pending work until a condition holds or the time is up: the
// one bounded wait the window tests share.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "ui/headless/headless_backend.h"

namespace testing_support {

inline bool PumpUntil(ui::headless::HeadlessBackend& backend, const std::function<bool()>& condition,
                      int timeoutMs = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    backend.RunPending();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // between checks
  }
}

}  // namespace testing_support
