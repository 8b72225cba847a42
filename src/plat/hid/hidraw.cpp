/*
 * Provides the hidraw transport: it lists hidraw nodes through udev, opens them as connections and
 * watches for nodes coming and going. Enumerate reads each device's identity and report descriptor
 * from sysfs through Describe, and keeps the results in a cache keyed by syspath that later
 * listings reuse. Open goes through the HidrawSystem interface (the kernel one unless a test
 * installed another) to open, lock and query a node, then wraps it in a HidrawConnection. Watch
 * uses a udev monitor and adds an inotify watch on /dev when no device manager is running.
 */
#include "plat/hid/hidraw.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "plat/hid/dir_watch.h"
#include "plat/hid/poll_wait.h"
#include "plat/hid/report_descriptor.h"
#include "plat/hid/transport.h"

namespace plat::hid {
namespace {

// Where the kernel puts the nodes, and how their names start.
constexpr char kNodeFolder[] = "/dev";
constexpr char kNodePrefix[] = "hidraw";
// Largest report a read takes in one call (the kernel's HID_MAX_BUFFER_SIZE).
constexpr size_t kMaxReadBytes = 16384;

// One deleter covers every udev object type through overloads, so UdevPtr<T> releases each object
// with its own unref call.
struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
  void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
  void operator()(udev_queue* q) const { udev_queue_unref(q); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// The interface number at the end of a physical path such as "usb-0000:00:14.0-1/input1" or
// "pelka-devsim/keyboard/input1"; -1 when the path does not end in "/input" and decimal digits.
int InterfaceFromPhys(const char* phys) {
  if (phys == nullptr) return -1;
  const std::string text = phys;
  const size_t slash = text.rfind("/input");
  if (slash == std::string::npos) return -1;
  // Example: "x/input1" leaves "1" after the six characters of "/input" and gives 1, while
  // "x/input256" and "x/input12a" give -1. The limit of three digits keeps the number from
  // overflowing before the 0xFF check.
  const std::string digits = text.substr(slash + 6);
  if (digits.empty() || digits.size() > 3) return -1;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number <= 0xFF ? number : -1;
}

uint16_t HexAttribute(udev_device* device, const char* name) {
  if (device == nullptr) return 0;
  const char* text = udev_device_get_sysattr_value(device, name);
  if (text == nullptr) return 0;
  char* end = nullptr;
  // The attribute is read as hex, so "0110" gives 0x0110. A missing attribute, a null device or
  // text with no hex digits gives 0, and values above 0xFFFF keep only their low 16 bits.
  unsigned long value = std::strtoul(text, &end, 16);
  return end == text ? 0 : static_cast<uint16_t>(value & 0xFFFF);
}

// "0003:0000320F:00005055" (bus, vendor, product).
bool ParseHidId(const char* text, uint16_t* vendorId, uint16_t* productId) {
  if (text == nullptr) return false;
  unsigned bus = 0, vendor = 0, product = 0;
  // Example: the string above gives vendor 0x320F and product 0x5055; the bus field is parsed but
  // not used.
  if (std::sscanf(text, "%x:%x:%x", &bus, &vendor, &product) != 3) return false;
  *vendorId = static_cast<uint16_t>(vendor);
  *productId = static_cast<uint16_t>(product);
  return true;
}

bool ReadBinaryFile(const std::string& path, std::vector<uint8_t>* bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes->clear();
  uint8_t chunk[1024];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes->insert(bytes->end(), chunk, chunk + n);
    // Reading stops once the size passes kMaxDescriptorBytes, and such a file is then refused just
    // like an empty one.
    if (bytes->size() > kMaxDescriptorBytes) break;
  }
  close(fd);
  return !bytes->empty() && bytes->size() <= kMaxDescriptorBytes;
}

std::atomic<HidrawSystem*> g_system{nullptr};

// A system installed with SetHidrawSystemForTesting takes over Open's node access; while none is
// installed the kernel system is used.
HidrawSystem* System() {
  HidrawSystem* system = g_system.load();
  return system != nullptr ? system : RealHidrawSystem();
}

class KernelSystem : public HidrawSystem {
 public:
  // OpenNode, ReadDescriptor and ReadRawInfo report failure as a negated errno, which Open turns
  // back into a positive code.
  int OpenNode(const std::string& node, int flags) override {
    int fd = open(node.c_str(), flags);
    return fd >= 0 ? fd : -errno;
  }

  int ReadDescriptor(int fd, std::vector<uint8_t>* descriptor) override {
    int size = 0;
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0) return -errno;
    // The size must lie between 1 and HID_MAX_DESCRIPTOR_SIZE before HIDIOCGRDESC copies that many
    // bytes; the buffer is allocated on the heap rather than on the stack.
    if (size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE) return -EINVAL;
    auto buffer = std::make_unique<hidraw_report_descriptor>();
    buffer->size = static_cast<uint32_t>(size);
    if (ioctl(fd, HIDIOCGRDESC, buffer.get()) < 0) return -errno;
    descriptor->assign(buffer->value, buffer->value + size);
    return 0;
  }

  int ReadRawInfo(int fd, uint32_t* bus, uint16_t* vendorId, uint16_t* productId) override {
    hidraw_devinfo info{};
    if (ioctl(fd, HIDIOCGRAWINFO, &info) < 0) return -errno;
    *bus = info.bustype;
    *vendorId = static_cast<uint16_t>(info.vendor);
    *productId = static_cast<uint16_t>(info.product);
    return 0;
  }

  uint16_t NodeVersion(int fd) override {
    // The character-device number of the node leads udev to the device and its USB parent. The
    // result is 0 on any failure, and also for a node with no USB device above it.
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return 0;
    UdevPtr<udev> context(udev_new());
    if (!context) return 0;
    UdevPtr<udev_device> device(udev_device_new_from_devnum(context.get(), 'c', status.st_rdev));
    if (!device) return 0;
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device");
    return HexAttribute(usb, "bcdDevice");
  }
};

class HidrawConnection : public Connection {
 public:
  HidrawConnection(int fd, NodeInfo info, bool usesReportIds)
      : fd_(fd), info_(std::move(info)), usesReportIds_(usesReportIds) {}
  ~HidrawConnection() override { close(fd_); }

  const NodeInfo& Info() const override { return info_; }

  IoResult Read(std::vector<uint8_t>* report, uint32_t timeoutMs, const int* wakeFds,
                int wakeCount) override {
    Deadline deadline(timeoutMs);
    // Example: a device without report IDs returns an 8-byte report, which is read at index 1 and
    // comes back as 9 bytes with a 0 in front, so byte 0 holds a report ID in both cases.
    const size_t offset = usesReportIds_ ? 0 : 1;  // reports without IDs get a 0 in front
    for (;;) {
      // gone_ is never cleared, so after an unplug every later Read and Write fails at once.
      if (gone_) return IoResult::kFailed;
      report->resize(kMaxReadBytes + offset);
      ssize_t n = read(fd_, report->data() + offset, kMaxReadBytes);
      if (n > 0) {
        report->resize(static_cast<size_t>(n) + offset);
        if (offset == 1) (*report)[0] = 0;
        return IoResult::kDone;
      }
      report->clear();
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        gone_ = true;  // ENODEV / EIO after unplug, or end of file
        return IoResult::kFailed;
      }
      // Because the descriptor is nonblocking, EAGAIN is waited out here; when the node becomes
      // ready the loop reads again, and a wake descriptor or the deadline ends the call.
      WaitResult wait = WaitForDescriptor(fd_, POLLIN, deadline, wakeFds, wakeCount);
      if (wait == WaitResult::kTimeout) return IoResult::kTimeout;
      if (wait == WaitResult::kWoken) return IoResult::kWoken;
      if (wait == WaitResult::kHangup || wait == WaitResult::kFailed) {
        gone_ = true;
        return IoResult::kFailed;
      }
    }
  }

  IoResult Write(const uint8_t* report, size_t length, uint32_t timeoutMs, const int* wakeFds,
                 int wakeCount) override {
    if (length == 0) return IoResult::kFailed;
    Deadline deadline(timeoutMs);
    for (;;) {
      if (gone_) return IoResult::kFailed;
      ssize_t n = write(fd_, report, length);
      if (n == static_cast<ssize_t>(length)) return IoResult::kDone;
      if (n >= 0) return IoResult::kFailed;  // the kernel takes reports whole or not at all
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        if (errno == ENODEV || errno == EIO || errno == EPIPE) gone_ = true;
        return IoResult::kFailed;
      }
      WaitResult wait = WaitForDescriptor(fd_, POLLOUT, deadline, wakeFds, wakeCount);
      if (wait == WaitResult::kTimeout) return IoResult::kTimeout;
      if (wait == WaitResult::kWoken) return IoResult::kWoken;
      // Here any result other than ready, timeout or woken marks the node gone, whereas Read does
      // so only for hangup and failure.
      if (wait != WaitResult::kReady) {
        gone_ = true;
        return IoResult::kFailed;
      }
    }
  }

 private:
  int fd_;
  NodeInfo info_;
  bool usesReportIds_;
  std::atomic<bool> gone_{false};
};

// Node changes as the device manager announces them: a "udev" monitor sends each hidraw event
// after the rules ran, so the node's permissions are final when it arrives.
class UdevNodeWatch : public NodeWatch {
 public:
  static std::unique_ptr<UdevNodeWatch> Create(UdevPtr<udev> context) {
    UdevPtr<udev_monitor> monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
    // If any step fails, including a monitor that has no descriptor, the result is null and no
    // udev watch is added.
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor.get()) < 0 || udev_monitor_get_fd(monitor.get()) < 0) {
      return nullptr;
    }
    return std::unique_ptr<UdevNodeWatch>(new UdevNodeWatch(std::move(context), std::move(monitor)));
  }
  int fd() const override { return udev_monitor_get_fd(monitor_.get()); }
  bool Drain() override {
    // The filter lets only hidraw events through; a readable monitor whose message cannot be
    // taken (a lost or malformed one) counts as a change too.
    pollfd ready{fd(), POLLIN, 0};
    bool changed = poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
    while (UdevPtr<udev_device> device{udev_monitor_receive_device(monitor_.get())}) changed = true;
    return changed;
  }

 private:
  UdevNodeWatch(UdevPtr<udev> context, UdevPtr<udev_monitor> monitor)
      : context_(std::move(context)), monitor_(std::move(monitor)) {}
  // Declared before monitor_, so the monitor is released first and the context it came from
  // outlives it.
  UdevPtr<udev> context_;
  UdevPtr<udev_monitor> monitor_;
};

bool UdevIsRunning(udev* context) {
  UdevPtr<udev_queue> queue(udev_queue_new(context));
  // udev counts as running when its queue reports an active daemon; a queue that cannot be created
  // counts as not running.
  return queue && udev_queue_get_udev_is_active(queue.get()) != 0;
}

class Hidraw : public Transport {
 public:
  const char* Scheme() const override { return "hidraw"; }

  bool Enumerate(std::vector<std::string>* paths) override {
    UdevPtr<udev> context(udev_new());
    if (!context) return false;
    UdevPtr<udev_enumerate> listing(udev_enumerate_new(context.get()));
    if (!listing || udev_enumerate_add_match_subsystem(listing.get(), "hidraw") < 0 ||
        udev_enumerate_scan_devices(listing.get()) < 0) {
      return false;
    }
    // A fresh map is built for each listing and replaces cache_ at the end, so devices that have
    // gone drop out of the cache while the ones still present keep their entries.
    std::map<std::string, NodeInfo> seen;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(listing.get())) {
      const char* syspath = udev_list_entry_get_name(entry);
      UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), syspath));
      if (!device) continue;
      const char* devnode = udev_device_get_devnode(device.get());
      if (devnode == nullptr) continue;
      NodeInfo info;
      if (!Describe(device.get(), &info)) continue;
      // Paths are added only after Describe succeeds, so nodes without a devnode or without a hid
      // parent are left out.
      AppendCollectionPaths(Scheme(), devnode, info, paths);
      seen.emplace(syspath, std::move(info));
    }
    std::lock_guard<std::mutex> hold(cacheLock_);
    cache_.swap(seen);
    return true;
  }

  std::unique_ptr<Connection> Open(const std::string& node, const OpenMode& mode,
                                   int* error) override {
    *error = 0;
    // Only absolute paths without a "/../" step are tried; anything else fails with EINVAL before
    // the node is touched.
    if (node.empty() || node[0] != '/' || node.find("/../") != std::string::npos) {
      *error = EINVAL;
      return nullptr;
    }
    // A mode that asks for neither reading nor writing still opens the node read-only.
    int access = mode.write ? (mode.read ? O_RDWR : O_WRONLY) : O_RDONLY;
    HidrawSystem* system = System();
    // O_NONBLOCK is what lets the connection's Read and Write wait through WaitForDescriptor with
    // a deadline.
    int fd = system->OpenNode(node, access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      *error = -fd;
      return nullptr;
    }
    // Only a lock held elsewhere, or an interrupted call, refuses the open; any other flock error
    // leaves the node open without a lock.
    if (flock(fd, (mode.exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 &&
        (errno == EWOULDBLOCK || errno == EINTR)) {
      *error = errno;
      close(fd);
      return nullptr;
    }
    NodeInfo info;
    uint32_t bus = 0;
    int rc = system->ReadDescriptor(fd, &info.descriptor);
    if (rc == 0) rc = system->ReadRawInfo(fd, &bus, &info.vendorId, &info.productId);
    if (rc != 0) {
      *error = -rc;
      close(fd);
      return nullptr;
    }
    info.version = system->NodeVersion(fd);
    ReportDescriptor parsed;
    // A descriptor that cannot be parsed is treated as using no report IDs, so reads from that
    // node get a 0 in front.
    bool usesIds = ParseReportDescriptor(info.descriptor.data(), info.descriptor.size(), &parsed) &&
                   parsed.usesReportIds;
    return std::make_unique<HidrawConnection>(fd, std::move(info), usesIds);
  }

  bool Watch(std::vector<std::unique_ptr<NodeWatch>>* watches) override {
    UdevPtr<udev> context(udev_new());
    // The monitor is added even when no device manager is running, but then it does not count as
    // watching; in that case only the /dev folder watch below can make the result true.
    const bool managed = context && UdevIsRunning(context.get());
    bool watched = false;
    if (context) {
      if (auto monitor = UdevNodeWatch::Create(std::move(context))) {
        watches->push_back(std::move(monitor));
        watched = managed;
      }
    }
    // Without a device manager (containers, minimal systems) nothing announces the nodes: the
    // kernel's node folder shows them coming and going.
    if (!managed) {
      auto folder = DirectoryWatch::Create(kNodeFolder, [](std::string_view name) {
        // Example: "hidraw3" passes the filter, while "hidden" and "null" do not.
        return name.substr(0, std::strlen(kNodePrefix)) == kNodePrefix;
      });
      if (folder) {
        watches->push_back(std::move(folder));
        watched = true;
      }
    }
    return watched;
  }

 private:
  // Identity and descriptor of one hidraw device from sysfs; remembered per device so that the
  // scanner's frequent listings read each descriptor once.
  bool Describe(udev_device* device, NodeInfo* info) {
    // Nodes without a hid parent are skipped by Enumerate.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
    if (hid == nullptr) return false;
    const char* syspath = udev_device_get_syspath(device);
    {
      std::lock_guard<std::mutex> hold(cacheLock_);
      // A device seen by the last listing reuses its stored info, descriptor included, instead of
      // reading sysfs again. A null syspath is looked up as the empty string. New entries enter
      // the cache only through the swap in Enumerate.
      auto known = cache_.find(syspath != nullptr ? syspath : "");
      if (known != cache_.end()) {
        *info = known->second;
        return true;
      }
    }
    // A missing or malformed HID_ID leaves the node out of the listing.
    if (!ParseHidId(udev_device_get_property_value(hid, "HID_ID"), &info->vendorId, &info->productId)) {
      return false;
    }
    udev_device* usbInterface = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface");
    if (usbInterface != nullptr && udev_device_get_sysattr_value(usbInterface, "bInterfaceNumber") != nullptr) {
      info->interfaceNumber = HexAttribute(usbInterface, "bInterfaceNumber");
    } else {
      // A node with no USB interface above it (a uhid device): its physical path may still end in
      // "/inputN", as USB paths do, naming the interface.
      int fromPhys = InterfaceFromPhys(udev_device_get_property_value(hid, "HID_PHYS"));
      // When neither source names an interface, interfaceNumber keeps the value it had.
      if (fromPhys >= 0) info->interfaceNumber = fromPhys;
    }
    udev_device* usbDevice = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    info->version = HexAttribute(usbDevice, "bcdDevice");
    const char* hidPath = udev_device_get_syspath(hid);
    if (hidPath == nullptr) return false;
    // Unreadable descriptors still list the node (as one collection); opening decides.
    ReadBinaryFile(std::string(hidPath) + "/report_descriptor", &info->descriptor);
    return true;
  }

  std::mutex cacheLock_;
  std::map<std::string, NodeInfo> cache_;  // by hidraw syspath
};

}  // namespace

HidrawSystem* RealHidrawSystem() {
  static KernelSystem system;
  return &system;
}

// Passing null restores the kernel system, because System() falls back to it.
void SetHidrawSystemForTesting(HidrawSystem* system) { g_system.store(system); }

Transport* HidrawTransport() {
  // A single shared instance, so every caller sees the same descriptor cache.
  static Hidraw transport;
  return &transport;
}

}  // namespace plat::hid
