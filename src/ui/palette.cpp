/*
 * Draws and edits an HSV colour kept as integer hue, saturation and value: a field whose x gives
 * saturation and y gives value for the current hue, above a hue bar along the bottom. A
 * button-down fixes which of the two regions a drag changes; moves update it live and the release
 * raises colorchanged with the RGB colour. SetSelectColor and the selectcolor attribute move the
 * markers without notifying. PaintBkImage fills both regions cell by cell through HsvToRgb, and
 * PaintStatusImage draws the markers at the inverse of PickAt's mapping.
 */
#include "ui/palette.h"

#include <algorithm>
#include <cmath>

#include "ui/attributes.h"

namespace ui {

CColorPaletteUI::CColorPaletteUI() = default;
std::string_view CColorPaletteUI::GetClass() const { return "ColorPalette"; }

Color CColorPaletteUI::HsvToRgb(int hue, int sat, int val) {
  // Hue wraps into 0..359 (−30 becomes 330); saturation and value are clamped.
  hue = ((hue % 360) + 360) % 360;
  sat = std::clamp(sat, 0, 100);
  val = std::clamp(val, 0, 100);
  double s = sat / 100.0, v = val / 100.0;
  double c = v * s;
  double hp = hue / 60.0;
  double x = c * (1 - std::abs(std::fmod(hp, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  // The sextant picks which two channels take c and x. For hue 120, sat 100, val 100: c = 1, hp =
  // 2 and x = 0, so the result is FF00FF00.
  switch (static_cast<int>(hp)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
  }
  double m = v - c;
  // Adds m, rounds, and keeps the channel in 0..255; x = 0.5 gives 128.
  auto channel = [m](double part) {
    return static_cast<uint32_t>(std::clamp(static_cast<int>((part + m) * 255.0 + 0.5), 0, 255));
  };
  return 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

void CColorPaletteUI::RgbToHsv(Color color, int* hue, int* sat, int* val) {
  int r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
  int maxc = std::max({r, g, b}), minc = std::min({r, g, b});
  int delta = maxc - minc;
  int h = 0;
  if (delta != 0) {
    // Hue is computed in whole degrees; r = 255, g = 0, b = 128 gives 60·(−128)/255 = −30, which
    // wraps to 330.
    if (maxc == r) h = (60 * (g - b) / delta + 360) % 360;
    else if (maxc == g) h = 60 * (b - r) / delta + 120;
    else h = 60 * (r - g) / delta + 240;
  }
  *hue = h;
  *sat = maxc == 0 ? 0 : (delta * 100 + maxc / 2) / maxc;
  *val = (maxc * 100 + 127) / 255;
}

// Recomputed from the integer HSV on each call, so it can differ slightly from the colour given to
// SetSelectColor.
Color CColorPaletteUI::GetSelectColor() const { return HsvToRgb(hue_, sat_, val_); }

void CColorPaletteUI::SetSelectColor(Color color) {
  RgbToHsv(color, &hue_, &sat_, &val_);
  Invalidate();
}

void CColorPaletteUI::SelectColorAsUser(Color color) {
  SetSelectColor(color);
  Notify(NotifyType::kColorChanged, static_cast<WParam>(GetSelectColor()));
}

Rect CColorPaletteUI::PaletteRect() const {
  Rect rc = rcItem_;
  int bar = Scale(barHeight_);
  // Without palletheight the field ends 4 units above the bar. For a 200-pixel-high control with
  // Scale returning its input, the bar covers 190..200 and the field ends at 186.
  rc.bottom = paletteHeight_ > 0 ? rc.top + Scale(paletteHeight_) : rc.bottom - bar - Scale(4);
  return rc;
}

Rect CColorPaletteUI::BarRect() const {
  Rect rc = rcItem_;
  rc.top = rc.bottom - Scale(barHeight_);
  return rc;
}

void CColorPaletteUI::PickAt(Point pt, bool release) {
  Rect palette = PaletteRect();
  Rect bar = BarRect();
  if (dragBar_ && bar.Width() > 1) {
    // The region was fixed at button-down. Clamping keeps drags past the ends at 0 or 359, and a
    // 360-pixel bar maps each pixel to one degree.
    hue_ = std::clamp((pt.x - bar.left) * 359 / (bar.Width() - 1), 0, 359);
  } else if (dragPalette_ && palette.Width() > 1 && palette.Height() > 1) {
    sat_ = std::clamp((pt.x - palette.left) * 100 / (palette.Width() - 1), 0, 100);
    val_ = std::clamp(100 - (pt.y - palette.top) * 100 / (palette.Height() - 1), 0, 100);
  }
  Invalidate();
  if (release) Notify(NotifyType::kColorChanged, static_cast<WParam>(GetSelectColor()));
}

void CColorPaletteUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UiEvent::kButtonDown:
      if (!IsEnabled()) return;
      // A disabled palette starts no drag, so the move and up cases below then do nothing.
      dragBar_ = BarRect().Contains(event.ptMouse);
      dragPalette_ = !dragBar_ && PaletteRect().Contains(event.ptMouse);
      if (dragBar_ || dragPalette_) PickAt(event.ptMouse, false);
      return;
    case UiEvent::kMouseMove:
      if (dragBar_ || dragPalette_) PickAt(event.ptMouse, false);
      return;
    case UiEvent::kButtonUp:
      if (dragBar_ || dragPalette_) {
        // At or below −100000 the point is not used; only the current colour is reported.
        if (event.ptMouse.x > -100000) PickAt(event.ptMouse, true);
        else Notify(NotifyType::kColorChanged, static_cast<WParam>(GetSelectColor()));
      }
      dragBar_ = dragPalette_ = false;
      return;
    default:
      break;
  }
  // The three mouse cases return before this, so only other events reach the base class.
  CControlUI::DoEvent(event);
}

bool CColorPaletteUI::SetAttribute(std::string_view name, std::string_view value) {
  if (EqualsNoCase(name, "palletheight") || EqualsNoCase(name, "barheight")) {
    std::optional<int> v = ParseInt(value);
    // Negative or unparsable heights are rejected and leave the layout unchanged.
    if (!v || *v < 0) return false;
    if (EqualsNoCase(name, "barheight")) barHeight_ = *v; else paletteHeight_ = *v;
    Invalidate();
    return true;
  }
  if (EqualsNoCase(name, "selectcolor")) {
    std::optional<Color> c = ParseColor(value);
    if (!c) return false;
    SetSelectColor(*c);
    return true;
  }
  return CControlUI::SetAttribute(name, value);
}

void CColorPaletteUI::PaintBkImage(IRender& render) {
  CControlUI::PaintBkImage(render);
  // Saturation left to right, value top to bottom, drawn in coarse cells.
  Rect palette = PaletteRect();
  // Cells are at least 2 pixels. Each cell takes the colour of its top-left corner, and the last
  // row and column are cut at the region's edge.
  const int cell = std::max(2, Scale(4));
  for (int y = palette.top; y < palette.bottom; y += cell) {
    int v = palette.Height() > 1 ? 100 - (y - palette.top) * 100 / (palette.Height() - 1) : 100;
    for (int x = palette.left; x < palette.right; x += cell) {
      int s = palette.Width() > 1 ? (x - palette.left) * 100 / (palette.Width() - 1) : 100;
      render.FillRect(Rect{x, y, std::min(x + cell, palette.right), std::min(y + cell, palette.bottom)},
                      HsvToRgb(hue_, s, v));
    }
  }
  Rect bar = BarRect();
  for (int x = bar.left; x < bar.right; x += cell) {
    int h = bar.Width() > 1 ? (x - bar.left) * 359 / (bar.Width() - 1) : 0;
    render.FillRect(Rect{x, bar.top, std::min(x + cell, bar.right), bar.bottom}, HsvToRgb(h, 100, 100));
  }
}

void CColorPaletteUI::PaintStatusImage(IRender& render) {
  Rect palette = PaletteRect();
  // Markers use the inverse of PickAt's mapping, so a picked point lands back under the pointer up
  // to integer rounding.
  int x = palette.left + sat_ * std::max(0, palette.Width() - 1) / 100;
  int y = palette.top + (100 - val_) * std::max(0, palette.Height() - 1) / 100;
  int r = Scale(4);
  render.DrawRoundRect(Rect{x - r, y - r, x + r, y + r}, 2 * r, 2 * r, 1, 0xFFFFFFFF);
  Rect bar = BarRect();
  int hx = bar.left + hue_ * std::max(0, bar.Width() - 1) / 359;
  render.DrawBorder(Rect{hx - 2, bar.top, hx + 2, bar.bottom}, 1, 0xFF000000);
}

}  // namespace ui
