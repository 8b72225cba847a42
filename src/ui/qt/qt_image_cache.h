// Images for the Qt renderer: picture files loaded once per path and shared, tinted copies of
// light pictures (cached), and the nine-slice ("corner") drawing of a source rectangle.
//
// A picture "name.png" may have a sibling "name@2x.png" drawn at twice the resolution: windows
// above 96 DPI draw from it (source rectangles and corners stay in the 1x picture's units), so
// pictures stay crisp at 144 DPI and above. The sibling is read only when such a window first
// draws the picture: a 96-DPI window never decodes it.
#pragma once

#include <QImage>
#include <QMargins>
#include <QRect>

#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ui/render.h"

class QPainter;

namespace ui::qt {

// The tint of a light picture, as ImageTint describes it. For each pixel (straight colour r, g,
// b, alpha a; luminance L = (77 r + 150 g + 29 b) / 256):
//     out.a = a * L / 255
//     out.c = tint.c * brightness / 255        for c in red, green, blue
// so a white shape shows exactly the tint colour at that brightness, dark parts fade out, and
// the picture's own alpha is kept as a multiplier. On premultiplied pixels out.a is simply the
// luminance of the premultiplied colour. When `on` is clear the picture is unchanged.
QImage TintImage(const QImage& source, const ImageTint& tint);

// Draws `source` (a rectangle of `image`) into `dest` as a nine-slice: the corner insets (in
// `image` pixels) keep their size times cornerScale, the edges stretch along one axis and the
// middle along both (left out with `hole`). No corners: one stretched draw. Target cut lines
// are whole device pixels so pieces never leave seams; small targets shrink the corners.
void DrawNineSlice(QPainter& painter, const QImage& image, const QRect& source,
                   const QRectF& dest, const QMargins& corner, double cornerScale,
                   bool hole = false);

// A loaded picture (IImage of the Qt backend).
class QtImage : public IImage {
 public:
  // hiResFile: where the @2x picture is read from at the first hiRes() call (empty: none).
  QtImage(std::string path, QImage image, std::string hiResFile, uint64_t serial)
      : path_(std::move(path)), image_(std::move(image)), hiResFile_(std::move(hiResFile)),
        serial_(serial) {}
  // A picture whose @2x picture is already made.
  QtImage(std::string path, QImage image, QImage hiRes, uint64_t serial)
      : path_(std::move(path)), image_(std::move(image)), hiRes_(std::move(hiRes)),
        hiResRead_(true), serial_(serial) {}
  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  const std::string& Path() const override { return path_; }

  const QImage& image() const { return image_; }
  // The @2x picture (read at the first call), or a null image. Window thread.
  const QImage& hiRes() const;
  // Unique per load; keys the tint cache.
  uint64_t serial() const { return serial_; }

 private:
  std::string path_;
  QImage image_;
  std::string hiResFile_;
  mutable QImage hiRes_;
  mutable bool hiResRead_ = false;
  uint64_t serial_;
};

class ImageCache {
 public:
  // Files larger than this, or pictures with more pixels than kMaxPixels, are not loaded.
  static constexpr qint64 kMaxFileBytes = 16 << 20;
  static constexpr qint64 kMaxPixels = 4096 * 4096;
  // Tinted copies kept before the least recently used ones are dropped.
  static constexpr size_t kMaxTinted = 2048;

  // The picture at the path (premultiplied ARGB), shared; nullptr when the path has a ".."
  // part, is not a plain file, is too large or is not a picture. Failures are remembered.
  std::shared_ptr<QtImage> Load(const std::string& path);
  // Decodes the picture on a thread of its own; the next Load of the path takes it from there.
  // Nothing happens for a path already loaded, pending or unsafe.
  void Prefetch(const std::string& path);
  // Registers a picture made in memory under a path (generated pictures, tests).
  std::shared_ptr<QtImage> Put(const std::string& path, const QImage& image, const QImage& hiRes = {});

  // The tinted copy of a rectangle (whole picture when empty) of the picture, or of its @2x
  // picture when hiRes (the rectangle then in @2x pixels). Cached.
  const QImage* Tinted(const QtImage& image, bool hiRes, const QRect& source, const ImageTint& tint);

  // A drawing of a picture at one destination size (stretched, nine-sliced, tinted), kept so
  // the next paint of the same drawing is one unscaled copy. `make` renders it on a miss.
  struct ScaledKey {
    uint64_t serial;
    bool hiRes;
    int sx, sy, sw, sh;       // source rectangle
    int dw, dh;               // destination size
    int cl, ct, cr, cb;       // corner insets
    int cornerScale1000;      // corner scale x 1000
    bool hole;
    uint32_t tintColor;       // 0xFF000000 for no tint
    uint8_t brightness;
    uint32_t mask;
    bool operator==(const ScaledKey&) const = default;
  };
  // Drawings up to this many pixels are kept; bigger ones are drawn directly each time.
  static constexpr qint64 kMaxScaledPixels = 320 * 320;
  // Total pixels of kept drawings before the least recently used ones are dropped.
  static constexpr qint64 kMaxScaledTotalPixels = 2 << 20;
  const QImage& Scaled(const ScaledKey& key, const std::function<QImage()>& make);
  size_t ScaledCount() const { return scaled_.size(); }

  void Clear();
  size_t LoadedCount() const { return images_.size(); }
  size_t TintedCount() const { return tinted_.size(); }

  // False for paths with a ".." part or a NUL.
  static bool IsSafePath(std::string_view path);
  // Reads one picture file within the limits; a null image on any failure.
  static QImage ReadPicture(const std::string& path);

 private:
  struct TintKey {
    uint64_t serial;
    bool hiRes;
    int x, y, w, h;
    uint32_t color;
    uint8_t brightness;
    bool operator==(const TintKey&) const = default;
  };
  struct TintKeyHash {
    size_t operator()(const TintKey& key) const;
  };
  struct TintEntry {
    QImage image;
    std::list<TintKey>::iterator lru;
  };

  struct ScaledKeyHash {
    size_t operator()(const ScaledKey& key) const;
  };
  struct ScaledEntry {
    QImage image;
    std::list<ScaledKey>::iterator lru;
  };

  std::unordered_map<std::string, std::shared_ptr<QtImage>> images_;  // null: failed load
  // Prefetched pictures still owned by their decoding thread (a future's end waits for it).
  std::unordered_map<std::string, std::future<QImage>> pending_;
  std::unordered_map<ScaledKey, ScaledEntry, ScaledKeyHash> scaled_;
  std::list<ScaledKey> scaledLru_;  // most recent first
  qint64 scaledPixels_ = 0;
  std::unordered_map<TintKey, TintEntry, TintKeyHash> tinted_;
  std::list<TintKey> lru_;  // most recent first
  uint64_t nextSerial_ = 1;
};

}  // namespace ui::qt
