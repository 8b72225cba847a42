// Factory key tables: the assignment each keyboard key position (0..169) and each mouse button
// position (0..10) carries when the device is at factory state. The device classes use them to
// find which device slot holds which key; the default profile files carry the same codes.
#pragma once

#include <span>

#include "data/assign_code.h"

namespace data {

inline constexpr int kKeyboardKeyCount = 170;
inline constexpr int kMouseKeyCount = 11;

std::span<const Assignment> DefaultKeyTable();     // 170 rows
std::span<const Assignment> DefaultButtonTable();  // 11 rows

}  // namespace data
