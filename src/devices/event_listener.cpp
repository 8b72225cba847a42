/*
 * Runs one reader thread for each open event interface of a device object, one on the cable side
 * and one on the receiver side, and turns each input report's usage into a reaction through
 * ReactionFor. Reactions other than none and count-only are posted to the window thread, where
 * React arms the selector tab's resync timer, follows a profile switch or starts the lighting
 * trigger. Open and Close stop a side's thread before its interface is replaced or closed, under
 * that side's lock, and Open then starts the thread again. Each Link's open flag is shared between
 * the window thread and its listener, which idles while the flag is false, and alive_ keeps posted
 * tasks from reaching a destroyed object.
 */
#include "devices/event_listener.h"

#include <algorithm>
#include <vector>

#include "device/device_catalogue.h"
#include "devices/device_object.h"
#include "devices/keyboard_device.h"
#include "devices/keyboard_protocol.h"
#include "devices/panel_links.h"
#include "plat/debug_log.h"
#include "ui/control.h"
#include "ui/message_loop.h"
#include "ui/paint_manager.h"

namespace devices {

namespace {

constexpr uint32_t kStopWaitKeyboardMouseMs = 500;
constexpr uint32_t kStopWaitOtherMs = 1000;
// Pause between loop turns; longer while the interface is closed or reads keep failing, so an
// idle listener does not spin.
constexpr uint32_t kTurnPauseMs = 1;
constexpr uint32_t kClosedPauseMs = 100;
// Each failed read in a row adds 5 ms to the pause, up to 100 ms: the failure count is capped at
// 100 / 5 = 20, so the pauses run 5, 10, 15 and so on up to 100 ms.
constexpr uint32_t kFailurePauseStepMs = 5;
constexpr uint32_t kFailurePauseMaxMs = 100;
// The read buffer is never smaller than this, even when the interface reports a smaller or zero
// input report length.
constexpr size_t kMinReportBuffer = 64;

// The type is narrowed to 16 bits for the catalogue lookup. AcceptsType treats a kind of 0 as
// unknown.
uint16_t KindOf(int deviceType) {
  return device::KindOfType(static_cast<uint16_t>(deviceType));
}

EventAction Resync(uint32_t delayMs) {
  return {EventReaction::kResync, delayMs};
}

constexpr EventAction kSwitch{EventReaction::kProfileSwitch, 0};
constexpr EventAction kNothing{};
constexpr EventAction kCounted{EventReaction::kCountOnly, 0};

}  // namespace

// Worked cases for the keyboard types: 0x401 and 0x402 resync; 0x404 is only counted on the cable
// keyboard; any other usage above 0x402 is a profile switch, so 0x404 from the keyboard receiver
// is a switch. For the mouse types: 0x401 resyncs; 0x403 is the lighting trigger on the cable
// mouse only; anything else above 0x401, including 0x402, is a switch. React later drops switch
// usages that IsProfileSwitchUsage rejects.
EventAction ReactionFor(int deviceType, uint16_t usage) {
  switch (deviceType) {
    case device::kTypeKeyboard:
    case device::kTypeKeyboardReceiver:
      if (usage == kEventResync || usage == kEventProfilesChanged)
        return Resync(ResyncDelayMs(deviceType));
      if (usage == kEventCountOnly && deviceType == device::kTypeKeyboard) return kCounted;
      return usage > kEventProfilesChanged ? kSwitch : kNothing;
    case device::kTypeMouse:
    case device::kTypeMouseReceiver:
      if (usage == kEventResync) return Resync(ResyncDelayMs(deviceType));
      if (usage == kEventLightingTrigger && deviceType == device::kTypeMouse) {
        return {EventReaction::kLightingTrigger, 0};
      }
      return usage > kEventResync ? kSwitch : kNothing;
    case device::kTypeHeadset:
    case device::kTypeMousepad:
      if (usage == kEventResync) return Resync(ResyncDelayMs(deviceType));
      return usage == kEventCountOnly ? kCounted : kNothing;
    default:
      return kNothing;
  }
}

bool IsProfileSwitchUsage(uint32_t usage) {
  // A usage above 0xFFFF is refused before it is narrowed for DecodeProfileSwitch.
  return usage <= 0xFFFF && DecodeProfileSwitch(usage).valid;
}

// A button item yields its first active usage, or 0 when none is pressed. A value item yields its
// raw value truncated to 16 bits.
uint16_t EventUsage(const device::HidInterface& hid) {
  const std::vector<device::HidDataItem>& items = hid.InputItems();
  if (items.empty()) return 0;
  const device::HidDataItem& first = items.front();
  if (first.isButton) return first.usages.empty() ? 0 : first.usages.front();
  return static_cast<uint16_t>(first.rawValue);
}

uint32_t ResyncDelayMs(int deviceType) {
  const uint16_t kind = KindOf(deviceType);
  return kind == device::kTypeKeyboard || kind == device::kTypeMouse ? kResyncDelayFastMs
                                                                     : kResyncDelaySlowMs;
}

uint32_t ListenerStopWaitMs(int deviceType) {
  const uint16_t kind = KindOf(deviceType);
  return kind == device::kTypeKeyboard || kind == device::kTypeMouse ? kStopWaitKeyboardMouseMs
                                                                     : kStopWaitOtherMs;
}

// ---------------------------------------------------------------------------------------------

CEventListeners::CEventListeners(CTarvolenUSBDevice& device) : device_(device) {}

// Both threads capture this object, so they are stopped and joined here, before the members they
// read are destroyed.
CEventListeners::~CEventListeners() {
  StopAll();
}

bool CEventListeners::IsReceiverType(int deviceType) const {
  return deviceType == device::kTypeKeyboardReceiver || deviceType == device::kTypeMouseReceiver;
}

bool CEventListeners::AcceptsType(int deviceType) const {
  const uint16_t kind = KindOf(deviceType);
  // Kind 0 never matches, so an unknown type is ignored even when the owning device's own kind is
  // also 0.
  return kind != 0 && kind == KindOf(device_.GetDeviceType());
}

CEventListeners::Link& CEventListeners::LinkFor(int deviceType) {
  // Only the two receiver types use receiver_. Every other type, including unknown ones, uses
  // cable_.
  return IsReceiverType(deviceType) ? receiver_ : cable_;
}

const CEventListeners::Link& CEventListeners::LinkFor(int deviceType) const {
  return IsReceiverType(deviceType) ? receiver_ : cable_;
}

device::HidInterface& CEventListeners::InterfaceFor(int deviceType) {
  device::DeviceChannel& channel = device_.EventChannel();
  return IsReceiverType(deviceType) ? channel.ReceiverInterface() : channel.CableInterface();
}

// Each event interface has its own open/close lock: the channel's I/O lock for the cable side
// and its event lock for the receiver side.
std::recursive_mutex& CEventListeners::LockFor(int deviceType) {
  device::DeviceChannel& channel = device_.EventChannel();
  return IsReceiverType(deviceType) ? channel.EventLock() : channel.IoLock();
}

bool CEventListeners::IsOpen(int deviceType) const {
  return LinkFor(deviceType).open.load();
}

bool CEventListeners::IsListening(int deviceType) const {
  return LinkFor(deviceType).worker.Running();
}

void CEventListeners::Open(const std::string& path, int deviceType) {
  if (!AcceptsType(deviceType)) return;
  const uint16_t kind = KindOf(deviceType);
  // Keyboard and mouse may have both a cable and a receiver interface, and a repeated open
  // replaces the interface. Other kinds keep whichever interface was opened first.
  const bool twoLinks = kind == device::kTypeKeyboard || kind == device::kTypeMouse;
  Link& link = LinkFor(deviceType);
  if (!twoLinks && link.open.load()) return;  // the first open is kept
  StopLink(deviceType);  // the thread must not read while its interface is replaced
  {
    std::lock_guard<std::recursive_mutex> lock(LockFor(deviceType));
    device::HidInterface& hid = InterfaceFor(deviceType);
    hid.CloseInterface();
    // The flag is cleared before the open attempt, so a failed open leaves the link marked closed.
    link.open.store(false);
    // Event interfaces are opened for reading and writing, shared, like the command interface.
    if (hid.OpenInterface(path, true, true, true, false)) {
      link.open.store(true);
    } else {
      plat::DebugLog("event interface %s could not be opened (errno %d)\n", path.c_str(),
                     hid.LastOpenError());
    }
    // The channel counts as open while either side is open.
    device_.EventChannel().SetOpen(cable_.open.load() || receiver_.open.load());
  }
  // The thread starts even after a failed open. It then waits 100 ms per turn until a later Open
  // succeeds.
  Start(deviceType);
}

void CEventListeners::Reopen(const std::string& path, int deviceType) {
  if (!AcceptsType(deviceType)) return;
  // Close does nothing for a link that is not open. Reopen is the way a headset or mousepad gets a
  // new path, because Open alone keeps the first interface.
  Close(deviceType);
  Open(path, deviceType);
}

void CEventListeners::Close(int deviceType) {
  if (!AcceptsType(deviceType) || !LinkFor(deviceType).open.load()) return;
  StopLink(deviceType);
  CloseLink(deviceType);
}

void CEventListeners::CloseLink(int deviceType) {
  std::lock_guard<std::recursive_mutex> lock(LockFor(deviceType));
  // The flag is cleared before the handle is closed, both under the side's lock.
  LinkFor(deviceType).open.store(false);
  InterfaceFor(deviceType).CloseInterface();
  device_.EventChannel().SetOpen(cable_.open.load() || receiver_.open.load());
}

void CEventListeners::StopAll() {
  // For keyboard and mouse, both the cable type and the receiver type are stopped and closed.
  // Every other kind runs only one pass with its own type, because its receiver pass is skipped.
  // StopLink returns at once for a side that has no thread.
  const int deviceType = device_.GetDeviceType();
  for (const bool receiver : {false, true}) {
    int type = deviceType;
    if (KindOf(deviceType) == device::kTypeKeyboard) {
      type = receiver ? device::kTypeKeyboardReceiver : device::kTypeKeyboard;
    } else if (KindOf(deviceType) == device::kTypeMouse) {
      type = receiver ? device::kTypeMouseReceiver : device::kTypeMouse;
    } else if (receiver) {
      continue;
    }
    StopLink(type);
    if (LinkFor(type).open.load()) CloseLink(type);
  }
}

void CEventListeners::StopLink(int deviceType) {
  Link& link = LinkFor(deviceType);
  if (!link.worker.Running()) return;
  device::HidInterface& hid = InterfaceFor(deviceType);
  // Stop first, then wake the read: the thread sees the stop event as soon as its read returns.
  if (plat::Event* stop = link.worker.StopEvent()) stop->Set();
  hid.CancelEvent().Set();
  // Waits up to 500 ms for keyboard and mouse and 1000 ms for other kinds.
  device_.StopWorker(link.worker, ListenerStopWaitMs(deviceType));
  // A cancel the thread did not take must not cut short the next listener's first read.
  hid.CancelEvent().Reset();
}

void CEventListeners::Start(int deviceType) {
  device_.StartWorker(
      LinkFor(deviceType).worker,
      [this, deviceType](plat::Worker::StartBlock& block) { Listen(deviceType, block); });
}

void CEventListeners::Listen(int deviceType, plat::Worker::StartBlock& block) {
  Link& link = LinkFor(deviceType);
  device::HidInterface& hid = InterfaceFor(deviceType);
  const bool twoLinks =
      KindOf(deviceType) == device::kTypeKeyboard || KindOf(deviceType) == device::kTypeMouse;
  std::vector<uint8_t> report;
  uint32_t pause = kTurnPauseMs;
  uint32_t failures = 0;
  for (;;) {
    // The stop wait also serves as the pause between turns, so a stop is seen within one pause
    // even when no report arrives.
    if (block.stop.Wait(pause)) {
      plat::DebugLogText(twoLinks ? "MS 设备同步线程设定退出\n" : "MS设备同步线程设定退出\n");
      return;
    }
    if (!link.open.load()) {
      pause = kClosedPauseMs;
      continue;
    }
    // The buffer is zeroed and resized on every turn.
    report.assign(std::max<size_t>(hid.InputReportLength(), kMinReportBuffer), 0);
    uint32_t length = 0;
    // Any result other than 1 counts as a failure, including a read woken by the cancel event. For
    // example, the third failure in a row pauses for 15 ms before the next read.
    if (hid.ReadReport(report.data(), static_cast<uint32_t>(report.size()), &length,
                       device::kHidInfinite) != 1) {
      failures = std::min<uint32_t>(failures + 1, kFailurePauseMaxMs / kFailurePauseStepMs);
      pause = failures * kFailurePauseStepMs;
      continue;
    }
    failures = 0;
    pause = kTurnPauseMs;
    hid.UnpackInputReport(report.data(), length);
    const uint16_t usage = EventUsage(hid);
    plat::DebugLogText("接收到自动添加设备的同步信息要求  TEST\n");
    // The reaction is computed here only to decide whether to count it or post it. React computes
    // it again on the window thread from the same type and usage.
    const EventAction action = ReactionFor(deviceType, usage);
    if (action.reaction == EventReaction::kCountOnly) {
      countedOnly_.fetch_add(1);
    } else if (action.reaction != EventReaction::kNone) {
      // The task holds only a weak reference, so it skips React once alive_ has been destroyed
      // with this object.
      std::weak_ptr<bool> alive = alive_;
      ui::PostTask([this, alive, deviceType, usage] {
        if (alive.lock()) React(deviceType, usage);
      });
    }
    // Counted once its reaction is on its way, so a reader of the count finds it posted.
    reportsRead_.fetch_add(1);
  }
}

void CEventListeners::React(int deviceType, uint16_t usage) {
  // The keyboard's resync looks at the last usage its keyboard reported, on either link.
  if (auto* keyboard = dynamic_cast<CTarvolenKeyboardDevice*>(&device_)) {
    keyboard->SetLastEventUsage(usage);
  }
  // A switch reaction covers any usage above the kind's threshold, so the decode check below
  // decides whether it acts.
  const EventAction action = ReactionFor(deviceType, usage);
  switch (action.reaction) {
    case EventReaction::kResync:
      ArmResync(action.delayMs);
      break;
    case EventReaction::kProfileSwitch:
      if (!IsProfileSwitchUsage(usage)) break;
      device_.ApplyProfileSwitch(usage);
      // The low four bits of the usage give the profile position; for example, usage 0x1003
      // selects position 3. onlyWhenChanged is false, so the device reloads even when that
      // position is already selected.
      FollowDeviceProfile(device_, static_cast<int>(usage & 0x0F), false);
      // The page now names the new profile; read that profile's settings record as well, so
      // it does not show the previous profile's values under the new number.
      ArmResync(ResyncDelayMs(deviceType));
      break;
    case EventReaction::kLightingTrigger:
      device_.TriggerReactiveLighting();
      break;
    default:
      break;
  }
}

bool FollowDeviceProfile(CTarvolenUSBDevice& device, int profile, bool onlyWhenChanged) {
  auto* panel = FindPagePanel<IProfilePanel>(&device);
  // Returns false without a profile panel or for a position outside the panel's list.
  if (panel == nullptr || profile < 0 || profile >= panel->ProfileCount()) return false;
  if (onlyWhenChanged && profile == panel->CurrentIndex()) return false;
  // The list is selected first so that CurrentUuid gives the new profile's name before the device
  // loads it.
  if (!panel->SelectProfile(profile, false)) return false;
  device.SetProfileName(panel->CurrentUuid());
  device.LoadProfile();
  return true;
}

void CEventListeners::ArmResync(uint32_t delayMs) {
  ui::CControlUI* tab = device_.GetSelectorTab();
  // Nothing is armed while the selector tab or its paint manager is missing.
  if (tab == nullptr || tab->GetManager() == nullptr) return;
  tab->GetManager()->SetTimer(tab, kSelectorResyncTimer, delayMs);
}

}  // namespace devices
