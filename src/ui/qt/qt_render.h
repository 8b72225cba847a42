// IRender over a QPainter: the toolkit's drawing calls on a Qt paint device (a window's backing
// store or a QImage), in device pixels at the window's DPI.
#pragma once

#include <QPainter>

#include <vector>

#include "ui/qt/qt_image_cache.h"
#include "ui/render.h"

namespace ui::qt {

class FontTable;

class QtRender : public IRender {
 public:
  // The painter must be active for the lifetime of this object. dpi: the window's (96 = 100 %).
  QtRender(QPainter& painter, int dpi, FontTable& fonts, ImageCache& images);
  ~QtRender() override;

  void FillRect(const Rect& rc, Color color) override;
  void FillRoundRect(const Rect& rc, int roundX, int roundY, Color color) override;
  void DrawRoundRect(const Rect& rc, int roundX, int roundY, int lineWidth, Color color) override;
  void DrawLine(Point a, Point b, int lineWidth, Color color) override;
  void DrawBorder(const Rect& rc, int lineWidth, Color color) override;
  void FillPie(const Rect& rc, int startDegrees, int sweepDegrees, Color color) override;
  void DrawText(const Rect& rc, std::string_view text, int fontId, Color color, uint32_t flags) override;
  Size MeasureText(std::string_view text, int fontId, uint32_t flags, int maxWidth) override;
  void DrawImage(const IImage& image, const ImageDraw& draw) override;
  void PushClip(const Rect& rc) override;
  void PopClip() override;
  int Dpi() const override { return dpi_; }

  QPainter& painter() { return painter_; }

 private:
  // Tint value of the cached luminance drawings (no real tint has it: real ones have no alpha).
  static constexpr uint32_t kLuminanceKey = 0xFE000000u;
  ImageCache::ScaledKey KeyFor(const QtImage& picture, bool hiRes, const QRect& source, const ImageDraw& draw,
                               uint32_t tintColor, uint8_t brightness) const;
  void DrawTintedScaled(const QtImage& picture, bool hiRes, const QRect& source, const ImageDraw& draw);
  // A drawing already made at the target size, at the target's corner with its fade.
  void DrawAtDest(const QImage& made, const ImageDraw& draw);

  QPainter& painter_;
  int dpi_;
  FontTable& fonts_;
  ImageCache& images_;
  int clipDepth_ = 0;
};

// Shared by QtRender and the backend's MeasureText.
Size MeasureTextWith(FontTable& fonts, std::string_view text, int fontId, uint32_t flags, int maxWidth);
// The Qt alignment and wrapping flags for TextFlags.
int QtTextFlags(uint32_t flags);

inline QColor ToQColor(Color color) { return QColor::fromRgba(color); }
inline QRect ToQRect(const Rect& rc) { return QRect(rc.left, rc.top, rc.Width(), rc.Height()); }

}  // namespace ui::qt
