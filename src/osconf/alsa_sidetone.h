// The headset's monitor (microphone to headphone) as the USB sound card's own sidetone mixer
// control, reached through alsa-lib. Many USB headsets expose one ("Sidetone Playback Volume" /
// "... Switch"); where the card has none, the monitor settings stay in the property store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace osconf {

// "0c76:1630" (the text of /proc/asound/cardN/usbid) into its two IDs.
bool ParseCardUsbId(std::string_view text, uint16_t* vendorId, uint16_t* productId);
// The ALSA card number of the USB card with these IDs, or -1. `procRoot` is the folder holding
// the cardN folders ("/proc/asound/" on a running system).
int FindUsbCard(uint16_t vendorId, uint16_t productId, const std::string& procRoot = "/proc/asound/");

struct SidetoneState {
  bool hasVolume = false;
  bool hasSwitch = false;
  double volume = 0.0;  // 0..1 of the control's range
  bool mute = false;    // switch off
};

// Reads the card's sidetone control. False when the card cannot be opened or has no such
// control.
bool ReadSidetone(int card, SidetoneState* out);
// Writes one side of it; false when the card has no such control or refuses the value.
bool WriteSidetoneVolume(int card, double volume);
bool WriteSidetoneMute(int card, bool mute);

}  // namespace osconf
