// Waitable events (manual- and auto-reset) backed by eventfd, so that a wait can also be
// combined with file descriptors in poll() (HID reads, sockets).
//
// When the system refuses the eventfd (descriptor or memory limits) the event is invalid: Set
// and Reset do nothing, Wait and IsSet report false at once, and WaitAny over it fails with
// kWaitFailed. Descriptor -1 is never handed to the system.
//
// What a thread writes before Set is visible to a thread that then sees the event set (through
// Wait, WaitAny, IsSet or TryConsume): the kernel orders the eventfd, and a release/acquire pair on
// a counter states it to the compiler and to ThreadSanitizer, which cannot see through poll().
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>

namespace plat {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
// Result of WaitAny when no event was signalled within the time-out.
constexpr int kWaitTimeout = -1;
constexpr int kWaitFailed = -2;

class Event {
 public:
  enum class Reset { kManual, kAuto };

  explicit Event(Reset reset = Reset::kManual, bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // True when signalled within timeoutMs (kInfinite waits forever). An auto-reset event is
  // consumed by the waiter that sees it; a manual-reset event stays set.
  bool Wait(uint32_t timeoutMs = kInfinite);
  // True when set now; never blocks and never consumes an auto-reset signal.
  bool IsSet() const;

  bool IsAutoReset() const { return reset_ == Reset::kAuto; }
  // False when the eventfd could not be made (see above).
  bool IsValid() const { return fd_ >= 0; }
  // Readable (POLLIN) while the event is set. For use in poll() next to other descriptors;
  // -1 for an invalid event, which poll() ignores.
  int fd() const { return fd_; }
  // Consumes an auto-reset signal seen through fd(); true when this caller got it.
  bool TryConsume();

 private:
  // The acquire side of the hand-over above; pairs with the increment in Set.
  void Acquired() const { sets_.load(std::memory_order_acquire); }

  int fd_ = -1;
  enum Reset reset_;
  std::atomic<uint64_t> sets_{0};
};

// Waits until one of the events is signalled; returns the index of the first signalled one
// (in list order), kWaitTimeout, or kWaitFailed (also when one of them is invalid).
int WaitAny(std::initializer_list<Event*> events, uint32_t timeoutMs);
int WaitAny(Event* const* events, int count, uint32_t timeoutMs);

}  // namespace plat
