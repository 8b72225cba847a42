// Draws every picture of the program's skin as vector shapes, each at 1x ("name.png") and 2x
// ("name@2x.png", drawn by windows above 96 DPI). Build and run from the skin folder:
//   g++ -std=c++20 -fPIC tools/draw_skin.cpp -o /tmp/draw_skin $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/draw_skin .
// (tools/draw_skin.sh does both.)
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Output root for every picture. main sets it from the first argument, or "." when there is none.
// Save puts it in front of each name, so it must be set before any drawing function runs.
QString g_folder;

// Palette of the skin (kept in step with the colours used in the layouts).
const QColor kWindow("#0F1115"), kPanel("#161920"), kCard("#1B1F27"), kCardHi("#222733");
const QColor kLine("#2A2F3A"), kLineHi("#3A4150");
const QColor kText("#E9ECF2"), kMuted("#8C93A4"), kDim("#5B6273");
// kAccent and kViolet are the two ends of every Brand gradient. kAccentHot and kAccentDown are the
// accent's hot and pushed variants in frame strips.
const QColor kAccent("#1FC8FF"), kAccentHot("#5AD8FF"), kAccentDown("#119FD0"), kViolet("#7C5CFF");
const QColor kDanger("#E5484D"), kGood("#3DD68C"), kWarn("#F5B83D");

using Paint = std::function<void(QPainter&)>;

void Save(const QString& name, int w, int h, const Paint& paint) {
  for (int scale : {1, 2}) {
    QImage image(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied);
    // QImage does not clear its pixels when it is created. This fill makes every pixel that
    // `paint` leaves untouched come out transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaling here lets all drawing code use 1x units. Pen widths scale too, so a 1.4-wide stroke
    // becomes 2.8 pixels in the @2x file.
    p.scale(scale, scale);
    paint(p);
    // Painting must be finished before the image is written, so the file holds the complete
    // picture.
    p.end();
    const QString file = g_folder + "/" + name + (scale == 2 ? "@2x.png" : ".png");
    // Names can contain folders such as "common/device_ico/…". The folder is created first so that
    // save does not fail for a missing directory.
    QDir().mkpath(QFileInfo(file).path());
    if (!image.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  }
}

// Round caps and joins make short strokes and path corners end smoothly. Every glyph draws with
// this pen.
QPen Stroke(QColor c, double w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A border with zero alpha means no pen and no inset. Otherwise r shrinks by half the pen width on
// each side, so the stroke stays inside r. For example, r = (0, 0, 32, 32) with width 1 draws
// (0.5, 0.5, 31, 31), and the stroke covers pixels 0 to 32.
void RoundBox(QPainter& p, QRectF r, double radius, const QBrush& fill, QColor border = Qt::transparent,
              double width = 1) {
  p.setPen(border.alpha() ? QPen(border, width) : QPen(Qt::NoPen));
  // The fill is any brush (plain colour, gradient or Qt::NoBrush), so the same helper draws filled
  // boxes and outline-only boxes.
  p.setBrush(fill);
  if (border.alpha()) r.adjust(width / 2, width / 2, -width / 2, -width / 2);
  p.drawRoundedRect(r, radius, radius);
}

// The gradient runs from kAccent at a to kViolet at b. Callers pass a shape's own corners so the
// whole sweep spans that shape.
QLinearGradient Brand(QPointF a, QPointF b) {
  QLinearGradient g(a, b);
  g.setColorAt(0, kAccent);
  g.setColorAt(1, kViolet);
  return g;
}

// ---------------------------------------------------------------- glyphs (drawn in a 16 × 16 box)

void GlyphMin(QPainter& p, QColor c) { p.setPen(Stroke(c, 1.4)); p.drawLine(QPointF(3.5, 8.5), QPointF(12.5, 8.5)); }
// The brush is cleared because CaptionButton has just filled the frame background with RoundBox.
// Without this, the square would be painted solid in that background colour.
void GlyphMax(QPainter& p, QColor c) { p.setPen(Stroke(c, 1.3)); p.setBrush(Qt::NoBrush); p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 1.5, 1.5); }
// A small front square plus an open two-edge path for the window behind it. The path is never
// closed, so only its top and right edges show.
void GlyphRestore(QPainter& p, QColor c) {
  p.setPen(Stroke(c, 1.3));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(3.5, 5.5, 7, 7), 1.2, 1.2);
  QPainterPath back;
  back.moveTo(5.5, 3.5); back.lineTo(12.5, 3.5); back.lineTo(12.5, 10.5);
  p.drawPath(back);
}
void GlyphClose(QPainter& p, QColor c) {
  p.setPen(Stroke(c, 1.4));
  p.drawLine(QPointF(4, 4), QPointF(12, 12));
  p.drawLine(QPointF(12, 4), QPointF(4, 12));
}
// Sixteen steps alternate between radius 6.6 and 5.0. Each step draws a chord from angle a to a +
// π/8 at its own radius, and the jumps between radii form the tooth flanks, giving eight teeth.
// For example, step 0 spans −π/16 to π/16 at 6.6, so the first tooth is centred on angle 0.
void GlyphGear(QPainter& p, QColor c) {
  p.setPen(Stroke(c, 1.3));
  p.setBrush(Qt::NoBrush);
  QPainterPath gear;
  const QPointF o(8, 8);
  for (int i = 0; i < 16; ++i) {
    const double a = i * M_PI / 8 - M_PI / 16;
    const double r = (i % 2 == 0) ? 6.6 : 5.0;
    const QPointF pt = o + QPointF(std::cos(a) * r, std::sin(a) * r);
    const QPointF pt2 = o + QPointF(std::cos(a + M_PI / 8) * r, std::sin(a + M_PI / 8) * r);
    if (i == 0) gear.moveTo(pt);
    gear.lineTo(pt);
    gear.lineTo(pt2);
  }
  // Joins the last chord back to the first point, so the outline has no gap at angle −π/16.
  gear.closeSubpath();
  p.drawPath(gear);
  p.drawEllipse(o, 2.2, 2.2);
}
// The last cubic ends at the starting point (8, 2.5), so the outline closes without closeSubpath.
void GlyphSkin(QPainter& p, QColor c) {
  // A palette: a rounded blob with three paint dots.
  p.setPen(Stroke(c, 1.3));
  p.setBrush(Qt::NoBrush);
  QPainterPath blob;
  blob.moveTo(8, 2.5);
  blob.cubicTo(12.5, 2.5, 14, 5.5, 13.5, 8);
  blob.cubicTo(13, 10, 10.5, 9, 10, 10.5);
  blob.cubicTo(9.5, 12, 11, 13.5, 8, 13.5);
  blob.cubicTo(4.5, 13.5, 2.5, 11, 2.5, 8);
  blob.cubicTo(2.5, 5, 4.8, 2.5, 8, 2.5);
  p.drawPath(blob);
  // The three dots are solid discs in the glyph colour, with no outline.
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(5.5, 7), 1.1, 1.1);
  p.drawEllipse(QPointF(8, 5), 1.1, 1.1);
  p.drawEllipse(QPointF(10.8, 6.2), 1.1, 1.1);
}
// A rounded pad outline, a cross of two short lines on the left, and two filled dots on the right.
void GlyphGame(QPainter& p, QColor c) {
  p.setPen(Stroke(c, 1.3));
  p.setBrush(Qt::NoBrush);
  QPainterPath pad;
  pad.addRoundedRect(QRectF(1.8, 4.5, 12.4, 7.5), 3.5, 3.5);
  p.drawPath(pad);
  p.drawLine(QPointF(4.5, 8.2), QPointF(7, 8.2));
  p.drawLine(QPointF(5.75, 7), QPointF(5.75, 9.5));
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(10.2, 7.4), 0.9, 0.9);
  p.drawEllipse(QPointF(11.6, 9.0), 0.9, 0.9);
}
// Four cubics trace the puffed top from left to right. closeSubpath then draws the flat bottom
// edge from (11.4, 12) back to (4.5, 12).
void GlyphCloud(QPainter& p, QColor c) {
  p.setPen(Stroke(c, 1.3));
  p.setBrush(Qt::NoBrush);
  QPainterPath cloud;
  cloud.moveTo(4.5, 12);
  cloud.cubicTo(2, 12, 1.8, 8.4, 4.4, 8.2);
  cloud.cubicTo(4.6, 5, 8.6, 3.6, 10.2, 6.4);
  cloud.cubicTo(13.2, 5.8, 14.8, 9.2, 13, 11);
  cloud.cubicTo(12.4, 11.8, 12, 12, 11.4, 12);
  cloud.closeSubpath();
  p.drawPath(cloud);
}
// Two quadratic curves meet at (1.8, 8) and (14.2, 8) to make the lid outline, and a circle of
// radius 2.2 marks the pupil.
void GlyphEye(QPainter& p, QColor c) {
  p.setPen(Stroke(c, 1.3));
  p.setBrush(Qt::NoBrush);
  QPainterPath eye;
  eye.moveTo(1.8, 8);
  eye.quadTo(8, 1.5, 14.2, 8);
  eye.quadTo(8, 14.5, 1.8, 8);
  p.drawPath(eye);
  p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
}
// Both directions span y from 3.5 to 12.5 around the glyph's centre line y = 8. `left` only
// mirrors the point direction.
void GlyphChevron(QPainter& p, QColor c, bool left) {
  p.setPen(Stroke(c, 1.6));
  QPainterPath v;
  if (left) { v.moveTo(10, 3.5); v.lineTo(5.5, 8); v.lineTo(10, 12.5); }
  else { v.moveTo(6, 3.5); v.lineTo(10.5, 8); v.lineTo(6, 12.5); }
  p.drawPath(v);
}

// Caption button: three 32 × 32 frames (normal, hot, pushed) with the glyph centred.
void CaptionButton(const QString& name, const std::function<void(QPainter&, QColor)>& glyph, bool danger = false) {
  // Frame i sits at x = 32i. Frame 0 has no background, and frames 1 and 2 get a 28 × 28 box inset
  // by 2. The glyph is shifted by 8 so its 16 × 16 box sits centred in the 32 × 32 frame (8 + 16 +
  // 8). Glyph colour is kMuted in frame 0, white in the danger button's other frames, and kText
  // otherwise.
  Save(name, 96, 32, [&](QPainter& p) {
    for (int i = 0; i < 3; ++i) {
      // save/restore undo this frame's translations and pen and brush changes, so each frame
      // starts from the canvas origin.
      p.save();
      p.translate(32 * i, 0);
      if (i > 0) {
        // For a danger button the hot frame uses kDanger and the pushed frame uses kDanger made
        // darker.
        const QColor bg = danger ? (i == 1 ? kDanger : kDanger.darker(120)) : (i == 1 ? kCardHi : kCard);
        RoundBox(p, QRectF(2, 2, 28, 28), 7, bg);
      }
      p.translate(8, 8);
      glyph(p, i == 0 ? kMuted : (danger ? QColor(Qt::white) : kText));
      p.restore();
    }
  });
}

// ---------------------------------------------------------------- device glyphs (in a 32 × 32 box)

void DeviceKeyboard(QPainter& p, QColor c) {
  // Outline of the keyboard body. Its 2.5 to 29.5 horizontal span holds the key grid drawn below.
  p.setPen(Stroke(c, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(2.5, 8.5, 27, 15), 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  // Two rows of seven keys at a 3.2 pitch. The last key ends at 5.4 + 6 × 3.2 + 2.2 = 26.8, inside
  // the body's right edge at 29.5.
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 7; ++col) p.drawRoundedRect(QRectF(5.4 + col * 3.2, 11.4 + row * 3.4, 2.2, 2.2), 0.5, 0.5);
  }
  // A wider bar under the key rows.
  p.drawRoundedRect(QRectF(9.5, 18.4, 13, 2.3), 0.8, 0.8);
}
void DeviceMouse(QPainter& p, QColor c) {
  p.setPen(Stroke(c, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(9.5, 3.5, 13, 25), 6.5, 6.5);
  p.drawLine(QPointF(16, 4), QPointF(16, 12));
  p.drawLine(QPointF(10, 12.5), QPointF(22, 12.5));
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(QRectF(15, 6.5, 2, 3.5), 1, 1);
}
// Both variants use the same outline rectangle. `soft` only switches the corner radius from 2 to
// 5. The charging mark and the line at the lower left are shared.
void DeviceMousepad(QPainter& p, QColor c, bool soft) {
  p.setPen(Stroke(c, 1.6));
  p.setBrush(Qt::NoBrush);
  if (soft) {
    QPainterPath wave;
    wave.addRoundedRect(QRectF(3.5, 7.5, 25, 17), 5, 5);
    p.drawPath(wave);
  } else {
    p.drawRoundedRect(QRectF(3.5, 7.5, 25, 17), 2, 2);
  }
  // Charging pad mark.
  p.drawEllipse(QPointF(21.5, 16), 3.6, 3.6);
  p.setPen(Stroke(c, 1.3));
  QPainterPath bolt;
  // A four-point zig-zag drawn as a stroked open path inside the charging circle centred at (21.5,
  // 16).
  bolt.moveTo(22.2, 13.6); bolt.lineTo(20.6, 16.3); bolt.lineTo(22.4, 16.3); bolt.lineTo(20.8, 18.6);
  p.drawPath(bolt);
  p.setPen(Stroke(c, 1.3));
  p.drawLine(QPointF(7, 20.5), QPointF(13, 20.5));
}
// The band curve runs from (6.5, 18) to (25.5, 18), the tops of the two ear cups drawn next, and
// the mic curve hangs from the left cup.
void DeviceHeadset(QPainter& p, QColor c) {
  p.setPen(Stroke(c, 1.6));
  p.setBrush(Qt::NoBrush);
  QPainterPath band;
  band.moveTo(6.5, 18);
  band.cubicTo(6.5, 6.5, 25.5, 6.5, 25.5, 18);
  p.drawPath(band);
  p.drawRoundedRect(QRectF(4.5, 16.5, 5.5, 9), 2.2, 2.2);
  p.drawRoundedRect(QRectF(22, 16.5, 5.5, 9), 2.2, 2.2);
  QPainterPath mic;
  mic.moveTo(7, 25.5);
  mic.quadTo(8, 29, 13.5, 28.5);
  p.drawPath(mic);
}
// Four filled ports at a 4.6 pitch. The last ends at 7.5 + 3 × 4.6 + 3 = 24.3, inside the body's
// right edge at 27.5.
void DeviceHub(QPainter& p, QColor c) {
  p.setPen(Stroke(c, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(4.5, 10.5, 23, 11), 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRectF(7.5 + i * 4.6, 14.5, 3, 3), 0.6, 0.6);
}
// The question mark is real text, so its look depends on the fonts present where the tool runs.
// The other glyphs are pure paths.
void DeviceUnknown(QPainter& p, QColor c) {
  p.setPen(Stroke(c, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(6.5, 6.5, 19, 19), 4, 4);
  QFont f("Noto Sans");
  f.setPixelSize(13);
  f.setBold(true);
  p.setFont(f);
  p.setPen(c);
  p.drawText(QRectF(6.5, 6.5, 19, 19), Qt::AlignCenter, "?");
}

// Selector tab card (148 × 52): normal or selected, with or without the synchronisation mark.
void TabCard(const QString& stem, const std::function<void(QPainter&, QColor)>& glyph) {
  // Each of the four variants writes its own file. Odd variants are selected, and variants 2 and 3
  // carry the link mark. For example, variant 3 with stem "kb_device" gives
  // "common/device_ico/kb_device_synchro_selected", and variant 0 gives
  // "common/device_ico/kb_device_normal".
  for (int variant = 0; variant < 4; ++variant) {
    const bool selected = variant % 2 == 1;
    const bool synchro = variant >= 2;
    const QString name = "common/device_ico/" + stem + (synchro ? "_synchro" : "") + (selected ? "_selected" : "_normal");
    Save(name, 148, 52, [&](QPainter& p) {
      if (selected) {
        QLinearGradient fill(0, 0, 148, 52);
        fill.setColorAt(0, QColor("#1B2A38"));
        fill.setColorAt(1, QColor("#221F3A"));
        RoundBox(p, QRectF(1, 1, 146, 50), 10, fill);
        // The border is stroked with a gradient brush at width 1.4. Its rectangle is inset to 1 +
        // 0.7 = 1.7 and shrunk by 1.4 to 144.6 × 48.6, so the stroke stays within the filled card
        // (1, 1, 146, 50).
        QPen pen(QBrush(Brand(QPointF(0, 0), QPointF(148, 52))), 1.4);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1.7, 1.7, 144.6, 48.6), 9.5, 9.5);
      } else {
        RoundBox(p, QRectF(1, 1, 146, 50), 10, QColor("#171A21"), kLine);
      }
      // Icon well.
      const QRectF well(8, 8, 36, 36);
      // The selected well carries its own Brand sweep from its top-left to its bottom-right
      // corner. The unselected well is flat kCardHi.
      if (selected) {
        RoundBox(p, well, 9, QBrush(Brand(well.topLeft(), well.bottomRight())));
      } else {
        RoundBox(p, well, 9, kCardHi);
      }
      p.save();
      // The 32 × 32 device glyph is centred in the 36 × 36 well at (8, 8): 8 + (36 − 32) / 2 = 10.
      p.translate(10, 10);
      glyph(p, selected ? QColor(Qt::white) : kMuted);
      p.restore();
      if (synchro) {
        // Link mark at the well's corner.
        p.setPen(Qt::NoPen);
        p.setBrush(selected ? kGood : kDim);
        // A badge disc centred at (42, 10), near the well's top-right corner at (44, 8), drawn
        // over the well and glyph.
        p.drawEllipse(QPointF(42, 10), 5.5, 5.5);
        p.setPen(Stroke(QColor("#0F1115"), 1.2));
        p.setBrush(Qt::NoBrush);
        // QPainter arc angles are in sixteenths of a degree, so this draws a 240° arc starting at
        // 30°.
        p.drawArc(QRectF(39.2, 7.2, 5.6, 5.6), 30 * 16, 240 * 16);
      }
    });
  }
}

// ---------------------------------------------------------------- power status pictures (20 × 20)

void BatteryShape(QPainter& p, bool full) {
  // A horizontal battery with its terminal on the left; 30 × 14. The status panel lays the charge
  // gauge over its inside and covers the part used up from the terminal side.
  RoundBox(p, QRectF(3, 0.5, 26.5, 13), 3, full ? QColor("#182620") : QColor("#1A1D24"), full ? QColor("#3C5A4A") : kLineHi, 1.2);
  // The terminal nub at x 0.5 to 3 sits just left of the body, which starts at x = 3.
  p.setPen(Qt::NoPen);
  p.setBrush(full ? QColor("#3C5A4A") : kLineHi);
  p.drawRoundedRect(QRectF(0.5, 4, 2.5, 6), 1, 1);
  // Only a full battery gets the charge bar inside. The empty shape is the body and terminal
  // alone.
  if (full) {
    QLinearGradient g(5, 0, 28, 0);
    g.setColorAt(0, QColor("#2FBF7A"));
    g.setColorAt(1, kGood);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(5, 2.6, 22.5, 8.8), 1.6, 1.6);
  }
}

void PowerPictures() {
  // Saved with full set to false, so the picture is the empty body on which the panel lays its
  // gauge.
  Save("power/battery_empty", 30, 14, [](QPainter& p) { BatteryShape(p, false); });
  // The charge inside the gauge (22 × 8, corner 2).
  Save("power/battery_fill", 22, 8, [](QPainter& p) {
    QLinearGradient g(0, 0, 22, 0);
    g.setColorAt(0, QColor("#2FBF7A"));
    g.setColorAt(1, kGood);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, 22, 8), 1.6, 1.6);
  });
  // Mains power: a plug.
  Save("power/powered", 20, 20, [](QPainter& p) {
    p.setPen(Stroke(kMuted, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(7.5, 3), QPointF(7.5, 7));
    p.drawLine(QPointF(12.5, 3), QPointF(12.5, 7));
    QPainterPath body;
    body.moveTo(5, 7); body.lineTo(15, 7); body.lineTo(15, 10);
    body.cubicTo(15, 13, 12.5, 14.5, 10, 14.5);
    body.cubicTo(7.5, 14.5, 5, 13, 5, 10);
    body.closeSubpath();
    p.drawPath(body);
    p.drawLine(QPointF(10, 14.5), QPointF(10, 17.5));
  });
  // Charging by cable: a bolt.
  auto bolt = [](QPainter& p, QColor c, double dx) {
    QPainterPath b;
    b.moveTo(11.5 + dx, 2.5); b.lineTo(5 + dx, 11); b.lineTo(9.5 + dx, 11); b.lineTo(8.5 + dx, 17.5);
    b.lineTo(15 + dx, 9); b.lineTo(10.5 + dx, 9); b.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(b);
  };
  Save("power/powering", 20, 20, [&](QPainter& p) { bolt(p, kWarn, 0); });
  // Charging without cable: a small bolt inside radio arcs.
  Save("power/wuxian_powering", 20, 20, [&](QPainter& p) {
    // Scales the bolt by 0.62 about the canvas centre (10, 10): translate to the centre, scale,
    // translate back. For example, the tip at (11.5, 2.5) lands at (10 + 0.62 × 1.5, 10 − 0.62 ×
    // 7.5) ≈ (10.93, 5.35).
    p.save();
    p.translate(10, 10);
    p.scale(0.62, 0.62);
    p.translate(-10, -10);
    bolt(p, kWarn, 0);
    p.restore();
    p.setPen(Stroke(kWarn, 1.3));
    p.setBrush(Qt::NoBrush);
    // Two 120° arcs on one circle, on the left (120° to 240°) and on the right (−60° to 60°),
    // bracketing the shrunken bolt.
    p.drawArc(QRectF(2, 2, 16, 16), 120 * 16, 120 * 16);
    p.drawArc(QRectF(2, 2, 16, 16), -60 * 16, 120 * 16);
  });
  // On battery.
  Save("power/power", 20, 20, [](QPainter& p) {
    // With Qt::NoBrush only the kGood outline is stroked. The cap and the level block inside are
    // filled separately.
    RoundBox(p, QRectF(6, 3.5, 8, 14), 2, Qt::NoBrush, kGood, 1.4);
    p.setPen(Qt::NoPen);
    p.setBrush(kGood);
    p.drawRoundedRect(QRectF(8, 2, 4, 2), 0.6, 0.6);
    p.drawRoundedRect(QRectF(8, 9, 4, 6.5), 0.8, 0.8);
  });
  // Wireless link (2.4 GHz).
  Save("power/wuxian_logo", 20, 20, [](QPainter& p) {
    p.setPen(Stroke(kAccent, 1.5));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
      // Three arcs of radius 3.5, 7.1 and 10.7, all centred on the dot at (10, 15). Each spans 50°
      // to 130°, so they fan upward. The largest reaches y = 4.3.
      const double r = 3.5 + i * 3.6;
      p.drawArc(QRectF(10 - r, 15 - r, 2 * r, 2 * r), 50 * 16, 80 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(10, 15), 1.6, 1.6);
  });
  // Phone on the charging pad.
  auto phone = [](QPainter& p, QColor c) {
    // The shared outline for the three phone types. Each type adds its own small filled marks.
    RoundBox(p, QRectF(5.5, 2, 9, 16), 2.2, Qt::NoBrush, c, 1.4);
  };
  Save("power/Phone_type_iphone", 20, 20, [&](QPainter& p) {
    phone(p, kText);
    p.setPen(Qt::NoPen);
    p.setBrush(kText);
    p.drawRoundedRect(QRectF(8.2, 3.6, 3.6, 1.4), 0.7, 0.7);  // notch
  });
  Save("power/Phone_type_samsung", 20, 20, [&](QPainter& p) {
    phone(p, kText);
    p.setPen(Qt::NoPen);
    p.setBrush(kText);
    p.drawEllipse(QPointF(10, 4.6), 0.9, 0.9);  // punch hole
    p.drawRoundedRect(QRectF(8.5, 15.2, 3, 0.9), 0.4, 0.4);
  });
  Save("power/Phone_type_other", 20, 20, [&](QPainter& p) {
    phone(p, kText);
    p.setPen(Qt::NoPen);
    p.setBrush(kText);
    p.drawEllipse(QPointF(10, 15.4), 0.9, 0.9);
  });
  Save("power/Phone_type_no_device", 20, 20, [&](QPainter& p) {
    // The dash pattern is measured in pen widths. At width 1.3, a 1.6 dash is about 2.1 units
    // long.
    QPen dashed(kDim, 1.3, Qt::DashLine, Qt::RoundCap);
    dashed.setDashPattern({1.6, 1.8});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6.2, 2.7, 7.6, 14.6), 2, 2);
  });
}

// ---------------------------------------------------------------- controls

void Controls() {
  // Buttons: normal, hot, pushed, disabled (32 × 32 frames, corner 8).
  auto sprite = [](const QString& name, QColor n, QColor h, QColor d, QColor nb, QColor hb, QColor db, bool gradient) {
    // Frames 0 to 2 take the given fills and borders. When gradient is set, each frame fades
    // vertically from its fill lightened by 8% at the top to the fill itself at the bottom.
    Save(name, 128, 32, [&](QPainter& p) {
      const QColor fills[3] = {n, h, d};
      const QColor borders[3] = {nb, hb, db};
      for (int i = 0; i < 3; ++i) {
        const QRectF r(32 * i, 0, 32, 32);
        if (gradient) {
          QLinearGradient g(r.topLeft(), r.bottomLeft());
          g.setColorAt(0, fills[i].lighter(108));
          g.setColorAt(1, fills[i]);
          RoundBox(p, r, 7, g, borders[i]);
        } else {
          RoundBox(p, r, 7, fills[i], borders[i]);
        }
      }
      // The disabled frame is fixed, so both button sprites share the same disabled look.
      RoundBox(p, QRectF(96, 0, 32, 32), 7, QColor("#1C1F26"), QColor("#262A33"));
    });
  };
  // All three borders are fully transparent, so RoundBox uses no pen and no inset, and the
  // gradient fills the whole 32 × 32 frame.
  sprite("common/btn_primary", kAccentDown, QColor("#17B4EA"), QColor("#0E8DBA"), Qt::transparent, Qt::transparent, Qt::transparent, true);
  // The normal fill has zero alpha, so the normal frame shows only its border.
  sprite("common/btn_ghost", QColor(0, 0, 0, 0), kCardHi, kCard, kLineHi, QColor("#4A5263"), kLineHi, false);
  // Fields: normal, hot, focused, disabled.
  Save("common/field", 128, 32, [](QPainter& p) {
    RoundBox(p, QRectF(0, 0, 32, 32), 7, QColor("#12151A"), kLine);
    RoundBox(p, QRectF(32, 0, 32, 32), 7, QColor("#12151A"), kLineHi);
    RoundBox(p, QRectF(64, 0, 32, 32), 7, QColor("#12151A"), kAccent);
    RoundBox(p, QRectF(96, 0, 32, 32), 7, QColor("#171A20"), QColor("#22262E"));
  });
  // Panel card (corner 10).
  Save("common/card", 32, 32, [](QPainter& p) { RoundBox(p, QRectF(0, 0, 32, 32), 10, kPanel, QColor("#232832")); });
  Save("common/card_inner", 32, 32, [](QPainter& p) { RoundBox(p, QRectF(0, 0, 32, 32), 8, kCard, QColor("#262B35")); });
  // Check box and radio: off, off hot, on, on hot (18 × 18).
  auto tick = [](QPainter& p, double x) {
    QPainterPath t;
    t.moveTo(x + 4.8, 9.4); t.lineTo(x + 7.8, 12.4); t.lineTo(x + 13.2, 6.2);
    p.setPen(Stroke(QColor("#0B1016"), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(t);
  };
  Save("common/check", 72, 18, [&](QPainter& p) {
    // Frames 0 and 1 are the off states, with a 1.2-wide border. Frames 2 and 3 are filled accent
    // boxes without a border, carrying the tick.
    RoundBox(p, QRectF(1, 1, 16, 16), 4, QColor("#12151A"), QColor("#4A5263"), 1.2);
    RoundBox(p, QRectF(19, 1, 16, 16), 4, QColor("#12151A"), kAccentHot, 1.2);
    RoundBox(p, QRectF(37, 1, 16, 16), 4, kAccent);
    tick(p, 36);
    RoundBox(p, QRectF(55, 1, 16, 16), 4, kAccentHot);
    tick(p, 54);
  });
  Save("common/radio", 72, 18, [](QPainter& p) {
    for (int i = 0; i < 4; ++i) {
      const QPointF c(9 + 18 * i, 9);
      const bool on = i >= 2, hot = i % 2 == 1;
      // For frames 0 to 3 the ring colour is grey, kAccentHot, kAccent, and kAccentHot.
      p.setPen(QPen(on || hot ? (hot ? kAccentHot : kAccent) : QColor("#4A5263"), 1.3));
      p.setBrush(QColor("#12151A"));
      p.drawEllipse(c, 7.3, 7.3);
      if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(hot ? kAccentHot : kAccent);
        p.drawEllipse(c, 3.8, 3.8);
      }
    }
  });
  // Slider track, fill (16 × 6, corner 3) and thumbs (18 × 18: normal, hot).
  Save("common/track", 16, 6, [](QPainter& p) { RoundBox(p, QRectF(0, 0, 16, 6), 3, QColor("#262A34")); });
  Save("common/track_fill", 16, 6, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Brand(QPointF(0, 0), QPointF(16, 0)));
    p.drawRoundedRect(QRectF(0, 0, 16, 6), 3, 3);
  });
  // A translucent disc offset 0.8 downward acts as a shadow. The ringed thumb disc is drawn over
  // it.
  auto thumb = [](QPainter& p, QPointF c, QColor ring, QColor fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawEllipse(c + QPointF(0, 0.8), 8, 8);
    p.setBrush(fill);
    p.setPen(QPen(ring, 2.2));
    p.drawEllipse(c, 6.6, 6.6);
  };
  Save("common/thumb", 36, 18, [&](QPainter& p) {
    thumb(p, QPointF(9, 9), kAccent, QColor("#F4F6FA"));
    thumb(p, QPointF(27, 9), kAccentHot, Qt::white);
  });
  // Sensitivity stage sliders: the active stage's thumb and the others'.
  Save("Control/SliderBar1_Thumb", 18, 18, [&](QPainter& p) { thumb(p, QPointF(9, 9), kAccent, Qt::white); });
  Save("Control/SliderBar2_Thumb", 18, 18, [&](QPainter& p) { thumb(p, QPointF(9, 9), QColor("#5B6273"), QColor("#C9CED8")); });
  // Combo arrow (12 × 12): normal, hot.
  Save("common/chevron", 24, 12, [](QPainter& p) {
    for (int i = 0; i < 2; ++i) {
      QPainterPath v;
      v.moveTo(2.5 + 12 * i, 4.5); v.lineTo(6 + 12 * i, 8); v.lineTo(9.5 + 12 * i, 4.5);
      p.setPen(Stroke(i ? kText : kMuted, 1.6));
      p.drawPath(v);
    }
  });
  // Function tab underline (20 × 3) and the active tab's pill (32 × 32, corner 8).
  Save("common/tab_line", 20, 3, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Brand(QPointF(0, 0), QPointF(20, 0)));
    p.drawRoundedRect(QRectF(0, 0, 20, 3), 1.5, 1.5);
  });
  Save("common/tab_pill", 64, 32, [](QPainter& p) {
    RoundBox(p, QRectF(0, 0, 32, 32), 8, QColor("#1D2A36"), QColor("#2A4C63"));
    RoundBox(p, QRectF(32, 0, 32, 32), 8, kCard);
  });
  // Update badge (8 × 8) for the settings button.
  Save("common/badge", 8, 8, [](QPainter& p) {
    p.setPen(QPen(kPanel, 1.5));
    p.setBrush(kDanger);
    p.drawEllipse(QPointF(4, 4), 3.2, 3.2);
  });
  // Selector arrows: normal, hot, disabled (24 × 40 frames).
  for (int left = 0; left < 2; ++left) {
    // left = 1 writes arrow_prev with a left-pointing chevron. Only the hot frame gets a box. The
    // offset (4, 12) centres the 16 × 16 glyph in the 24 × 40 frame: (24 − 16) / 2 and (40 − 16) /
    // 2.
    Save(left ? "common/arrow_prev" : "common/arrow_next", 72, 40, [&](QPainter& p) {
      for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(24 * i, 0);
        if (i == 1) RoundBox(p, QRectF(1, 4, 22, 32), 7, kCardHi);
        p.translate(4, 12);
        GlyphChevron(p, i == 0 ? kMuted : (i == 1 ? kText : QColor("#383D49")), left);
        p.restore();
      }
    });
  }
  // The seven-colour preview of the colour window.
  Save("common/base1", 48, 48, [](QPainter& p) {
    // Seven stops put the hue at 0, 60, …, 300 and then back to 0, since (6 × 60) % 360 = 0. The
    // colour wheel therefore ends on the hue it starts with and shows no seam.
    QConicalGradient g(QPointF(24, 24), 90);
    for (int i = 0; i <= 6; ++i) g.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 230, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, 48, 48), 8, 8);
  });
}

// ---------------------------------------------------------------- window pictures

void WindowPictures() {
  const auto logo = [](QPainter& p) {
    QPainterPath hex;
    for (int i = 0; i < 6; ++i) {
      // Vertices sit every 60° from 30° on a radius-13 circle around (14, 14). Because y grows
      // downward, the 90° vertex lands at (14, 27), the bottom point.
      const double a = M_PI / 6 + i * M_PI / 3;
      const QPointF pt(14 + 13 * std::cos(a), 14 + 13 * std::sin(a));
      if (i == 0) hex.moveTo(pt); else hex.lineTo(pt);
    }
    hex.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Brand(QPointF(2, 2), QPointF(26, 26)));
    p.drawPath(hex);
    // A stylised "P" cut as a bolt.
    QPainterPath mark;
    mark.moveTo(10, 20.5); mark.lineTo(10, 8); mark.lineTo(16, 8);
    mark.cubicTo(20.5, 8, 20.5, 15, 16, 15); mark.lineTo(12.5, 15);
    p.setPen(Stroke(Qt::white, 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
  };
  Save("common/logo", 28, 28, logo);
  // Window and tray icon (64 × 64).
  Save("common/app_icon", 64, 64, [&](QPainter& p) {
    // Stretches the 28-unit logo to fill 64 units, a factor of about 2.29. Save's own scale then
    // doubles that again for the @2x file.
    p.scale(64.0 / 28.0, 64.0 / 28.0);
    logo(p);
  });
  // Window background: deep graphite with two faint brand glows.
  Save("common/background", 1000, 640, [](QPainter& p) {
    // The base fill goes first. Each radial glow is then layered over the whole canvas, fading to
    // zero alpha at its radius, 520 and 560.
    p.fillRect(QRectF(0, 0, 1000, 640), kWindow);
    QRadialGradient glowA(QPointF(120, 40), 520);
    glowA.setColorAt(0, QColor(31, 200, 255, 26));
    glowA.setColorAt(1, QColor(31, 200, 255, 0));
    p.fillRect(QRectF(0, 0, 1000, 640), glowA);
    QRadialGradient glowB(QPointF(940, 640), 560);
    glowB.setColorAt(0, QColor(124, 92, 255, 24));
    glowB.setColorAt(1, QColor(124, 92, 255, 0));
    p.fillRect(QRectF(0, 0, 1000, 640), glowB);
  });
  // The notice shown when no device is linked (200 × 140): a keyboard and a cable plug.
  Save("common/no_device", 200, 140, [](QPainter& p) {
    QRadialGradient halo(QPointF(100, 70), 90);
    halo.setColorAt(0, QColor(31, 200, 255, 40));
    halo.setColorAt(1, QColor(31, 200, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(100, 70), 96, 66);
    RoundBox(p, QRectF(34, 52, 132, 56), 10, QColor("#1C2029"), QColor("#343A47"), 1.5);
    p.setPen(Qt::NoPen);
    // Three rows of nine keys at a 12.6 pitch. The last key ends at 44 + 8 × 12.6 + 9.5 = 154.3,
    // inside the keyboard body's right edge at 166.
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 9; ++col) {
        p.setBrush(QColor("#2B303C"));
        p.drawRoundedRect(QRectF(44 + col * 12.6, 61 + row * 12, 9.5, 9), 2, 2);
      }
    }
    p.setBrush(QColor("#2B303C"));
    p.drawRoundedRect(QRectF(70, 97, 60, 6), 2, 2);
    // Cable from the keyboard to an unplugged connector.
    QPen cable(kMuted, 2.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(cable);
    p.setBrush(Qt::NoBrush);
    QPainterPath c;
    c.moveTo(100, 52);
    c.cubicTo(100, 36, 122, 40, 124, 26);
    p.drawPath(c);
    // The connector box is filled with a Brand sweep spanning its own corners, (117, 10) to (131,
    // 24).
    RoundBox(p, QRectF(117, 10, 14, 14), 3, QBrush(Brand(QPointF(117, 10), QPointF(131, 24))));
    p.setPen(Stroke(kAccent, 1.6));
    QPen dash(kAccent, 1.6, Qt::DashLine, Qt::RoundCap);
    // Short dashes in pen-width units, drawn as two lines leading away from the connector.
    dash.setDashPattern({1.5, 2.5});
    p.setPen(dash);
    p.drawLine(QPointF(136, 16), QPointF(160, 10));
    p.drawLine(QPointF(136, 20), QPointF(162, 22));
  });
}

// ---------------------------------------------------------------- device pictures

// Key caps: normal, hot, pushed, disabled (32 × 32 frames, corner 7).
void KeyboardPictures() {
  Save("kb/keycap", 128, 32, [](QPainter& p) {
    for (int i = 0; i < 4; ++i) {
      // Each key is drawn at 31 × 31, offset by 0.5 inside its 32-wide frame.
      const QRectF r(32 * i + 0.5, 0.5, 31, 31);
      QLinearGradient g(r.topLeft(), r.bottomLeft());
      // Frames 0 to 3 are normal, hot, pushed and disabled. Each fades from its top colour to that
      // colour darkened by 18%. Only the hot frame gets the accent border.
      const QColor top = i == 1 ? QColor("#343A47") : i == 2 ? QColor("#1F232B") : i == 3 ? QColor("#1A1D23") : QColor("#2A2F3A");
      g.setColorAt(0, top);
      g.setColorAt(1, top.darker(118));
      RoundBox(p, r, 6, g, i == 1 ? kAccent : QColor("#0A0C10"), 1.0);
      // Top face highlight.
      if (i != 2 && i != 3) {
        p.setPen(QPen(QColor(255, 255, 255, i == 1 ? 30 : 18), 1));
        p.drawLine(QPointF(32 * i + 6, 2.2), QPointF(32 * i + 26, 2.2));
      }
    }
  });
  // Backlight under a key: a white rim that the page tints with the LED colour.
  Save("kb/key_light", 32, 32, [](QPainter& p) {
    QPainterPath outer, inner;
    outer.addRoundedRect(QRectF(0, 0, 32, 32), 7, 7);
    inner.addRoundedRect(QRectF(3.2, 3.2, 25.6, 25.6), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    // Subtracting the inner rounded rectangle leaves a hollow rim, so the key's middle stays
    // transparent. A second, fainter rim is then added just inside it.
    p.drawPath(outer.subtracted(inner));
    QPainterPath soft;
    soft.addRoundedRect(QRectF(3.2, 3.2, 25.6, 25.6), 5, 5);
    QPainterPath core;
    core.addRoundedRect(QRectF(5.5, 5.5, 21, 21), 4, 4);
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawPath(soft.subtracted(core));
  });
  // A key whose assignment differs from the factory one: an accent corner dot.
  Save("kb/key_set", 32, 32, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    // A dark disc under the accent dot, so the mark stands out on any key colour. key_unset uses
    // the same spot with a kDanger dot and no dark disc.
    p.drawEllipse(QPointF(25.5, 6.5), 3.6, 3.6);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(25.5, 6.5), 2.5, 2.5);
  });
  Save("kb/key_unset", 32, 32, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kDanger);
    p.drawEllipse(QPointF(25.5, 6.5), 2.5, 2.5);
  });
  // Keyboard chassis (64 × 64, corner 18): brushed dark plate with a bevel.
  Save("kb/body", 64, 64, [](QPainter& p) {
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, QColor("#20242C"));
    g.setColorAt(1, QColor("#15181E"));
    // A vertical dark gradient plate with a faint inner bevel line. A darker rounded inset is
    // drawn over its centre.
    RoundBox(p, QRectF(0.5, 0.5, 63, 63), 14, g, QColor("#2E3440"), 1.0);
    p.setPen(QPen(QColor(255, 255, 255, 16), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 2.5, 59, 59), 12, 12);
    RoundBox(p, QRectF(8, 8, 48, 48), 8, QColor("#0D0F13"));
  });
  // A round LED for the mouse, mousepad and headset pictures (16 × 16): base and light.
  Save("dev/led", 16, 16, [](QPainter& p) {
    p.setPen(QPen(QColor("#0A0C10"), 1));
    p.setBrush(QColor("#2A2F3A"));
    p.drawEllipse(QPointF(8, 8), 5, 5);
  });
  // The LED's light: a disc the size of the LED with a faint halo, so an LED shown in black
  // reads as unlit rather than as a hole.
  Save("dev/led_light", 16, 16, [](QPainter& p) {
    // The halo fades from alpha 90 to 0 at radius 7.8. The opaque core of radius 4.6 sits inside
    // the radius-5 disc of dev/led.
    QRadialGradient g(QPointF(8, 8), 7.8);
    g.setColorAt(0, QColor(255, 255, 255, 90));
    g.setColorAt(0.6, QColor(255, 255, 255, 60));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(8, 8), 7.8, 7.8);
    p.setBrush(QColor(255, 255, 255, 255));
    p.drawEllipse(QPointF(8, 8), 4.6, 4.6);
  });
  // The mouse's palm logo (40 × 40): the mark as printed, and the white shape its light tints.
  const auto hexMark = [](QPainter& p, QColor c, bool filled) {
    QPainterPath hex;
    for (int i = 0; i < 6; ++i) {
      const double a = M_PI / 6 + i * M_PI / 3;
      const QPointF pt(20 + 13 * std::cos(a), 20 + 13 * std::sin(a));
      if (i == 0) hex.moveTo(pt); else hex.lineTo(pt);
    }
    hex.closeSubpath();
    p.setPen(Stroke(c, 2.2));
    p.setBrush(filled ? QBrush(QColor(c.red(), c.green(), c.blue(), 60)) : QBrush(Qt::NoBrush));
    p.drawPath(hex);
    QPainterPath mark;
    mark.moveTo(16, 26.5); mark.lineTo(16, 14); mark.lineTo(22, 14);
    mark.cubicTo(26.5, 14, 26.5, 21, 22, 21); mark.lineTo(18.5, 21);
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
  };
  Save("dev/logo_mark", 40, 40, [&](QPainter& p) { hexMark(p, QColor("#3A4150"), false); });
  Save("dev/logo_light", 40, 40, [&](QPainter& p) { hexMark(p, Qt::white, true); });
  // A hot spot for mouse buttons (32 × 32 frames: normal, hot, pushed, disabled; corner 8).
  Save("dev/spot", 128, 32, [](QPainter& p) {
    // The normal fill has zero alpha, so only a faint border shows. Hot and pushed raise the
    // accent tint to alpha 46 and 80.
    const QColor fills[4] = {QColor(31, 200, 255, 0), QColor(31, 200, 255, 46), QColor(31, 200, 255, 80), QColor(0, 0, 0, 0)};
    const QColor borders[4] = {QColor(255, 255, 255, 40), kAccent, kAccentHot, QColor(255, 255, 255, 20)};
    for (int i = 0; i < 4; ++i) RoundBox(p, QRectF(32 * i + 0.5, 0.5, 31, 31), 8, fills[i], borders[i], 1.2);
  });
  // Small numbered-button badge for the mouse picture (24 × 24 frames: normal, hot, pushed, disabled).
  Save("dev/badge", 96, 24, [](QPainter& p) {
    const QColor fills[4] = {QColor("#232833"), QColor("#1D3A4A"), QColor("#155E7A"), QColor("#1A1D23")};
    const QColor borders[4] = {kLineHi, kAccent, kAccentHot, kLine};
    // A radius of 11 on a 22 × 22 box makes each badge a circle.
    for (int i = 0; i < 4; ++i) RoundBox(p, QRectF(24 * i + 1, 1, 22, 22), 11, fills[i], borders[i], 1.3);
  });
}

void MousePicture() {
  // Top view of the mouse (220 × 300).
  Save("dev/mouse_body", 220, 300, [](QPainter& p) {
    // Four cubics mirror each other about x = 110, so the shell is left-right symmetric from y =
    // 16 to y = 286.
    QPainterPath shell;
    shell.moveTo(110, 16);
    shell.cubicTo(170, 16, 196, 60, 196, 130);
    shell.cubicTo(196, 220, 176, 286, 110, 286);
    shell.cubicTo(44, 286, 24, 220, 24, 130);
    shell.cubicTo(24, 60, 50, 16, 110, 16);
    QLinearGradient g(0, 0, 220, 300);
    g.setColorAt(0, QColor("#2A2F3A"));
    g.setColorAt(1, QColor("#15181E"));
    p.setPen(QPen(QColor("#3A4150"), 1.5));
    p.setBrush(g);
    p.drawPath(shell);
    // Button split and the wheel.
    p.setPen(QPen(QColor("#0C0E12"), 2));
    p.drawLine(QPointF(110, 18), QPointF(110, 118));
    QPainterPath split;
    split.moveTo(28, 118); split.cubicTo(70, 128, 150, 128, 192, 118);
    p.setBrush(Qt::NoBrush);
    p.drawPath(split);
    RoundBox(p, QRectF(101, 40, 18, 40), 9, QColor("#0E1014"), QColor("#3A4150"));
    // Six ribs 5.6 apart, from y = 46 to y = 74, inside the wheel box that spans y 40 to 80.
    for (int i = 0; i < 6; ++i) {
      p.setPen(QPen(QColor("#4A5263"), 1));
      p.drawLine(QPointF(105, 46 + i * 5.6), QPointF(115, 46 + i * 5.6));
    }
    // Palm logo plate.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 10));
    p.drawEllipse(QPointF(110, 208), 26, 26);
  });
  // Mouse pad with the charging spot (360 × 220).
  Save("dev/mousepad_body", 360, 220, [](QPainter& p) {
    QLinearGradient g(0, 0, 360, 220);
    g.setColorAt(0, QColor("#1E222A"));
    g.setColorAt(1, QColor("#14171C"));
    RoundBox(p, QRectF(6, 6, 348, 208), 18, g, QColor("#343A47"), 1.5);
    // A soft sheen across the cloth and the brand name printed in a corner.
    QLinearGradient sheen(0, 0, 360, 220);
    sheen.setColorAt(0, QColor(255, 255, 255, 10));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawRoundedRect(QRectF(8, 8, 344, 204), 16, 16);
    // The printed name is text with 3 units of letter spacing at low alpha, so its exact look
    // depends on the fonts available.
    QFont brand("Noto Sans");
    brand.setPixelSize(13);
    brand.setBold(true);
    brand.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(brand);
    p.setPen(QColor(255, 255, 255, 34));
    p.drawText(QRectF(26, 178, 200, 22), Qt::AlignLeft | Qt::AlignVCenter, "PELKA");
    RoundBox(p, QRectF(268, 22, 70, 70), 14, QColor("#171A20"), QColor("#2E3440"));
    p.setPen(Stroke(kDim, 1.6));
    p.setBrush(Qt::NoBrush);
    // The charging ring sits at the centre of its 70 × 70 plate: 268 + 35 = 303 and 22 + 35 = 57.
    p.drawEllipse(QPointF(303, 57), 18, 18);
    QPainterPath bolt;
    bolt.moveTo(306, 46); bolt.lineTo(298, 58); bolt.lineTo(305, 58); bolt.lineTo(300, 68);
    p.drawPath(bolt);
  });
  // Headset side view (300 × 240).
  Save("dev/headset_body", 300, 240, [](QPainter& p) {
    // The band is drawn twice along the same path: a 16-wide dark stroke, then a thin translucent
    // line as a highlight.
    QPen band(QColor("#2E3440"), 16, Qt::SolidLine, Qt::RoundCap);
    p.setPen(band);
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.moveTo(58, 150);
    arc.cubicTo(52, 30, 248, 30, 242, 150);
    p.drawPath(arc);
    p.setPen(QPen(QColor(255, 255, 255, 20), 2));
    p.drawPath(arc);
    for (int side = 0; side < 2; ++side) {
      // The ear cups are centred at x = 58 and x = 242, where the band's curve ends.
      const double cx = side ? 242 : 58;
      QLinearGradient g(cx - 40, 110, cx + 40, 220);
      g.setColorAt(0, QColor("#2A2F3A"));
      g.setColorAt(1, QColor("#15181E"));
      RoundBox(p, QRectF(cx - 40, 118, 80, 104), 36, g, QColor("#3A4150"), 1.5);
      RoundBox(p, QRectF(cx - 26, 136, 52, 68), 24, QColor("#101216"));
    }
    QPen mic(QColor("#2E3440"), 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(mic);
    QPainterPath boom;
    boom.moveTo(40, 200);
    boom.cubicTo(30, 236, 90, 238, 112, 226);
    p.drawPath(boom);
  });
}

}  // namespace

// The recoil panel's gun pictures: a strip wider than the panel that the user pans by dragging,
// with the gun's spray of 30 bullets drawn from left to right (a different drift per gun).
void GunPictures() {
  // Four strips, gun_0 to gun_3, each 1200 × 60, with a grid line every 40 and a centre line.
  // Bullet b sits at x = 20 + 39.5b, so the 30th lands at 1165.5.
  for (int gun = 0; gun < 4; ++gun) {
    Save(QString("shoot/gun_%1").arg(gun), 1200, 60, [gun](QPainter& p) {
      RoundBox(p, QRectF(0, 0, 1200, 60), 8, kCard);
      p.setPen(QPen(kLine, 1));
      for (int x = 40; x < 1200; x += 40) p.drawLine(QPointF(x, 8), QPointF(x, 52));
      p.drawLine(QPointF(8, 30), QPointF(1192, 30));
      QPointF last(20, 30);
      for (int b = 0; b < 30; ++b) {
        // For gun 0 and b = 0 the drift is sin(0.35) × 6 ≈ 2.06, so y ≈ 32.06. Gun 3 reaches an
        // amplitude of 15, keeping y between 15 and 45.
        const double drift = std::sin((b + 1) * (0.35 + 0.12 * gun)) * (6 + 3 * gun);
        const QPointF at(20 + b * 39.5, 30 + drift);
        p.setPen(QPen(QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 90), 1.5));
        // Each segment links the previous bullet to this one. The first runs from (20, 30) to the
        // first bullet at (20, 30 + drift).
        p.drawLine(last, at);
        p.setPen(Qt::NoPen);
        p.setBrush(b == 0 ? kWarn : kAccent);
        p.drawEllipse(at, 3.5, 3.5);
        last = at;
      }
    });
  }
}

int main(int argc, char** argv) {
  // The application object must exist before the drawing code runs. QFont and text drawing need a
  // QGuiApplication.
  QGuiApplication app(argc, argv);
  g_folder = argc > 1 ? argv[1] : ".";

  // Each call writes its pictures as soon as it runs, so an early failed write does not stop the
  // later groups.
  Controls();
  WindowPictures();
  PowerPictures();
  KeyboardPictures();
  MousePicture();
  GunPictures();

  CaptionButton("common/sys_min", GlyphMin);
  CaptionButton("common/sys_max", GlyphMax);
  CaptionButton("common/sys_restore", GlyphRestore);
  // Only the close button passes danger, which gives its hot and pushed frames the kDanger
  // background and white glyph.
  CaptionButton("common/sys_close", GlyphClose, true);
  CaptionButton("common/sys_set", GlyphGear);
  CaptionButton("common/sys_skin", GlyphSkin);
  CaptionButton("common/sys_game", GlyphGame);
  CaptionButton("common/sys_cloud", GlyphCloud);
  CaptionButton("common/sys_eye", GlyphEye);

  // Each TabCard call writes four files. The mousepad lambdas adapt DeviceMousepad's extra `soft`
  // flag to the two-argument glyph form TabCard takes.
  TabCard("kb_device", DeviceKeyboard);
  TabCard("ms_device", DeviceMouse);
  TabCard("hard_mp_device", [](QPainter& p, QColor c) { DeviceMousepad(p, c, false); });
  TabCard("soft_mp_device", [](QPainter& p, QColor c) { DeviceMousepad(p, c, true); });
  TabCard("hd_device", DeviceHeadset);
  TabCard("hub_device", DeviceHub);
  TabCard("unknow_device", DeviceUnknown);
  return 0;
}
