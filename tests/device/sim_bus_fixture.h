// Simulated devices on a private vhid bus folder, for tests that talk to them through the real
// HID layer. The bus folder is made fresh per fixture and PELKA_VHID_DIR points at it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "device/device_channel.h"
#include "plat/hid/transport.h"
#include "sim/simulator.h"

namespace devtest {

inline constexpr uint16_t kMouseVid = 0x1A2B;
inline constexpr uint16_t kMousePid = 0x3C4D;
inline constexpr uint16_t kReceiverVid = 0x1A2B;
inline constexpr uint16_t kReceiverPid = 0x3C4E;

class TempBus {
 public:
  TempBus() : savedBus_(Saved("PELKA_VHID_DIR")), savedTransports_(Saved("PELKA_HID_TRANSPORTS")) {
    char pattern[] = "/tmp/pelka-chan-test-XXXXXX";
    folder_ = mkdtemp(pattern);
    setenv("PELKA_VHID_DIR", folder_.c_str(), 1);
    setenv("PELKA_HID_TRANSPORTS", "vhid", 1);
    plat::hid::ReloadTransportEnvironment();
  }
  ~TempBus() {
    Restore("PELKA_VHID_DIR", savedBus_);
    Restore("PELKA_HID_TRANSPORTS", savedTransports_);
    plat::hid::ReloadTransportEnvironment();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& folder() const { return folder_; }

 private:
  static std::optional<std::string> Saved(const char* name) {
    const char* value = getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  std::optional<std::string> savedBus_;
  std::optional<std::string> savedTransports_;
  std::string folder_;
};

// "vhid:NAME#vid_XXXX&pid_XXXX&mi_XX[&colXX]"
inline std::string VhidPath(const std::string& name, uint16_t vid, uint16_t pid, int mi, int col) {
  return "vhid:" + name + "#" + plat::hid::PathTokens(vid, pid, mi, col);
}

inline std::string KeyboardCommandPath(const std::string& name = "keyboard") {
  return VhidPath(name, sim::kKeyboardVendorId, sim::kKeyboardProductId, 1, 4);
}
inline std::string HeadsetCommandPath() {
  return VhidPath("headset", sim::kHeadsetVendorId, sim::kHeadsetProductId, 3, 0);
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Opens the channel's cable or receiver interface on a path and sets it up as the device
// manager does.
inline bool OpenSimChannel(device::DeviceChannel& channel, const std::string& path, int linkMode) {
  device::HidInterface& hid = linkMode == device::kLinkReceiver ? channel.ReceiverInterface()
                                                                : channel.CableInterface();
  std::lock_guard<std::recursive_mutex> io(channel.IoLock());
  if (!hid.OpenInterface(path, true, true, true, false)) return false;
  channel.SetOpen(true);
  if (linkMode != 0) channel.SetLinkMode(linkMode);
  return true;
}

// A keyboard, a headset, a mouse and a keyboard receiver, all plugged.
class SimBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    simulator_ = std::make_unique<sim::Simulator>(bus_.folder(), 7);
    simulator_->AddDevice({sim::DeviceKind::kKeyboard, 0, 0, ""});
    simulator_->AddDevice({sim::DeviceKind::kHeadset, 0, 0, ""});
    simulator_->AddDevice({sim::DeviceKind::kMouse, kMouseVid, kMousePid, ""});
    simulator_->AddDevice({sim::DeviceKind::kKeyboardReceiver, kReceiverVid, kReceiverPid, ""});
    std::string error;
    ASSERT_TRUE(simulator_->Start(&error)) << error;
    ASSERT_EQ(simulator_->PlugAll(), "");
  }
  void TearDown() override { simulator_->Stop(); }

  static bool OpenChannel(device::DeviceChannel& channel, const std::string& path,
                          int linkMode) {
    return OpenSimChannel(channel, path, linkMode);
  }

  sim::DeviceMemory Memory(const std::string& name) {
    sim::DeviceMemory copy;
    simulator_->WithFirmware(name, [&](sim::Firmware& firmware) { copy = firmware.memory(); });
    return copy;
  }
  // The device's memory once `ready` holds for it (output reports reach the simulator on its own
  // thread), or as it is after 5 s.
  sim::DeviceMemory MemoryWhen(const std::string& name,
                               const std::function<bool(const sim::DeviceMemory&)>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    sim::DeviceMemory memory = Memory(name);
    while (!ready(memory) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      memory = Memory(name);
    }
    return memory;
  }

  TempBus bus_;
  std::unique_ptr<sim::Simulator> simulator_;
};

}  // namespace devtest
