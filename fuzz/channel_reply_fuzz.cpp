// Device replies are outside input: this target lets a scripted vhid device answer the command
// channel with arbitrary 64-byte reports and runs the channel's reads, writes and queries on them.
//
// Input: byte 0 picks the link mode and byte 1 the block size; the rest is cut into 64-byte
// replies. For each request the device sends scripted replies until one echoes the command or two
// were sent, so the channel never waits out a time-out; when the script ends the device hangs up
// and every later operation fails at once.
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/device_channel.h"
#include "plat/hid/transport.h"
#include "plat/hid/vhid.h"

namespace {

constexpr char kName[] = "fuzz";

class ScriptedDevice {
 public:
  ScriptedDevice() {
    char pattern[] = "/tmp/pelka-channel-fuzz-XXXXXX";
    folder_ = mkdtemp(pattern);
    setenv("PELKA_VHID_DIR", folder_.c_str(), 1);
    setenv("PELKA_HID_TRANSPORTS", "vhid", 1);
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder_ + "/" + kName + ".sock";
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 4);
    plat::hid::NodeInfo info;
    info.vendorId = 0x320F;
    info.productId = 0x5055;
    info.interfaceNumber = 1;
    // One vendor collection, report 4, 63-byte input and output reports.
    info.descriptor = {0x06, 0x1c, 0xff, 0x09, 0x92, 0xa1, 0x01, 0x85, 0x04, 0x09, 0x01,
                       0x15, 0x00, 0x26, 0xff, 0x00, 0x75, 0x08, 0x95, 0x3f, 0x81, 0x02,
                       0x09, 0x02, 0x95, 0x3f, 0x91, 0x02, 0xc0};
    hello_ = plat::hid::VhidIdentityJson(info, kName);
    const std::string json = folder_ + "/" + kName + ".json";
    FILE* file = std::fopen(json.c_str(), "w");
    std::fputs(hello_.c_str(), file);
    std::fclose(file);
    thread_ = std::thread([this] { Serve(); });
  }

  std::string Path() const { return std::string("vhid:") + kName + "#vid_320f&pid_5055&mi_01"; }

  void SetScript(const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.assign(data, data + size);
    position_ = 0;
  }

 private:
  void Serve() {
    for (;;) {
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      Send(fd, plat::hid::kVhidHello, reinterpret_cast<const uint8_t*>(hello_.data()),
           hello_.size());
      ServeConnection(fd);
      close(fd);
    }
  }

  void ServeConnection(int fd) {
    for (;;) {
      uint8_t head[4];
      if (recv(fd, head, 4, MSG_WAITALL) != 4) return;
      const uint32_t length = head[0] | (head[1] << 8) | (head[2] << 16) | (uint32_t(head[3]) << 24);
      if (length == 0 || length > plat::hid::kVhidMaxMessage) return;
      std::vector<uint8_t> body(length);
      if (recv(fd, body.data(), length, MSG_WAITALL) != static_cast<ssize_t>(length)) return;
      if (body[0] != plat::hid::kVhidOutput || body.size() < 5) continue;
      const uint8_t command = body[1 + 3];
      for (int sent = 0; sent < 2; ++sent) {
        uint8_t reply[64] = {};
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (position_ >= script_.size()) return;  // script over: hang up
          const size_t take = std::min<size_t>(64, script_.size() - position_);
          std::memcpy(reply, script_.data() + position_, take);
          position_ += take;
        }
        reply[0] = 0x04;  // the collection's report ID, or the host drops it
        Send(fd, plat::hid::kVhidInput, reply, sizeof reply);
        if (reply[3] == command) break;
      }
    }
  }

  static void Send(int fd, uint8_t type, const uint8_t* payload, size_t length) {
    const std::string frame = plat::hid::VhidFrame(type, payload, length);
    send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
  }

  std::string folder_;
  std::string hello_;
  int listener_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<uint8_t> script_;
  size_t position_ = 0;
};

ScriptedDevice& Device() {
  static ScriptedDevice* device = new ScriptedDevice();  // lives for the whole run
  return *device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ScriptedDevice& scripted = Device();
  scripted.SetScript(data + 2, size - 2);

  device::DeviceChannel channel;
  const bool receiver = data[0] & 1;
  device::HidInterface& hid = receiver ? channel.ReceiverInterface() : channel.CableInterface();
  if (!hid.OpenInterface(scripted.Path(), true, true, true, false)) return 0;
  channel.SetOpen(true);
  channel.SetLinkMode(receiver ? device::kLinkReceiver : device::kLinkCable);
  channel.SetBlockSize(static_cast<uint16_t>(data[1] * 3));

  uint8_t info[device::kInfoBlockSize];
  channel.CmdReadInfo(info);
  std::vector<uint8_t> keys(device::kMaxBlockSize);
  channel.CmdReadKeyTable(keys.data());
  channel.CmdReadKeyExtra(keys.data());
  uint8_t status[56];
  channel.CmdReadStatus(status, static_cast<uint8_t>(data[1] % 57), 0);
  channel.QueryReceiverLink();
  channel.CmdBegin();
  channel.CmdWriteKeyTable(keys.data(), 0);
  channel.CmdWriteMacros(keys.data(), 100);
  channel.CmdWriteRecoil(keys.data(), 130);
  channel.CmdLightFrame(keys.data(), 170);
  return 0;
}
