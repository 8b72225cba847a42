/*
 * Finds HID interface paths through every active transport, opens one node, parses its report
 * descriptor to pick the top collection the path names, and builds per-kind report buffers and
 * data items from that collection's capabilities. The open connection lives in a handle guarded by
 * handleLock_; transfers work on a copy taken by Current(), so CloseInterface can swap the handle
 * out and set its closed event to wake any transfer still waiting on it. Reads and writes wait on
 * that closed event, on cancelEvent_ and on an optional caller event, and map transport results to
 * IoStatus. Capability data and input items are guarded by capsLock_, and UnpackInputReport fills
 * the cached input items from a received report.
 */
#include "device/hid_interface.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "plat/debug_log.h"
#include "plat/hid/poll_wait.h"
#include "plat/hid/transport.h"

namespace device {
namespace {

using plat::hid::IoResult;
using plat::hid::ReportKind;

// Starting capacity of paths_; EnumerateInterfaces doubles it whenever the list is full.
constexpr size_t kInitialPathCapacity = 8;
// A value capability with a huge usage range would make one item per usage; past this many value
// items per report kind the array is full (the remaining usages get no item).
constexpr size_t kMaxValueItems = 4096;
// Fixed time limit for the single write made by SendOutputReport.
constexpr uint32_t kSetOutputTimeoutMs = 1000;

// Returns the digit's value from 0 to 15, or -1 for any other character, which ends the number in
// ParsePathNumber.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Plain ASCII case-insensitive search that tries each start position in turn. An empty needle, or
// one longer than the text, gives npos. Example: FindNoCase("#VID_12AB", "vid_") returns 1.
size_t FindNoCase(std::string_view text, std::string_view needle) {
  if (needle.empty() || needle.size() > text.size()) return std::string_view::npos;
  for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < needle.size() && Lower(text[i + j]) == Lower(needle[j])) ++j;
    if (j == needle.size()) return i;
  }
  return std::string_view::npos;
}

// A negative remaining time from the deadline is passed on as kHidInfinite rather than as a huge
// unsigned value.
uint32_t RemainingTimeout(const plat::hid::Deadline& deadline) {
  int left = deadline.RemainingMs();
  return left < 0 ? kHidInfinite : static_cast<uint32_t>(left);
}

// Empty lists that ButtonCaps and ValueCaps return by reference while no collection is loaded.
const std::vector<HidButtonCaps> kNoButtonCaps;
const std::vector<HidValueCaps> kNoValueCaps;

}  // namespace

// Reads the hex digits that follow the prefix and returns 0 when the prefix is absent. Example:
// "node#VID_12AB&PID_00FF": tokens start at '#', "vid_" is found at 1, the digits 1, 2, A, B give
// 0x12AB, and '&' stops the loop.
uint16_t ParsePathNumber(std::string_view path, std::string_view prefix) {
  // The tokens follow the first '#'; the node part before it may hold anything.
  size_t hash = path.find('#');
  std::string_view tokens = hash == std::string_view::npos ? path : path.substr(hash);
  size_t at = FindNoCase(tokens, prefix);
  if (at == std::string_view::npos) return 0;
  uint32_t value = 0;
  for (size_t i = at + prefix.size(); i < tokens.size(); ++i) {
    int digit = HexValue(tokens[i]);
    if (digit < 0) break;
    // Each digit shifts in four bits; with more than four digits the cast below keeps only the
    // last four.
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return static_cast<uint16_t>(value);
}

uint16_t ParsePathVendorId(std::string_view path) { return ParsePathNumber(path, "vid_"); }
uint16_t ParsePathProductId(std::string_view path) { return ParsePathNumber(path, "pid_"); }
// The prefixes include the '&', so only a token that follows an ampersand matches; "&col02" gives
// 2.
uint16_t ParsePathInterfaceNumber(std::string_view path) { return ParsePathNumber(path, "&mi_"); }
uint16_t ParsePathCollectionNumber(std::string_view path) { return ParsePathNumber(path, "&col"); }

HidInterface::HidInterface() { paths_.reserve(kInitialPathCapacity); }

HidInterface::~HidInterface() {
  CloseInterface();
  FreePathList();
}

// Rebuilds the list from scratch and rewinds the cursor. It returns true when at least one
// transport listed successfully, even if it found no paths.
bool HidInterface::EnumerateInterfaces() {
  paths_.clear();
  pathCount_ = 0;
  pathCursor_ = 0;
  if (paths_.capacity() < kInitialPathCapacity) paths_.reserve(kInitialPathCapacity);
  std::vector<std::string> found;
  bool listed = false;
  for (plat::hid::Transport* transport : plat::hid::ActiveTransports()) {
    if (transport->Enumerate(&found)) listed = true;
  }
  for (std::string& path : found) {
    // Paths longer than kMaxHidPathChars are left out; OpenInterface would reject them with
    // ENAMETOOLONG.
    if (path.size() > kMaxHidPathChars) continue;  // could never be opened
    // Capacity grows in doubling steps ahead of each push.
    if (paths_.size() == paths_.capacity()) paths_.reserve(paths_.capacity() * 2);
    paths_.push_back(std::move(path));
  }
  pathCount_ = static_cast<int32_t>(paths_.size());
  return listed;
}

// Hands out each listed path once, then returns null. The pointer points into paths_, so it is
// only usable until EnumerateInterfaces or FreePathList changes the list.
const char* HidInterface::NextPath() {
  if (pathCursor_ >= static_cast<uint32_t>(pathCount_)) return nullptr;
  return paths_[pathCursor_++].c_str();
}

void HidInterface::FreePathList() {
  // Swapping with an empty vector releases the storage, which clear() would keep.
  std::vector<std::string>().swap(paths_);
  pathCount_ = 0;
  pathCursor_ = 0;
}

// Every failure leaves an errno value in lastOpenError_: ENAMETOOLONG for an overlong path, EINVAL
// when no transport takes the path or it cannot be split, the transport's error or EIO when
// opening fails, and EPROTO or ENODEV from ReadCapabilities.
bool HidInterface::OpenInterface(const std::string& path, bool read, bool write, bool overlapped,
                                 bool exclusive) {
  readAccess_ = read;
  writeAccess_ = write;
  overlapped_ = overlapped;  // every transfer here is bounded and cancellable either way
  exclusive_ = exclusive;
  // path_ must be set before ReadCapabilities, which logs it and parses the interface and
  // collection numbers from it.
  path_ = path;
  // Wakes transfers on the previous handle and frees its capabilities before the new ones are
  // built.
  CloseInterface();
  lastOpenError_ = 0;

  if (path.size() > kMaxHidPathChars) {
    lastOpenError_ = ENAMETOOLONG;
    return false;
  }
  plat::hid::Transport* transport = plat::hid::TransportForPath(path);
  std::string_view node;
  if (transport == nullptr || !plat::hid::SplitHidPath(path, nullptr, &node, nullptr)) {
    lastOpenError_ = EINVAL;
    return false;
  }
  plat::hid::OpenMode mode;
  mode.read = read;
  mode.write = write;
  mode.exclusive = exclusive;
  int error = 0;
  // Only the node part of the path goes to the transport.
  std::unique_ptr<plat::hid::Connection> connection = transport->Open(std::string(node), mode, &error);
  if (!connection) {
    lastOpenError_ = error != 0 ? error : EIO;
    plat::DebugLog("hid: open %s failed (%s)\n", path.c_str(), std::strerror(lastOpenError_));
    return false;
  }
  bool readable;
  {
    std::lock_guard<std::mutex> caps(capsLock_);
    readable = ReadCapabilities(*connection);
  }
  // A failed descriptor read leaves no capabilities behind, and the new connection is never
  // published.
  if (!readable) {
    FreeCapabilities();
    return false;  // the connection closes here
  }
  // The handle is published only after the capabilities are ready, so a transfer that sees the
  // connection also finds the collection it filters reports by. Each open gets a fresh
  // manual-reset closed event, which stays set for every waiter once closed.
  std::lock_guard<std::mutex> hold(handleLock_);
  handle_.connection = std::move(connection);
  handle_.closed = std::make_shared<plat::Event>(plat::Event::Reset::kManual);
  handle_.collection = collection_;
  handle_.read = read;
  handle_.write = write;
  return true;
}

// Selects one top collection from the node's descriptor and takes the attributes from the node
// info. Example: "&col02" gives collectionNumber_ 2 and index 1; a path without "&col" gives 0 and
// index 0.
bool HidInterface::ReadCapabilities(const plat::hid::Connection& connection) {
  const plat::hid::NodeInfo& info = connection.Info();
  plat::hid::ReportDescriptor descriptor;
  std::string error;
  if (!plat::hid::ParseReportDescriptor(info.descriptor.data(), info.descriptor.size(), &descriptor, &error)) {
    plat::DebugLog("hid: %s: report descriptor rejected: %s\n", path_.c_str(), error.c_str());
    lastOpenError_ = EPROTO;
    return false;
  }
  interfaceNumber_ = ParsePathInterfaceNumber(path_);
  collectionNumber_ = ParsePathCollectionNumber(path_);
  // A path without "&col" names the node's first (normally only) collection.
  size_t index = collectionNumber_ == 0 ? 0 : collectionNumber_ - 1;
  if (index >= descriptor.collections.size()) {
    lastOpenError_ = ENODEV;  // the node no longer has that collection
    return false;
  }
  // The collection is moved out of the local descriptor into shared storage, which the handle also
  // points to.
  collection_ = std::make_shared<const plat::hid::TopCollection>(std::move(descriptor.collections[index]));
  attributes_ = HidAttributes{};
  attributes_.vendorId = info.vendorId;
  attributes_.productId = info.productId;
  attributes_.versionNumber = info.version;
  caps_ = collection_->caps;
  BuildItems(HidReportKind::kInput);
  BuildItems(HidReportKind::kOutput);
  BuildItems(HidReportKind::kFeature);
  return true;
}

// Zero-fills the report buffer to the length the caps give for this kind, adds one item per button
// caps entry, then one item per usage of each value caps entry. Example: value caps for the range
// 1..3 plus one for usage 5 give valueElements 4.
void HidInterface::BuildItems(HidReportKind kind) {
  const int k = Index(kind);
  const uint16_t lengths[] = {caps_.inputReportByteLength, caps_.outputReportByteLength,
                              caps_.featureReportByteLength};
  reports_[k].assign(lengths[k], 0);
  const std::vector<HidButtonCaps>& buttons = collection_->buttonCaps[k];
  const std::vector<HidValueCaps>& values = collection_->valueCaps[k];
  size_t valueElements = 0;
  for (const HidValueCaps& caps : values) {
    valueElements += caps.isRange ? static_cast<size_t>(caps.usageMax - caps.usageMin) + 1 : 1;
  }
  valueElements = std::min(valueElements, kMaxValueItems);
  std::vector<HidDataItem>& items = items_[k];
  items.clear();
  items.reserve(buttons.size() + valueElements);
  for (const HidButtonCaps& caps : buttons) {
    HidDataItem item;
    item.isButton = true;
    item.usagePage = caps.usagePage;
    item.reportId = caps.reportId;
    item.usageMin = caps.usageMin;
    // For a single-usage button entry the range collapses to that usage, so UnpackInputReport
    // keeps only it.
    item.usageMax = caps.isRange ? caps.usageMax : caps.usageMin;
    // The usages array is sized to the longest usage list the page can report, so GetUsages fills
    // it without reallocation.
    item.usageCapacity = plat::hid::MaxUsageListLength(*collection_, kind, caps.usagePage);
    item.usages.assign(item.usageCapacity, 0);
    items.push_back(std::move(item));
  }
  const size_t full = buttons.size() + valueElements;
  for (const HidValueCaps& caps : values) {
    uint32_t last = caps.isRange ? caps.usageMax : caps.usageMin;
    // Once the total reaches `full`, later value caps get no items.
    for (uint32_t usage = caps.usageMin; usage <= last && items.size() < full; ++usage) {
      HidDataItem item;
      item.usagePage = caps.usagePage;
      item.reportId = caps.reportId;
      item.usage = static_cast<uint16_t>(usage);
      items.push_back(std::move(item));
    }
  }
}

// Releases the buffers and items and drops this object's reference to the collection; a handle
// copy may still hold its own.
void HidInterface::FreeCapabilities() {
  std::lock_guard<std::mutex> caps(capsLock_);
  for (int k = 0; k < plat::hid::kReportKindCount; ++k) {
    std::vector<uint8_t>().swap(reports_[k]);
    std::vector<HidDataItem>().swap(items_[k]);
  }
  collection_.reset();
  caps_ = HidCaps{};
}

// Moving the handle out under the lock makes transfers that start afterwards see no connection and
// return kGone.
void HidInterface::CloseInterface() {
  OpenHandle old;
  {
    std::lock_guard<std::mutex> hold(handleLock_);
    old = std::move(handle_);
    handle_ = OpenHandle{};
  }
  // Wakes any transfer still waiting on the old handle; the last one out closes the node.
  if (old.closed) old.closed->Set();
  FreeCapabilities();
}

bool HidInterface::IsOpen() const {
  std::lock_guard<std::mutex> hold(handleLock_);
  return handle_.connection != nullptr;
}

// Returns a copy taken under handleLock_, so a transfer keeps working with the handle it started
// on even if it is replaced meanwhile.
HidInterface::OpenHandle HidInterface::Current() const {
  std::lock_guard<std::mutex> hold(handleLock_);
  return handle_;
}

// Lists of the loaded collection, or the shared empty list when nothing is open.
const std::vector<HidButtonCaps>& HidInterface::ButtonCaps(HidReportKind kind) const {
  return collection_ ? collection_->buttonCaps[Index(kind)] : kNoButtonCaps;
}

const std::vector<HidValueCaps>& HidInterface::ValueCaps(HidReportKind kind) const {
  return collection_ ? collection_->valueCaps[Index(kind)] : kNoValueCaps;
}

// Returns 1 only for kDone and 0 for every other status; there is no wake event here.
int HidInterface::ReadReport(uint8_t* buffer, uint32_t length, uint32_t* transferred,
                             uint32_t timeoutMs) {
  return Transfer(true, buffer, nullptr, length, transferred, timeoutMs, nullptr) == IoStatus::kDone
             ? 1
             : 0;
}

int HidInterface::WriteReport(const uint8_t* buffer, uint32_t length, uint32_t* transferred,
                              uint32_t timeoutMs) {
  return Transfer(false, nullptr, buffer, length, transferred, timeoutMs, nullptr) ==
                 IoStatus::kDone
             ? 1
             : 0;
}

// `wake`, when given, lets the caller end the wait early with kWoken.
IoStatus HidInterface::Read(uint8_t* buffer, uint32_t length, uint32_t* transferred,
                            uint32_t timeoutMs, const plat::Event* wake) {
  return Transfer(true, buffer, nullptr, length, transferred, timeoutMs, wake);
}

IoStatus HidInterface::Write(const uint8_t* buffer, uint32_t length, uint32_t* transferred,
                             uint32_t timeoutMs, const plat::Event* wake) {
  return Transfer(false, nullptr, buffer, length, transferred, timeoutMs, wake);
}

// Marks the direction pending for the duration of the call. Without a connection it returns kGone;
// without the needed access, with zero length or with a null buffer it returns kFailed without
// waiting.
IoStatus HidInterface::Transfer(bool reading, uint8_t* readBuffer, const uint8_t* writeBuffer,
                                uint32_t length, uint32_t* transferred, uint32_t timeoutMs,
                                const plat::Event* wake) {
  std::atomic<uint32_t>& pending = reading ? readPending_ : writePending_;
  pending.store(1);
  uint32_t moved = 0;
  IoStatus status = IoStatus::kFailed;
  OpenHandle handle = Current();
  const bool allowed = reading ? handle.read : handle.write;
  if (!handle.connection) {
    status = IoStatus::kGone;
  } else if (allowed && length > 0 && (reading ? readBuffer : writeBuffer) != nullptr) {
    int wakeFds[3] = {handle.closed->fd(), cancelEvent_.fd(), -1};
    const int wakeCount = wake != nullptr ? 3 : 2;
    if (wake != nullptr) wakeFds[2] = wake->fd();
    // One deadline covers the whole call, so retries after skipped reports or a stolen cancel
    // signal do not extend the time limit.
    plat::hid::Deadline deadline(timeoutMs);
    std::vector<uint8_t> report;
    for (;;) {
      // A wake event already set ends the call before any I/O.
      if (wake != nullptr && wake->IsSet()) {
        status = IoStatus::kWoken;
        break;
      }
      IoResult io = reading ? handle.connection->Read(&report, RemainingTimeout(deadline), wakeFds,
                                                      wakeCount)
                            : handle.connection->Write(writeBuffer, length,
                                                       RemainingTimeout(deadline), wakeFds,
                                                       wakeCount);
      if (io == IoResult::kWoken) {
        // A set closed event takes precedence: the handle was closed, so the result is kGone even
        // if a cancel was also signalled.
        if (handle.closed->IsSet()) {
          status = IoStatus::kGone;
          break;
        }
        // TryConsume takes the cancel signal, so one cancel ends a single waiting transfer.
        if (cancelEvent_.TryConsume() || (wake != nullptr && wake->IsSet())) {
          status = IoStatus::kWoken;
          break;
        }
        continue;  // another waiter took the cancel signal
      }
      if (io == IoResult::kTimeout) {
        status = IoStatus::kNoReply;
        break;
      }
      if (io != IoResult::kDone) {
        status = IoStatus::kFailed;
        break;
      }
      if (!reading) {
        moved = length;
        status = IoStatus::kDone;
        break;
      }
      // Reports of the node's other collections are not ours.
      if (report.empty() || !handle.collection->OwnsReportId(report[0])) continue;
      // Reports longer than the buffer are cut short. Example: a 65-byte report read into 64 bytes
      // copies 64, and *transferred is 64.
      moved = static_cast<uint32_t>(std::min<size_t>(report.size(), length));
      std::memcpy(readBuffer, report.data(), moved);
      status = IoStatus::kDone;
      break;
    }
  }
  // Every outcome other than kDone reports 0 bytes moved.
  if (transferred != nullptr) *transferred = moved;
  pending.store(0);
  return status;
}

bool HidInterface::SetOutputReport(const uint8_t* report, uint32_t length) {
  return SendOutputReport(report, length) == IoStatus::kDone;
}

// Makes a single write attempt that waits only on the closed event and the optional wake event,
// not on cancelEvent_. The checks run in order: no connection, then bad arguments or no write
// access, then an already set wake event.
IoStatus HidInterface::SendOutputReport(const uint8_t* report, uint32_t length,
                                        const plat::Event* wake) {
  OpenHandle handle = Current();
  if (!handle.connection) return IoStatus::kGone;
  if (!handle.write || report == nullptr || length == 0) return IoStatus::kFailed;
  if (wake != nullptr && wake->IsSet()) return IoStatus::kWoken;
  int wakeFds[2] = {handle.closed->fd(), -1};
  const int wakeCount = wake != nullptr ? 2 : 1;
  if (wake != nullptr) wakeFds[1] = wake->fd();
  switch (handle.connection->Write(report, length, kSetOutputTimeoutMs, wakeFds, wakeCount)) {
    case IoResult::kDone:
      return IoStatus::kDone;
    case IoResult::kTimeout:
      return IoStatus::kNoReply;
    case IoResult::kWoken:
      return handle.closed->IsSet() ? IoStatus::kGone : IoStatus::kWoken;
    default:
      return IoStatus::kFailed;
  }
}

// The copy is taken under capsLock_, so the caller can read it while UnpackInputReport updates the
// originals.
std::vector<HidDataItem> HidInterface::InputItemsCopy() const {
  std::lock_guard<std::mutex> caps(capsLock_);
  return items_[Index(HidReportKind::kInput)];
}

// The first byte is taken as the report id, and only items with that id are updated. A failed raw
// value read returns false at once: earlier items stay updated and later ones are left untouched.
bool HidInterface::UnpackInputReport(const uint8_t* report, uint32_t length) {
  std::lock_guard<std::mutex> caps(capsLock_);
  if (!collection_ || report == nullptr || length == 0) return false;
  const plat::hid::TopCollection& collection = *collection_;
  const uint8_t reportId = report[0];
  std::vector<uint16_t> found;
  for (HidDataItem& item : items_[Index(HidReportKind::kInput)]) {
    if (item.reportId != reportId) continue;
    if (item.isButton) {
      found.assign(item.usageCapacity, 0);
      uint32_t count = item.usageCapacity;
      item.status = plat::hid::GetUsages(collection, ReportKind::kInput, item.usagePage, found.data(),
                                         &count, report, length);
      // The count is clamped so that a larger reported count never reads past the buffer.
      count = std::min(count, item.usageCapacity);
      size_t kept = 0;
      for (uint32_t i = 0; i < count; ++i) {
        if (found[i] >= item.usageMin && found[i] <= item.usageMax) item.usages[kept++] = found[i];
      }
      // A zero marks the end when fewer usages than capacity were kept. Example: capacity 4,
      // usages 3 and 9 reported, range 1..8: usages becomes {3, 0, ...} with the rest unchanged.
      if (kept < item.usages.size()) item.usages[kept] = 0;
    } else {
      item.status = plat::hid::GetUsageValue(collection, ReportKind::kInput, item.usagePage, item.usage,
                                             &item.rawValue, report, length);
      if (item.status != HidStatus::kSuccess) return false;
      // A failure of the scaled value is only recorded in item.status; the item still counts as
      // set.
      item.status = plat::hid::GetScaledUsageValue(collection, ReportKind::kInput, item.usagePage,
                                                   item.usage, &item.scaledValue, report, length);
    }
    item.isSet = true;
  }
  return true;
}

// Values outside the listed enumerators give "?".
const char* IoStatusName(IoStatus status) {
  switch (status) {
    case IoStatus::kDone:
      return "done";
    case IoStatus::kNoReply:
      return "no reply";
    case IoStatus::kBadReply:
      return "bad reply";
    case IoStatus::kWoken:
      return "woken";
    case IoStatus::kGone:
      return "gone";
    case IoStatus::kFailed:
      return "failed";
  }
  return "?";
}

}  // namespace device
