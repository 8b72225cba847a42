// One repaint of a keyboard picture: 170 key buttons (a nine-slice key cap, a tinted light
// picture and, in the captioned case, a short caption) over a 1000 x 640 background, through
// the Qt renderer into a QImage.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui/qt/qt_fonts.h"
#include "ui/qt/qt_image_cache.h"
#include "ui/qt/qt_loop.h"
#include "ui/qt/qt_render.h"

namespace {

constexpr int kWidth = 1000, kHeight = 640, kKeys = 170;

struct Key {
  ui::Rect rect;
  std::string caption;
};

struct Scene {
  ui::qt::FontTable fonts;
  ui::qt::ImageCache images;
  std::shared_ptr<ui::qt::QtImage> cap, light;
  std::vector<Key> keys;
  int font = 0;

  Scene() {
    QImage capImage(24, 24, QImage::Format_ARGB32_Premultiplied);
    capImage.fill(Qt::transparent);
    {
      QPainter p(&capImage);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QColor("#3A3F4C"));
      p.setBrush(QColor("#23262E"));
      p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 5, 5);
    }
    QImage lightImage(40, 40, QImage::Format_ARGB32_Premultiplied);
    lightImage.fill(Qt::transparent);
    {
      QPainter p(&lightImage);
      QRadialGradient g(QPointF(20, 20), 19);
      g.setColorAt(0, Qt::white);
      g.setColorAt(1, QColor(255, 255, 255, 0));
      p.setPen(Qt::NoPen);
      p.setBrush(g);
      p.drawRoundedRect(QRectF(1, 1, 38, 38), 9, 9);
    }
    cap = images.Put("/bench/cap.png", capImage);
    light = images.Put("/bench/light.png", lightImage);
    font = fonts.Create({"Noto Sans", 11, false});
    // Six rows of keys, 17 wide except where wider keys stretch the row, 170 in all.
    const char* names[] = {"Esc", "F1", "F2", "Q", "W", "E", "R", "T", "Shift", "Ctrl", "Alt", "Space", "Enter", "A", "S", "D", "F"};
    int made = 0;
    for (int row = 0; row < 6 && made < kKeys; ++row) {
      int x = 20;
      const int y = 40 + row * 96;
      const int count = row < 5 ? 29 : kKeys - made;
      const int width = (kWidth - 40) / count - 4;
      for (int i = 0; i < count && made < kKeys; ++i, ++made) {
        keys.push_back({{x, y, x + width, y + 88}, names[made % 17]});
        x += width + 4;
      }
    }
  }

  void Paint(QImage& target, int frame, bool captions) {
    QPainter painter(&target);
    ui::qt::QtRender render(painter, 96, fonts, images);
    render.FillRect({0, 0, kWidth, kHeight}, 0xFF15171C);
    for (size_t i = 0; i < keys.size(); ++i) {
      const Key& key = keys[i];
      ui::ImageDraw capDraw;
      capDraw.dest = key.rect;
      capDraw.corner = {6, 6, 6, 6};
      render.DrawImage(*cap, capDraw);
      ui::ImageDraw lightDraw;
      lightDraw.dest = {key.rect.left + 2, key.rect.top + 2, key.rect.right - 2, key.rect.bottom - 2};
      // Frame 0 keeps its colours; other frames give every key a colour never used before.
      const uint32_t seed = static_cast<uint32_t>(i * 2654435761u) ^ static_cast<uint32_t>(frame * 40503u);
      lightDraw.tint = {0xFF000000u | (seed & 0xFFFFFFu), 200, true};
      render.DrawImage(*light, lightDraw);
      if (captions) render.DrawText(key.rect, key.caption, font, 0xFFE6E8EE, ui::kTextCenter | ui::kTextVCenter | ui::kTextSingleLine);
    }
  }
};

Scene& SharedScene() {
  static Scene* scene = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::qt::EnsureApplication();
    return new Scene;
  }();
  return *scene;
}

// Colours that stay (the usual repaint: hover, a changed control).
void BM_RepaintStillColours(benchmark::State& state) {
  Scene& scene = SharedScene();
  QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  scene.Paint(target, 0, false);
  for (auto _ : state) {
    scene.Paint(target, 0, false);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_RepaintStillColours)->Unit(benchmark::kMillisecond);

// Every key changes colour every frame (a running lighting effect): each light is re-tinted.
void BM_RepaintChangingColours(benchmark::State& state) {
  Scene& scene = SharedScene();
  QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  int frame = 0;
  for (auto _ : state) {
    scene.Paint(target, ++frame, false);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_RepaintChangingColours)->Unit(benchmark::kMillisecond);

// Still colours with a caption on every key.
void BM_RepaintWithCaptions(benchmark::State& state) {
  Scene& scene = SharedScene();
  QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  scene.Paint(target, 0, true);
  for (auto _ : state) {
    scene.Paint(target, 0, true);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_RepaintWithCaptions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
