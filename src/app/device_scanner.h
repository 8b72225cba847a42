// The device scanner: a worker that, every 100 ms, lists the HID interfaces while a live slot is
// free and claims slots for interfaces that match the catalogue, and checks that every connected
// slot's interface is still there. Arrivals and removals are told to the window thread by
// synchronous messages, so the scanner waits for each to be handled.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/slot_list.h"
#include "device/device_catalogue.h"
#include "plat/worker.h"

namespace device {
class HidInterface;
}

namespace app {

constexpr uint32_t kScanPeriodMs = 100;

// How the scanner reaches the interfaces (the HID layer in the program, fakes in tests).
struct ScannerIo {
  // Every present interface path; false when no list could be made.
  std::function<bool(std::vector<std::string>*)> enumerate;
  device::ProbeFunction probe;
  // Whether the interface of a connected slot is still there.
  std::function<bool(const std::string&)> present;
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
  // The worker routine: passes every 100 ms until the stop event is set.
  void Run(plat::Worker::StartBlock& block);

  // Any thread (tests and benchmarks read them while the worker runs).
  int PassCount() const { return passes_.load(); }
  int EnumerationCount() const { return enumerations_.load(); }

 private:
  void ClaimArrivals();
  void CheckConnected();

  SlotList& slots_;
  std::vector<device::DeviceSlot> catalogue_;
  ScannerIo io_;
  Sinks sinks_;
  bool firstPassReported_ = false;
  std::atomic<int> passes_{0};
  std::atomic<int> enumerations_{0};
};

}  // namespace app
