/*
 * Tests the fixed interface catalogue, the option and page tables, the lookups by identity, and
 * MatchInterface, which gives an enumerated path a free catalogue slot. MatchInterface asks a
 * probe callback for the interface's attributes: MatchTest answers from a map and counts calls,
 * another test returns fixed attributes, and the last one probes real simulated devices through
 * HidInterface. Slots are a copy of the catalogue that a successful match marks connected and
 * stores the path in; a slot is free again only once both are cleared.
 */
#include "device/device_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "device/hid_interface.h"
#include "device/sim_bus_fixture.h"

namespace device {
namespace {

// Rows 2 and 3 are the keyboard receiver, 4 and 5 the mouse, 6 and 7 the mouse receiver and 8 and
// 9 the mousepad, as the real-ID test below states; the receiver, mouse and mousepad rows carry
// zero IDs.
TEST(DeviceCatalogueTest, InterfaceRowsAreAsSpecified) {
  struct Expected {
    uint16_t vid, pid, mi, col, type, role, page, usage, hasPartner, partner;
  };
  // Each kind has a command row at collection 4 (page 0xFF1C, usage 0x92, role 0) and an event row
  // at collection 3 (page 0x0C, role 255). Partners pair rows across kinds: 0 with 2, 1 with 3, 4
  // with 6 and 5 with 7.
  const Expected rows[kCatalogueRowCount] = {
      {0x320F, 0x5055, 1, 4, 1, 0, 0xFF1C, 0x92, 1, 2},
      {0x320F, 0x5055, 1, 3, 1, 255, 0x0C, 1, 1, 3},
      {0, 0, 1, 4, 9, 0, 0xFF1C, 0x92, 1, 0},
      {0, 0, 1, 3, 9, 255, 0x0C, 1, 1, 1},
      {0, 0, 1, 4, 2, 0, 0xFF1C, 0x92, 1, 6},
      {0, 0, 1, 3, 2, 255, 0x0C, 1, 1, 7},
      {0, 0, 1, 4, 6, 0, 0xFF1C, 0x92, 1, 4},
      {0, 0, 1, 3, 6, 255, 0x0C, 1, 1, 5},
      {0, 0, 1, 4, 3, 0, 0xFF1C, 0x92, 0, 0},
      {0, 0, 1, 3, 3, 255, 0x0C, 1, 0, 0},
      {0x0C76, 0x1630, 3, 0, 7, 0, 0x0C, 1, 0, 0},
  };
  // This is fatal so the loop below never reads past the table.
  ASSERT_EQ(InterfaceCatalogue().size(), size_t{kCatalogueRowCount});
  for (int i = 0; i < kCatalogueRowCount; ++i) {
    SCOPED_TRACE(i);
    const DeviceSlot& row = *CatalogueRow(i);
    const Expected& want = rows[i];
    EXPECT_EQ(row.vendorId, want.vid);
    EXPECT_EQ(row.productId, want.pid);
    EXPECT_EQ(row.interfaceNumber, want.mi);
    EXPECT_EQ(row.collectionNumber, want.col);
    EXPECT_EQ(row.type, want.type);
    EXPECT_EQ(row.role, want.role);
    EXPECT_EQ(row.usagePage, want.page);
    EXPECT_EQ(row.usage, want.usage);
    EXPECT_EQ(row.hasPartner, want.hasPartner);
    EXPECT_EQ(row.partnerIndex, want.partner);
    // Catalogue rows start unclaimed; only the copies in slot vectors are ever marked.
    EXPECT_EQ(row.connected, 0);
    EXPECT_TRUE(row.path.empty());
    // For example, row 0 names row 2 and row 2 names row 0; rows 8 to 10 have no partner and are
    // skipped.
    if (row.hasPartner) {  // partner links are symmetric
      EXPECT_EQ(CatalogueRow(row.partnerIndex)->partnerIndex, i);
    }
  }
  // Both sides of the valid range give null rather than a row.
  EXPECT_EQ(CatalogueRow(-1), nullptr);
  EXPECT_EQ(CatalogueRow(kCatalogueRowCount), nullptr);
}

TEST(DeviceCatalogueTest, OptionAndPageRowsAreAsSpecified) {
  struct Expected {
    const char* kind;
    int ordinal;
    uint32_t vid, pid, type;
    int leds, keys, power;
    const char* layout;
  };
  const Expected rows[kOptionRowCount] = {
      {"mouse", 1, 0, 0, 2, 15, 11, 1, "XML\\DeviceXml\\mousedevice.xml"},
      {"keyboard", 0, 0x320F, 0x5055, 1, 170, 170, 0, "XML\\DeviceXml\\keyboarddevice.xml"},
      // The mousepad and the headset show their power status: their flag is set.
      {"MousePad", 2, 0, 0, 3, 15, 0, 1, "XML\\DeviceXml\\mousepaddevice.xml"},
      {"HD", 3, 0x0C76, 0x1630, 7, 13, 0, 1, "XML\\DeviceXml\\zu6533device.xml"},
  };
  for (int i = 0; i < kOptionRowCount; ++i) {
    SCOPED_TRACE(i);
    const DeviceOptionEntry& option = *OptionRow(i);
    const DevicePageEntry& page = *PageRow(i);
    EXPECT_STREQ(option.tabLayout, "XML\\CustomControlXML\\DeviceOption.xml");
    EXPECT_STREQ(option.headerTabControl, "tab_header_device");
    EXPECT_STREQ(option.powerTabControl, "device_power_switch");
    EXPECT_STREQ(option.kindName, rows[i].kind);
    EXPECT_EQ(option.kindOrdinal, rows[i].ordinal);
    EXPECT_EQ(option.vendorId, rows[i].vid);
    EXPECT_EQ(option.productId, rows[i].pid);
    EXPECT_EQ(option.type, rows[i].type);
    EXPECT_EQ(option.subKey, 0u);
    EXPECT_EQ(page.ledCount, rows[i].leds);
    EXPECT_EQ(page.keyCount, rows[i].keys);
    EXPECT_EQ(page.powerDisplay, rows[i].power);
    EXPECT_EQ(page.mouseValue, -1);
    EXPECT_STREQ(page.pageLayout, rows[i].layout);
    EXPECT_STREQ(page.lightingPrefix, "vorna_light");
    // Each option row maps back to its own index from its own identity, so no two rows share a
    // vendor, product and type.
    EXPECT_EQ(FindOptionRow(option.vendorId, option.productId, option.type, 0), i);
  }
  // Indices outside the table give null for both the option and the page lookups.
  EXPECT_EQ(OptionRow(4), nullptr);
  EXPECT_EQ(PageRow(-1), nullptr);
}

TEST(DeviceCatalogueTest, Lookups) {
  // The role separates the two rows of one keyboard: command gives row 0, event gives row 1.
  EXPECT_EQ(FindCatalogueRow(0x320F, 0x5055, kTypeKeyboard, kRoleCommand), 0);
  EXPECT_EQ(FindCatalogueRow(0x320F, 0x5055, kTypeKeyboard, kRoleEvent), 1);
  EXPECT_EQ(FindCatalogueRow(0, 0, kTypeMouseReceiver, kRoleCommand), 6);
  EXPECT_EQ(FindCatalogueRow(0x0C76, 0x1630, kTypeHeadset, kRoleCommand), 10);
  // Kinds and roles with no row.
  EXPECT_EQ(FindCatalogueRow(0x0C76, 0x1630, kTypeHeadset, kRoleEvent), -1);
  EXPECT_EQ(FindCatalogueRow(0x320F, 0x5055, kTypeMouse, kRoleCommand), -1);
  // No option row exists for a receiver type, and subKey 1 misses because every option row has
  // subKey 0.
  EXPECT_EQ(FindOptionRow(0, 0, kTypeKeyboardReceiver, 0), -1);
  EXPECT_EQ(FindOptionRow(0, 0, kTypeMouse, 1), -1);
  // Receivers fold into the kind they serve; other types map to themselves.
  EXPECT_EQ(KindOfType(kTypeKeyboardReceiver), kTypeKeyboard);
  EXPECT_EQ(KindOfType(kTypeMouseReceiver), kTypeMouse);
  EXPECT_EQ(KindOfType(kTypeHeadset), kTypeHeadset);
}

TEST(DeviceCatalogueTest, IdentityIgnoresConnectionPartnerAndPath) {
  DeviceSlot a = *CatalogueRow(0);
  DeviceSlot b = a;
  b.connected = 1;
  b.path = "vhid:x#vid_320f";
  b.hasPartner = 0;
  b.partnerIndex = 9;
  EXPECT_TRUE(SameIdentity(a, b));
  // Every field that identity covers; flipping any single one must break the match, unlike the
  // four fields changed above.
  uint16_t DeviceSlot::*fields[] = {&DeviceSlot::vendorId,  &DeviceSlot::productId,
                                    &DeviceSlot::interfaceNumber, &DeviceSlot::collectionNumber,
                                    &DeviceSlot::type,      &DeviceSlot::role,
                                    &DeviceSlot::usagePage, &DeviceSlot::usage};
  for (auto field : fields) {
    DeviceSlot c = a;
    // XOR with 1 changes any value, so this check cannot pass by accident.
    c.*field ^= 1;
    EXPECT_FALSE(SameIdentity(a, c));
  }
}

// Matching with a probe that answers from a table of path -> what the interface says.
class MatchTest : public ::testing::Test {
 protected:
  // The probe returns false for paths not in the map, which stands for an interface that cannot be
  // opened.
  int Match(const std::string& path) {
    return MatchInterface(path, InterfaceCatalogue(), slots_, [this](const std::string& p,
                                                                     ProbedInterface* out) {
      ++probes_;
      auto found = interfaces_.find(p);
      if (found == interfaces_.end()) return false;
      *out = found->second;
      return true;
    });
  }
  // Starts as an untouched copy, so every slot is free.
  std::vector<DeviceSlot> slots_ = CopyCatalogue();
  std::map<std::string, ProbedInterface> interfaces_;
  int probes_ = 0;
};

TEST_F(MatchTest, CasesOfOneInterface) {
  const std::string command = "vhid:kb#vid_320f&pid_5055&mi_01&col04";
  const std::string event = "vhid:kb#vid_320f&pid_5055&mi_01&col03";
  const std::string upper = "VHID:KB#VID_320F&PID_5055&MI_01&COL04";
  const std::string col2 = "vhid:kb#vid_320f&pid_5055&mi_01&col02";
  const std::string otherUsage = "vhid:kb2#vid_320f&pid_5055&mi_01&col04";
  const std::string lying = "vhid:kb3#vid_320f&pid_5055&mi_01&col04";
  const std::string headset = "vhid:hs#vid_0c76&pid_1630&mi_03";
  const std::string unknown = "vhid:x#vid_1111&pid_2222&mi_01&col04";
  interfaces_[command] = {0x320F, 0x5055, 0xFF1C, 0x92};
  interfaces_[event] = {0x320F, 0x5055, 0x0C, 0x01};
  interfaces_[upper] = {0x320F, 0x5055, 0xFF1C, 0x92};
  interfaces_[col2] = {0x320F, 0x5055, 0x01, 0x06};
  interfaces_[otherUsage] = {0x320F, 0x5055, 0xFF1C, 0x93};
  // The path names the keyboard, but the probe reports another vendor, and the match follows the
  // probe.
  interfaces_[lying] = {0x1234, 0x5055, 0xFF1C, 0x92};  // attributes win over the path
  interfaces_[headset] = {0x0C76, 0x1630, 0x0C, 0x01};

  // Only otherUsage and lying get probed; col2 (no row has collection 2) and unknown (no row has
  // IDs 1111:2222) are turned away from the path alone.
  EXPECT_EQ(Match(col2), -1);
  EXPECT_EQ(Match(otherUsage), -1);
  EXPECT_EQ(Match(lying), -1);
  EXPECT_EQ(Match(unknown), -1);
  EXPECT_EQ(probes_, 2) << "a path no catalogue row names is never opened";
  EXPECT_EQ(Match(command), 0);
  EXPECT_EQ(slots_[0].connected, 1);
  EXPECT_EQ(slots_[0].path, command);
  EXPECT_EQ(Match(event), 1);
  EXPECT_EQ(Match(headset), 10);
  // A second identical keyboard finds row 0 taken; it gets in once the first is gone.
  const int probesBefore = probes_;
  // The upper-case path names the same row as command, and with that row taken it is refused
  // before any probe; the claim at 332 shows that the path is read without regard to case.
  EXPECT_EQ(Match(upper), -1);
  EXPECT_EQ(probes_, probesBefore) << "no free slot: not probed";
  // Freeing needs both steps: the flag and the stored path.
  slots_[0].connected = 0;
  slots_[0].path.clear();
  EXPECT_EQ(Match(upper), 0);
  EXPECT_EQ(slots_[0].path, upper);
}

TEST_F(MatchTest, ProbeThatFailsClaimsNothing) {
  // The path names row 0, but the map has no entry, so the probe fails and the slot stays free.
  EXPECT_EQ(Match("vhid:gone#vid_320f&pid_5055&mi_01&col04"), -1);
  EXPECT_EQ(slots_[0].connected, 0);
}

TEST_F(MatchTest, CatalogueWithRealIdsAttachesEveryKind) {
  std::vector<DeviceSlot> catalogue = CopyCatalogue();
  const uint16_t ids[][2] = {{0x1111, 0x0001}, {0x1111, 0x0002}, {0x1111, 0x0003}};
  // rows 2,3 keyboard receiver; 4,5 mouse; 6,7 mouse receiver; 8,9 mousepad
  const std::pair<int, int> rows[] = {{2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 0},
                                      {9, 0}};
  for (auto [row, id] : rows) {
    catalogue[static_cast<size_t>(row)].vendorId = ids[id][0];
    catalogue[static_cast<size_t>(row)].productId = ids[id][1];
  }
  // The mousepad shares the keyboard receiver's IDs here: the first row wins for the type, and
  // the first free slot of the same identity is claimed.
  slots_ = catalogue;
  // Identity comes from the patched catalogue and claims land in slots_, and the probe reports
  // whatever attributes the case passes in.
  auto match = [&](const std::string& path, ProbedInterface probed) {
    return MatchInterface(path, catalogue, slots_, [&](const std::string&, ProbedInterface* out) {
      *out = probed;
      return true;
    });
  };
  EXPECT_EQ(match("vhid:m#vid_1111&pid_0002&mi_01&col04", {0x1111, 0x0002, 0xFF1C, 0x92}), 4);
  EXPECT_EQ(match("vhid:m#vid_1111&pid_0002&mi_01&col03", {0x1111, 0x0002, 0x0C, 0x01}), 5);
  EXPECT_EQ(match("vhid:r#vid_1111&pid_0003&mi_01&col04", {0x1111, 0x0003, 0xFF1C, 0x92}), 6);
  // The same command attributes under IDs 1111:0001 go to row 2 first, then to row 8 once row 2 is
  // taken; a third try finds nothing left and gets -1.
  EXPECT_EQ(match("vhid:k#vid_1111&pid_0001&mi_01&col04", {0x1111, 0x0001, 0xFF1C, 0x92}), 2);
  EXPECT_EQ(match("vhid:p#vid_1111&pid_0001&mi_01&col04", {0x1111, 0x0001, 0xFF1C, 0x92}), 8);
  EXPECT_EQ(match("vhid:q#vid_1111&pid_0001&mi_01&col04", {0x1111, 0x0001, 0xFF1C, 0x92}), -1);
}

// The whole path: simulated devices on a vhid bus, enumerated and probed through HidInterface.
class CatalogueOnBusTest : public devtest::SimBusTest {};

TEST_F(CatalogueOnBusTest, EnumeratedSimulatedDevicesClaimTheirRows) {
  std::vector<DeviceSlot> catalogue = CopyCatalogue();
  // The simulated mouse and keyboard receiver get these IDs, while rows 6 to 9 keep zero IDs and
  // stay unclaimed.
  catalogue[4].vendorId = catalogue[5].vendorId = devtest::kMouseVid;
  catalogue[4].productId = catalogue[5].productId = devtest::kMousePid;
  catalogue[2].vendorId = catalogue[3].vendorId = devtest::kReceiverVid;
  catalogue[2].productId = catalogue[3].productId = devtest::kReceiverPid;
  std::vector<DeviceSlot> slots = catalogue;

  HidInterface scanner;
  ASSERT_TRUE(scanner.EnumerateInterfaces());
  // One interface is reused for every probe; it is closed at the end, so each probe leaves it
  // closed.
  HidInterface probe;
  std::map<int, std::string> claimed;
  // NextPath returns null once the enumeration is exhausted.
  while (const char* path = scanner.NextPath()) {
    const int slot = MatchInterface(path, catalogue, slots, HidProbe(probe));
    if (slot >= 0) claimed[slot] = path;
  }
  // The claimed rows are 0, 1, 2, 3, 4, 5 and 10.
  EXPECT_EQ(claimed.size(), 7u);  // keyboard x2, receiver x2, mouse x2, headset
  EXPECT_EQ(claimed[0], devtest::KeyboardCommandPath());
  EXPECT_NE(claimed[1].find("&col03"), std::string::npos);
  EXPECT_NE(claimed[2].find("vhid:kbreceiver#"), std::string::npos);
  EXPECT_NE(claimed[4].find("vhid:mouse#"), std::string::npos);
  EXPECT_NE(claimed[5].find("&col03"), std::string::npos);
  EXPECT_EQ(claimed[10], devtest::HeadsetCommandPath());
  EXPECT_FALSE(probe.IsOpen());
}

}  // namespace
}  // namespace device
