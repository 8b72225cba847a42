// CRenderEngine: turns image descriptions into drawings.
//
// An image description is either a bare file name ("power/powered.png") or a list of
// key='value' pairs: file (or res), restype (ignored), dest, source, corner, mask, fade, hole,
// xtiled, ytiled, hsl (ignored). dest is relative to the control and clipped to it; an empty
// source means the whole picture, and the source is clipped to the picture. Files are relative
// to the resource path unless absolute.
#pragma once

#include <string>
#include <string_view>

#include "ui/render.h"
#include "ui/types.h"

namespace ui {

class CPaintManagerUI;

struct ImageDescription {
  std::string file;
  bool hasDest = false;
  Rect dest;       // layout units relative to the control
  Rect source;     // picture pixels
  Rect corner;
  uint8_t fade = 255;
  Color mask = 0;
  bool hole = false;
  bool xtiled = false;
  bool ytiled = false;
};

class CRenderEngine {
 public:
  // Parses a description; false (and `out` partly filled) when it is malformed. Unknown keys are
  // ignored (they are reported by the builder, not at paint time).
  static bool ParseImageString(std::string_view text, ImageDescription* out);
  // Draws the description over rcItem (window pixels); the drawing is clipped to rcPaint. The
  // tint (colour, brightness, on flag) colours the picture. False when it cannot be loaded.
  static bool DrawImageString(IRender& render, CPaintManagerUI* manager, const Rect& rcItem,
                              const Rect& rcPaint, std::string_view description,
                              const ImageTint& tint = {});
  // Starts decoding the picture of a description off the window thread (see
  // IBackend::PrefetchImage): for a large picture the first paint must not wait on.
  static void PrefetchImageString(std::string_view description);
  // The full path for a picture file named in a description.
  static std::string ResolveImagePath(std::string_view file);
};

}  // namespace ui
