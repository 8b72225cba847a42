// One HID interface (one top-level collection of one node): enumeration of the paths present,
// opening by path, identity and capabilities, report transfers bounded by a time-out and a cancel
// event, and decoding of input reports into data items.
//
// Paths look like "hidraw:/dev/hidraw3#vid_320f&pid_5055&mi_01&col04" or
// "vhid:keyboard-1#vid_0c76&pid_1630&mi_03"; see plat/hid/transport.h.
//
// Threads: ReadReport / WriteReport may run on a worker while another thread calls
// CloseInterface; the waiting call then returns 0 at once. The capability data (report buffers,
// data items, caps) is guarded by its own lock, held only around building, freeing and unpacking
// it and never across a blocking read or write, so a listener that unpacks a report it has just
// read cannot meet a close from another thread half-way. The handle is guarded by a second lock
// held only to take or swap the snapshot a transfer works on.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "device/io_status.h"
#include "plat/event.h"
#include "plat/hid/report_descriptor.h"

namespace plat::hid {
class Connection;
}

namespace device {

using HidReportKind = plat::hid::ReportKind;
using HidStatus = plat::hid::Status;
using HidCaps = plat::hid::Caps;
using HidButtonCaps = plat::hid::ButtonCaps;
using HidValueCaps = plat::hid::ValueCaps;

// Longest path a record holds; longer paths are refused by OpenInterface.
constexpr size_t kMaxHidPathChars = 259;
// Time-out meaning "no limit" (the listener threads' -1).
constexpr uint32_t kHidInfinite = 0xFFFFFFFFu;

struct HidAttributes {
  uint32_t size = sizeof(HidAttributes);
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t versionNumber = 0;
};

// One parsed element of a report.
struct HidDataItem {
  bool isButton = false;
  uint8_t reserved = 0;
  uint16_t usagePage = 0;
  HidStatus status = HidStatus::kSuccess;  // last decoding status for this element
  uint32_t reportId = 0;
  bool isSet = false;  // a report filled this element
  // Button element: the usages that are on, packed to the front, 0 after the last when not full.
  uint32_t usageMin = 0;
  uint32_t usageMax = 0;
  uint32_t usageCapacity = 0;
  std::vector<uint16_t> usages;  // usageCapacity entries
  // Value element.
  uint16_t usage = 0;
  uint16_t reserved2 = 0;
  uint32_t rawValue = 0;
  int32_t scaledValue = 0;
};

class HidInterface {
 public:
  HidInterface();
  ~HidInterface();
  HidInterface(const HidInterface&) = delete;
  HidInterface& operator=(const HidInterface&) = delete;

  // --- enumeration -------------------------------------------------------------------------
  // Replaces the path list with the paths of every present interface (one per top-level
  // collection) and resets the cursor. False when no transport could list its nodes.
  bool EnumerateInterfaces();
  // The path at the cursor, then advances; nullptr when the list is empty or exhausted. The
  // pointer stays valid until the next EnumerateInterfaces or FreePathList.
  const char* NextPath();
  void FreePathList();
  int32_t PathCount() const { return pathCount_; }
  // Room in the path list: starts at 8 and doubles whenever it fills.
  size_t PathCapacity() const { return paths_.capacity(); }

  // --- open / close ------------------------------------------------------------------------
  // Stores the flags and the path, closes any previous handle, opens the path and reads the
  // collection's capabilities. False leaves the record closed with the path stored.
  bool OpenInterface(const std::string& path, bool read, bool write, bool overlapped,
                     bool exclusive);
  // Wakes a pending read or write (it returns 0 at once), frees the capability data and closes the
  // handle. The path list, the stored path and the events stay.
  void CloseInterface();
  bool IsOpen() const;

  // --- transfers ---------------------------------------------------------------------------
  // Waits at most timeoutMs (kHidInfinite: no limit) for the next input report of this collection
  // and copies it (first byte the report ID) into buffer. 1 when a report was read, 0 on time-out,
  // cancel, close or failure; *transferred is the byte count copied (0 unless 1). A report longer
  // than the buffer is cut to the buffer. No read is left outstanding when the call returns.
  int ReadReport(uint8_t* buffer, uint32_t length, uint32_t* transferred, uint32_t timeoutMs);
  // Sends one output report (first byte the report ID). 1 when written, else 0.
  int WriteReport(const uint8_t* buffer, uint32_t length, uint32_t* transferred,
                  uint32_t timeoutMs);
  // The same transfers with the reason kept: kDone, kNoReply (time-out), kWoken (the cancel
  // event or `wake`, a manual-reset event the caller owns, was set), kGone (not open, or closed
  // while waiting), kFailed (I/O error, no access, bad arguments).
  IoStatus Read(uint8_t* buffer, uint32_t length, uint32_t* transferred, uint32_t timeoutMs,
                const plat::Event* wake = nullptr);
  IoStatus Write(const uint8_t* buffer, uint32_t length, uint32_t* transferred,
                 uint32_t timeoutMs, const plat::Event* wake = nullptr);
  // Sends one output report outside the read/write pairing (the headset's 17-byte LED frames);
  // bounded by a 1000 ms time-out. True when sent.
  bool SetOutputReport(const uint8_t* report, uint32_t length);
  // The same with the reason kept (as Write gives it); `wake` ends the wait at once.
  IoStatus SendOutputReport(const uint8_t* report, uint32_t length,
                            const plat::Event* wake = nullptr);
  // Decodes one input report (first byte its report ID) into the input items. False when a value
  // element of the report cannot be read.
  bool UnpackInputReport(const uint8_t* report, uint32_t length);
  // A copy of the input items, taken under the capability lock (a listener reads them this way
  // while another thread may close the interface).
  std::vector<HidDataItem> InputItemsCopy() const;

  // --- state -------------------------------------------------------------------------------
  const std::string& Path() const { return path_; }
  bool ReadAccess() const { return readAccess_; }
  bool WriteAccess() const { return writeAccess_; }
  bool Overlapped() const { return overlapped_; }
  bool Exclusive() const { return exclusive_; }
  const HidAttributes& Attributes() const { return attributes_; }
  const HidCaps& Caps() const { return caps_; }
  uint32_t InterfaceNumber() const { return interfaceNumber_; }
  uint32_t CollectionNumber() const { return collectionNumber_; }
  bool ReadPending() const { return readPending_.load(); }
  bool WritePending() const { return writePending_.load(); }
  // errno of the last failed open (EACCES, ENOENT, ENODEV, EBUSY...), 0 after a good open.
  int LastOpenError() const { return lastOpenError_; }

  // Per report kind: the zero-filled report buffer, the data items and the capabilities.
  uint8_t* ReportBuffer(HidReportKind kind) { return reports_[Index(kind)].data(); }
  uint32_t ReportBufferLength(HidReportKind kind) const {
    return static_cast<uint32_t>(reports_[Index(kind)].size());
  }
  const std::vector<HidDataItem>& Items(HidReportKind kind) const { return items_[Index(kind)]; }
  const std::vector<HidButtonCaps>& ButtonCaps(HidReportKind kind) const;
  const std::vector<HidValueCaps>& ValueCaps(HidReportKind kind) const;
  uint8_t* InputReportBuffer() { return ReportBuffer(HidReportKind::kInput); }
  uint32_t InputReportLength() const { return ReportBufferLength(HidReportKind::kInput); }
  const std::vector<HidDataItem>& InputItems() const { return Items(HidReportKind::kInput); }

  // The three auto-reset events. Setting the cancel event from another thread makes one pending
  // ReadReport / WriteReport return 0.
  plat::Event& ReadEvent() { return readEvent_; }
  plat::Event& WriteEvent() { return writeEvent_; }
  plat::Event& CancelEvent() { return cancelEvent_; }

 private:
  static int Index(HidReportKind kind) { return static_cast<int>(kind); }
  // What a transfer needs of the open handle, taken as one snapshot under the lock.
  struct OpenHandle {
    std::shared_ptr<plat::hid::Connection> connection;
    std::shared_ptr<plat::Event> closed;  // set by CloseInterface: wakes every transfer
    std::shared_ptr<const plat::hid::TopCollection> collection;
    bool read = false;
    bool write = false;
  };
  OpenHandle Current() const;
  IoStatus Transfer(bool reading, uint8_t* readBuffer, const uint8_t* writeBuffer,
                    uint32_t length, uint32_t* transferred, uint32_t timeoutMs,
                    const plat::Event* wake);
  bool ReadCapabilities(const plat::hid::Connection& connection);
  void BuildItems(HidReportKind kind);
  void FreeCapabilities();

  // Path list of the last enumeration.
  std::vector<std::string> paths_;
  int32_t pathCount_ = 0;
  uint32_t pathCursor_ = 0;

  bool readAccess_ = false;
  bool writeAccess_ = false;
  bool overlapped_ = false;
  bool exclusive_ = false;

  // The handle. Transfers hold their own reference, so a close from another thread never pulls
  // the descriptor from under a waiting poll; the node is released when the last user lets go.
  mutable std::mutex handleLock_;
  OpenHandle handle_;

  std::string path_;
  // Guards the capability data below (collection_, caps_, reports_, items_): held around building,
  // freeing and unpacking only, never across a blocking transfer.
  mutable std::mutex capsLock_;
  // The collection this record opened (parsed descriptor of the node).
  std::shared_ptr<const plat::hid::TopCollection> collection_;
  HidCaps caps_;
  HidAttributes attributes_;
  std::vector<uint8_t> reports_[plat::hid::kReportKindCount];
  std::vector<HidDataItem> items_[plat::hid::kReportKindCount];
  uint32_t interfaceNumber_ = 0;
  uint32_t collectionNumber_ = 0;
  int lastOpenError_ = 0;

  plat::Event readEvent_{plat::Event::Reset::kAuto};
  plat::Event writeEvent_{plat::Event::Reset::kAuto};
  plat::Event cancelEvent_{plat::Event::Reset::kAuto};
  std::atomic<uint32_t> readPending_{0};
  std::atomic<uint32_t> writePending_{0};
};

// Numbers carried in a path, found case-insensitively; the hexadecimal digits after the prefix
// (0 when the prefix is missing or no digit follows).
uint16_t ParsePathNumber(std::string_view path, std::string_view prefix);
uint16_t ParsePathVendorId(std::string_view path);         // "vid_"
uint16_t ParsePathProductId(std::string_view path);        // "pid_"
uint16_t ParsePathInterfaceNumber(std::string_view path);  // "&mi_"
uint16_t ParsePathCollectionNumber(std::string_view path); // "&col"

}  // namespace device
