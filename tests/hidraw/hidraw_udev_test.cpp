// The hidraw transport on a mocked machine: sysfs, the udev database and /dev come from a
// umockdev test bed, and the node's HID ioctls are answered by an in-test handler.
// Runs under umockdev-wrapper (see CMakeLists.txt).
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <linux/hidraw.h>
#include <stdlib.h>
#include <umockdev.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "device/hid_interface.h"
#include "device/hid_vhid_device.h"
#include "plat/event.h"
#include "plat/hid/bus_watch.h"
#include "plat/hid/hidraw.h"
#include "plat/hid/transport.h"
#include "support/transport_env.h"

namespace {

using plat::hid::HidrawTransport;

// Answers HIDIOCGRDESCSIZE, HIDIOCGRDESC and HIDIOCGRAWINFO for one node.
struct IoctlAnswers {
  std::vector<uint8_t> descriptor;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  int calls = 0;
};

// Counts every ioctl the node receives, known or not, so a test can check that opening went
// through this handler. On a resolve failure it returns FALSE, leaving the request unhandled; on
// success it completes the request with result 0.
gboolean HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer userData) {
  auto* answers = static_cast<IoctlAnswers*>(userData);
  ++answers->calls;
  const gulong request = umockdev_ioctl_client_get_request(client);
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  GError* error = nullptr;
  if (request == HIDIOCGRDESCSIZE) {
    // Resolves the caller's int argument. The answer is the descriptor length, so a reader can
    // size its HIDIOCGRDESC buffer from it.
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(int), &error);
    if (data == nullptr) return FALSE;
    int size = static_cast<int>(answers->descriptor.size());
    std::memcpy(data->data, &size, sizeof size);
    umockdev_ioctl_client_complete(client, 0, 0);
    return TRUE;
  }
  if (request == HIDIOCGRDESC) {
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_report_descriptor), &error);
    if (data == nullptr) return FALSE;
    auto* out = reinterpret_cast<hidraw_report_descriptor*>(data->data);
    // Copies at most the byte count the caller put in `size`. A descriptor longer than that is cut
    // short, and a shorter one fills only its own length.
    std::memcpy(out->value, answers->descriptor.data(), std::min<size_t>(out->size, answers->descriptor.size()));
    umockdev_ioctl_client_complete(client, 0, 0);
    return TRUE;
  }
  if (request == HIDIOCGRAWINFO) {
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_devinfo), &error);
    if (data == nullptr) return FALSE;
    hidraw_devinfo info{};
    // Bus 3 matches the leading "0003" in the HID_ID and device names that AddUsbNode gives its
    // USB nodes.
    info.bustype = 3;
    // The devinfo id fields are signed 16-bit. Ids above 0x7FFF keep their bits but read as
    // negative, and the ones used here (0x320F, 0x5055) stay positive.
    info.vendor = static_cast<int16_t>(answers->vendorId);
    info.product = static_cast<int16_t>(answers->productId);
    std::memcpy(data->data, &info, sizeof info);
    umockdev_ioctl_client_complete(client, 0, 0);
    return TRUE;
  }
  // Any other request fails with ENOTTY, the usual answer to an unsupported ioctl. Returning TRUE
  // marks it handled, so it never reaches the real device.
  umockdev_ioctl_client_complete(client, -1, ENOTTY);
  return TRUE;
}

class HidrawUdevTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* preload = std::getenv("LD_PRELOAD");
    // The test bed only works when the umockdev preload library intercepts file and ioctl calls,
    // so without it the whole test is skipped.
    if (preload == nullptr || std::strstr(preload, "umockdev-preload") == nullptr) {
      GTEST_SKIP() << "needs umockdev-wrapper";
    }
    // Created only after the skip check, which is why TearDown checks testbed_ for null.
    testbed_ = umockdev_testbed_new();
  }
  void TearDown() override {
    // Handlers are released before the test bed they were attached to.
    for (UMockdevIoctlBase* handler : handlers_) g_object_unref(handler);
    if (testbed_ != nullptr) g_object_unref(testbed_);
  }

  // A USB device with one HID interface and its hidraw node; returns the hidraw syspath.
  std::string AddUsbNode(int index, uint16_t vid, uint16_t pid, int interfaceNumber,
                         const std::vector<uint8_t>& descriptor, bool withDescriptor = true) {
    char text[64];
    std::snprintf(text, sizeof text, "1-%d", index);
    std::string usbName = text;
    gchar* usb = umockdev_testbed_add_device(testbed_, "usb", usbName.c_str(), nullptr,
                                             "idVendor", Hex(vid).c_str(), "idProduct", Hex(pid).c_str(),
                                             "bcdDevice", "0105", nullptr,
                                             "DEVTYPE", "usb_device", nullptr);
    // Builds the interface name in the first half of the buffer, e.g. index 1, interface 1 gives
    // "1-1:1.1".
    std::snprintf(text, sizeof text, "1-%d:1.%d", index, interfaceNumber);
    // The second half of the same buffer holds the two-digit bInterfaceNumber ("01"), so both
    // strings are alive for the add_device call.
    std::snprintf(text + 32, 32, "%02x", interfaceNumber);
    gchar* usbInterface = umockdev_testbed_add_device(testbed_, "usb", text, usb,
                                                      "bInterfaceNumber", text + 32, nullptr,
                                                      "DEVTYPE", "usb_interface", nullptr);
    // For 0x320F/0x5055 this gives "0003:0000320F:00005055", with each id zero-padded to eight
    // upper-case hex digits.
    std::string hidId = "0003:0000" + Upper(Hex(vid)) + ":0000" + Upper(Hex(pid));
    // Kernel-style HID device name, e.g. "0003:320F:5055.0001" for index 1, using upper-case hex
    // and a four-digit sequence.
    std::snprintf(text, sizeof text, "0003:%s:%s.%04X", Upper(Hex(vid)).c_str(), Upper(Hex(pid)).c_str(), index);
    gchar* hid = AddHid(text, usbInterface, hidId, descriptor, withDescriptor);
    std::string node = AddHidraw(index, hid);
    g_free(usb);
    g_free(usbInterface);
    g_free(hid);
    return node;
  }

  gchar* AddHid(const char* name, const gchar* parent, const std::string& hidId,
                const std::vector<uint8_t>& descriptor, bool withDescriptor,
                const std::string& phys = "") {
    // HID_PHYS is set only when a physical path is given. Its last segment is what supplies
    // "&mi_NN" for nodes without a USB parent, e.g. "…/input3" gives mi_03 in the first test.
    gchar* hid = phys.empty()
                     ? umockdev_testbed_add_device(testbed_, "hid", name, parent, nullptr, "HID_ID",
                                                   hidId.c_str(), nullptr)
                     : umockdev_testbed_add_device(testbed_, "hid", name, parent, nullptr, "HID_ID",
                                                   hidId.c_str(), "HID_PHYS", phys.c_str(), nullptr);
    // Without a report_descriptor attribute the node still exists but has no readable descriptor,
    // so it is listed once without "&colNN".
    if (withDescriptor) {
      std::vector<uint8_t> bytes = descriptor;
      umockdev_testbed_set_attribute_binary(testbed_, hid, "report_descriptor", bytes.data(),
                                            static_cast<gssize>(descriptor.size()));
    }
    return hid;
  }

  // The hidraw child in umockdev-record form, so that the test bed also makes its /dev node.
  std::string AddHidraw(int index, const gchar* hid) {
    std::string name = "hidraw" + std::to_string(index);
    std::string syspath = std::string(hid) + "/hidraw/" + name;
    // The minor number equals the index, so /dev/hidrawN is distinct for each node.
    std::string record = "P: " + syspath.substr(4) + "\n"  // without the leading "/sys"
                         "N: " + name + "\n"
                         "E: DEVNAME=/dev/" + name + "\n"
                         "E: SUBSYSTEM=hidraw\n"
                         "A: dev=241:" + std::to_string(index) + "\n";
    GError* error = nullptr;
    // EXPECT rather than ASSERT, so the syspath is still returned and the caller's frees still
    // run.
    EXPECT_TRUE(umockdev_testbed_add_from_string(testbed_, record.c_str(), &error))
        << (error != nullptr ? error->message : "");
    if (error != nullptr) g_error_free(error);
    return syspath;
  }

  void AnswerIoctls(const std::string& devnode, IoctlAnswers* answers) {
    UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
    // `answers` is passed by pointer as the signal's user data, so it must outlive the handler.
    // Each test keeps it on its own stack until TearDown.
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(HandleIoctl), answers);
    GError* error = nullptr;
    ASSERT_TRUE(umockdev_testbed_attach_ioctl(testbed_, devnode.c_str(), handler, &error))
        << (error != nullptr ? error->message : "");
    // Kept so that TearDown drops the handler's reference.
    handlers_.push_back(handler);
  }

  static std::string Hex(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
  }
  static std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }

  std::vector<std::string> Enumerate() {
    std::vector<std::string> paths;
    // Sorted, so the comparison does not depend on enumeration order. The sort is byte-wise, so
    // "hidraw10" precedes "hidraw2".
    EXPECT_TRUE(HidrawTransport()->Enumerate(&paths));
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  UMockdevTestbed* testbed_ = nullptr;
  std::vector<UMockdevIoctlBase*> handlers_;
};

TEST_F(HidrawUdevTest, ListsOnePathPerCollectionOfEveryNode) {
  AddUsbNode(1, 0x320F, 0x5055, 1, hidtest::kKeyboardDescriptor);
  AddUsbNode(2, 0x0C76, 0x1630, 3, hidtest::kHeadsetDescriptor);
  // Interface 0 with no descriptor attribute, to check that an unreadable descriptor still yields
  // one path.
  AddUsbNode(3, 0x1234, 0x0001, 0, {0x00}, /*withDescriptor=*/false);
  // A Bluetooth node: no USB interface above it, so no "&mi_".
  gchar* hid = AddHid("0005:046D:B012.0009", nullptr, "0005:0000046D:0000B012", hidtest::kHeadsetDescriptor, true);
  // Bus 5 and no USB interface parent, so the path has vid and pid only.
  AddHidraw(9, hid);
  g_free(hid);
  // A uhid node (no USB parent) whose physical path names its interface, and one whose path
  // ends in something else.
  hid = AddHid("0003:0C76:1630.000A", nullptr, "0003:00000C76:00001630", hidtest::kHeadsetDescriptor,
               true, "pelka-devsim/headset/input3");
  AddHidraw(10, hid);
  g_free(hid);
  hid = AddHid("0003:0C76:1630.000B", nullptr, "0003:00000C76:00001630", hidtest::kHeadsetDescriptor,
               true, "pelka-devsim/headset/inputx");
  AddHidraw(11, hid);
  g_free(hid);

  const std::vector<std::string> expected = {
      "hidraw:/dev/hidraw1#vid_320f&pid_5055&mi_01&col01",
      "hidraw:/dev/hidraw1#vid_320f&pid_5055&mi_01&col02",
      "hidraw:/dev/hidraw1#vid_320f&pid_5055&mi_01&col03",
      "hidraw:/dev/hidraw1#vid_320f&pid_5055&mi_01&col04",
      "hidraw:/dev/hidraw10#vid_0c76&pid_1630&mi_03",  // uhid: interface from "/input3"
      "hidraw:/dev/hidraw11#vid_0c76&pid_1630",        // uhid: no interface in its path
      "hidraw:/dev/hidraw2#vid_0c76&pid_1630&mi_03",
      "hidraw:/dev/hidraw3#vid_1234&pid_0001&mi_00",  // unreadable descriptor: listed once
      "hidraw:/dev/hidraw9#vid_046d&pid_b012",
  };
  EXPECT_EQ(Enumerate(), expected);
  // The same through the interface record, limited to hidraw.
  testing_support::ScopedTransportEnv onlyHidraw("PELKA_HID_TRANSPORTS", "hidraw");
  device::HidInterface hid1;
  ASSERT_TRUE(hid1.EnumerateInterfaces());
  // Nine, one for each entry in `expected`.
  EXPECT_EQ(hid1.PathCount(), 9);
}

TEST_F(HidrawUdevTest, RemovedNodesLeaveTheList) {
  std::string keyboard = AddUsbNode(1, 0x320F, 0x5055, 1, hidtest::kKeyboardDescriptor);
  AddUsbNode(2, 0x0C76, 0x1630, 3, hidtest::kHeadsetDescriptor);
  // Five: the keyboard's four collections plus the headset's single one.
  EXPECT_EQ(Enumerate().size(), 5u);
  // After the keyboard node is removed, all four of its collection paths must disappear together.
  umockdev_testbed_remove_device(testbed_, keyboard.c_str());
  EXPECT_EQ(Enumerate(), std::vector<std::string>{"hidraw:/dev/hidraw2#vid_0c76&pid_1630&mi_03"});
}

TEST_F(HidrawUdevTest, OpenReadsDescriptorAndIdsThroughTheNodeIoctls) {
  std::string node = AddUsbNode(1, 0x320F, 0x5055, 1, hidtest::kKeyboardDescriptor);
  IoctlAnswers answers;
  answers.descriptor = hidtest::kKeyboardDescriptor;
  answers.vendorId = 0x320F;
  answers.productId = 0x5055;
  AnswerIoctls("/dev/hidraw1", &answers);

  device::HidInterface hid;
  ASSERT_TRUE(hid.OpenInterface("hidraw:/dev/hidraw1#vid_320f&pid_5055&mi_01&col04", true, true, true, false))
      << std::strerror(hid.LastOpenError());
  // At least one call for each of the three answered requests. GE allows the transport to repeat a
  // request.
  EXPECT_GE(answers.calls, 3);
  EXPECT_EQ(hid.Attributes().vendorId, 0x320F);
  EXPECT_EQ(hid.Attributes().productId, 0x5055);
  // The usage page and report length are those of the fourth collection, the one named by "col04"
  // in the path.
  EXPECT_EQ(hid.Caps().usagePage, 0xFF1C);
  EXPECT_EQ(hid.Caps().inputReportByteLength, 64);
  hid.CloseInterface();

  // A node whose device went away cannot be opened again.
  umockdev_testbed_remove_device(testbed_, node.c_str());
  EXPECT_FALSE(hid.OpenInterface("hidraw:/dev/hidraw1#vid_320f&pid_5055&mi_01&col04", true, true, true, false));
  // Either errno is accepted for the removed node.
  EXPECT_TRUE(hid.LastOpenError() == ENOENT || hid.LastOpenError() == ENODEV) << hid.LastOpenError();
}

// A node that comes after the watch started wakes it: through the device manager's monitor where
// one runs, else through the node folder.
TEST_F(HidrawUdevTest, WatchSeesANodeArriveAndGo) {
  plat::hid::BusWatch watch({HidrawTransport()});
  ASSERT_TRUE(watch.Complete());
  plat::Event stop;
  // With nothing added yet, a 100 ms wait must end in a time-out rather than a change.
  EXPECT_EQ(watch.Wait(stop.fd(), 100), plat::hid::BusWatch::Outcome::kTimeout);
  const std::string node = AddUsbNode(1, 0x320F, 0x5055, 1, hidtest::kKeyboardDescriptor);
  // The node is announced with an explicit "add" uevent so that a running device-manager monitor
  // sees it.
  umockdev_testbed_uevent(testbed_, node.c_str(), "add");
  EXPECT_EQ(watch.Wait(stop.fd(), 5000), plat::hid::BusWatch::Outcome::kChanged);
  // Drain clears the pending add, so the next wait can only be woken by the removal.
  watch.Drain();
  // The "remove" uevent is sent while the syspath still exists, and only then is the device
  // removed from the bed.
  umockdev_testbed_uevent(testbed_, node.c_str(), "remove");
  umockdev_testbed_remove_device(testbed_, node.c_str());
  EXPECT_EQ(watch.Wait(stop.fd(), 5000), plat::hid::BusWatch::Outcome::kChanged);
}

}  // namespace
