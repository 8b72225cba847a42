/*
 * Implements the toolkit's drawing calls on a QPainter at a given DPI, with fonts from a FontTable
 * and pictures from an ImageCache. Shapes and text are skipped when empty or fully transparent.
 * Text is prepared (line breaks folded for single-line text) and aligned with Qt flags built from
 * the toolkit flags. DrawImage picks the 1x or @2x picture and applies tint and colour key. It
 * then either draws directly (tiled or nine-sliced) or renders stretched targets up to
 * kMaxScaledPixels once into the cache and copies them at the destination. Clips nest through
 * painter save/restore, and the destructor pops any still open.
 */
#include "ui/qt/qt_render.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "ui/qt/qt_fonts.h"
#include "ui/qt/qt_image_cache.h"

namespace ui::qt {
namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Text as it is laid out: single-line text shows line breaks as spaces.
QString PrepareText(std::string_view text, uint32_t flags) {
  // Carriage returns are removed and line feeds become spaces, so a CRLF pair yields one space,
  // not two.
  QString out = ToQString(text);
  if (flags & kTextSingleLine) {
    out.replace(QLatin1Char('\r'), QString());
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
  }
  return out;
}

// Pixels of `mask` colour (RGB) become transparent.
QImage ApplyColourKey(const QImage& source, Color mask) {
  // Straight ARGB lets the RGB bits be compared with the key without alpha scaling; a matching
  // pixel becomes fully transparent zero.
  QImage out = source.convertToFormat(QImage::Format_ARGB32);
  const uint32_t key = mask & 0xFFFFFFu;
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      if ((row[x] & 0xFFFFFFu) == key) row[x] = 0;
    }
  }
  // Converted back to premultiplied, the format the cached pictures use.
  return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

int QtTextFlags(uint32_t flags) {
  int qt = 0;
  // Centre takes precedence over right, and left is the default; vertical centre likewise takes
  // precedence over bottom.
  if (flags & kTextCenter) qt |= Qt::AlignHCenter;
  else if (flags & kTextRight) qt |= Qt::AlignRight;
  else qt |= Qt::AlignLeft;
  if (flags & kTextVCenter) qt |= Qt::AlignVCenter;
  else if (flags & kTextBottom) qt |= Qt::AlignBottom;
  else qt |= Qt::AlignTop;
  // Single-line wins over word break.
  if ((flags & kTextWordBreak) && !(flags & kTextSingleLine)) qt |= Qt::TextWordWrap;
  if (flags & kTextNoClip) qt |= Qt::TextDontClip;
  return qt;
}

Size MeasureTextWith(FontTable& fonts, std::string_view text, int fontId, uint32_t flags, int maxWidth) {
  const QFontMetrics& metrics = fonts.Metrics(fontId);
  const QString prepared = PrepareText(text, flags);
  QRect bound;
  // Wrapping is measured only with a positive width limit; the 100000 height leaves the height
  // effectively unlimited.
  if (maxWidth > 0 && (flags & kTextWordBreak) && !(flags & kTextSingleLine)) {
    bound = metrics.boundingRect(QRect(0, 0, maxWidth, 100000), Qt::TextWordWrap, prepared);
  } else {
    bound = metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, prepared);
    // Without wrapping the width is only capped at maxWidth, and the height stays that of the
    // unwrapped text.
    if (maxWidth > 0) bound.setWidth(std::min(bound.width(), maxWidth));
  }
  // At least one line high, so empty text still gets a height.
  return {bound.width(), std::max(bound.height(), metrics.height())};
}

// A dpi of zero or below falls back to 96.
QtRender::QtRender(QPainter& painter, int dpi, FontTable& fonts, ImageCache& images)
    : painter_(painter), dpi_(dpi > 0 ? dpi : 96), fonts_(fonts), images_(images) {}

// Undoes every save still open from PushClip, so the painter is left with the state it had before
// these pushes.
QtRender::~QtRender() {
  while (clipDepth_ > 0) PopClip();
}

void QtRender::FillRect(const Rect& rc, Color color) {
  // The colour's top byte is alpha; alpha 0 draws nothing.
  if (rc.IsEmpty() || (color >> 24) == 0) return;
  painter_.fillRect(ToQRect(rc), ToQColor(color));
}

void QtRender::FillRoundRect(const Rect& rc, int roundX, int roundY, Color color) {
  if (rc.IsEmpty() || (color >> 24) == 0) return;
  if (roundX <= 0 || roundY <= 0) return FillRect(rc, color);
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(ToQColor(color));
  // The round sizes are diameters and Qt takes radii: roundX 8 gives radius 4.
  painter_.drawRoundedRect(QRectF(ToQRect(rc)), roundX / 2.0, roundY / 2.0);
  painter_.restore();
}

void QtRender::DrawRoundRect(const Rect& rc, int roundX, int roundY, int lineWidth, Color color) {
  if (rc.IsEmpty() || lineWidth <= 0 || (color >> 24) == 0) return;
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setPen(QPen(ToQColor(color), lineWidth));
  painter_.setBrush(Qt::NoBrush);
  // The line lies inside rc.
  const double half = lineWidth / 2.0;
  // The pen is centred on the path, so insetting by half the width keeps the stroke inside rc. For
  // example, width 3 on rc 0..10 gives a box from 1.5 to 8.5 (7 wide), and the stroke covers 0 to
  // 10.
  QRectF box(rc.left + half, rc.top + half, rc.Width() - lineWidth, rc.Height() - lineWidth);
  // The radii shrink by the same half width, never below 0, so the outer curve keeps the requested
  // roundness.
  if (roundX > 0 && roundY > 0) painter_.drawRoundedRect(box, std::max(0.0, roundX / 2.0 - half), std::max(0.0, roundY / 2.0 - half));
  else painter_.drawRect(box);
  painter_.restore();
}

void QtRender::DrawLine(Point a, Point b, int lineWidth, Color color) {
  if (lineWidth <= 0 || (color >> 24) == 0) return;
  painter_.save();
  const bool straight = a.x == b.x || a.y == b.y;
  // Antialiasing is used only for diagonal lines, so axis-aligned lines stay crisp.
  painter_.setRenderHint(QPainter::Antialiasing, !straight);
  QPen pen(ToQColor(color), lineWidth);
  pen.setCapStyle(Qt::FlatCap);
  painter_.setPen(pen);
  // Pixel centres, so a one-pixel line covers exactly one row or column.
  const double offset = (lineWidth % 2) ? 0.5 : 0.0;
  // For odd widths a vertical line moves x by 0.5 and a horizontal line moves y. For example,
  // width 1 from (5,0) to (5,10) covers column 5 only; even widths already fall on pixel edges.
  painter_.drawLine(QPointF(a.x + (a.x == b.x ? offset : 0), a.y + (a.y == b.y ? offset : 0)),
                    QPointF(b.x + (a.x == b.x ? offset : 0), b.y + (a.y == b.y ? offset : 0)));
  painter_.restore();
}

void QtRender::DrawBorder(const Rect& rc, int lineWidth, Color color) {
  if (rc.IsEmpty() || lineWidth <= 0 || (color >> 24) == 0) return;
  // Caps each band's thickness at half the smaller side plus one: a 6-high rc with lineWidth 10
  // gives bands 4 thick.
  const int w = std::min(lineWidth, std::min(rc.Width(), rc.Height()) / 2 + 1);
  const QColor c = ToQColor(color);
  painter_.fillRect(QRect(rc.left, rc.top, rc.Width(), w), c);
  // The bottom band covers the w rows that end at rc.bottom.
  painter_.fillRect(QRect(rc.left, rc.bottom - w, rc.Width(), w), c);
  painter_.fillRect(QRect(rc.left, rc.top + w, w, rc.Height() - 2 * w), c);
  painter_.fillRect(QRect(rc.right - w, rc.top + w, w, rc.Height() - 2 * w), c);
}

void QtRender::FillPie(const Rect& rc, int startDegrees, int sweepDegrees, Color color) {
  if (rc.IsEmpty() || sweepDegrees == 0 || (color >> 24) == 0) return;
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(ToQColor(color));
  // Qt counts counter-clockwise in 1/16 degree.
  painter_.drawPie(QRectF(ToQRect(rc)), -startDegrees * 16, -sweepDegrees * 16);
  painter_.restore();
}

void QtRender::DrawText(const Rect& rc, std::string_view text, int fontId, Color color, uint32_t flags) {
  if (text.empty() || rc.IsEmpty() || (color >> 24) == 0) return;
  const QFont& font = fonts_.Get(fontId);
  QString prepared = PrepareText(text, flags);
  const QRect box = ToQRect(rc);
  if (flags & kTextEndEllipsis) {
    const QFontMetrics& metrics = fonts_.Metrics(fontId);
    // Eliding applies only to single-line layout; wrapped text is drawn as it is.
    if (!(flags & kTextWordBreak) || (flags & kTextSingleLine)) {
      prepared = metrics.elidedText(prepared, Qt::ElideRight, box.width());
    }
  }
  painter_.setFont(font);
  painter_.setPen(ToQColor(color));
  painter_.drawText(box, QtTextFlags(flags), prepared);
}

Size QtRender::MeasureText(std::string_view text, int fontId, uint32_t flags, int maxWidth) {
  return MeasureTextWith(fonts_, text, fontId, flags, maxWidth);
}

void QtRender::DrawImage(const IImage& image, const ImageDraw& draw) {
  if (draw.dest.IsEmpty() || draw.fade == 0) return;
  // Keeps a reloaded picture alive for the rest of the call.
  std::shared_ptr<QtImage> reloaded;
  const QtImage* picture = dynamic_cast<const QtImage*>(&image);
  if (!picture) {
    // A picture of another backend (the headless one): load the same file here.
    reloaded = images_.Load(image.Path());
    picture = reloaded.get();
  }
  // A failed reload draws nothing.
  if (!picture) return;

  // Above 96 DPI draw from the @2x picture when there is one; its units are half pixels.
  const bool hiRes = dpi_ > 96 && !picture->hiRes().isNull();
  const int unit = hiRes ? 2 : 1;
  const QImage& full = hiRes ? picture->hiRes() : picture->image();
  // Source rectangles are in 1x units, scaled by unit and clipped to the picture: source
  // (10,0,20,20) on the @2x picture becomes (20,0,40,40). An empty source means the whole picture.
  QRect source = draw.source.IsEmpty()
                     ? full.rect()
                     : QRect(draw.source.left * unit, draw.source.top * unit, draw.source.Width() * unit,
                             draw.source.Height() * unit).intersected(full.rect());
  if (source.isEmpty()) return;

  const QImage* drawn = &full;
  QImage keyed;
  const bool tiledDraw = draw.xtiled || draw.ytiled;
  // Tinted draws that are untiled, unmasked and no larger than kMaxScaledPixels take the cached
  // luminance path instead.
  if (draw.tint.on && !tiledDraw && draw.mask == 0 &&
      qint64(draw.dest.Width()) * draw.dest.Height() <= ImageCache::kMaxScaledPixels) {
    DrawTintedScaled(*picture, hiRes, source, draw);
    return;
  }
  if (draw.tint.on) {
    // The tinted copy holds only the source rectangle, so source becomes its whole rect.
    drawn = images_.Tinted(*picture, hiRes, source, draw.tint);
    if (!drawn) return;
    source = drawn->rect();
  }
  if (draw.mask != 0) {
    // The rectangle is cut out first so the key is applied only to those pixels.
    keyed = ApplyColourKey(drawn->copy(source), draw.mask);
    drawn = &keyed;
    source = keyed.rect();
  }

  const double scale = dpi_ / 96.0;
  const QRectF dest(ToQRect(draw.dest));
  // A difference of more than half a pixel on either axis counts as stretched, which also turns on
  // smooth scaling below.
  const bool stretched = std::abs(dest.width() - source.width()) > 0.5 ||
                         std::abs(dest.height() - source.height()) > 0.5;
  const QMargins corner(draw.corner.left * unit, draw.corner.top * unit, draw.corner.right * unit,
                        draw.corner.bottom * unit);
  const bool tiled = draw.xtiled || draw.ytiled;
  const qint64 destPixels = qint64(draw.dest.Width()) * draw.dest.Height();
  // Unstretched draws skip the cache because they are already a single copy. The key holds every
  // input that changes the result, so another tint, corner set or DPI makes a new entry; no tint
  // is 0xFF000000, a value no masked 24-bit colour can take.
  if (!tiled && stretched && destPixels <= ImageCache::kMaxScaledPixels) {
    // Stretching and slicing cost far more than a copy: keep the drawing at this size.
    ImageCache::ScaledKey key{picture->serial(), hiRes, source.x(), source.y(), source.width(), source.height(),
                              draw.dest.Width(), draw.dest.Height(), corner.left(), corner.top(), corner.right(),
                              corner.bottom(), static_cast<int>(std::lround(scale / unit * 1000)), draw.hole,
                              draw.tint.on ? (draw.tint.color & 0xFFFFFFu) : 0xFF000000u,
                              draw.tint.on ? draw.tint.brightness : uint8_t(0), draw.mask};
    // Runs only on a cache miss and captures by reference; the drawing is made at destination size
    // with corners scaled as on screen.
    const QImage& made = images_.Scaled(key, [&] {
      QImage out(draw.dest.Width(), draw.dest.Height(), QImage::Format_ARGB32_Premultiplied);
      out.fill(Qt::transparent);
      QPainter p(&out);
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      DrawNineSlice(p, *drawn, source, QRectF(0, 0, out.width(), out.height()), corner, scale / unit, draw.hole);
      return out;
    });
    DrawAtDest(made, draw);
    return;
  }
  painter_.save();
  // Fade multiplies the current opacity rather than replacing it, so an outer fade still applies;
  // restore below undoes it.
  if (draw.fade < 255) painter_.setOpacity(painter_.opacity() * draw.fade / 255.0);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, stretched);
  if (tiled) {
    painter_.setClipRect(dest, Qt::IntersectClip);
    // One tile is the source at the window's scale.
    const double tileW = draw.xtiled ? std::max(1.0, std::round(source.width() * scale / unit)) : dest.width();
    const double tileH = draw.ytiled ? std::max(1.0, std::round(source.height() * scale / unit)) : dest.height();
    // Tiles start at the top-left corner, and the clip cuts the last row and column.
    for (double y = dest.top(); y < dest.bottom(); y += tileH) {
      for (double x = dest.left(); x < dest.right(); x += tileW) {
        painter_.drawImage(QRectF(x, y, tileW, tileH), *drawn, source);
      }
    }
  } else {
    // With no corners and the same size this is a single unscaled draw.
    DrawNineSlice(painter_, *drawn, source, dest, corner, scale / unit, draw.hole);
  }
  painter_.restore();
}

// The same fields as DrawImage's key, but tint colour and brightness come from the caller, so the
// luminance entry and the tinted entries of one drawing can sit side by side. At 144 DPI with @2x
// the corner scale is 0.75, stored as 750.
ImageCache::ScaledKey QtRender::KeyFor(const QtImage& picture, bool hiRes, const QRect& source, const ImageDraw& draw,
                                       uint32_t tintColor, uint8_t brightness) const {
  const int unit = hiRes ? 2 : 1;
  return {picture.serial(), hiRes, source.x(), source.y(), source.width(), source.height(),
          draw.dest.Width(), draw.dest.Height(), draw.corner.left * unit, draw.corner.top * unit,
          draw.corner.right * unit, draw.corner.bottom * unit,
          static_cast<int>(std::lround(dpi_ / 96.0 / unit * 1000)), draw.hole, tintColor, brightness, draw.mask};
}

void QtRender::DrawTintedScaled(const QtImage& picture, bool hiRes, const QRect& source, const ImageDraw& draw) {
  // The tinted drawing comes from the drawing's luminance at the destination size: scaling is
  // done once per size, a new colour costs one table look-up per pixel.
  const uint32_t color = draw.tint.color & 0xFFFFFFu;
  // The tinted drawing is looked up first; only on a miss is the luminance drawing fetched or
  // made.
  const ImageCache::ScaledKey tintedKey = KeyFor(picture, hiRes, source, draw, color, draw.tint.brightness);
  const QImage& tinted = images_.Scaled(tintedKey, [&] {
    // kLuminanceKey as the tint colour marks the luminance entry, and brightness 0 keeps that key
    // the same for every tint.
    const ImageCache::ScaledKey lumaKey = KeyFor(picture, hiRes, source, draw, kLuminanceKey, 0);
    const QImage& luma = images_.Scaled(lumaKey, [&] {
      const int unit = hiRes ? 2 : 1;
      const QImage& full = hiRes ? picture.hiRes() : picture.image();
      QImage drawn(draw.dest.Width(), draw.dest.Height(), QImage::Format_ARGB32_Premultiplied);
      drawn.fill(Qt::transparent);
      {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QMargins corner(draw.corner.left * unit, draw.corner.top * unit, draw.corner.right * unit,
                              draw.corner.bottom * unit);
        DrawNineSlice(p, full, source, QRectF(0, 0, drawn.width(), drawn.height()), corner, dpi_ / 96.0 / unit,
                      draw.hole);
      }
      // One byte per pixel: the luminance of the premultiplied colour, which becomes the tinted
      // alpha.
      QImage out(drawn.size(), QImage::Format_Alpha8);
      for (int y = 0; y < drawn.height(); ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(drawn.constScanLine(y));
        uchar* row = out.scanLine(y);
        for (int x = 0; x < drawn.width(); ++x) {
          const uint32_t p = in[x];
          // The weights 77, 150 and 29 sum to 256, so shifting right by 8 keeps white at 255.
          row[x] = static_cast<uchar>((77 * ((p >> 16) & 0xFF) + 150 * ((p >> 8) & 0xFF) + 29 * (p & 0xFF)) >> 8);
        }
      }
      return out;
    });
    // Premultiplied pixel for every luminance value.
    uint32_t table[256];
    // The tint is scaled by brightness with rounding: red 200 at brightness 128 gives (25600 +
    // 127) / 255 = 100.
    const uint32_t r = (((color >> 16) & 0xFF) * draw.tint.brightness + 127) / 255;
    const uint32_t g = (((color >> 8) & 0xFF) * draw.tint.brightness + 127) / 255;
    const uint32_t b = ((color & 0xFF) * draw.tint.brightness + 127) / 255;
    for (uint32_t a = 0; a < 256; ++a) {
      // Entry a is the premultiplied pixel of alpha a: luminance 255 gives the full tint and 0
      // gives transparent.
      table[a] = (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) | ((b * a + 127) / 255);
    }
    QImage out(luma.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < luma.height(); ++y) {
      const uchar* in = luma.constScanLine(y);
      auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
      // One table look-up per pixel, so a new colour needs no rescaling.
      for (int x = 0; x < luma.width(); ++x) row[x] = table[in[x]];
    }
    return out;
  });
  DrawAtDest(tinted, draw);
}

void QtRender::DrawAtDest(const QImage& made, const ImageDraw& draw) {
  // Cached drawings are already at destination size, so only the top-left point is needed.
  const QPoint at(draw.dest.left, draw.dest.top);
  // At full fade the draw leaves opacity untouched; otherwise opacity is scaled for this one draw
  // and then put back.
  if (draw.fade == 255) {
    painter_.drawImage(at, made);
    return;
  }
  const qreal opacity = painter_.opacity();
  painter_.setOpacity(opacity * draw.fade / 255.0);
  painter_.drawImage(at, made);
  painter_.setOpacity(opacity);
}

void QtRender::PushClip(const Rect& rc) {
  painter_.save();
  // Intersecting with an existing clip means nested clips can only shrink.
  painter_.setClipRect(ToQRect(rc), painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  ++clipDepth_;
}

void QtRender::PopClip() {
  // Extra pops are ignored, so saves that PushClip did not make are never restored here.
  if (clipDepth_ == 0) return;
  painter_.restore();
  --clipDepth_;
}

}  // namespace ui::qt
