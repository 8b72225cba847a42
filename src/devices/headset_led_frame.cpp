/*
 * Turns each LED's colour and brightness into the headset's twelve output reports and sends them.
 * BuildHeadsetLedFrame fills the reports plane by plane, and SendHeadsetLedFrame sends them in
 * order. HeadsetLedLink keeps, under one mutex, the last frame that went out whole, so the window
 * thread's Shows check and the I/O worker's Send see the same state.
 */
#include "devices/headset_led_frame.h"

#include <algorithm>

namespace devices {

namespace h = headset_led;

namespace {

uint8_t Scaled(uint8_t colour, uint8_t brightness) {
  // The product is computed in int, so 255 x 255 = 65025 / 256 = 254, which is then capped to 247;
  // 128 x 128 gives 64.
  const int value = colour * brightness / 256;
  return static_cast<uint8_t>(std::min<int>(value, h::kMaxValue));
}

uint8_t Plane(const LedState& led, int plane) {
  const uint8_t colour = plane == 0 ? led.red : plane == 1 ? led.green : led.blue;
  return Scaled(colour, led.brightness);
}

HeadsetLedReport Report(uint8_t group, uint8_t reg, std::span<const LedState> leds, int first,
                        int count, int plane) {
  HeadsetLedReport report{};
  report[h::kIdOffset] = h::kReportId;
  report[h::kGroupOffset] = group;
  report[h::kRegisterOffset] = reg;
  for (int i = 0; i < count; ++i) {
    const size_t led = static_cast<size_t>(first + i);
    // An index past the span's end leaves the byte at 0, so a missing LED is dark.
    if (led < leds.size()) report[h::kDataOffset + static_cast<size_t>(i)] = Plane(leds[led], plane);
  }
  return report;
}

}  // namespace

HeadsetLedFrame BuildHeadsetLedFrame(std::span<const LedState> leds) {
  HeadsetLedFrame frame{};
  size_t next = 0;
  // Three planes x two groups x two blocks fill exactly the twelve slots, and next ends at 12.
  for (int plane = 0; plane < 3; ++plane) {
    for (uint8_t group : {h::kGroupA, h::kGroupB}) {
      frame[next++] = Report(group, h::kFirstBlockRegister[plane], leds, 0, h::kFirstBlockLeds, plane);
      frame[next++] = Report(group, h::kSecondBlockRegister[plane], leds, h::kFirstBlockLeds,
                             h::kSecondBlockLeds, plane);
    }
  }
  return frame;
}

device::CmdResult SendHeadsetLedFrame(device::DeviceChannel& channel, const HeadsetLedFrame& frame) {
  device::CmdResult first{device::kResultOk, device::IoStatus::kDone};
  for (const HeadsetLedReport& report : frame) {
    const device::CmdResult sent =
        channel.CmdOutputReport(report.data(), static_cast<uint32_t>(report.size()));
    if (sent.Ok()) continue;
    // Only the first failure is kept; later failures are passed over but not reported.
    if (first.Ok()) first = sent;
    if (sent.status == device::IoStatus::kGone || sent.status == device::IoStatus::kWoken) break;
  }
  return first;
}

bool HeadsetLedLink::Shows(const HeadsetLedFrame& frame) const {
  std::lock_guard<std::mutex> hold(lock_);
  return known_ && shown_ == frame;
}

device::CmdResult HeadsetLedLink::Send(device::DeviceChannel& channel, const HeadsetLedFrame& frame) {
  if (Shows(frame)) return {device::kResultOk, device::IoStatus::kDone};
  const device::CmdResult result = SendHeadsetLedFrame(channel, frame);
  std::lock_guard<std::mutex> hold(lock_);
  // After a failed report the chip shows part of this frame and part of the last.
  known_ = result.Ok();
  // shown_ is recorded even on failure, but while known_ is false Shows never matches it, so the
  // frame is sent again.
  shown_ = frame;
  return result;
}

void HeadsetLedLink::Forget() {
  std::lock_guard<std::mutex> hold(lock_);
  known_ = false;
}

}  // namespace devices
