/*
 * Scales layout units written for 96 DPI to the window's DPI and back, rounding to the nearest
 * pixel with halves going away from zero.
 */
#include "ui/dpi.h"

namespace ui {

bool CDPI::IsSupportedDpi(int dpi) {
  switch (dpi) {
    case 48: case 72: case 96: case 120: case 144: case 168: case 192:
      return true;
    default:
      return false;
  }
}

bool CDPI::SetDPI(int dpi) {
  if (!IsSupportedDpi(dpi)) return false;
  dpi_ = dpi;
  return true;
}

int CDPI::Scale(int value) const {
  if (dpi_ == 96) return value;
  // Round half away from zero so symmetric layouts stay symmetric.
  long long scaled = static_cast<long long>(value) * dpi_;
  // For 1 at 144 DPI: 144 + 48 = 192, and 192 / 96 = 2. For -1: (-144 - 48) / 96 = -2.
  return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : (scaled - 48) / 96);
}

Rect CDPI::Scale(const Rect& rc) const {
  return {Scale(rc.left), Scale(rc.top), Scale(rc.right), Scale(rc.bottom)};
}

Size CDPI::Scale(Size size) const { return {Scale(size.cx), Scale(size.cy)}; }

Point CDPI::Scale(Point pt) const { return {Scale(pt.x), Scale(pt.y)}; }

int CDPI::Unscale(int value) const {
  if (dpi_ == 96) return value;
  long long v = static_cast<long long>(value) * 96;
  // Adding half the DPI rounds to the nearest unit: 15 px at 144 DPI gives (1440 + 72) / 144 = 10.
  return static_cast<int>(v >= 0 ? (v + dpi_ / 2) / dpi_ : (v - dpi_ / 2) / dpi_);
}

}  // namespace ui
