// The hidraw transport: kernel HID nodes (/dev/hidrawN), listed with libudev.
//
// Paths: "hidraw:/dev/hidrawN#vid_XXXX&pid_XXXX[&mi_XX][&colXX]"; "&mi_" is the USB interface
// number (absent for nodes that are not on USB), "&col" the top-level collection when the node's
// descriptor has several. Opening needs nothing but the node's permissions.
//
// Exclusive opens take flock(LOCK_EX | LOCK_NB) on the node and shared opens LOCK_SH | LOCK_NB, so
// an exclusive handle keeps our other handles out and waits for none (EWOULDBLOCK). Other programs
// are not affected: the lock is advisory.
//
// Writes go to the kernel, which sends them synchronously (the USB stack bounds them); the time-out
// applies to waiting for the node to accept the write. Reads are bounded by time-out and wake
// descriptors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::hid {

// The node-level calls the transport makes, so that tests can stand in for the kernel.
// Every function returns 0 (or a descriptor) on success and -errno on failure.
class HidrawSystem {
 public:
  virtual ~HidrawSystem() = default;
  // open(2) with the given flags; a descriptor or -errno. The descriptor is then used with
  // poll/read/write/flock/close as usual, so a stand-in returns a real descriptor (a socket
  // pair end) for it.
  virtual int OpenNode(const std::string& node, int flags) = 0;
  // HIDIOCGRDESCSIZE + HIDIOCGRDESC.
  virtual int ReadDescriptor(int fd, std::vector<uint8_t>* descriptor) = 0;
  // HIDIOCGRAWINFO.
  virtual int ReadRawInfo(int fd, uint32_t* bus, uint16_t* vendorId, uint16_t* productId) = 0;
  // The USB device's release number (bcdDevice) for the node, 0 when unknown.
  virtual uint16_t NodeVersion(int fd) = 0;
};

// The kernel.
HidrawSystem* RealHidrawSystem();
// Replaces the node-level calls (nullptr restores the kernel). Tests only; not thread-safe
// against transfers in progress.
void SetHidrawSystemForTesting(HidrawSystem* system);

}  // namespace plat::hid
