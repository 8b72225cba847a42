/*
 * Implements the vhid transport, where each device is a NAME.json identity file plus a listening
 * NAME.sock in the bus folder. Enumerate lists valid names, parses each identity and probes its
 * socket before emitting paths. Open locks the identity file, connects, and waits for the HELLO
 * message, whose identity becomes the connection's NodeInfo. A VhidConnection reads through a
 * VhidMessageReader that reassembles frames, and writes whole frames under a mutex, retiring the
 * handle once a frame is cut. The framing and identity helpers at the end are shared with device
 * programs.
 */
#include "plat/hid/vhid.h"

#include <dirent.h>
#include <poll.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "plat/file_util.h"
#include "plat/hid/dir_watch.h"
#include "plat/hid/poll_wait.h"
#include "plat/hid/report_descriptor.h"
#include "plat/json_file.h"

namespace plat::hid {
namespace {

// Upper bound on an identity file read during enumeration.
constexpr size_t kMaxIdentityBytes = 64 * 1024;
constexpr size_t kLengthBytes = 4;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts only a non-negative integer not above max; for example an "interface" of 256 fails
// against 0xFF.
bool ReadUInt(const Json::Value& root, const char* key, uint32_t max, uint32_t* out) {
  const Json::Value& value = root[key];
  if (!value.isIntegral()) return false;
  // Negative values are turned away before the unsigned conversion below.
  if (value.isInt64() && value.asInt64() < 0) return false;
  uint64_t number = value.asUInt64();
  if (number > max) return false;
  *out = static_cast<uint32_t>(number);
  return true;
}

// Connects a non-blocking stream socket to the path; the descriptor or -errno.
int ConnectSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its terminating NUL must fit in sun_path, hence >= rather than >.
  if (path.size() >= sizeof address.sun_path) return -ENAMETOOLONG;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -errno;
  // A non-blocking connect may report EINPROGRESS or EAGAIN; the descriptor is still returned, and
  // a later failure shows up when the socket is polled or read.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EAGAIN &&
      errno != EINPROGRESS) {
    int error = errno;
    close(fd);
    return -error;
  }
  return fd;
}

class VhidConnection : public Connection {
 public:
  // Takes ownership of both descriptors; the destructor closes them.
  VhidConnection(int socketFd, int lockFd) : fd_(socketFd), lockFd_(lockFd) {}
  ~VhidConnection() override {
    close(fd_);
    if (lockFd_ >= 0) close(lockFd_);
  }

  const NodeInfo& Info() const override { return info_; }

  // Waits for the HELLO message and takes the identity from it.
  int ReceiveHello() {
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    // One deadline covers the whole loop, so skipped messages do not extend the wait beyond
    // kVhidHelloTimeoutMs.
    Deadline deadline(kVhidHelloTimeoutMs);
    for (;;) {
      IoResult result = ReceiveMessage(&type, &payload, deadline, nullptr, 0);
      // A time-out maps to ETIMEDOUT; every other non-message result maps to ENODEV.
      if (result != IoResult::kDone) return result == IoResult::kTimeout ? ETIMEDOUT : ENODEV;
      if (type != kVhidHello) continue;
      std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
      // The first HELLO decides: a malformed identity gives EPROTO without waiting for another.
      return ParseVhidIdentity(text, &info_) ? 0 : EPROTO;
    }
  }

  IoResult Read(std::vector<uint8_t>* report, uint32_t timeoutMs, const int* wakeFds,
                int wakeCount) override {
    Deadline deadline(timeoutMs);
    uint8_t type = 0;
    for (;;) {
      IoResult result = ReceiveMessage(&type, report, deadline, wakeFds, wakeCount);
      if (result != IoResult::kDone) return result;
      // Empty input payloads are skipped, so kDone always delivers at least the report ID byte.
      if (type == kVhidInput && !report->empty()) return IoResult::kDone;
      // HELLO repeats and unknown types are not reports.
    }
  }

  IoResult Write(const uint8_t* report, size_t length, uint32_t timeoutMs, const int* wakeFds,
                 int wakeCount) override {
    // The frame adds a type byte, so the largest report is kVhidMaxMessage - 1 bytes; a
    // zero-length report has no report ID and is refused.
    if (length == 0 || length + 1 > kVhidMaxMessage) return IoResult::kFailed;
    // The frame is built before locking, so the lock covers only the sending.
    std::string frame = VhidFrame(kVhidOutput, report, length);
    std::lock_guard<std::mutex> hold(writeLock_);
    // After a cut frame every later write fails at once.
    if (broken_) return IoResult::kFailed;
    Deadline deadline(timeoutMs);
    size_t sent = 0;
    while (sent < frame.size()) {
      // MSG_NOSIGNAL turns a closed peer into an EPIPE error here instead of a SIGPIPE.
      ssize_t n = send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Break();
      WaitResult wait = WaitForDescriptor(fd_, POLLOUT, deadline, wakeFds, wakeCount);
      if (wait == WaitResult::kReady) continue;
      // A frame cut in the middle would corrupt the stream: a handle that stops mid-frame is dead.
      if (sent > 0) Break();
      if (wait == WaitResult::kTimeout) return IoResult::kTimeout;
      // Being woken mid-frame is reported as a failure, since the handle is already broken.
      if (wait == WaitResult::kWoken) return sent > 0 ? IoResult::kFailed : IoResult::kWoken;
      return Break();
    }
    return IoResult::kDone;
  }

 private:
  // Only Write reads broken_; the reading side keeps its own flag, readerGone_, so the two threads
  // never share one.
  IoResult Break() {
    broken_ = true;
    return IoResult::kFailed;
  }

  IoResult ReceiveMessage(uint8_t* type, std::vector<uint8_t>* payload, const Deadline& deadline,
                          const int* wakeFds, int wakeCount) {
    for (;;) {
      // Messages already buffered are returned before polling, so several frames from one recv
      // come out without waiting.
      if (reader_.Next(type, payload)) return IoResult::kDone;
      // Once the stream is broken or closed, every later read fails immediately.
      if (reader_.Broken() || readerGone_) return IoResult::kFailed;
      WaitResult wait = WaitForDescriptor(fd_, POLLIN, deadline, wakeFds, wakeCount);
      if (wait == WaitResult::kTimeout) return IoResult::kTimeout;
      if (wait == WaitResult::kWoken) return IoResult::kWoken;
      if (wait == WaitResult::kFailed) return IoResult::kFailed;
      // Messages larger than one chunk are assembled over several recv calls.
      uint8_t chunk[8192];
      ssize_t n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) {
        reader_.Append(chunk, static_cast<size_t>(n));
        continue;
      }
      // Interrupted or spurious wake-ups retry; n == 0 is the end of the stream and falls through
      // to the lines below.
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      readerGone_ = true;  // end of stream or error: the device went away
      return IoResult::kFailed;
    }
  }

  int fd_;
  int lockFd_;
  NodeInfo info_;
  VhidMessageReader reader_;  // used by the reading thread only
  bool readerGone_ = false;
  std::mutex writeLock_;
  // Guarded by writeLock_.
  bool broken_ = false;
};

class Vhid : public Transport {
 public:
  const char* Scheme() const override { return "vhid"; }

  bool Enumerate(std::vector<std::string>* paths) override {
    std::string folder = VhidBusDirectory();
    DIR* dir = opendir(folder.c_str());
    // A missing bus folder counts as success with no devices; any other open error reports
    // failure.
    if (dir == nullptr) return errno == ENOENT;  // no bus yet: no devices
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
      std::string_view file(entry->d_name);
      // A name needs at least one character before ".json".
      if (file.size() <= 5 || file.substr(file.size() - 5) != ".json") continue;
      std::string_view stem = file.substr(0, file.size() - 5);
      if (IsVhidName(stem)) names.emplace_back(stem);
    }
    closedir(dir);
    // Sorting gives a stable path order, since readdir order is not defined.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      std::optional<std::string> text = ReadWholeFile(folder + "/" + name + ".json", kMaxIdentityBytes);
      NodeInfo info;
      if (!text || !ParseVhidIdentity(*text, &info)) continue;
      // The probe connection is closed at once; only a failing connect skips the device.
      int fd = ConnectSocket(folder + "/" + name + ".sock");
      if (fd < 0) continue;  // stale identity: nobody listens
      close(fd);
      AppendCollectionPaths(Scheme(), name, info, paths);
    }
    return true;
  }

  std::unique_ptr<Connection> Open(const std::string& node, const OpenMode& mode,
                                   int* error) override {
    *error = 0;
    if (!IsVhidName(node)) {
      *error = EINVAL;
      return nullptr;
    }
    std::string base = VhidBusDirectory() + "/" + node;
    // The identity file carries the advisory lock that keeps exclusive handles apart.
    int lockFd = open((base + ".json").c_str(), O_RDONLY | O_CLOEXEC);
    if (lockFd < 0) {
      *error = errno == ENOENT ? ENODEV : errno;
      return nullptr;
    }
    // The lock is taken before connecting, so a conflicting open (EWOULDBLOCK) costs no
    // connection.
    if (flock(lockFd, (mode.exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      *error = errno;
      close(lockFd);
      return nullptr;
    }
    int fd = ConnectSocket(base + ".sock");
    if (fd < 0) {
      *error = (fd == -ENOENT || fd == -ECONNREFUSED) ? ENODEV : -fd;
      close(lockFd);
      return nullptr;
    }
    // From here the connection owns lockFd; on a HELLO failure its destruction closes both
    // descriptors.
    auto connection = std::make_unique<VhidConnection>(fd, lockFd);
    int helloError = connection->ReceiveHello();
    if (helloError != 0) {
      *error = helloError;
      return nullptr;
    }
    return connection;
  }

  bool Watch(std::vector<std::unique_ptr<NodeWatch>>* watches) override {
    // A device comes and goes with its identity file; its socket is watched too, so that an
    // identity written before the socket listens is found once it does.
    auto folder = DirectoryWatch::Create(VhidBusDirectory(), [](std::string_view name) {
      // Only changes to identity and socket files wake the watch.
      return name.ends_with(".json") || name.ends_with(".sock");
    });
    if (!folder) return false;
    watches->push_back(std::move(folder));
    return true;
  }
};

}  // namespace

std::string VhidBusDirectory() { return CurrentTransportEnvironment().vhidBus; }

bool IsVhidName(std::string_view name) {
  // The character check also rejects '/', so a name cannot reach outside the bus folder.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string VhidFrame(uint8_t type, const uint8_t* payload, size_t length) {
  // The length prefix counts the type byte. A 3-byte payload gives 04 00 00 00, then the type,
  // then the 3 bytes.
  uint32_t total = static_cast<uint32_t>(length + 1);
  std::string frame;
  frame.reserve(kLengthBytes + total);
  for (size_t i = 0; i < kLengthBytes; ++i) frame.push_back(static_cast<char>((total >> (8 * i)) & 0xFF));
  frame.push_back(static_cast<char>(type));
  if (length > 0) frame.append(reinterpret_cast<const char*>(payload), length);
  return frame;
}

std::string VhidIdentityJson(const NodeInfo& info, std::string_view name) {
  // Two lower-case hex digits per byte, the form ParseVhidIdentity's HexDigit reads back.
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(info.descriptor.size() * 2);
  for (uint8_t byte : info.descriptor) {
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 0x0F]);
  }
  Json::Value root(Json::objectValue);
  root["vid"] = info.vendorId;
  root["pid"] = info.productId;
  root["version"] = info.version;
  root["interface"] = info.interfaceNumber;
  root["name"] = std::string(name);
  root["descriptor"] = hex;
  Json::StreamWriterBuilder builder;
  // Empty indentation writes the JSON on one line.
  builder["indentation"] = "";
  return Json::writeString(builder, root);
}

bool ParseVhidIdentity(std::string_view json, NodeInfo* info) {
  Json::Value root = ParseJson(json);
  if (!root.isObject()) return false;
  NodeInfo parsed;
  uint32_t vid = 0, pid = 0, version = 0;
  if (!ReadUInt(root, "vid", 0xFFFF, &vid) || !ReadUInt(root, "pid", 0xFFFF, &pid)) return false;
  // version is optional and stays 0; interface is optional and stays -1.
  if (root.isMember("version") && !ReadUInt(root, "version", 0xFFFF, &version)) return false;
  parsed.vendorId = static_cast<uint16_t>(vid);
  parsed.productId = static_cast<uint16_t>(pid);
  parsed.version = static_cast<uint16_t>(version);
  if (root.isMember("interface")) {
    uint32_t number = 0;
    if (!ReadUInt(root, "interface", 0xFF, &number)) return false;
    parsed.interfaceNumber = static_cast<int>(number);
  }
  const Json::Value& descriptor = root["descriptor"];
  if (!descriptor.isString()) return false;
  std::string hex = descriptor.asString();
  // An odd digit count, or more than kMaxDescriptorBytes decoded bytes, is rejected before
  // decoding; an empty descriptor passes.
  if (hex.size() % 2 != 0 || hex.size() / 2 > kMaxDescriptorBytes) return false;
  parsed.descriptor.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]);
    int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    // For example, "1f" gives 1 * 16 + 15 = 31.
    parsed.descriptor.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  *info = std::move(parsed);
  return true;
}

void VhidMessageReader::Append(const uint8_t* data, size_t length) {
  // Once everything has been consumed, the buffer is emptied instead of growing further.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), data, data + length);
}

bool VhidMessageReader::Next(uint8_t* type, std::vector<uint8_t>* payload) {
  if (broken_) return false;
  size_t available = buffer_.size() - start_;
  if (available < kLengthBytes) return false;
  const uint8_t* head = buffer_.data() + start_;
  // Little-endian: bytes 05 00 00 00 give 5.
  uint32_t length = static_cast<uint32_t>(head[0]) | (static_cast<uint32_t>(head[1]) << 8) |
                    (static_cast<uint32_t>(head[2]) << 16) | (static_cast<uint32_t>(head[3]) << 24);
  // A length of 0 cannot hold the type byte; either bad length leaves the reader broken for good.
  if (length == 0 || length > kVhidMaxMessage) {
    broken_ = true;
    return false;
  }
  // An incomplete message stays buffered until more bytes arrive.
  if (available < kLengthBytes + length) return false;
  *type = head[kLengthBytes];
  // The payload excludes the type byte, so a length of 1 gives an empty payload.
  payload->assign(head + kLengthBytes + 1, head + kLengthBytes + length);
  start_ += kLengthBytes + length;
  // Drop consumed bytes once they dominate, so the buffer does not grow without end.
  if (start_ > 65536 && start_ * 2 > buffer_.size()) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  return true;
}

Transport* VhidTransport() {
  // A function-local static: one instance per process, created on the first call.
  static Vhid transport;
  return &transport;
}

}  // namespace plat::hid
