/*
 * Turns image description strings into drawing calls. ParseImageString fills an ImageDescription
 * from either a bare file name or key='value' pairs. ResolveImagePath maps the named file through
 * the resource index to a full path, and DrawImageString or PrefetchImageString hands that path to
 * the current backend. DrawImageString scales the dest rectangle by the manager's DPI object,
 * offsets it and clips it to the item, clips the source to the picture, and draws inside a clip of
 * the paint area. All functions are static and keep no state between calls.
 */
#include "ui/render_engine.h"

#include <algorithm>

#include "ui/attributes.h"
#include "ui/backend.h"
#include "ui/paint_manager.h"
#include "ui/resource_manager.h"

namespace ui {

namespace {

// Strips only spaces and tabs from both ends. An all-blank string becomes empty, which
// ParseImageString rejects.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool CRenderEngine::ParseImageString(std::string_view text, ImageDescription* out) {
  *out = ImageDescription{};
  text = TrimSpaces(text);
  if (text.empty()) return false;
  // Without any '=', the whole trimmed text is a file name, such as "power/powered.png", and no
  // attribute parsing is done.
  if (text.find('=') == std::string_view::npos) {
    out->file = std::string(text);
    return true;
  }
  bool ok = true;
  // ok records bad values found inside the callback, and wellFormed is ForEachAttribute's verdict
  // on the list syntax; both must hold. A repeated key overwrites the earlier one.
  bool wellFormed = ForEachAttribute(text, [&](std::string_view key, std::string_view value) {
    if (EqualsNoCase(key, "file") || EqualsNoCase(key, "res")) {
      out->file = std::string(value);
    } else if (EqualsNoCase(key, "dest")) {
      std::optional<Rect> rc = ParseRect(value);
      if (rc) {
        out->dest = *rc;
        out->hasDest = true;
      } else {
        ok = false;
      }
    } else if (EqualsNoCase(key, "source")) {
      std::optional<Rect> rc = ParseRect(value);
      if (rc) out->source = *rc; else ok = false;
    } else if (EqualsNoCase(key, "corner")) {
      std::optional<Rect> rc = ParseRect(value);
      if (rc) out->corner = *rc; else ok = false;
    } else if (EqualsNoCase(key, "mask")) {
      std::optional<Color> c = ParseColor(value);
      if (c) out->mask = *c; else ok = false;
    } else if (EqualsNoCase(key, "fade")) {
      std::optional<int> v = ParseInt(value);
      // Out-of-range numbers are clamped, not rejected: fade='300' gives 255 and fade='-5' gives
      // 0.
      if (v) out->fade = static_cast<uint8_t>(std::clamp(*v, 0, 255)); else ok = false;
    } else if (EqualsNoCase(key, "hole")) {
      // Boolean keys never fail the parse; a value ParseBool rejects counts as false.
      out->hole = ParseBool(value).value_or(false);
    } else if (EqualsNoCase(key, "xtiled")) {
      out->xtiled = ParseBool(value).value_or(false);
    } else if (EqualsNoCase(key, "ytiled")) {
      out->ytiled = ParseBool(value).value_or(false);
    }
    // restype, hsl and unknown keys: no effect on drawing.
  });
  // Even a well-formed list fails when it has no file or res key.
  return wellFormed && ok && !out->file.empty();
}

std::string CRenderEngine::ResolveImagePath(std::string_view file) {
  if (file.empty()) return {};
  // An absolute path is used as given. Otherwise the name is first looked up as an image id in the
  // resource index, and the id's file (or the name itself when the id is unknown) is made relative
  // to the resource path.
  if (file.front() == '/') return std::string(file);
  std::string mapped = CResourceManager::GetInstance()->GetImagePath(file);
  std::string name = mapped.empty() ? std::string(file) : mapped;
  if (!name.empty() && name.front() == '/') return name;
  // Layouts written on the other platform use "\" between folders.
  std::replace(name.begin(), name.end(), '\\', '/');
  // Nothing is inserted between the resource path and the name, so "img\a.png" becomes the
  // resource path directly followed by "img/a.png".
  return CPaintManagerUI::GetResourcePath() + name;
}

void CRenderEngine::PrefetchImageString(std::string_view description) {
  IBackend* backend = Backend();
  ImageDescription desc;
  // Does nothing, silently, without a backend or for a description that fails to parse.
  if (backend == nullptr || !ParseImageString(description, &desc)) return;
  backend->PrefetchImage(ResolveImagePath(desc.file));
}

bool CRenderEngine::DrawImageString(IRender& render, CPaintManagerUI* manager, const Rect& rcItem,
                                    const Rect& rcPaint, std::string_view description,
                                    const ImageTint& tint) {
  IBackend* backend = Backend();
  if (!backend) return false;
  ImageDescription desc;
  if (!ParseImageString(description, &desc)) return false;
  // A null image makes the call report failure before anything is drawn.
  ImagePtr image = backend->LoadImage(ResolveImagePath(desc.file));
  if (!image) return false;

  ImageDraw draw;
  draw.dest = rcItem;
  if (desc.hasDest) {
    // dest is in layout units. It is scaled by the manager's DPI object (left unscaled when
    // manager is null), moved from control-relative to window coordinates, and clipped to rcItem.
    // For example, dest 0,0,20,20 at a scale of 2 on an item at (100,50) gives 100,50,140,90.
    Rect dest = manager ? manager->GetDPIObj()->Scale(desc.dest) : desc.dest;
    draw.dest = dest.Offset(rcItem.left, rcItem.top).Intersect(rcItem);
  }
  Rect whole{0, 0, image->Width(), image->Height()};
  // An empty source means the whole picture, and a given source is clipped to it. A source lying
  // fully outside a non-empty picture fails the call.
  draw.source = desc.source.IsEmpty() ? whole : desc.source.Intersect(whole);
  if (draw.source.IsEmpty() && !whole.IsEmpty()) return false;
  draw.corner = desc.corner;
  draw.fade = desc.fade;
  draw.xtiled = desc.xtiled;
  draw.ytiled = desc.ytiled;
  draw.hole = desc.hole;
  draw.mask = desc.mask;
  draw.tint = tint;
  // A dest that is empty or outside the paint area returns true with nothing drawn. A caller such
  // as the scroll bar, which falls back to a colour only on false, therefore draws nothing either.
  if (draw.dest.IsEmpty() || !draw.dest.Intersects(rcPaint)) return true;
  // The clip is the part of the item being repainted. PushClip and PopClip must stay paired around
  // the draw.
  render.PushClip(rcPaint.Intersect(rcItem));
  render.DrawImage(*image, draw);
  render.PopClip();
  return true;
}

}  // namespace ui
