// Draws the gallery skin's pictures as crisp vector shapes, each at 1x ("name.png") and 2x
// ("name@2x.png", used by windows above 96 DPI). Build and run from this folder:
//   g++ -std=c++20 -fPIC draw_images.cpp -o /tmp/draw_images $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/draw_images .
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

QString g_folder;

const QColor kAccent("#4C8DFF"), kAccentHot("#6AA1FF"), kAccentDown("#3A74DB");
const QColor kField("#14161B"), kFieldBorder("#323744"), kFieldHot("#4A5162");
const QColor kGhostHot("#272B35"), kGhostDown("#1E2129"), kGhostBorder("#3A3F4C");
const QColor kDisabled("#262931"), kDisabledBorder("#2E323B");
const QColor kTrack("#2A2E38"), kText("#E6E8EE"), kMuted("#8A90A0");

// Draws `paint` on a w × h canvas (1x units) at both scales.
void Save(const char* name, int w, int h, const std::function<void(QPainter&)>& paint) {
  for (int scale : {1, 2}) {
    QImage image(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    paint(p);
    p.end();
    const QString file = g_folder + "/" + name + (scale == 2 ? "@2x.png" : ".png");
    if (!image.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  }
}

void RoundBox(QPainter& p, QRectF r, double radius, QColor fill, QColor border = Qt::transparent) {
  p.setPen(border.alpha() ? QPen(border, 1) : QPen(Qt::NoPen));
  p.setBrush(fill.alpha() ? QBrush(fill) : QBrush(Qt::NoBrush));
  if (border.alpha()) r.adjust(0.5, 0.5, -0.5, -0.5);
  p.drawRoundedRect(r, radius, radius);
}

// Four 32 × 32 frames side by side: normal, hot, pushed, disabled (corner 8).
void ButtonSprite(const char* name, QColor n, QColor h, QColor d, QColor nb, QColor hb, QColor db) {
  Save(name, 128, 32, [&](QPainter& p) {
    RoundBox(p, QRectF(0, 0, 32, 32), 6, n, nb);
    RoundBox(p, QRectF(32, 0, 32, 32), 6, h, hb);
    RoundBox(p, QRectF(64, 0, 32, 32), 6, d, db);
    RoundBox(p, QRectF(96, 0, 32, 32), 6, kDisabled, kDisabledBorder);
  });
}

void Check(QPainter& p, QPointF origin) {
  QPainterPath tick;
  tick.moveTo(origin + QPointF(4.5, 9.5));
  tick.lineTo(origin + QPointF(7.8, 12.8));
  tick.lineTo(origin + QPointF(13.5, 5.8));
  p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  g_folder = argc > 1 ? argv[1] : ".";

  ButtonSprite("button_primary", kAccent, kAccentHot, kAccentDown, Qt::transparent, Qt::transparent, Qt::transparent);
  ButtonSprite("button_ghost", Qt::transparent, kGhostHot, kGhostDown, kGhostBorder, kFieldHot, kGhostBorder);

  // Fields (edit, combo, list): normal, hot, focused, disabled.
  Save("field", 128, 32, [](QPainter& p) {
    RoundBox(p, QRectF(0, 0, 32, 32), 6, kField, kFieldBorder);
    RoundBox(p, QRectF(32, 0, 32, 32), 6, kField, kFieldHot);
    RoundBox(p, QRectF(64, 0, 32, 32), 6, kField, kAccent);
    RoundBox(p, QRectF(96, 0, 32, 32), 6, kDisabled, kDisabledBorder);
  });
  // Card background.
  Save("card", 32, 32, [](QPainter& p) { RoundBox(p, QRectF(0, 0, 32, 32), 10, QColor("#1E2128"), QColor("#2A2E37")); });

  // Check box: off, off hot, on, on hot (18 × 18 each).
  Save("checkbox", 72, 18, [](QPainter& p) {
    RoundBox(p, QRectF(1, 1, 16, 16), 4, kField, kFieldBorder.lighter(130));
    RoundBox(p, QRectF(19, 1, 16, 16), 4, kField, kAccentHot);
    RoundBox(p, QRectF(37, 1, 16, 16), 4, kAccent);
    Check(p, QPointF(36, 0));
    RoundBox(p, QRectF(55, 1, 16, 16), 4, kAccentHot);
    Check(p, QPointF(54, 0));
  });
  // Radio: off, off hot, on, on hot.
  Save("radio", 72, 18, [](QPainter& p) {
    for (int i = 0; i < 4; ++i) {
      const QPointF c(9 + 18 * i, 9);
      const bool on = i >= 2, hot = i % 2 == 1;
      p.setPen(QPen(on ? (hot ? kAccentHot : kAccent) : (hot ? kAccentHot : kFieldBorder.lighter(130)), 1.2));
      p.setBrush(kField);
      p.drawEllipse(c, 7.4, 7.4);
      if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(hot ? kAccentHot : kAccent);
        p.drawEllipse(c, 4, 4);
      }
    }
  });

  // Slider and progress: track, fill (16 × 6, corner 3), thumb normal / hot (18 × 18).
  Save("track", 16, 6, [](QPainter& p) { RoundBox(p, QRectF(0, 0, 16, 6), 3, kTrack); });
  Save("track_fill", 16, 6, [](QPainter& p) {
    QLinearGradient g(0, 0, 16, 0);
    g.setColorAt(0, QColor("#3C7BF0"));
    g.setColorAt(1, kAccentHot);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, 16, 6), 3, 3);
  });
  Save("thumb", 36, 18, [](QPainter& p) {
    for (int i = 0; i < 2; ++i) {
      const QPointF c(9 + 18 * i, 9);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, 70));
      p.drawEllipse(c + QPointF(0, 0.8), 8, 8);
      p.setBrush(i ? QColor("#FFFFFF") : QColor("#F1F3F7"));
      p.setPen(QPen(i ? kAccentHot : kAccent, 2));
      p.drawEllipse(c, 6.8, 6.8);
    }
  });

  // Combo arrow (12 × 12), normal and hot.
  Save("chevron", 24, 12, [](QPainter& p) {
    for (int i = 0; i < 2; ++i) {
      QPainterPath v;
      v.moveTo(2.5 + 12 * i, 4.5);
      v.lineTo(6 + 12 * i, 8);
      v.lineTo(9.5 + 12 * i, 4.5);
      p.setPen(QPen(i ? kText : kMuted, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(v);
    }
  });

  // Logo (28 × 28): an accent tile with three level bars.
  Save("logo", 28, 28, [](QPainter& p) {
    QLinearGradient g(0, 0, 28, 28);
    g.setColorAt(0, QColor("#5B9BFF"));
    g.setColorAt(1, QColor("#7B5CFF"));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, 28, 28), 7, 7);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(7, 14, 3, 7), 1.5, 1.5);
    p.drawRoundedRect(QRectF(12.5, 10, 3, 11), 1.5, 1.5);
    p.drawRoundedRect(QRectF(18, 7, 3, 14), 1.5, 1.5);
  });

  // Navigation icons (16 × 16, muted and light): controls, lighting, about.
  Save("nav_icons", 96, 16, [](QPainter& p) {
    for (int light = 0; light < 2; ++light) {
      const QColor c = light ? kText : kMuted;
      const double x = light * 48;
      p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      // Sliders glyph.
      p.drawLine(QPointF(x + 2, 4.5), QPointF(x + 14, 4.5));
      p.drawLine(QPointF(x + 2, 11.5), QPointF(x + 14, 11.5));
      p.setBrush(light ? kText : kMuted);
      p.drawEllipse(QPointF(x + 6, 4.5), 1.8, 1.8);
      p.drawEllipse(QPointF(x + 10.5, 11.5), 1.8, 1.8);
      // Bulb glyph.
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(x + 24, 6.8), 4.6, 4.6);
      p.drawLine(QPointF(x + 22, 13.5), QPointF(x + 26, 13.5));
      // Info glyph.
      p.drawEllipse(QPointF(x + 40, 8), 6, 6);
      p.drawLine(QPointF(x + 40, 7.5), QPointF(x + 40, 11));
      p.drawPoint(QPointF(x + 40, 5));
    }
  });

  // A key light for the tinted-light demo: a soft white rounded glow (40 × 40).
  Save("key_light", 40, 40, [](QPainter& p) {
    QRadialGradient g(QPointF(20, 20), 19);
    g.setColorAt(0, QColor(255, 255, 255, 255));
    g.setColorAt(0.55, QColor(255, 255, 255, 200));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 38, 38), 9, 9);
  });
  return 0;
}
