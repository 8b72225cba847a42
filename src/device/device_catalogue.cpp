/*
 * Holds fixed tables of HID interfaces, device options and device pages, and matches interface
 * paths to free live slots. A catalogue row identifies an interface by vendor and product ID,
 * interface and collection number, type, role, and usage page and usage. Live slots are copies of
 * these rows that also carry a connected flag and a path. MatchInterface filters by the path
 * first, probes the interface, then claims the first free slot that matches both the catalogue and
 * the probe.
 */
#include "device/device_catalogue.h"

#include "device/hid_interface.h"

namespace device {
namespace {

constexpr uint16_t kVendorPage = 0xFF1C;
constexpr uint16_t kVendorUsage = 0x0092;
constexpr uint16_t kConsumerPage = 0x000C;
constexpr uint16_t kConsumerUsage = 0x0001;

// partner is an index into this same catalogue; a negative value gives hasPartner 0 with index 0.
DeviceSlot Row(uint16_t vid, uint16_t pid, uint16_t mi, uint16_t col, uint16_t type, uint16_t role,
               uint16_t page, uint16_t usage, int partner) {
  DeviceSlot slot;
  slot.vendorId = vid;
  slot.productId = pid;
  slot.interfaceNumber = mi;
  slot.collectionNumber = col;
  slot.type = type;
  slot.role = role;
  slot.usagePage = page;
  slot.usage = usage;
  slot.hasPartner = partner >= 0 ? 1 : 0;
  slot.partnerIndex = partner >= 0 ? static_cast<uint16_t>(partner) : 0;
  return slot;
}

constexpr int kNoPartner = -1;

const std::vector<DeviceSlot>& Catalogue() {
  // Partners pair up both ways: rows 0 and 2, 1 and 3, 4 and 6, 5 and 7. Rows 8 to 10 have no
  // partner. The command rows use collection 4 on the vendor page, and the event rows use
  // collection 3 on the consumer page.
  static const std::vector<DeviceSlot> rows = {
      Row(0x320F, 0x5055, 1, 4, kTypeKeyboard, kRoleCommand, kVendorPage, kVendorUsage, 2),
      Row(0x320F, 0x5055, 1, 3, kTypeKeyboard, kRoleEvent, kConsumerPage, kConsumerUsage, 3),
      Row(0, 0, 1, 4, kTypeKeyboardReceiver, kRoleCommand, kVendorPage, kVendorUsage, 0),
      Row(0, 0, 1, 3, kTypeKeyboardReceiver, kRoleEvent, kConsumerPage, kConsumerUsage, 1),
      Row(0, 0, 1, 4, kTypeMouse, kRoleCommand, kVendorPage, kVendorUsage, 6),
      Row(0, 0, 1, 3, kTypeMouse, kRoleEvent, kConsumerPage, kConsumerUsage, 7),
      Row(0, 0, 1, 4, kTypeMouseReceiver, kRoleCommand, kVendorPage, kVendorUsage, 4),
      Row(0, 0, 1, 3, kTypeMouseReceiver, kRoleEvent, kConsumerPage, kConsumerUsage, 5),
      Row(0, 0, 1, 4, kTypeMousepad, kRoleCommand, kVendorPage, kVendorUsage, kNoPartner),
      Row(0, 0, 1, 3, kTypeMousepad, kRoleEvent, kConsumerPage, kConsumerUsage, kNoPartner),
      Row(0x0C76, 0x1630, 3, 0, kTypeHeadset, kRoleCommand, kConsumerPage, kConsumerUsage,
          kNoPartner),
  };
  return rows;
}

constexpr const char* kTabLayout = "XML\\CustomControlXML\\DeviceOption.xml";
constexpr const char* kHeaderTab = "tab_header_device";
constexpr const char* kPowerTab = "device_power_switch";

// kOptions and kPages share positions in the order mouse, keyboard, mousepad, headset, as their
// page file names show, so OptionRow(i) and PageRow(i) describe the same device.
constexpr DeviceOptionEntry kOptions[kOptionRowCount] = {
    {kTabLayout, kHeaderTab, kPowerTab, "mouse", 1, 0, 0, kTypeMouse, 0},
    {kTabLayout, kHeaderTab, kPowerTab, "keyboard", 0, 0x320F, 0x5055, kTypeKeyboard, 0},
    {kTabLayout, kHeaderTab, kPowerTab, "MousePad", 2, 0, 0, kTypeMousepad, 0},
    {kTabLayout, kHeaderTab, kPowerTab, "HD", 3, 0x0C76, 0x1630, kTypeHeadset, 0},
};

// The mousepad and the headset report a power status (battery, charging, the phone on the pad)
// that their power panels show: their power-display flag is set so that it is read and shown.
constexpr DevicePageEntry kPages[kOptionRowCount] = {
    {15, 11, 1, -1, "XML\\DeviceXml\\mousedevice.xml", "vorna_light"},
    {170, 170, 0, -1, "XML\\DeviceXml\\keyboarddevice.xml", "vorna_light"},
    {15, 0, 1, -1, "XML\\DeviceXml\\mousepaddevice.xml", "vorna_light"},
    {13, 0, 1, -1, "XML\\DeviceXml\\zu6533device.xml", "vorna_light"},
};

// The four values an interface path names, and the probed usage, compared with a row.
bool SameAddress(const DeviceSlot& slot, uint16_t vid, uint16_t pid, uint16_t mi, uint16_t col) {
  return slot.vendorId == vid && slot.productId == pid && slot.interfaceNumber == mi &&
         slot.collectionNumber == col;
}

bool SameAddressAndUsage(const DeviceSlot& slot, uint16_t vid, uint16_t pid, uint16_t mi,
                         uint16_t col, uint16_t page, uint16_t usage) {
  return SameAddress(slot, vid, pid, mi, col) && slot.usagePage == page && slot.usage == usage;
}

// A slot is free only when it is not connected and holds no path.
bool IsFree(const DeviceSlot& slot) { return slot.connected == 0 && slot.path.empty(); }

}  // namespace

// Connection state, path and partner fields are not compared.
bool SameIdentity(const DeviceSlot& a, const DeviceSlot& b) {
  return a.vendorId == b.vendorId && a.productId == b.productId &&
         a.interfaceNumber == b.interfaceNumber && a.collectionNumber == b.collectionNumber &&
         a.type == b.type && a.role == b.role && a.usagePage == b.usagePage && a.usage == b.usage;
}

// Receiver types map to the kind of device they serve, and every other type maps to itself.
uint16_t KindOfType(uint16_t type) {
  if (type == kTypeKeyboardReceiver) return kTypeKeyboard;
  if (type == kTypeMouseReceiver) return kTypeMouse;
  return type;
}

std::span<const DeviceSlot> InterfaceCatalogue() { return Catalogue(); }

const DeviceSlot* CatalogueRow(int index) {
  if (index < 0 || index >= kCatalogueRowCount) return nullptr;
  return &Catalogue()[static_cast<size_t>(index)];
}

std::vector<DeviceSlot> CopyCatalogue() { return Catalogue(); }

int FindCatalogueRow(uint16_t vendorId, uint16_t productId, uint16_t type, uint16_t role) {
  return FindCatalogueRow(InterfaceCatalogue(), vendorId, productId, type, role);
}

// Returns the first row matching vendor ID, product ID, type and role; interface, collection and
// usage are not compared.
int FindCatalogueRow(std::span<const DeviceSlot> catalogue, uint16_t vendorId, uint16_t productId,
                     uint16_t type, uint16_t role) {
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const DeviceSlot& row = catalogue[i];
    if (row.vendorId == vendorId && row.productId == productId && row.type == type &&
        row.role == role) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::span<const DeviceOptionEntry> OptionTable() { return kOptions; }
std::span<const DevicePageEntry> PageTable() { return kPages; }

int FindOptionRow(uint32_t vendorId, uint32_t productId, uint32_t type, uint32_t subKey) {
  for (int i = 0; i < kOptionRowCount; ++i) {
    const DeviceOptionEntry& row = kOptions[i];
    if (row.vendorId == vendorId && row.productId == productId && row.type == type &&
        row.subKey == subKey) {
      return i;
    }
  }
  return -1;
}

const DeviceOptionEntry* OptionRow(int index) {
  return index >= 0 && index < kOptionRowCount ? &kOptions[index] : nullptr;
}

const DevicePageEntry* PageRow(int index) {
  return index >= 0 && index < kOptionRowCount ? &kPages[index] : nullptr;
}

// The lambda holds a reference to record, so record must outlive the returned function. The
// interface is opened for reading only and non-exclusively, then closed after its attributes and
// caps are read.
ProbeFunction HidProbe(HidInterface& record) {
  return [&record](const std::string& path, ProbedInterface* out) {
    if (!record.OpenInterface(path, /*read=*/true, /*write=*/false, /*overlapped=*/true,
                              /*exclusive=*/false)) {
      return false;
    }
    out->vendorId = record.Attributes().vendorId;
    out->productId = record.Attributes().productId;
    out->usagePage = record.Caps().usagePage;
    out->usage = record.Caps().usage;
    record.CloseInterface();
    return true;
  };
}

int MatchInterface(const std::string& path, std::span<const DeviceSlot> catalogue,
                   std::span<DeviceSlot> liveSlots, const ProbeFunction& probe) {
  const uint16_t pathVid = ParsePathVendorId(path);
  const uint16_t pathPid = ParsePathProductId(path);
  const uint16_t mi = ParsePathInterfaceNumber(path);
  const uint16_t col = ParsePathCollectionNumber(path);

  // Pre-filter on the path alone, so unrelated interfaces are never opened.
  bool known = false;
  // A path that matches no catalogue row, or no free live slot, returns -1 before anything is
  // opened.
  for (const DeviceSlot& row : catalogue) known = known || SameAddress(row, pathVid, pathPid, mi, col);
  bool someFree = false;
  for (const DeviceSlot& slot : liveSlots) {
    someFree = someFree || (SameAddress(slot, pathVid, pathPid, mi, col) && IsFree(slot));
  }
  if (!known || !someFree || !probe) return -1;

  // The interface's own attributes win over the IDs written in its path.
  ProbedInterface probed;
  // When the probe fails, -1 is returned and no slot changes.
  if (!probe(path, &probed)) return -1;

  bool inCatalogue = false;
  // The probed IDs and usage are combined with the path's interface and collection numbers,
  // because the probe does not report those.
  for (const DeviceSlot& row : catalogue) {
    if (SameAddressAndUsage(row, probed.vendorId, probed.productId, mi, col, probed.usagePage,
                            probed.usage)) {
      inCatalogue = true;
      break;
    }
  }
  if (!inCatalogue) return -1;

  // The first matching free slot is claimed by setting connected and path, so a second call for
  // the same address finds it taken. For example, a keyboard path with interface 1 and collection
  // 3 that probes as consumer page 0x000C, usage 1 claims the slot copied from row 1.
  for (size_t i = 0; i < liveSlots.size(); ++i) {
    DeviceSlot& slot = liveSlots[i];
    if (IsFree(slot) && SameAddressAndUsage(slot, probed.vendorId, probed.productId, mi, col,
                                            probed.usagePage, probed.usage)) {
      slot.connected = 1;
      slot.path = path;
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace device
