// Report descriptors the simulated products present, and the default key tables their memories
// hold at factory state.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

// Keyboard, mouse, mousepad and receivers: system control, keyboard, consumer (events, report 3)
// and the vendor command collection (report 4), in that order.
const std::vector<uint8_t>& PeripheralDescriptor();
// Headset: one consumer collection with volume/mute bits (report 1), command reports (report 4)
// and the 17-byte LED output report (report 0xFF).
const std::vector<uint8_t>& HeadsetDescriptor();

using KeyAssignment = std::array<uint8_t, 3>;
// The keyboard's factory assignment of each of its 170 logical key positions.
const std::array<KeyAssignment, 170>& KeyboardFactoryKeys();
// The mouse's factory assignment of each of its 11 buttons.
const std::array<KeyAssignment, 11>& MouseFactoryButtons();

}  // namespace sim
