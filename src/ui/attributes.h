// Parsing of attribute values in layouts and attribute lists. Lenient where layouts commonly
// vary (spaces, "#" before colours), strict where a wrong value would be silently misread
// (trailing garbage makes a number invalid).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/types.h"

namespace ui {

// Compares without ASCII case.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view text);

// "true"/"false" (also "1"/"0"); nothing otherwise.
std::optional<bool> ParseBool(std::string_view text);
// Decimal integer (optional sign); nothing when empty, not a number or out of range.
std::optional<int> ParseInt(std::string_view text);
// "#AARRGGBB", "#RRGGBB" (opaque), "0xAARRGGBB", or a bare hex string of 6 or 8 digits.
std::optional<Color> ParseColor(std::string_view text);
// "l,t,r,b"; nothing unless exactly four integers.
std::optional<Rect> ParseRect(std::string_view text);
// "cx,cy".
std::optional<Size> ParseSize(std::string_view text);

// Splits 'name="value" other="v2"' (either quote; the DirectUI form also allows &quot; already
// decoded) and calls `each` per pair. False when the list is malformed (pairs before the fault
// were delivered).
bool ForEachAttribute(std::string_view list,
                      const std::function<void(std::string_view, std::string_view)>& each);

// Colours without alpha in a layout mean opaque: an AARRGGBB value with alpha 0 but colour bits
// set is drawn opaque.
inline Color OpaqueIfNoAlpha(Color c) { return (c & 0xFF000000u) == 0 && c != 0 ? (c | 0xFF000000u) : c; }

}  // namespace ui
