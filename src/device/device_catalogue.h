// The built-in knowledge of supported products: which HID interfaces belong to them, what each one
// is for, and how their selector tabs and pages are built. The tables are constant; the main window
// copies the interface rows into its live slot list, whose connected flags and paths then change.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace device {

// Product kind of an interface. Keyboard and keyboard-through-receiver are the two links of one
// keyboard, mouse and mouse-through-receiver the two links of one mouse.
enum DeviceType : uint16_t {
  kTypeKeyboard = 1,
  kTypeMouse = 2,
  kTypeMousepad = 3,
  kTypeMouseReceiver = 6,
  kTypeHeadset = 7,
  kTypeKeyboardReceiver = 9,
};

// Role of an interface: the one that carries command reports, or the one that carries events.
constexpr uint16_t kRoleCommand = 0;
constexpr uint16_t kRoleEvent = 255;

// One usable HID interface: a catalogue row, or a live slot copied from it.
struct DeviceSlot {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t interfaceNumber = 0;
  uint16_t collectionNumber = 0;
  uint16_t type = 0;  // DeviceType
  uint16_t role = kRoleCommand;
  uint16_t connected = 0;  // 0 in the catalogue; set by the scanner in a live slot
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  uint16_t hasPartner = 0;
  uint16_t partnerIndex = 0;
  std::string path;  // empty in the catalogue
};

// Vendor, product, interface, collection, type, role, usage page and usage all equal. Connected
// flag, partner and path are not part of a slot's identity.
bool SameIdentity(const DeviceSlot& a, const DeviceSlot& b);

// Kind 9 is handled as a keyboard and 6 as a mouse wherever the system dispatches by kind.
uint16_t KindOfType(uint16_t type);

// One device kind in the device selector.
struct DeviceOptionEntry {
  const char* tabLayout;
  const char* headerTabControl;
  const char* powerTabControl;
  const char* kindName;
  int32_t kindOrdinal;
  uint32_t vendorId;
  uint32_t productId;
  uint32_t type;
  uint32_t subKey;
};

// One device page; row n belongs to option row n.
struct DevicePageEntry {
  int32_t ledCount;
  int32_t keyCount;
  int32_t powerDisplay;
  int32_t mouseValue;  // handed to mouse pages only
  const char* pageLayout;
  const char* lightingPrefix;
};

constexpr int kCatalogueRowCount = 11;
constexpr int kOptionRowCount = 4;

// The interface catalogue, in row order.
std::span<const DeviceSlot> InterfaceCatalogue();
// Row access; nullptr outside 0..kCatalogueRowCount-1.
const DeviceSlot* CatalogueRow(int index);
// A fresh live slot list: every catalogue row, in order.
std::vector<DeviceSlot> CopyCatalogue();

// First row with all four keys equal, or -1.
int FindCatalogueRow(uint16_t vendorId, uint16_t productId, uint16_t type, uint16_t role);
int FindCatalogueRow(std::span<const DeviceSlot> catalogue, uint16_t vendorId, uint16_t productId,
                     uint16_t type, uint16_t role);

std::span<const DeviceOptionEntry> OptionTable();
std::span<const DevicePageEntry> PageTable();
// First option row with all four keys equal, or -1.
int FindOptionRow(uint32_t vendorId, uint32_t productId, uint32_t type, uint32_t subKey);
// Row access by option row index; nullptr outside the table.
const DeviceOptionEntry* OptionRow(int index);
const DevicePageEntry* PageRow(int index);

// What a probe-open of an interface tells: identity from its attributes, usage from its caps.
struct ProbedInterface {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t usagePage = 0;
  uint16_t usage = 0;
};
// Opens the path for probing, fills the result, closes it again; false when it cannot be opened.
using ProbeFunction = std::function<bool(const std::string& path, ProbedInterface* out)>;

class HidInterface;
// The scanner's probe: opens the path on the given record (read, overlapped, shared), takes the
// identity from the attributes and the usage from the capabilities, and closes it again.
ProbeFunction HidProbe(HidInterface& record);

// Matches one enumerated interface path against the catalogue and claims the first free live
// slot of the same identity (connected flag 1, path stored). Returns the claimed slot index, or
// -1 when the path is not a supported interface, cannot be probed, or no such slot is free.
// The probe runs only when the path's own IDs pass the pre-filter.
int MatchInterface(const std::string& path, std::span<const DeviceSlot> catalogue,
                   std::span<DeviceSlot> liveSlots, const ProbeFunction& probe);

}  // namespace device
