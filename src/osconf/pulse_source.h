// The headset's microphone as the desktop sound server (PulseAudio, or PipeWire through its
// PulseAudio interface) sees it: the capture source whose USB vendor and product IDs are the
// headset's. One connection is kept between calls; each call gives up after a bounded wait, a
// server that timed out is left alone for a few seconds, and a server is never spawned.
#pragma once

#include <cstdint>
#include <string>

namespace osconf {

// The headset's USB IDs the library looks for.
inline constexpr uint16_t kHeadsetUsbVendor = 0x0C76;
inline constexpr uint16_t kHeadsetUsbProduct = 0x1630;
// Longest wait for the sound server per call.
inline constexpr int kPulseTimeoutMs = 1500;

struct PulseSourceState {
  std::string name;  // the server's source name
  bool mute = false;
  double volume = 0.0;  // average of the channels, 1.0 = the server's normal volume
  int channels = 0;
};

// The first non-monitor source carrying the given USB IDs ("device.vendor.id",
// "device.product.id"). False when there is no server or no such source.
bool FindPulseSource(uint16_t vendorId, uint16_t productId, PulseSourceState* out);
// Sets every channel of the source to `volume` (clamped to 0..1). False when refused.
bool SetPulseSourceVolume(const PulseSourceState& source, double volume);
bool SetPulseSourceMute(const PulseSourceState& source, bool mute);
// "0c76" and "0x0C76" both give 0x0C76; false for anything that is not 1-4 hex digits.
bool ParseUsbIdField(const char* text, uint16_t* value);

}  // namespace osconf
