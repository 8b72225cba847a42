/*
 * Checks the Qt drawing pieces against exact pixels: the colour math of TintImage, and how
 * ImageCache loads, shares, prefetches and tints pictures and decides when to read @2x files.
 * QtRender is drawn into black targets to check nine-slice scaling with DPI, holes, tinting,
 * fading, clipping, borders, text and pie angles. ImageCache::Put injects pictures under made-up
 * paths so render tests need no files. A last test checks that HeadlessBackend switches from its
 * estimated text sizes to Qt's measurements once a QtOffscreenRenderer is plugged in.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "ui/headless/headless_backend.h"
#include "ui/qt/qt_fonts.h"
#include "ui/qt/qt_image_cache.h"
#include "ui/qt/qt_offscreen_renderer.h"
#include "ui/qt/qt_render.h"

namespace {

using ui::ImageDraw;
using ui::ImageTint;
using ui::qt::ImageCache;

QImage Filled(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor::fromRgba(colour));
  return image;
}

// Reads the stored 32-bit word of the scanline directly, with no format conversion, so it fits
// only 32-bit formats; x and y must lie inside the image.
QRgb PixelOf(const QImage& image, int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; }

TEST(TintTest, ColourAtBrightnessWithAlphaFromLuminance) {
  struct Case {
    QRgb source;      // straight ARGB
    ImageTint tint;
    QRgb expected;    // premultiplied
  };
  // Worked case: white at brightness 128 with colour FF8000 gives about 128,64,0, so the colour is
  // scaled by brightness/255; the source luminance and its own alpha set the output alpha. Half
  // grey gives alpha 128, and the premultiplied blue is 128.
  const Case cases[] = {
      {qRgba(255, 255, 255, 255), {0xFFFF8000u, 255, true}, qRgba(255, 128, 0, 255)},
      {qRgba(255, 255, 255, 255), {0xFFFF8000u, 128, true}, qRgba(128, 64, 0, 255)},
      {qRgba(255, 255, 255, 255), {0xFF00FF00u, 0, true}, qRgba(0, 0, 0, 255)},
      {qRgba(0, 0, 0, 255), {0xFF00FF00u, 255, true}, qRgba(0, 0, 0, 0)},               // dark fades out
      {qRgba(128, 128, 128, 255), {0xFF0000FFu, 255, true}, qRgba(0, 0, 128, 128)},    // half grey = half alpha
      {qRgba(255, 255, 255, 128), {0xFF0000FFu, 255, true}, qRgba(0, 0, 128, 128)},    // own alpha kept
      {qRgba(200, 100, 50, 255), {0xFF000000u, 255, false}, qRgba(200, 100, 50, 255)}, // off: as is
  };
  for (const Case& c : cases) {
    QImage source(1, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, c.source);
    const QImage out = ui::qt::TintImage(source, c.tint);
    ASSERT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb got = PixelOf(out, 0, 0);
    SCOPED_TRACE(testing::Message() << std::hex << c.source << " tint " << c.tint.color);
    // A tolerance of one per channel absorbs rounding in the premultiply.
    EXPECT_NEAR(qAlpha(got), qAlpha(c.expected), 1);
    EXPECT_NEAR(qRed(got), qRed(c.expected), 1);
    EXPECT_NEAR(qGreen(got), qGreen(c.expected), 1);
    EXPECT_NEAR(qBlue(got), qBlue(c.expected), 1);
  }
}

TEST(ImageCacheTest, LoadsOncePicksTheDoubleSizePictureAndRefusesBadFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string base = dir.path().toStdString() + "/";
  ASSERT_TRUE(Filled(4, 2, qRgba(255, 255, 255, 255)).save(dir.path() + "/light.png"));
  ASSERT_TRUE(Filled(8, 4, qRgba(255, 255, 255, 255)).save(dir.path() + "/light@2x.png"));
  ASSERT_TRUE(Filled(4, 2, qRgba(9, 9, 9, 255)).save(dir.path() + "/odd.png"));
  ASSERT_TRUE(Filled(5, 5, qRgba(9, 9, 9, 255)).save(dir.path() + "/odd@2x.png"));  // not 2x: ignored
  QFile junk(dir.path() + "/junk.png");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
  junk.close();

  ImageCache cache;
  auto light = cache.Load(base + "light.png");
  ASSERT_TRUE(light);
  EXPECT_EQ(light->Width(), 4);
  EXPECT_EQ(light->hiRes().size(), QSize(8, 4));
  // A second Load of the same path returns the very same shared object.
  EXPECT_EQ(cache.Load(base + "light.png"), light);  // shared, not reloaded
  // odd@2x is 5x5, not 8x4, so it is not taken as the double-size picture.
  EXPECT_TRUE(cache.Load(base + "odd.png")->hiRes().isNull());
  // The @2x picture is read when first asked for, not with the picture: one that went before
  // then is not drawn (96-DPI windows never ask, so never decode it).
  ASSERT_TRUE(Filled(4, 2, qRgba(1, 2, 3, 255)).save(dir.path() + "/lazy.png"));
  ASSERT_TRUE(Filled(8, 4, qRgba(1, 2, 3, 255)).save(dir.path() + "/lazy@2x.png"));
  auto lazy = cache.Load(base + "lazy.png");
  ASSERT_TRUE(QFile::remove(dir.path() + "/lazy@2x.png"));
  EXPECT_TRUE(lazy->hiRes().isNull());
  // Missing and undecodable files are refused, and so are a path with "..", an empty path and the
  // folder itself.
  for (const std::string& bad : {base + "missing.png", base + "junk.png", base + "sub/../light.png",
                                 std::string(), base}) {
    EXPECT_FALSE(cache.Load(bad)) << bad;
  }

  // A prefetched picture is the one Load gives; a bad path is not prefetched; Clear waits for
  // a decode still running.
  ASSERT_TRUE(Filled(6, 3, qRgba(4, 5, 6, 255)).save(dir.path() + "/early.png"));
  ImageCache early;
  early.Prefetch(base + "early.png");
  // A repeated prefetch and a ".." path must not disturb the entry that Load returns next.
  early.Prefetch(base + "early.png");
  early.Prefetch(base + "sub/../early.png");
  auto prefetched = early.Load(base + "early.png");
  ASSERT_TRUE(prefetched);
  EXPECT_EQ(PixelOf(prefetched->image(), 5, 2), qRgba(4, 5, 6, 255));
  EXPECT_EQ(early.Load(base + "early.png"), prefetched);
  early.Prefetch(base + "junk.png");
  EXPECT_FALSE(early.Load(base + "junk.png"));
  // Clear is called right after this prefetch, so a decode may still be in flight; afterwards
  // nothing may remain loaded.
  early.Prefetch(base + "light.png");
  early.Clear();
  EXPECT_EQ(early.LoadedCount(), 0u);

  // Crops the right half (2,0 to 4,2) of light's 4x2 picture; white at full brightness tinted
  // FF0000 becomes pure red.
  const QImage* red = cache.Tinted(*light, false, QRect(2, 0, 2, 2), {0xFFFF0000u, 255, true});
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->size(), QSize(2, 2));
  EXPECT_EQ(PixelOf(*red, 1, 1), qRgba(255, 0, 0, 255));
  // Same picture, rectangle and tint returns the same cached pointer; asking for the @2x picture
  // with an empty rectangle tints all 8x4, making a second entry.
  EXPECT_EQ(cache.Tinted(*light, false, QRect(2, 0, 2, 2), {0xFFFF0000u, 255, true}), red);
  EXPECT_EQ(cache.Tinted(*light, true, QRect(), {0xFFFF0000u, 255, true})->size(), QSize(8, 4));
  EXPECT_EQ(cache.TintedCount(), 2u);
}

// A 9x9 picture whose nine 3x3 regions each have their own colour.
QImage NineRegions(int unit = 1) {
  // Region colour: red is 40+80*column and green is 40+80*row, with blue fixed at 200; unit scales
  // each region, so NineRegions(2) is 18x18 with 6x6 regions.
  QImage image(9 * unit, 9 * unit, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(40 + 80 * (x / (3 * unit)), 40 + 80 * (y / (3 * unit)), 200));
  }
  return image;
}
QRgb Region(int col, int row) { return qRgb(40 + 80 * col, 40 + 80 * row, 200); }

class RenderTest : public ::testing::Test {
 protected:
  // Renders one picture drawing into a black target at the DPI.
  QImage Draw(const std::shared_ptr<ui::qt::QtImage>& picture, const ImageDraw& draw, int dpi, QSize size) {
    // A black background lets the checks tell drawn pixels from untouched ones.
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    QPainter painter(&target);
    ui::qt::QtRender render(painter, dpi, fonts_, images_);
    render.DrawImage(*picture, draw);
    return target;
  }
  ui::qt::FontTable fonts_;
  ImageCache images_;
};

TEST_F(RenderTest, NineSliceCornersScaleWithDpiAndTheMiddleStretches) {
  auto plain = images_.Put("/skin/nine.png", NineRegions());
  auto doubled = images_.Put("/skin/nine2.png", NineRegions(), NineRegions(2));
  struct Case {
    std::shared_ptr<ui::qt::QtImage> picture;
    int dpi;
    int corner;  // expected corner size on the target
  };
  // Corners of 3 picture pixels scale by dpi/96: 3 at 96 DPI and 4.5 rounded to 5 at 144. The
  // doubled picture at 192 gives 6, and at 144 it still gives 5.
  for (const Case& c : {Case{plain, 96, 3}, Case{plain, 144, 5}, Case{doubled, 192, 6}, Case{doubled, 144, 5}}) {
    ImageDraw draw;
    draw.dest = {0, 0, 40, 30};
    draw.corner = {3, 3, 3, 3};
    const QImage target = Draw(c.picture, draw, c.dpi, QSize(40, 30));
    SCOPED_TRACE(testing::Message() << "dpi " << c.dpi);
    const int k = c.corner;
    // k-2 must lie inside the corner and k+1 in the stretched middle; at 96 DPI, (41-k,31-k) is
    // (38,28), inside the bottom-right corner.
    EXPECT_EQ(target.pixel(0, 0), Region(0, 0));
    EXPECT_EQ(target.pixel(k - 2, k - 2), Region(0, 0));
    EXPECT_EQ(target.pixel(k + 1, k + 1), Region(1, 1));
    EXPECT_EQ(target.pixel(20, 15), Region(1, 1));
    EXPECT_EQ(target.pixel(20, 0), Region(1, 0));
    EXPECT_EQ(target.pixel(0, 15), Region(0, 1));
    EXPECT_EQ(target.pixel(39, 29), Region(2, 2));
    EXPECT_EQ(target.pixel(41 - k, 31 - k), Region(2, 2));
  }
}

TEST_F(RenderTest, HoleLeavesTheMiddleAndTinyTargetsShrinkCorners) {
  auto picture = images_.Put("/skin/nine.png", NineRegions());
  ImageDraw draw;
  draw.dest = {0, 0, 20, 20};
  draw.corner = {3, 3, 3, 3};
  draw.hole = true;
  // With hole set, the middle is not drawn, so the target stays black there.
  EXPECT_EQ(Draw(picture, draw, 96, QSize(20, 20)).pixel(10, 10), qRgb(0, 0, 0));
  draw.hole = false;
  // A 4x4 target cannot fit two 3-pixel corners, so they shrink; the test expects (3,0) to come
  // from the top-right corner.
  draw.dest = {0, 0, 4, 4};
  const QImage tiny = Draw(picture, draw, 96, QSize(4, 4));
  EXPECT_EQ(tiny.pixel(0, 0), Region(0, 0));
  EXPECT_EQ(tiny.pixel(3, 3), Region(2, 2));
  EXPECT_EQ(tiny.pixel(3, 0), Region(2, 0));
}

TEST_F(RenderTest, TintedSourceFadeAndSharpDoubleResolution) {
  // Left half white light, right half black.
  QImage light(4, 2, QImage::Format_ARGB32_Premultiplied);
  light.fill(Qt::black);
  for (int y = 0; y < 2; ++y) light.setPixel(0, y, qRgb(255, 255, 255)), light.setPixel(1, y, qRgb(255, 255, 255));
  auto picture = images_.Put("/skin/light.png", light);
  ImageDraw draw;
  draw.dest = {2, 2, 6, 6};
  // The source rectangle takes only the white left half.
  draw.source = {0, 0, 2, 2};
  draw.tint = {0xFF20C0FFu, 255, true};
  QImage lit = Draw(picture, draw, 96, QSize(8, 8));
  EXPECT_EQ(lit.pixel(3, 3), qRgb(0x20, 0xC0, 0xFF));
  EXPECT_EQ(lit.pixel(1, 1), qRgb(0, 0, 0));  // outside dest untouched
  draw.tint.brightness = 0;
  EXPECT_EQ(Draw(picture, draw, 96, QSize(8, 8)).pixel(3, 3), qRgb(0, 0, 0));
  draw.tint = {};
  draw.fade = 128;
  // Fade 128 over black leaves white at about half strength.
  EXPECT_NEAR(qRed(Draw(picture, draw, 96, QSize(8, 8)).pixel(3, 3)), 128, 2);

  // At 192 DPI a @2x picture gives one picture pixel per device pixel: no blur at the edge.
  QImage fine(8, 8, QImage::Format_ARGB32_Premultiplied);
  fine.fill(Qt::white);
  // A one-pixel red column at x=3; white neighbours at 2 and 4 show that no filtering smeared it.
  for (int y = 0; y < 8; ++y) fine.setPixel(3, y, qRgb(255, 0, 0));
  auto sharp = images_.Put("/skin/sharp.png", Filled(4, 4, qRgba(255, 255, 255, 255)), fine);
  ImageDraw crisp;
  crisp.dest = {0, 0, 8, 8};
  const QImage at192 = Draw(sharp, crisp, 192, QSize(8, 8));
  EXPECT_EQ(at192.pixel(3, 4), qRgb(255, 0, 0));
  EXPECT_EQ(at192.pixel(2, 4), qRgb(255, 255, 255));
  EXPECT_EQ(at192.pixel(4, 4), qRgb(255, 255, 255));
}

TEST_F(RenderTest, ShapesAndTextLandInTheirRectangles) {
  QImage target(60, 30, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::black);
  {
    QPainter painter(&target);
    ui::qt::QtRender render(painter, 96, fonts_, images_);
    render.FillRect({0, 0, 10, 10}, 0xFF102030);
    render.DrawBorder({20, 0, 30, 10}, 1, 0xFFFF0000);
    render.PushClip({0, 15, 30, 30});
    // The clip {0,15,30,30} keeps only x below 30 and y from 15 on, so (5,20) turns green and
    // (5,12) stays black.
    render.FillRect({0, 10, 60, 30}, 0xFF00FF00);  // clipped to the left half of the bottom
    render.PopClip();
    const int font = fonts_.Create({"Noto Sans", 12, true});
    render.DrawText({32, 0, 60, 30}, "Wg", font, 0xFFFFFFFF, ui::kTextCenter | ui::kTextVCenter | ui::kTextSingleLine);
    const ui::Size size = render.MeasureText("Wg", font, ui::kTextSingleLine, 0);
    EXPECT_GT(size.cx, 10);
    EXPECT_GE(size.cy, 12);
  }
  EXPECT_EQ(target.pixel(5, 5), qRgb(0x10, 0x20, 0x30));
  // The border is one pixel on each edge, so x=20 and x=29 are red while the inside at (25,5)
  // stays black.
  EXPECT_EQ(target.pixel(20, 5), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(29, 9), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(25, 5), qRgb(0, 0, 0));
  EXPECT_EQ(target.pixel(5, 20), qRgb(0, 255, 0));
  EXPECT_EQ(target.pixel(5, 12), qRgb(0, 0, 0));
  int lit = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 32; x < 60; ++x) lit += qRed(target.pixel(x, y)) > 128;
  }
  EXPECT_GT(lit, 20);  // the text was drawn there
  // Column 31 sits just left of the text rectangle; centred text must not spill into it.
  for (int y = 0; y < 30; ++y) EXPECT_EQ(target.pixel(31, y) & 0xFFFFFF, 0u);
}

// Pies count clockwise from the positive x axis (y grows downwards): the progress ring fills from
// the bottom towards the left.
TEST_F(RenderTest, PiesSweepClockwiseFromTheirStartAngle) {
  struct Case {
    int start;
    int sweep;
    bool topLeft, topRight, bottomLeft, bottomRight;
  };
  const Case cases[] = {
      {90, 90, false, false, true, false},
      {90, 180, true, false, true, false},
      {0, 90, false, false, false, true},
      {90, 0, false, false, false, false},
      {0, 360, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "+" << c.sweep);
    QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    {
      QPainter painter(&target);
      ui::qt::QtRender render(painter, 96, fonts_, images_);
      render.FillPie({0, 0, 40, 40}, c.start, c.sweep, 0xFFFF0000);
    }
    // Each probe sits about 11 pixels from the centre (20,20), inside the radius of 20, one per
    // quadrant.
    auto red = [&target](int x, int y) { return target.pixel(x, y) == qRgb(255, 0, 0); };
    EXPECT_EQ(red(12, 12), c.topLeft);
    EXPECT_EQ(red(28, 12), c.topRight);
    EXPECT_EQ(red(12, 28), c.bottomLeft);
    EXPECT_EQ(red(28, 28), c.bottomRight);
  }
}

}  // namespace

namespace {

// The headless backend estimates text sizes until the Qt renderer is plugged in; then it measures
// as the renderer draws.
TEST(HeadlessMeasureTest, UsesQtMetricsOnceTheRendererIsSet) {
  ui::headless::HeadlessBackend backend;
  ui::FontSpec spec;
  spec.sizePx = 20;
  const int font = backend.CreateFont(spec);
  const uint32_t flags = ui::kTextSingleLine;
  // Without a renderer, "iiii" and "WWWW" both estimate 40x20, so the estimate ignores glyph
  // shapes.
  EXPECT_EQ(backend.MeasureText(font, "iiii", flags, 0), (ui::Size{40, 20}));
  EXPECT_EQ(backend.MeasureText(font, "WWWW", flags, 0), (ui::Size{40, 20}));

  ui::qt::QtOffscreenRenderer renderer(backend);
  backend.SetRenderer(&renderer);
  ui::qt::FontTable fonts;
  const int qtFont = fonts.Create(spec);
  for (const char* text : {"iiii", "WWWW", "Profile 1"}) {
    SCOPED_TRACE(text);
    // A separate FontTable built from the same spec serves as the reference, so the backend must
    // give exactly Qt's measurement.
    EXPECT_EQ(backend.MeasureText(font, text, flags, 0),
              ui::qt::MeasureTextWith(fonts, text, qtFont, flags, 0));
  }
  EXPECT_LT(backend.MeasureText(font, "iiii", flags, 0).cx,
            backend.MeasureText(font, "WWWW", flags, 0).cx);
  // The renderer was declared after the backend, so it is destroyed first; unplugging it here
  // leaves the backend no pointer to it.
  backend.SetRenderer(nullptr);
}

}  // namespace
