// The device manager: arrivals and removals of live slots, page building, attaching and
// detaching command and event interfaces, and switching a device between cable and receiver.
#include <algorithm>
#include <mutex>

#include "app/main_commands.h"
#include "app/main_wnd.h"
#include "devices/device_object.h"
#include "devices/device_power_panel.h"
#include "devices/mouse_device.h"
#include "devices/select_panel.h"
#include "plat/debug_log.h"
#include "shell/device_option.h"
#include "shell/shell_messages.h"
#include "ui/dialog_builder.h"
#include "ui/resource_manager.h"

namespace app {
namespace {

// The path uses backslashes, which LayoutPath converts.
constexpr char kPowerPanelLayout[] = "XML\\CustomControlXML\\MpDevicePower.xml";
constexpr char kPageTabs[] = "device_switch";
constexpr char kPowerTabs[] = "device_power_switch";
constexpr char kSelectorRow[] = "device_select_layout";
// Up to 26 attempts with a 50 ms pause after each failed one, so roughly 1.3 s of pauses at most,
// plus the time the queries take.
constexpr int kReceiverQueries = 26;
constexpr uint32_t kReceiverQueryPauseMs = 50;

// Only the two receiver types count here; cable types open the cable interface.
bool IsReceiverType(int type) {
  return type == device::kTypeMouseReceiver || type == device::kTypeKeyboardReceiver;
}

bool IsKeyboardOrMouse(int type) {
  // Types are reduced to their kind, so any type of the keyboard or mouse kind passes.
  const int kind = device::KindOfType(static_cast<uint16_t>(type));
  return kind == device::kTypeKeyboard || kind == device::kTypeMouse;
}

// Layout files are named with "\" separators.
std::string LayoutPath(const char* file) {
  // For example, "XML\CustomControlXML\MpDevicePower.xml" becomes
  // "XML/CustomControlXML/MpDevicePower.xml".
  std::string path(file);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

// Any kind other than keyboard, mouse or mousepad falls to headsets_. Code that adds to the
// returned list holds devicesMutex_, as BuildDevicePage does.
std::vector<devices::CTarvolenUSBDevice*>& CMainWnd::ListForType(int type) {
  switch (device::KindOfType(static_cast<uint16_t>(type))) {
    case device::kTypeKeyboard:
      return keyboards_;
    case device::kTypeMouse:
      return mice_;
    case device::kTypeMousepad:
      return mousepads_;
    default:
      return headsets_;
  }
}

const std::vector<devices::CTarvolenUSBDevice*>& CMainWnd::DeviceList(int kindType) const {
  // Returns the list itself without taking devicesMutex_; AllDevices is the locked copy.
  return const_cast<CMainWnd*>(this)->ListForType(kindType);
}

bool CMainWnd::SynchroniseLighting() {
  devices::CTarvolenUSBDevice* current = CurrentDevice();
  if (!current) return false;
  // Every device list and the screen size taken at initialisation go along with the current
  // device.
  return app::SynchroniseLighting(*current, {&keyboards_, &mice_, &mousepads_, &headsets_}, sync_,
                                  screen_.cx, screen_.cy);
}

std::vector<devices::CTarvolenUSBDevice*> CMainWnd::AllDevices() const {
  // Copying under the lock gives the caller a snapshot it can walk without holding the lock.
  std::lock_guard<std::mutex> lock(devicesMutex_);
  std::vector<devices::CTarvolenUSBDevice*> all;
  for (const auto* list : {&mousepads_, &mice_, &keyboards_, &headsets_}) {
    all.insert(all.end(), list->begin(), list->end());
  }
  return all;
}

devices::CTarvolenUSBDevice* CMainWnd::FindDevice(const device::DeviceSlot& identity) const {
  // Only the list for the identity's type is searched. A match is decided by SameIdentity, not by
  // pointer or path.
  for (auto* device : DeviceList(identity.type)) {
    if (device::SameIdentity(device->GetIdentity(), identity)) return device;
  }
  return nullptr;
}

shell::CDeviceOptionUI* CMainWnd::TabOf(devices::CTarvolenUSBDevice* device) const {
  if (device == nullptr) return nullptr;
  // The tab is found through the device page, not through tabs_.
  return dynamic_cast<shell::CDeviceOptionUI*>(device->GetSelectorTab());
}

int CMainWnd::TabIndexOf(const ui::CControlUI* tab) const {
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i] == tab) return static_cast<int>(i);
  }
  return -1;
}

// Tabs whose device is not set yet are skipped.
bool CMainWnd::TabExistsFor(const device::DeviceSlot& identity) const {
  for (auto* tab : tabs_) {
    devices::CTarvolenUSBDevice* page = tab->GetDevice();
    if (page != nullptr && device::SameIdentity(page->GetIdentity(), identity)) return true;
  }
  return false;
}

// The identity of the page an arriving slot belongs to.
device::DeviceSlot CMainWnd::IdentityForArrival(const device::DeviceSlot& slot, int index) const {
  device::DeviceSlot identity = slot;
  int identityIndex = index;
  // An event slot is mapped to the command row with the same vendor, product and type, so it finds
  // that device's page. identityIndex follows that mapping so the partner check below compares the
  // right row.
  if (slot.role == device::kRoleEvent) {
    const int command =
        catalogue_.FindRow(slot.vendorId, slot.productId, slot.type, device::kRoleCommand);
    if (const device::DeviceSlot* row = catalogue_.Row(command)) {
      identity = *row;
      identityIndex = command;
    }
  }
  // A receiver row is replaced by its partner only when the two rows point at each other. For
  // example, receiver row 7 with partner 3 and row 3 with partner 7 gives row 3's identity.
  if (IsReceiverType(identity.type) && identity.hasPartner != 0) {
    const device::DeviceSlot* partner = catalogue_.Row(identity.partnerIndex);
    if (partner != nullptr && partner->hasPartner != 0 && partner->partnerIndex == identityIndex) {
      identity = *partner;
    }
  }
  return identity;
}

ui::CControlUI* CMainWnd::BuildTree(const char* layoutFile) {
  ui::CDialogBuilder builder;
  // The tree is built into this window's paint manager. On failure it returns null after logging,
  // and the caller owns a tree that is returned.
  ui::CControlUI* root = builder.Create(LayoutPath(layoutFile), this, &m_pm);
  if (root == nullptr) plat::DebugLog("layout %s could not be built\n", layoutFile);
  return root;
}

// ----------------------------------------------------------------------------------------------

void CMainWnd::OnSlotArrived(int index) {
  device::DeviceSlot slot;
  if (index < 0 || !slots_.Get(static_cast<size_t>(index), &slot)) return;
  const int type = slot.type;
  // The offered devices' pages come first, as when they are built before any arrival.
  BuildOfferedPages(true);
  const int commandRow =
      catalogue_.FindRow(slot.vendorId, slot.productId, slot.type, device::kRoleCommand);
  // A page is built only when no tab already holds this identity, so a second link of the same
  // device reuses the page.
  if (!TabExistsFor(IdentityForArrival(slot, index))) BuildDevicePage(commandRow, 0);
  if (slot.role == device::kRoleCommand) {
    AttachDevice(index);
    // A device that comes back with synchronised lighting on makes the sync worker busy again.
    sync_.Wake();
  } else {
    AttachEventInterface(index, type);
  }
  // The window is brought up on every arrival, including event-interface arrivals.
  ShowAndRaise();
}

void CMainWnd::OnSlotRemoved(int index) {
  device::DeviceSlot slot;
  if (index < 0 || !slots_.Get(static_cast<size_t>(index), &slot)) return;
  // An event-role removal only closes that event interface; the device and its tab stay.
  if (slot.role == device::kRoleEvent) {
    DetachEventInterface(index, slot.type);
    return;
  }
  DetachDevice(index);
}

bool CMainWnd::BuildDevicePage(int row, int subKey) {
  const device::DeviceSlot* slotRow = catalogue_.Row(row);
  if (slotRow == nullptr) return false;
  int type = slotRow->type;
  device::DeviceSlot lookup = *slotRow;
  // A mouse receiver's page is typed as a mouse, and the option is looked up under its partner's
  // vendor and product.
  if (type == device::kTypeMouseReceiver) {
    type = device::kTypeMouse;
    if (slotRow->hasPartner != 0) {
      if (const device::DeviceSlot* partner = catalogue_.Row(slotRow->partnerIndex))
        lookup = *partner;
    }
  }
  const int option =
      catalogue_.FindOption(lookup.vendorId, lookup.productId, static_cast<uint32_t>(type),
                            static_cast<uint32_t>(subKey));
  const device::DeviceOptionEntry* optionRow = catalogue_.Option(option);
  const device::DevicePageEntry* pageRow = device::PageRow(option);
  // Both the option and the page rows are required; a missing one builds nothing.
  if (optionRow == nullptr || pageRow == nullptr) return false;

  auto* pageTabs = dynamic_cast<ui::CTabLayoutUI*>(m_pm.FindControl(kPageTabs));
  auto* powerTabs = dynamic_cast<ui::CContainerUI*>(m_pm.FindControl(optionRow->powerTabControl));
  auto* selectorRow = dynamic_cast<ui::CContainerUI*>(m_pm.FindControl(kSelectorRow));
  if (pageTabs == nullptr || powerTabs == nullptr || selectorRow == nullptr) {
    plat::DebugLogText("main layout lacks the page, power or selector containers\n");
    return false;
  }

  ui::CControlUI* powerTree = BuildTree(kPowerPanelLayout);
  ui::CControlUI* tabTree = BuildTree(optionRow->tabLayout);
  ui::CControlUI* pageTree = BuildTree(pageRow->pageLayout);
  auto* page = dynamic_cast<devices::CTarvolenUSBDevice*>(pageTree);
  // If any of the three trees failed or the page root is not a device, all three are deleted,
  // since deleting a null pointer is allowed.
  if (powerTree == nullptr || tabTree == nullptr || page == nullptr) {
    delete powerTree;
    delete tabTree;
    delete pageTree;
    return false;
  }
  auto* tab = dynamic_cast<shell::CDeviceOptionUI*>(tabTree);
  if (tab == nullptr) {
    // A tab layout whose root is a plain container: the tab wraps it.
    tab = new shell::CDeviceOptionUI();
    tab->Add(tabTree);
  }

  // Power panel.
  powerTabs->Add(powerTree);
  // If the power tree is not a power panel, the page gets a null panel.
  auto* powerPanel = dynamic_cast<devices::CMpDevicePowerUI*>(powerTree);
  if (powerPanel != nullptr) {
    powerPanel->SetKind(type, subKey);
    powerPanels_.push_back(powerPanel);
  }

  // Page, in the device's configuration order.
  page->SetManager(&m_pm, nullptr, false);
  page->SetLayoutPath(pageRow->pageLayout);
  page->SetMainWindow(GetHWND());
  // A page made while the window is hidden (started in the tray) starts off screen.
  page->SetPageShown(IsVisible() && !IsMinimized());
  page->SetKeyCount(pageRow->keyCount);
  page->SetLedCount(pageRow->ledCount);
  if (type != device::kTypeHeadset) page->SetKindIndex(option);
  page->SetPowerDisplay(pageRow->powerDisplay);
  page->SetLanguageName(ui::CResourceManager::GetInstance()->GetLanguage());
  page->SetDeviceKindName(optionRow->kindName);
  page->SetPowerPanel(powerPanel);
  page->SetIdentity(*slotRow);
  page->SetKindOrdinal(optionRow->kindOrdinal);
  page->SetLightPrefix(pageRow->lightingPrefix);
  if (auto* mouse = dynamic_cast<devices::CTarvolenMouseDevice*>(page)) {
    mouse->SetMouseValue(pageRow->mouseValue);
    mouse->SetScreenSize(screen_.cx, screen_.cy);
  }
  page->InitPage();
  InitProfilePanel(*page);
  pageTabs->Add(page);
  {
    std::lock_guard<std::mutex> lock(devicesMutex_);
    // Adding to the list is locked because the lighting-sync worker reads the lists.
    ListForType(type).push_back(page);
  }

  // Selector tab.
  selectorRow->Add(tab);
  tabs_.push_back(tab);
  tab->ShowSynchroOption(false);
  tab->SetGroup(optionRow->headerTabControl);
  // The tab records the page's index in the page tab layout and the power panel's index in its own
  // container, for switching later.
  tab->BindPage(kPageTabs, pageTabs->GetItemIndex(page));
  tab->SetPowerSlot(optionRow->powerTabControl, powerTabs->GetItemIndex(powerTree));
  tab->SetDeviceType(type, subKey);
  // New tabs start hidden; AttachDevice shows a tab when a cable command link opens.
  tab->SetVisible(false);
  tab->SetKindName(optionRow->kindName);
  tab->SetDevice(page);
  tab->SetPicture(page->GetSelectPanel());
  return true;
}

bool CMainWnd::OpenCommandInterface(devices::CTarvolenUSBDevice* device, int type,
                                    const device::DeviceSlot& identity, const std::string& path) {
  device::DeviceChannel& channel = device->CommandChannel();
  // Opening happens under the I/O lock, so no exchange runs on a half-opened channel.
  std::lock_guard<std::recursive_mutex> lock(channel.IoLock());
  device::HidInterface& hid =
      IsReceiverType(type) ? channel.ReceiverInterface() : channel.CableInterface();
  if (!hid.OpenInterface(path, true, true, true, false)) {
    plat::DebugLog("interface %s could not be opened (errno %d)\n", path.c_str(),
                   hid.LastOpenError());
    return false;
  }
  channel.SetOpen(true);
  // Link mode is set only for keyboard or mouse kinds.
  if (IsKeyboardOrMouse(type)) {
    channel.SetLinkMode(IsReceiverType(type) ? device::kLinkReceiver : device::kLinkCable);
  }
  // The identity is set after the open succeeds, so a failed open leaves the page's identity
  // unchanged.
  device->SetIdentity(identity);
  return true;
}

void CMainWnd::AttachDevice(int index) {
  device::DeviceSlot slot;
  if (!slots_.Get(static_cast<size_t>(index), &slot)) return;
  const int type = slot.type;
  // If the partner link is already connected and the two point at each other, this arrival is the
  // second link. Keyboards and mice switch over to it; other types do nothing.
  if (slot.hasPartner != 0) {
    device::DeviceSlot partner;
    if (slots_.IsConnected(slot.partnerIndex) && slots_.Get(slot.partnerIndex, &partner) &&
        partner.hasPartner != 0 && partner.partnerIndex == index) {
      if (type == device::kTypeKeyboard || type == device::kTypeMouse) SwitchLink(index);
      return;
    }
  }
  device::DeviceSlot identity = slot;
  // A receiver is looked up under its cable partner's row, so it finds the same page as the cable.
  if (IsReceiverType(type) && slot.hasPartner != 0) {
    if (const device::DeviceSlot* partner = catalogue_.Row(slot.partnerIndex)) identity = *partner;
  }
  devices::CTarvolenUSBDevice* device = FindDevice(identity);
  if (device == nullptr) return;
  // If the open fails, the channel stays closed, but the tab steps below still run.
  if (!device->CommandChannel().IsOpen()) OpenCommandInterface(device, type, identity, slot.path);
  shell::CDeviceOptionUI* tab = TabOf(device);
  if (tab == nullptr) return;
  // A receiver arrival does not show the tab. A cable arrival shows it and selects it only when no
  // tab is shown yet.
  if (!IsReceiverType(type)) {
    int first = -1;
    ShowSelectorTab(TabIndexOf(tab), true, CountLinkedTabs(&first) == 0);
  }
  tab->StartConnectTimer();
}

void CMainWnd::SwitchLink(int index) {
  device::DeviceSlot slot;
  device::DeviceSlot partner;
  if (!slots_.Get(static_cast<size_t>(index), &slot) || slot.hasPartner == 0) return;
  // Slot indexes double as catalogue rows here: the arriving index is taken as the cable row and
  // its partner as the receiver row.
  const device::DeviceSlot* cableRow = catalogue_.Row(index);
  const device::DeviceSlot* receiverRow = catalogue_.Row(slot.partnerIndex);
  if (cableRow == nullptr || receiverRow == nullptr) return;
  slots_.Get(slot.partnerIndex, &partner);
  devices::CTarvolenUSBDevice* device = FindDevice(*cableRow);
  if (device == nullptr) device = FindDevice(*receiverRow);
  if (device == nullptr) return;

  device::DeviceChannel& channel = device->CommandChannel();
  // The link is flipped: a channel now in receiver mode goes to the cable path, and otherwise to
  // the receiver path.
  const bool toCable = channel.ReceiverMode();
  const std::string& path = toCable ? slot.path : partner.path;
  bool reopened = false;
  // The channel is marked closed for the whole switch. It is marked open again only if the new
  // interface opens.
  channel.SetOpen(false);
  // The link being left is closed before the I/O lock is taken: an exchange waiting on it ends
  // at once instead of holding the lock through its time-outs.
  (toCable ? channel.ReceiverInterface() : channel.CableInterface()).CloseInterface();
  {
    std::lock_guard<std::recursive_mutex> lock(channel.IoLock());
    if (toCable) {
      channel.CableInterface().CloseInterface();
      reopened = channel.CableInterface().OpenInterface(path, true, true, true, false);
    } else {
      // The cable is gone: its interface is closed too, not left on a node that has vanished.
      channel.CableInterface().CloseInterface();
      channel.ReceiverInterface().CloseInterface();
      reopened = channel.ReceiverInterface().OpenInterface(path, true, true, true, false);
    }
  }
  // If the reopen fails, the channel stays closed and neither the tab nor the power state is
  // touched.
  if (!reopened) return;
  channel.SetOpen(true);
  shell::CDeviceOptionUI* tab = TabOf(device);
  if (!toCable) {
    channel.SetLinkMode(device::kLinkReceiver);
    if (device->GetPowerDisplay() != 0) {
      // Up to 26 receiver queries run on the device's I/O worker; the page shows it is busy.
      device->RunOnDevice<device::CmdResult>(
          [](device::DeviceChannel& io) {
            for (int attempt = 0; attempt < kReceiverQueries; ++attempt) {
              const device::CmdResult answer = io.QueryReceiverLinkTyped();
              if (answer.Ok() && answer.status == device::IoStatus::kDone) break;
              // Unplugged or stopping: no more questions.
              if (answer.status == device::IoStatus::kGone ||
                  answer.status == device::IoStatus::kWoken) {
                return answer;
              }
              if (attempt < kReceiverQueries - 1) plat::DebugLogText("获取2.4G模式失败\n");
              io.Pause(kReceiverQueryPauseMs);
            }
            // After all attempts, the result is reported as done whether or not a query succeeded.
            plat::DebugLogText("获取2\n");
            return device::CmdResult{device::kResultOk, device::IoStatus::kDone};
          },
          [device, tab](device::CmdResult) {
            device->ReadPowerStatus();
            if (tab != nullptr && device->CommandChannel().IsOpen()) {
              tab->StartLinkPoll(shell::kLinkPollFirstMs);
            }
          },
          {device::kNoRecord, /*longOperation=*/true, /*reportFailure=*/false});
      return;
    }
    if (tab != nullptr && channel.IsOpen()) tab->StartLinkPoll(shell::kLinkPollFirstMs);
  } else {
    channel.SetLinkMode(device::kLinkCable);
    if (tab != nullptr) tab->StartConnectTimer();
    // Posts the kind index with state 1 to the selector handler after going back to the cable.
    SendMessage(shell::kMsgSelectorTab, static_cast<ui::WParam>(device->GetKindIndex()), 1);
    if (device->GetPowerDisplay() != 0) device->ReadPowerStatus();
  }
}

void CMainWnd::DetachDevice(int index) {
  device::DeviceSlot slot;
  if (!slots_.Get(static_cast<size_t>(index), &slot)) return;
  const int type = slot.type;
  const int kind = device::KindOfType(slot.type);
  if (kind == device::kTypeKeyboard) plat::DebugLogText("键盘设备丢失\n");
  if (kind == device::kTypeMouse) plat::DebugLogText("鼠标设备丢失\n");
  // If the other link of a keyboard or mouse is still connected, the device switches to it instead
  // of detaching.
  if (slot.hasPartner != 0 && slots_.IsConnected(slot.partnerIndex)) {
    if (type == device::kTypeKeyboard || type == device::kTypeMouse) SwitchLink(index);
    return;
  }
  device::DeviceSlot identity = slot;
  // The catalogue row for the index replaces the slot's live fields, and a receiver is then mapped
  // to its cable partner, as in AttachDevice.
  if (const device::DeviceSlot* row = catalogue_.Row(index)) identity = *row;
  if (IsReceiverType(type) && slot.hasPartner != 0) {
    if (const device::DeviceSlot* partner = catalogue_.Row(slot.partnerIndex)) identity = *partner;
  }
  devices::CTarvolenUSBDevice* device = FindDevice(identity);
  if (device == nullptr) return;
  // Queued commands complete as gone; the exchange in progress is woken by the close. (A
  // mousepad's or headset's receiver interface is never open: closing it changes nothing.)
  device->DetachIo();
  // The page and its tab are kept; only the tab is hidden, which also ends a selector lock.
  if (shell::CDeviceOptionUI* tab = TabOf(device)) HideRemovedTab(TabIndexOf(tab));
}

void CMainWnd::ResyncSlots() {
  // Slots the scanner claimed or freed while the window slept were reported but not acted on;
  // left alone, a device plugged during sleep would stay unattached until plugged again.
  const std::vector<device::DeviceSlot> live = slots_.Snapshot();
  // First pass: any open device whose live slot is now disconnected is detached. For a device in
  // receiver mode, its receiver row is checked instead of the cable row.
  for (auto* device : AllDevices()) {
    device::DeviceChannel& channel = device->CommandChannel();
    if (!channel.IsOpen()) continue;
    const device::DeviceSlot& identity = device->GetIdentity();
    int row = catalogue_.FindRow(identity.vendorId, identity.productId, identity.type,
                                 device::kRoleCommand);
    if (channel.ReceiverMode() && identity.hasPartner != 0) row = identity.partnerIndex;
    if (row < 0 || static_cast<size_t>(row) >= live.size()) continue;
    if (live[row].connected == 0) DetachDevice(row);
  }
  // Second pass: connected command slots without an open device take the full arrival path,
  // including page building and raising the window.
  for (size_t i = 0; i < live.size(); ++i) {
    const device::DeviceSlot& slot = live[i];
    if (slot.connected == 0 || slot.role != device::kRoleCommand) continue;
    devices::CTarvolenUSBDevice* device = FindDevice(IdentityForArrival(slot, static_cast<int>(i)));
    if (device == nullptr || !device->CommandChannel().IsOpen()) {
      OnSlotArrived(static_cast<int>(i));
    }
  }
  // Third pass: every connected event slot is attached again. With no listener subsystem this does
  // nothing for an own link that is already open.
  for (size_t i = 0; i < live.size(); ++i) {
    const device::DeviceSlot& slot = live[i];
    if (slot.connected == 0 || slot.role != device::kRoleEvent) continue;
    AttachEventInterface(static_cast<int>(i), slot.type);
  }
}

// ----------------------------------------------------------------------------------------------
// Event interfaces

namespace {

// Without the listener subsystem the event channel's interface is only opened (for reading and
// writing, as the listeners open it) and closed.
void OpenEventChannel(devices::CTarvolenUSBDevice& device, const std::string& path, int type) {
  device::DeviceChannel& channel = device.EventChannel();
  // Uses the event lock, not the command I/O lock. The channel is marked open only if the open
  // succeeds.
  std::lock_guard<std::recursive_mutex> lock(channel.EventLock());
  device::HidInterface& hid =
      IsReceiverType(type) ? channel.ReceiverInterface() : channel.CableInterface();
  if (hid.OpenInterface(path, true, true, true, false)) channel.SetOpen(true);
}

void CloseEventChannel(devices::CTarvolenUSBDevice& device, int type) {
  device::DeviceChannel& channel = device.EventChannel();
  std::lock_guard<std::recursive_mutex> lock(channel.EventLock());
  (IsReceiverType(type) ? channel.ReceiverInterface() : channel.CableInterface()).CloseInterface();
  // The channel stays open while the other link's interface is still open.
  if (!channel.CableInterface().IsOpen() && !channel.ReceiverInterface().IsOpen()) {
    channel.SetOpen(false);
  }
}

}  // namespace

void CMainWnd::AttachEventInterface(int index, int type) {
  device::DeviceSlot slot;
  if (!slots_.Get(static_cast<size_t>(index), &slot)) return;
  // Every device of the slot's kind whose own row or partner row matches the slot's vendor,
  // product and type is attached, not only the first one.
  for (auto* device : ListForType(type)) {
    const device::DeviceSlot& identity = device->GetIdentity();
    const bool ownLink = slot.vendorId == identity.vendorId &&
                         slot.productId == identity.productId && slot.type == identity.type;
    const device::DeviceSlot* partner =
        identity.hasPartner != 0 ? catalogue_.Row(identity.partnerIndex) : nullptr;
    const bool partnerLink = partner != nullptr && slot.vendorId == partner->vendorId &&
                             slot.productId == partner->productId && slot.type == partner->type;
    if (!ownLink && !partnerLink) continue;
    if (events_) {
      // Each link has its own interface and listener: a keyboard or mouse reached through its
      // receiver alone gets its listener too, and the cable's stays when the receiver's comes.
      events_->OpenEventInterface(*device, slot.path, type);
    } else if (!device->EventChannel().IsOpen()) {
      OpenEventChannel(*device, slot.path, type);
    } else if (partnerLink) {
      CloseEventChannel(*device, type);
      OpenEventChannel(*device, slot.path, type);
    }
  }
}

void CMainWnd::DetachEventInterface(int index, int type) {
  device::DeviceSlot slot;
  if (!slots_.Get(static_cast<size_t>(index), &slot)) return;
  for (auto* device : ListForType(type)) {
    if (!device->EventChannel().IsOpen()) continue;
    const device::DeviceSlot& identity = device->GetIdentity();
    const device::DeviceSlot* partner =
        identity.hasPartner != 0 ? catalogue_.Row(identity.partnerIndex) : nullptr;
    // Matching here ignores type and uses vendor and product only. Only the first open, matching
    // device is detached.
    const bool matches =
        (slot.vendorId == identity.vendorId && slot.productId == identity.productId) ||
        (partner != nullptr && slot.vendorId == partner->vendorId &&
         slot.productId == partner->productId);
    if (!matches) continue;
    if (events_) {
      events_->CloseEventInterface(*device, type);
    } else {
      CloseEventChannel(*device, type);
    }
    return;
  }
}

}  // namespace app
