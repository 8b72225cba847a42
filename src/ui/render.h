// The narrow drawing interface the toolkit paints through. A backend implements IRender over its
// painter (the Qt backend over QPainter); controls never see the backend's types.
//
// All coordinates are device pixels of the window being painted (the toolkit has already scaled
// layout sizes by the window's DPI). Colours are AARRGGBB; an alpha of 0 is drawn as given
// (invisible) — the toolkit turns layout colours without alpha into opaque ones before drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/types.h"

namespace ui {

// Text alignment and formatting flags for DrawText/MeasureText (combine with |).
enum TextFlags : uint32_t {
  kTextLeft = 0x0000,
  kTextCenter = 0x0001,
  kTextRight = 0x0002,
  kTextTop = 0x0000,
  kTextVCenter = 0x0004,
  kTextBottom = 0x0008,
  kTextWordBreak = 0x0010,   // wrap at word boundaries (multi-line)
  kTextSingleLine = 0x0020,  // never wrap; line breaks are drawn as spaces
  kTextEndEllipsis = 0x8000, // end with "..." when the text does not fit
  kTextNoClip = 0x0100,      // do not clip to the text rectangle
};

// A loaded picture. Created by IBackend::LoadImage and shared through its cache.
class IImage {
 public:
  virtual ~IImage() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The file it was loaded from (an absolute path); the offscreen renderer reloads by it.
  virtual const std::string& Path() const = 0;
};
using ImagePtr = std::shared_ptr<IImage>;

// Tint of an image drawing (the extra arguments of CRenderEngine::DrawImageString). When `on` is
// false the picture is drawn untinted. When on, every pixel's colour becomes `color` scaled by
// brightness/255, keeping the picture's own alpha multiplied by its luminance, so a white light
// picture shows the light's colour at that brightness.
struct ImageTint {
  Color color = 0xFFFFFFFF;
  uint8_t brightness = 255;
  bool on = false;
};

// One picture drawing: which part of the picture goes where.
struct ImageDraw {
  Rect dest;            // target rectangle in the window
  Rect source;          // part of the picture; empty = the whole picture
  // 9-slice insets of the source in picture pixels (left, top, right, bottom); all 0 = plain
  // stretch. On the destination the same insets are used scaled by Dpi()/96, so corners keep
  // their look; the middle parts stretch (or tile).
  Rect corner;
  uint8_t fade = 255;   // overall opacity
  bool xtiled = false;  // repeat horizontally instead of stretching
  bool ytiled = false;  // repeat vertically instead of stretching
  bool hole = false;    // with corners: leave the centre slice out
  Color mask = 0;       // non-zero: pixels of exactly this colour (RGB) are transparent
  ImageTint tint;
};

class IRender {
 public:
  virtual ~IRender() = default;

  virtual void FillRect(const Rect& rc, Color color) = 0;
  // Rounded rectangle; width/height of the corner ellipse.
  virtual void FillRoundRect(const Rect& rc, int roundX, int roundY, Color color) = 0;
  virtual void DrawRoundRect(const Rect& rc, int roundX, int roundY, int lineWidth, Color color) = 0;
  // A one-line segment from a to b.
  virtual void DrawLine(Point a, Point b, int lineWidth, Color color) = 0;
  // Rectangle outline drawn inside rc.
  virtual void DrawBorder(const Rect& rc, int lineWidth, Color color) = 0;
  // Filled ellipse sector inside rc; angles in degrees, clockwise from the positive x axis.
  virtual void FillPie(const Rect& rc, int startDegrees, int sweepDegrees, Color color) = 0;
  // UTF-8 text inside rc with a backend font id (IBackend::CreateFont). Clipped to rc unless
  // kTextNoClip.
  virtual void DrawText(const Rect& rc, std::string_view text, int fontId, Color color,
                        uint32_t flags) = 0;
  // Size the text takes; maxWidth > 0 wraps (with kTextWordBreak) within that width.
  virtual Size MeasureText(std::string_view text, int fontId, uint32_t flags, int maxWidth) = 0;
  virtual void DrawImage(const IImage& image, const ImageDraw& draw) = 0;
  // Intersects the clip with rc until the matching PopClip.
  virtual void PushClip(const Rect& rc) = 0;
  virtual void PopClip() = 0;
  // DPI of the surface (96 = 100 %).
  virtual int Dpi() const = 0;
};

}  // namespace ui
