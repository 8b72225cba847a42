// The headset's LED frame: the chip takes its colours as twelve 17-byte HID output reports.
//
// Report layout: byte 0 = report ID 0xFF, byte 1 = LED group, byte 2 = colour register, byte 3 =
// 0, bytes 4.. = one value per LED, the rest 0. Order: for red, green and blue in turn, group
// 0x22 with the first register (LEDs 0-6) and the second register (LEDs 7-12), then group 0x44
// with the same two. Each value is colour x brightness / 256, capped at 247.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>

#include "device/device_channel.h"
#include "devices/device_object.h"

namespace devices {

namespace headset_led {
constexpr size_t kReportSize = 17;
constexpr size_t kReportCount = 12;
constexpr uint8_t kReportId = 0xFF;
constexpr uint8_t kGroupA = 0x22;
constexpr uint8_t kGroupB = 0x44;
// Registers of the first and second LED block: red, green, blue.
constexpr uint8_t kFirstBlockRegister[3] = {0xAA, 0xAB, 0xAC};
constexpr uint8_t kSecondBlockRegister[3] = {0xAD, 0xAE, 0xAF};
constexpr size_t kIdOffset = 0;
constexpr size_t kGroupOffset = 1;
constexpr size_t kRegisterOffset = 2;
constexpr size_t kDataOffset = 4;
constexpr int kFirstBlockLeds = 7;   // LEDs 0-6
constexpr int kSecondBlockLeds = 6;  // LEDs 7-12
constexpr int kLedCount = kFirstBlockLeds + kSecondBlockLeds;
constexpr uint8_t kMaxValue = 247;
}  // namespace headset_led

using HeadsetLedReport = std::array<uint8_t, headset_led::kReportSize>;
using HeadsetLedFrame = std::array<HeadsetLedReport, headset_led::kReportCount>;

// The twelve reports for the LED state (LEDs beyond the headset's 13 are ignored; missing ones
// are dark).
HeadsetLedFrame BuildHeadsetLedFrame(std::span<const LedState> leds);

// Sends the twelve reports in order to the command channel's cable interface. A report that
// fails is not repeated and the others still go out; once the device is gone or the channel is
// woken nothing more is sent. The result is the first failure's, else success.
device::CmdResult SendHeadsetLedFrame(device::DeviceChannel& channel, const HeadsetLedFrame& frame);

// The frame the headset's chip shows as far as the program knows: the last one whose twelve
// reports all went out. The chip keeps showing it, so an equal frame is not sent again. The
// window thread asks (Shows) before it hands a frame to the I/O worker; the worker sends through
// Send, which also passes over a frame that was handed in again before the first went out.
class HeadsetLedLink {
 public:
  bool Shows(const HeadsetLedFrame& frame) const;
  device::CmdResult Send(device::DeviceChannel& channel, const HeadsetLedFrame& frame);
  // What the chip shows is not known (a new connection): the next frame goes out.
  void Forget();

 private:
  mutable std::mutex lock_;
  bool known_ = false;
  HeadsetLedFrame shown_{};
};

}  // namespace devices
