/*
 * Turns the keyboard's own HID input reports into key press and release events. CKeyReportReader
 * looks on the same HID node as the command interface for a separate generic-desktop keyboard
 * collection and opens it read-only. A worker thread then reads reports, collects the
 * keyboard-page usages they hold, and passes them to HeldKeys, which compares them with the
 * previous set and returns the changes handed to the sink. KeyPositionOfUsage maps a usage back to
 * a key position. open_ and reports_ are shared with other threads under stateLock_; Stop must
 * cancel the blocking read before the worker can end.
 */
#include "devices/keyboard_key_reports.h"

#include <algorithm>

#include "data/factory_tables.h"
#include "plat/debug_log.h"
#include "plat/hid/transport.h"

namespace devices {

namespace {

constexpr uint16_t kGenericDesktopPage = 0x01;
constexpr uint16_t kKeyboardUsage = 0x06;
constexpr uint16_t kKeyboardPage = 0x07;
// Usages 1-3 stand in every slot while more keys are held than the report has room for.
constexpr uint16_t kFirstRollOverUsage = 0x01;
constexpr uint16_t kLastRollOverUsage = 0x03;
constexpr uint8_t kFirstModifier = 0xE0;
constexpr uint8_t kLastModifier = 0xE7;
constexpr uint8_t kKeyboardAssignment = 0x20;
// IsKeyPressLightMode checks membership here; the keyboard starts its report reader only while the
// effect mode is one of these.
constexpr int kKeyPressModes[] = {8, 9, 10, 16, 44};
// Waits between attempts while the node has no keyboard collection or reads fail.
constexpr uint32_t kRetryMs = 1000;
// Floor for the read buffer, used when the interface states a shorter or zero input report length.
constexpr size_t kMinReportBuffer = 64;

// A keyboard key's assignment: a modifier as its bit in p1, any other key as its usage in p2.
data::Assignment AssignmentOfUsage(uint8_t usage) {
  // For example, usage 0xE2 gives p1 = 1 << 2 = 4 and p2 = 0.
  if (usage >= kFirstModifier && usage <= kLastModifier) {
    return {kKeyboardAssignment, static_cast<uint8_t>(1u << (usage - kFirstModifier)), 0};
  }
  return {kKeyboardAssignment, 0, usage};
}

// False when either path fails to split, so an unparsable path never counts as the same node.
bool SameNode(std::string_view a, std::string_view b) {
  std::string_view schemeA, nodeA, schemeB, nodeB;
  return plat::hid::SplitHidPath(a, &schemeA, &nodeA, nullptr) &&
         plat::hid::SplitHidPath(b, &schemeB, &nodeB, nullptr) && schemeA == schemeB &&
         nodeA == nodeB;
}

}  // namespace

bool IsKeyPressLightMode(int mode) {
  return std::find(std::begin(kKeyPressModes), std::end(kKeyPressModes), mode) !=
         std::end(kKeyPressModes);
}

// A roll-over usage returns no changes and leaves held_ as it was. Otherwise releases come before
// presses, each in ascending usage order: held {4, 5} then {5, 6} gives 4 up, then 6 down.
std::vector<KeyChange> HeldKeys::Update(std::span<const uint16_t> held) {
  std::bitset<256> now;
  for (uint16_t usage : held) {
    if (usage >= kFirstRollOverUsage && usage <= kLastRollOverUsage) return {};
    if (usage != 0 && usage < now.size()) now.set(usage);
  }
  std::vector<KeyChange> changes;
  for (size_t u = 0; u < now.size(); ++u) {
    if (held_[u] && !now[u]) changes.push_back({static_cast<uint8_t>(u), false});
  }
  for (size_t u = 0; u < now.size(); ++u) {
    if (!held_[u] && now[u]) changes.push_back({static_cast<uint8_t>(u), true});
  }
  held_ = now;
  return changes;
}

std::vector<KeyChange> HeldKeys::ReleaseAll() {
  return Update({});
}

int KeyPositionOfUsage(uint8_t usage, const std::vector<data::KeyEntry>& keys) {
  if (usage == 0) return -1;
  const data::Assignment code = AssignmentOfUsage(usage);
  for (const data::KeyEntry& key : keys) {
    // An entry whose current assignment sends this usage wins, even if the key was moved there
    // from elsewhere.
    if (key.current == code && key.index < data::kKeyboardKeyCount) return key.index;
  }
  // Keys missing from the table send their factory code; a key the table gives another code
  // no longer sends this one.
  const std::span<const data::Assignment> factory = data::DefaultKeyTable();
  const auto found = std::find(factory.begin(), factory.end(), code);
  if (found == factory.end()) return -1;
  const auto position = static_cast<uint16_t>(found - factory.begin());
  // Any entry at the factory position did not match above, so that key now sends some other code.
  const bool remapped = std::any_of(keys.begin(), keys.end(), [&](const data::KeyEntry& key) {
    return key.index == position;
  });
  return remapped ? -1 : position;
}

// ---------------------------------------------------------------------------------------------

CKeyReportReader::~CKeyReportReader() {
  Stop();
}

void CKeyReportReader::Start(const std::string& commandPath, Sink sink) {
  // The same node under a different path is also reused, and the old sink is kept.
  if (Running() && SameNode(commandPath, commandPath_)) return;
  Stop();
  commandPath_ = commandPath;
  sink_ = std::move(sink);
  // Held state starts empty, so keys held before a restart produce no release events.
  held_ = HeldKeys();
  {
    std::lock_guard<std::mutex> hold(stateLock_);
    reports_ = 0;
  }
  worker_.Start([this](plat::Worker::StartBlock& block) { Run(block); }, this);
}

void CKeyReportReader::Stop() {
  if (!Running()) return;
  // The stop event is set first, then the pending infinite read is cancelled so the worker can see
  // it. The cancel is reset afterwards so the next Start's reads are not cancelled at once.
  if (plat::Event* stop = worker_.StopEvent()) stop->Set();
  hid_.CancelEvent().Set();
  worker_.Stop(kRetryMs);
  hid_.CancelEvent().Reset();
  hid_.CloseInterface();
  std::lock_guard<std::mutex> hold(stateLock_);
  open_ = false;
}

bool CKeyReportReader::Open() const {
  std::lock_guard<std::mutex> hold(stateLock_);
  return open_;
}

uint32_t CKeyReportReader::ReportsRead() const {
  std::lock_guard<std::mutex> hold(stateLock_);
  return reports_;
}

bool CKeyReportReader::OpenKeyCollection() {
  device::HidInterface list;
  if (!list.EnumerateInterfaces()) return false;
  while (const char* path = list.NextPath()) {
    // Skips the command interface itself and any interface on another node.
    if (path == commandPath_ || !SameNode(path, commandPath_)) continue;
    // Read only: nothing is ever written to the keyboard collection.
    if (!hid_.OpenInterface(path, true, false, true, false)) continue;
    if (hid_.Caps().usagePage == kGenericDesktopPage && hid_.Caps().usage == kKeyboardUsage) {
      return true;
    }
    hid_.CloseInterface();
  }
  return false;
}

void CKeyReportReader::Deliver(const std::vector<KeyChange>& changes) {
  for (const KeyChange& change : changes) sink_(change);
}

void CKeyReportReader::Run(plat::Worker::StartBlock& block) {
  std::vector<uint8_t> report;
  std::vector<uint16_t> held;
  uint32_t pause = 0;
  for (;;) {
    // The wait doubles as the retry pause; a pause of 0 only checks for stop.
    if (block.stop.Wait(pause)) return;
    pause = 0;
    if (!hid_.IsOpen()) {
      const bool opened = OpenKeyCollection();
      {
        std::lock_guard<std::mutex> hold(stateLock_);
        open_ = opened;
      }
      if (!opened) {
        pause = kRetryMs;
        continue;
      }
    }
    report.assign(std::max<size_t>(hid_.InputReportLength(), kMinReportBuffer), 0);
    uint32_t length = 0;
    if (hid_.ReadReport(report.data(), static_cast<uint32_t>(report.size()), &length,
                        device::kHidInfinite) != 1) {
      // When the failure came from Stop's cancel, the loop ends here without delivering releases.
      if (block.stop.Wait(0)) return;
      // The node went away (or the read failed): keys held then are released, and the node is
      // looked for again.
      plat::DebugLogText("键盘按键报告读取失败\n");
      Deliver(held_.ReleaseAll());
      hid_.CloseInterface();
      {
        std::lock_guard<std::mutex> hold(stateLock_);
        open_ = false;
      }
      pause = kRetryMs;
      continue;
    }
    // A report that cannot be unpacked is skipped and not counted.
    if (!hid_.UnpackInputReport(report.data(), length)) continue;
    held.clear();
    for (const device::HidDataItem& item : hid_.InputItems()) {
      // Only keyboard-page button items of the report ID found in byte 0 count.
      if (!item.isButton || item.usagePage != kKeyboardPage || item.reportId != report[0]) continue;
      for (uint16_t usage : item.usages) {
        if (usage == 0) break;  // the list ends at the first 0
        held.push_back(usage);
      }
    }
    {
      std::lock_guard<std::mutex> hold(stateLock_);
      ++reports_;
    }
    // reports_ counts every unpacked report, including those that change nothing.
    Deliver(held_.Update(held));
  }
}

}  // namespace devices
