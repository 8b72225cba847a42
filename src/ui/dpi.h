// DPI scaling of layout units: layouts are written for 96 DPI; a window at 144 DPI draws them
// at 150 %.
#pragma once

#include "ui/types.h"

namespace ui {

class CDPI {
 public:
  // The DPI values windows may take; anything else is rejected by SetDPI.
  static bool IsSupportedDpi(int dpi);

  int GetDPI() const { return dpi_; }
  // Scale in percent (96 DPI = 100).
  int GetScale() const { return dpi_ * 100 / 96; }
  // False (and no change) for a value IsSupportedDpi rejects.
  bool SetDPI(int dpi);
  int Scale(int value) const;
  Rect Scale(const Rect& rc) const;
  Size Scale(Size size) const;
  Point Scale(Point pt) const;
  // Window pixels back to layout units.
  int Unscale(int value) const;

 private:
  int dpi_ = 96;
};

}  // namespace ui
