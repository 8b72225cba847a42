// The device scanner: a worker that lists the HID interfaces while a live slot is free and claims
// slots for interfaces that match the catalogue, and checks that every connected slot's interface
// is still there. It makes such a pass at start, whenever the bus watch sees interfaces come or go
// (a udev monitor for hidraw nodes, inotify on the vhid folder), and every few seconds as a safety
// net; without a watch it passes every 100 ms. Arrivals and removals are told to the window thread
// by synchronous messages, so the scanner waits for each to be handled.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/slot_list.h"
#include "device/device_catalogue.h"
#include "plat/hid/bus_watch.h"
#include "plat/worker.h"

namespace device {
class HidInterface;
}

namespace app {

// The pause between passes when no watch covers every transport, and after a failed listing.
constexpr uint32_t kScanPeriodMs = 100;
// The pause between safety passes while the watch covers every transport.
constexpr uint32_t kRescanPeriodMs = 5000;
// After a change, how long further notices may gather so that the interfaces of one device
// (which come as a burst) are claimed in one pass, in path order.
constexpr uint32_t kSettleMs = 20;

// How the scanner reaches the interfaces (the HID layer in the program, fakes in tests).
struct ScannerIo {
  // Every present interface path; false when no list could be made.
  std::function<bool(std::vector<std::string>*)> enumerate;
  device::ProbeFunction probe;
  // Whether the interface of a connected slot is still there.
  std::function<bool(const std::string&)> present;
  // Made on the worker when it starts; none: the scanner polls every kScanPeriodMs.
  std::function<std::unique_ptr<plat::hid::BusWatch>()> watch;
};

// The HID layer: enumeration and probing on the given record, presence by the node's files.
ScannerIo HidScannerIo(device::HidInterface& record);

// Whether a path's node still exists: the virtual device's identity file, or the kernel node.
// Nothing is opened, so the check costs no device any work.
bool InterfacePresent(const std::string& path);

class DeviceScanner {
 public:
  struct Sinks {
    std::function<void(int slot)> arrived;  // sends 3090
    std::function<void(int slot)> removed;  // sends 3091
    std::function<void()> firstPass;        // posts the application message
  };

  DeviceScanner(SlotList& slots, std::vector<device::DeviceSlot> catalogue, ScannerIo io,
                Sinks sinks);

  // One pass: claims and reports arrivals, then checks the connected slots.
  void RunPass();
  // The worker routine: passes as described above until the stop event is set.
  void Run(plat::Worker::StartBlock& block);

  // Any thread (tests and benchmarks read them while the worker runs).
  int PassCount() const { return passes_.load(); }
  int EnumerationCount() const { return enumerations_.load(); }
  // Arrivals and removals told to the window so far.
  int ArrivalCount() const { return arrivals_.load(); }
  int RemovalCount() const { return removals_.load(); }

 private:
  void ClaimArrivals();
  void CheckConnected();

  SlotList& slots_;
  std::vector<device::DeviceSlot> catalogue_;
  ScannerIo io_;
  Sinks sinks_;
  bool firstPassReported_ = false;
  bool listingFailed_ = false;
  std::atomic<int> passes_{0};
  std::atomic<int> arrivals_{0};
  std::atomic<int> removals_{0};
  std::atomic<int> enumerations_{0};
};

}  // namespace app
