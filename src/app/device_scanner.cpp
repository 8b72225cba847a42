#include "app/device_scanner.h"

#include <sys/stat.h>

#include "device/hid_interface.h"
#include "plat/debug_log.h"
#include "plat/hid/transport.h"
#include "plat/hid/vhid.h"

namespace app {
namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

bool InterfacePresent(const std::string& path) {
  std::string_view scheme;
  std::string_view node;
  std::string_view tokens;
  if (!plat::hid::SplitHidPath(path, &scheme, &node, &tokens)) return false;
  if (scheme == "vhid") {
    // A device that unplugs removes its identity file first.
    if (!plat::hid::IsVhidName(node)) return false;
    return Exists(plat::hid::VhidBusDirectory() + "/" + std::string(node) + ".json");
  }
  if (scheme == "hidraw") {
    std::string nodePath(node);
    if (!Exists(nodePath)) return false;
    // The class entry goes with the device even when the node file lingers.
    const size_t slash = nodePath.rfind('/');
    return Exists("/sys/class/hidraw/" + nodePath.substr(slash + 1));
  }
  return false;
}

ScannerIo HidScannerIo(device::HidInterface& record) {
  ScannerIo io;
  io.enumerate = [&record](std::vector<std::string>* paths) {
    const bool listed = record.EnumerateInterfaces();
    while (const char* path = record.NextPath()) paths->emplace_back(path);
    record.FreePathList();
    return listed;
  };
  io.probe = device::HidProbe(record);
  io.present = InterfacePresent;
  io.watch = [] { return std::make_unique<plat::hid::BusWatch>(); };
  return io;
}

DeviceScanner::DeviceScanner(SlotList& slots, std::vector<device::DeviceSlot> catalogue,
                             ScannerIo io, Sinks sinks)
    : slots_(slots),
      catalogue_(std::move(catalogue)),
      io_(std::move(io)),
      sinks_(std::move(sinks)) {}

void DeviceScanner::ClaimArrivals() {
  // A free row whose IDs are both 0 can never be claimed, so only free rows with real IDs make
  // a listing worth its cost.
  if (!slots_.AnyFree(true)) {
    if (!firstPassReported_ && slots_.AnyFree(false)) {
      // Nothing can arrive; the first pass is still reported once.
      firstPassReported_ = true;
      if (sinks_.firstPass) sinks_.firstPass();
    }
    return;
  }
  std::vector<std::string> paths;
  ++enumerations_;
  listingFailed_ = !io_.enumerate || !io_.enumerate(&paths);
  if (listingFailed_) {
    // Tried again after a short pause; hot-plug detection goes on.
    plat::DebugLog("device scanner: interface list failed\n");
  }
  for (const std::string& path : paths) {
    const int slot = slots_.Claim(path, catalogue_, io_.probe);
    if (slot < 0) continue;
    ++arrivals_;
    if (sinks_.arrived) sinks_.arrived(slot);
  }
  if (!firstPassReported_) {
    firstPassReported_ = true;
    if (sinks_.firstPass) sinks_.firstPass();
  }
}

void DeviceScanner::CheckConnected() {
  for (const auto& [index, path] : slots_.ConnectedPaths()) {
    if (io_.present && io_.present(path)) continue;
    if (!slots_.Release(index, path)) continue;
    ++removals_;
    if (sinks_.removed) sinks_.removed(static_cast<int>(index));
  }
}

void DeviceScanner::RunPass() {
  ++passes_;
  ClaimArrivals();
  CheckConnected();
}

void DeviceScanner::Run(plat::Worker::StartBlock& block) {
  // The watch starts before the first pass, so nothing that comes after that pass is missed.
  std::unique_ptr<plat::hid::BusWatch> watch = io_.watch ? io_.watch() : nullptr;
  const bool watched = watch != nullptr && watch->Complete();
  using Outcome = plat::hid::BusWatch::Outcome;
  if (!block.stop.Wait(1)) {
    for (;;) {
      RunPass();
      const uint32_t pause = watched && !listingFailed_ ? kRescanPeriodMs : kScanPeriodMs;
      const Outcome outcome =
          watch != nullptr ? watch->Wait(block.stop.fd(), pause) : Outcome::kFailed;
      if (outcome == Outcome::kWoken) break;
      if (outcome == Outcome::kFailed) {
        if (block.stop.Wait(kScanPeriodMs)) break;
      } else if (outcome == Outcome::kChanged) {
        if (block.stop.Wait(kSettleMs)) break;
        watch->Drain();
      }
    }
  }
  plat::DebugLogText("抓取设备线程设定退出\n");
}

}  // namespace app
