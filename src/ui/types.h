// Small value types shared by the toolkit, its backends and its users: rectangles, points, sizes,
// colours (AARRGGBB) and the word parameters of window messages.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ui {

// Colours are 32-bit AARRGGBB; an alpha of 0 in a layout colour means "opaque" only where the
// parser says so (see ParseColor in attributes.h).
using Color = uint32_t;

// The two word parameters of a window message or notification, and a message's result.
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  bool operator==(const Size&) const = default;
};

// Half-open rectangle: left/top inside, right/bottom outside.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool Intersects(const Rect& r) const {
    return !Intersect(r).IsEmpty();
  }
  Rect Intersect(const Rect& r) const {
    return {std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
            std::min(bottom, r.bottom)};
  }
  Rect Union(const Rect& r) const {
    if (IsEmpty()) return r;
    if (r.IsEmpty()) return *this;
    return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
            std::max(bottom, r.bottom)};
  }
  Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  // Shrinks by the four insets (a padding rectangle).
  Rect Deflate(const Rect& inset) const {
    return {left + inset.left, top + inset.top, right - inset.right, bottom - inset.bottom};
  }
  Point Center() const { return {left + Width() / 2, top + Height() / 2}; }
  bool operator==(const Rect&) const = default;
};

}  // namespace ui
