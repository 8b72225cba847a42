/*
 * Loads, tints, slices and caches pictures for the Qt painter. Load reads a file once per path, or
 * takes the result of a Prefetch running on another thread. It checks the path and size limits and
 * wraps the picture in a QtImage with a serial number and an optional "@2x" sibling that is read
 * lazily. Tinted and Scaled keep derived images keyed by that serial and the drawing parameters,
 * each bounded by an LRU list. Clear drops every cache, including pending prefetches.
 */
#include "ui/qt/qt_image_cache.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace ui::qt {

// Returns a premultiplied copy. With the tint on, each pixel's luminance becomes its alpha and the
// colour becomes the tint scaled by that alpha, turning the picture into a one-colour mask. An
// opaque white pixel gives a = (256*255)>>8 = 255, which keeps the full tint colour.
QImage TintImage(const QImage& source, const ImageTint& tint) {
  QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (!tint.on || out.isNull()) return out;
  // Tint colour at the brightness, in 1/255 steps.
  const uint32_t r = (((tint.color >> 16) & 0xFF) * tint.brightness + 127) / 255;
  // For example, a channel of 200 at brightness 128 gives (25600+127)/255 = 100.
  const uint32_t g = (((tint.color >> 8) & 0xFF) * tint.brightness + 127) / 255;
  const uint32_t b = ((tint.color & 0xFF) * tint.brightness + 127) / 255;
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const uint32_t p = row[x];
      // Luminance of the premultiplied colour = straight luminance * alpha / 255.
      const uint32_t a = (77 * ((p >> 16) & 0xFF) + 150 * ((p >> 8) & 0xFF) + 29 * (p & 0xFF)) >> 8;
      row[x] = (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) | ((b * a + 127) / 255);
    }
  }
  return out;
}

void DrawNineSlice(QPainter& painter, const QImage& image, const QRect& sourceIn, const QRectF& dest,
                   const QMargins& corner, double cornerScale, bool hole) {
  // A null image or empty target draws nothing; an empty source rect means the whole image.
  if (image.isNull() || dest.isEmpty()) return;
  const QRect source = sourceIn.isEmpty() ? image.rect() : sourceIn.intersected(image.rect());
  if (source.isEmpty()) return;
  if (corner.isNull()) {
    painter.drawImage(dest, image, source);
    return;
  }
  // Source cut lines, clamped so the corners never overlap.
  const int sl = std::clamp(corner.left(), 0, source.width());
  const int sr = std::clamp(corner.right(), 0, source.width() - sl);
  const int st = std::clamp(corner.top(), 0, source.height());
  const int sb = std::clamp(corner.bottom(), 0, source.height() - st);
  const int sx[4] = {source.left(), source.left() + sl, source.left() + source.width() - sr,
                     source.left() + source.width()};
  const int sy[4] = {source.top(), source.top() + st, source.top() + source.height() - sb,
                     source.top() + source.height()};
  // Target cut lines in whole device pixels; corners shrink together when the target is small.
  const double left = std::round(dest.left()), top = std::round(dest.top());
  const double right = std::round(dest.left() + dest.width());
  const double bottom = std::round(dest.top() + dest.height());
  double dl = std::round(sl * cornerScale), dr = std::round(sr * cornerScale);
  double dt = std::round(st * cornerScale), db = std::round(sb * cornerScale);
  const double w = right - left, h = bottom - top;
  // With dl = dr = 20 and a target 30 wide, dl = floor(20*30/40) = 15 and dr = 15, so the corners
  // meet with no middle column.
  if (dl + dr > w) {
    dl = std::floor(dl * w / (dl + dr));
    dr = w - dl;
  }
  if (dt + db > h) {
    dt = std::floor(dt * h / (dt + db));
    db = h - dt;
  }
  const double dx[4] = {left, left + dl, right - dr, right};
  const double dy[4] = {top, top + dt, bottom - db, bottom};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // The hole flag leaves out the centre cell, so only the frame around it is drawn.
      if (hole && row == 1 && col == 1) continue;
      const QRect s(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
      const QRectF d(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
      if (s.isEmpty() || d.width() <= 0 || d.height() <= 0) continue;
      painter.drawImage(d, image, s);
    }
  }
}

const QImage& QtImage::hiRes() const {
  // The flag is set before reading, so a missing or wrongly sized sibling is looked for only once.
  if (!hiResRead_) {
    hiResRead_ = true;
    if (!hiResFile_.empty()) {
      hiRes_ = ImageCache::ReadPicture(hiResFile_);
      // Only a picture of exactly twice the size can stand in for this one.
      if (hiRes_.size() != image_.size() * 2) hiRes_ = QImage();
    }
  }
  return hiRes_;
}

size_t ImageCache::TintKeyHash::operator()(const TintKey& key) const {
  // The hiRes flag takes the low bit next to the serial. Each coordinate pair is packed into one
  // 64-bit value before mixing.
  size_t h = std::hash<uint64_t>()(key.serial * 2 + key.hiRes);
  auto mix = [&h](uint64_t v) { h ^= std::hash<uint64_t>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix((uint64_t(uint32_t(key.x)) << 32) | uint32_t(key.y));
  mix((uint64_t(uint32_t(key.w)) << 32) | uint32_t(key.h));
  mix((uint64_t(key.color) << 8) | key.brightness);
  return h;
}

bool ImageCache::IsSafePath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

QImage ImageCache::ReadPicture(const std::string& path) {
  const QString file = QString::fromStdString(path);
  QFileInfo info(file);
  // Files over kMaxFileBytes, or whose header reports more than kMaxPixels, are refused before
  // decoding. The decoded size is checked again for readers that report no size in advance.
  if (!info.isFile() || info.size() > kMaxFileBytes) return {};
  QImageReader reader(file);
  const QSize size = reader.size();
  if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) return {};
  QImage image = reader.read();
  if (image.isNull() || qint64(image.width()) * image.height() > kMaxPixels) return {};
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::shared_ptr<QtImage> ImageCache::Load(const std::string& path) {
  auto it = images_.find(path);
  if (it != images_.end()) return it->second;
  std::shared_ptr<QtImage> loaded;
  if (IsSafePath(path)) {
    QImage image;
    auto prefetched = pending_.find(path);
    if (prefetched != pending_.end()) {
      // get() blocks until the prefetch thread has finished reading.
      image = prefetched->second.get();
      pending_.erase(prefetched);
    } else {
      image = ReadPicture(path);
    }
    if (!image.isNull()) {
      std::string hiResFile;
      const size_t dot = path.find_last_of('.');
      const size_t slash = path.find_last_of('/');
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        hiResFile = path.substr(0, dot) + "@2x" + path.substr(dot);
      }
      loaded = std::make_shared<QtImage>(path, std::move(image), std::move(hiResFile), nextSerial_++);
    }
  }
  // A failed load is cached as nullptr as well, so the path is not read again until Clear.
  images_.emplace(path, loaded);
  return loaded;
}

void ImageCache::Prefetch(const std::string& path) {
  // Paths already loaded or already being prefetched are ignored.
  if (!IsSafePath(path) || images_.count(path) != 0 || pending_.count(path) != 0) return;
  pending_.emplace(path, std::async(std::launch::async, [path] { return ReadPicture(path); }));
}

std::shared_ptr<QtImage> ImageCache::Put(const std::string& path, const QImage& image, const QImage& hiRes) {
  auto made = std::make_shared<QtImage>(path, image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                        hiRes.isNull() ? QImage() : hiRes.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                        nextSerial_++);
  // Replaces any entry for the path with a new serial, so tinted and scaled images of the old
  // picture are never matched again.
  images_[path] = made;
  return made;
}

const QImage* ImageCache::Tinted(const QtImage& picture, bool hiRes, const QRect& source, const ImageTint& tint) {
  const QImage& image = hiRes && !picture.hiRes().isNull() ? picture.hiRes() : picture.image();
  const QRect area = source.isEmpty() ? image.rect() : source.intersected(image.rect());
  if (area.isEmpty()) return nullptr;
  // Every unlit tint is the same picture.
  TintKey key{picture.serial(), hiRes, area.x(), area.y(), area.width(), area.height(),
              tint.on ? (tint.color & 0xFFFFFFu) : 0xFF000000u, tint.on ? tint.brightness : uint8_t(0)};
  auto it = tinted_.find(key);
  if (it != tinted_.end()) {
    // splice moves the key to the front without invalidating the iterators stored in entries.
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return &it->second.image;
  }
  // The least recently used entry is evicted first, keeping at most kMaxTinted images.
  if (tinted_.size() >= kMaxTinted) {
    tinted_.erase(lru_.back());
    lru_.pop_back();
  }
  lru_.push_front(key);
  TintEntry entry{TintImage(image.copy(area), tint), lru_.begin()};
  // The pointer stays valid until a later call evicts this entry or Clear runs.
  return &tinted_.emplace(key, std::move(entry)).first->second.image;
}

size_t ImageCache::ScaledKeyHash::operator()(const ScaledKey& k) const {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  mix(k.serial * 2 + k.hiRes);
  mix((uint64_t(uint32_t(k.sx)) << 32) | uint32_t(k.sy));
  mix((uint64_t(uint32_t(k.sw)) << 32) | uint32_t(k.sh));
  mix((uint64_t(uint32_t(k.dw)) << 32) | uint32_t(k.dh));
  mix((uint64_t(uint32_t(k.cl)) << 32) | uint32_t(k.ct));
  mix((uint64_t(uint32_t(k.cr)) << 32) | uint32_t(k.cb));
  // The corner scale is keyed in thousandths, with the hole flag in the low bit.
  mix((uint64_t(uint32_t(k.cornerScale1000)) << 1) | k.hole);
  mix((uint64_t(k.tintColor) << 8) | k.brightness);
  mix(k.mask);
  return static_cast<size_t>(h);
}

const QImage& ImageCache::Scaled(const ScaledKey& key, const std::function<QImage()>& make) {
  auto it = scaled_.find(key);
  if (it != scaled_.end()) {
    scaledLru_.splice(scaledLru_.begin(), scaledLru_, it->second.lru);
    return it->second.image;
  }
  // make runs only on a cache miss.
  QImage image = make();
  const qint64 pixels = qint64(image.width()) * image.height();
  // Older images are evicted until the new one fits under kMaxScaledTotalPixels. An image larger
  // than the whole limit is still kept, alone, once the list is empty.
  while (!scaledLru_.empty() && scaledPixels_ + pixels > kMaxScaledTotalPixels) {
    auto old = scaled_.find(scaledLru_.back());
    scaledPixels_ -= qint64(old->second.image.width()) * old->second.image.height();
    scaled_.erase(old);
    scaledLru_.pop_back();
  }
  scaledLru_.push_front(key);
  scaledPixels_ += pixels;
  return scaled_.emplace(key, ScaledEntry{std::move(image), scaledLru_.begin()}).first->second.image;
}

void ImageCache::Clear() {
  scaled_.clear();
  scaledLru_.clear();
  scaledPixels_ = 0;
  images_.clear();
  // Destroying futures from std::async waits for any prefetch that is still reading.
  pending_.clear();
  tinted_.clear();
  lru_.clear();
}

}  // namespace ui::qt
