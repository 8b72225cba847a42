// A set of simulated devices served on one vhid bus folder by one event-loop thread. The loop
// sleeps in poll() on the device sockets and a wake descriptor, so an idle simulator costs no CPU.
// Every public operation may be called from any thread; it runs on the loop thread and returns
// when done.
#pragma once

#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/firmware.h"
#include "sim/uhid_endpoint.h"
#include "sim/vhid_endpoint.h"

namespace sim {

struct DeviceSpec {
  DeviceKind kind = DeviceKind::kKeyboard;
  uint16_t vendorId = 0;  // ignored for the keyboard and the headset, whose IDs are fixed
  uint16_t productId = 0;
  std::string name;  // empty: the kind's name, numbered from the second one on ("keyboard-2")
};

constexpr uint16_t kKeyboardVendorId = 0x320F;
constexpr uint16_t kKeyboardProductId = 0x5055;
constexpr uint16_t kHeadsetVendorId = 0x0C76;
constexpr uint16_t kHeadsetProductId = 0x1630;

// $PELKA_VHID_DIR, else $XDG_RUNTIME_DIR/pelka-vhid, else /tmp/pelka-vhid-<uid>.
std::string DefaultBusFolder();

class Simulator {
 public:
  explicit Simulator(std::string busFolder, uint32_t seed = 1);
  ~Simulator();  // Stop()
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Adds an unplugged device; returns its bus name, or empty with *error set.
  std::string AddDevice(const DeviceSpec& spec, std::string* error = nullptr);
  // Creates the bus folder and starts the loop thread.
  bool Start(std::string* error = nullptr);
  // Unplugs every device (their files go) and ends the loop thread.
  void Stop();
  bool running() const { return thread_.joinable(); }
  const std::string& busFolder() const { return busFolder_; }
  std::vector<std::string> DeviceNames();

  // Each returns an empty string on success, else the error text.
  std::string Plug(const std::string& name);
  std::string Unplug(const std::string& name);
  std::string PlugAll();
  std::string SendEvent(const std::string& name, uint16_t usage);
  // A key (keyboard-page usage) of the device pressed or released: the keyboard collection's
  // report of the keys held goes to the host.
  std::string SendKey(const std::string& name, uint8_t usage, bool down);
  // The answer fault; the pending unplug stays as it is.
  std::string SetFault(const std::string& name, const Fault& fault);
  // Unplug when report number reports + 1 arrives; negative cancels.
  std::string SetUnplugAfter(const std::string& name, int reports);
  std::string SetWireless(const std::string& name, bool on);
  std::string SetPowerStatus(const std::string& name, const std::vector<uint8_t>& status);
  bool IsPlugged(const std::string& name);
  // Late replies (fault kLate) not yet sent, over all devices.
  size_t DelayedReplies();
  // The device memory and state as printed by "dump"; null when there is no such device.
  Json::Value Dump(const std::string& name);
  // Runs fn with the device's firmware on the loop thread; false when there is no such device.
  bool WithFirmware(const std::string& name, const std::function<void(Firmware&)>& fn);
  // Serves the device on a uhid descriptor (/dev/uhid) from its next plug on instead of on the
  // bus folder. Takes ownership of fd, also on failure; refused while the device is plugged.
  std::string ServeOnUhid(const std::string& name, int fd);

 private:
  struct Device {
    std::string name;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::unique_ptr<Firmware> firmware;
    std::unique_ptr<VhidEndpoint> endpoint;
    std::unique_ptr<UhidEndpoint> uhid;  // set: served there instead of on the bus folder
    uint64_t plugCount = 0;
  };
  struct DelayedReply {
    std::chrono::steady_clock::time_point due;
    Device* device;
    uint64_t plugCount;  // dropped when the device was unplugged in between
    std::vector<uint8_t> report;
  };
  struct Task {
    std::function<void()> work;
    bool done = false;
  };

  void Run();
  void RunOnLoop(const std::function<void()>& work);
  // Sends the input report `make` builds for the named device on the loop; `whenEmpty` (appended
  // to the name) is the answer when it builds none, or "" to send even an empty one.
  std::string SendMadeReport(const std::string& name,
                             const std::function<std::vector<uint8_t>(Firmware&)>& make,
                             const char* whenEmpty);
  void RunTasks();
  void OnOutput(Device& device, const uint8_t* report, size_t length);
  void SendDueReplies();
  int PollTimeoutMs() const;
  Device* Find(const std::string& name);
  std::string PlugDevice(Device& device);
  void UnplugDevice(Device& device);
  static bool DevicePlugged(const Device& device);
  static void SendToHost(Device& device, const uint8_t* report, size_t length);

  std::string busFolder_;
  uint32_t seed_;
  std::vector<std::unique_ptr<Device>> devices_;
  std::deque<DelayedReply> delayed_;  // kept in due order
  std::thread thread_;
  std::thread::id loopThread_;
  int wakeFd_ = -1;
  bool stopping_ = false;

  std::mutex taskMutex_;
  std::condition_variable taskDone_;
  std::deque<Task*> tasks_;
};

}  // namespace sim
