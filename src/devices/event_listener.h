// The device event listeners: one thread per open event interface of a device. Each thread blocks
// on the next input report, decodes its usage value and hands the reaction to the window thread:
// a settings re-read through the selector tab's timer 1002, a profile switch made on the device,
// or the mouse's lighting trigger. The listener thread itself never touches the toolkit or the
// device page.
//
// Stopping: the stop event is set, then the interface's cancel event wakes a read in progress,
// and the thread is joined. Nothing is ever ended by force.
//
// The headset has no listener: the catalogue gives it no event interface, and its one interface
// (consumer page, usage 1) is its command interface, whose input reports are command replies and
// its volume and mute keys. None of them carries a usage the headset reacts to (0x401, 0x404), so
// a second reader there would only see traffic that is not meant for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "device/hid_interface.h"
#include "plat/worker.h"

namespace devices {

class CTarvolenUSBDevice;

// The selector tab's timer that runs the device's OnDeviceResync.
inline constexpr uint32_t kSelectorResyncTimer = 1002;
// Delay before the settings are read again: keyboard and mouse, headset and mousepad.
inline constexpr uint32_t kResyncDelayFastMs = 50;
inline constexpr uint32_t kResyncDelaySlowMs = 500;

// Usage values the devices report.
inline constexpr uint16_t kEventResync = 0x401;
inline constexpr uint16_t kEventProfilesChanged = 0x402;
inline constexpr uint16_t kEventLightingTrigger = 0x403;
inline constexpr uint16_t kEventCountOnly = 0x404;

enum class EventReaction {
  kNone,
  kResync,           // arm timer 1002 with the delay
  kProfileSwitch,    // ApplyProfileSwitch(usage)
  kLightingTrigger,  // the mouse restarts its reactive fade
  kCountOnly,        // counted, no effect
};

struct EventAction {
  EventReaction reaction = EventReaction::kNone;
  uint32_t delayMs = 0;  // kResync only
  bool operator==(const EventAction&) const = default;
};

// The reaction of a device whose event interface of `deviceType` (1, 9 keyboard; 2, 6 mouse;
// 3 mousepad; 7 headset) reported `usage`.
EventAction ReactionFor(int deviceType, uint16_t usage);
// Whether ApplyProfileSwitch acts on the usage: high byte 0x10 or 0x11.
bool IsProfileSwitchUsage(uint32_t usage);
// The usage of the last unpacked input report: the first usage of the first input item (0 when
// there is none or no usage is active).
uint16_t EventUsage(const device::HidInterface& hid);
// The resync delay of the device kind: 50 ms keyboard and mouse, 500 ms headset and mousepad.
uint32_t ResyncDelayMs(int deviceType);
// How long a stop waits for the thread before it is reported as late (it is still joined).
uint32_t ListenerStopWaitMs(int deviceType);

// The page follows a profile switch made on the device itself: the page's profile list selects
// position `profile` (without notification) and the device loads that profile. Nothing happens
// without a profile panel, for a position the list does not have, or, with `onlyWhenChanged`,
// when that profile is already the selected one. True when the device loaded the profile; the
// caller refreshes the page (window thread).
bool FollowDeviceProfile(CTarvolenUSBDevice& device, int profile, bool onlyWhenChanged);

// The listeners of one device object: the cable-side interface (types 1, 2, 3, 7) and the
// receiver-side one (types 6, 9), held in the device's event channel. Open, Reopen and Close run
// on the window thread (device manager).
class CEventListeners {
 public:
  explicit CEventListeners(CTarvolenUSBDevice& device);
  ~CEventListeners();
  CEventListeners(const CEventListeners&) = delete;
  CEventListeners& operator=(const CEventListeners&) = delete;

  // Keyboard and mouse: (re)opens the interface of that type (closing a previous one first) and
  // starts its listener, also when the open failed (the thread then idles). Headset and
  // mousepad: keeps an interface that is already open. Types of another kind are ignored.
  void Open(const std::string& path, int deviceType);
  void Reopen(const std::string& path, int deviceType);
  // Stops the listener of that type, then closes its interface.
  void Close(int deviceType);
  // Stops every listener and closes both interfaces (device destruction, shut-down).
  void StopAll();

  bool IsOpen(int deviceType) const;
  bool IsListening(int deviceType) const;
  int ListeningCount() const {
    return (cable_.worker.Running() ? 1 : 0) + (receiver_.worker.Running() ? 1 : 0);
  }
  // Reports read on any interface (counted once the reaction is posted); usages counted without
  // effect (0x404 where the table says so).
  uint32_t ReportsRead() const { return reportsRead_.load(); }
  uint32_t CountedOnly() const { return countedOnly_.load(); }

 private:
  struct Link {
    std::atomic<bool> open{false};
    plat::Worker worker;
  };
  bool AcceptsType(int deviceType) const;
  bool IsReceiverType(int deviceType) const;
  Link& LinkFor(int deviceType);
  const Link& LinkFor(int deviceType) const;
  device::HidInterface& InterfaceFor(int deviceType);
  std::recursive_mutex& LockFor(int deviceType);
  void StopLink(int deviceType);
  void Start(int deviceType);
  void CloseLink(int deviceType);
  // The thread routine.
  void Listen(int deviceType, plat::Worker::StartBlock& block);
  // On the window thread.
  void React(int deviceType, uint16_t usage);
  void ArmResync(uint32_t delayMs);

  CTarvolenUSBDevice& device_;
  Link cable_;
  Link receiver_;
  std::atomic<uint32_t> reportsRead_{0};
  std::atomic<uint32_t> countedOnly_{0};
  // Tasks posted to the window thread run only while this object lives.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace devices
