#include "ui/layout.h"

#include <algorithm>

#include "ui/control.h"
#include "ui/paint_manager.h"

namespace ui {

namespace {

int ScaleFor(const LayoutContext& context, int value) {
  if (context.dpi == 96) return value;
  long long scaled = static_cast<long long>(value) * context.dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : (scaled - 48) / 96);
}

Rect ScaledPadding(const LayoutContext& context, const CControlUI* child) {
  Rect p = child->GetPadding();
  return {ScaleFor(context, p.left), ScaleFor(context, p.top), ScaleFor(context, p.right),
          ScaleFor(context, p.bottom)};
}

int ClampTo(int value, int minValue, int maxValue) {
  return std::max(minValue, std::min(value, std::max(minValue, maxValue)));
}

int MinW(const LayoutContext& c, CControlUI* child) { return ScaleFor(c, child->GetMinWidth()); }
int MaxW(const LayoutContext& c, CControlUI* child) { return ScaleFor(c, child->GetMaxWidth()); }
int MinH(const LayoutContext& c, CControlUI* child) { return ScaleFor(c, child->GetMinHeight()); }
int MaxH(const LayoutContext& c, CControlUI* child) { return ScaleFor(c, child->GetMaxHeight()); }

int AlignOffset(ChildAlign align, int room, int used) {
  switch (align) {
    case ChildAlign::kCenter: return std::max(0, (room - used) / 2);
    case ChildAlign::kEnd: return std::max(0, room - used);
    default: return 0;
  }
}

bool TakesPart(CControlUI* child) { return child->IsOwnVisible() && !child->IsFloat(); }

}  // namespace

void PlaceFloatChild(CControlUI* child, const LayoutContext& context) {
  Rect pos = child->GetFloatPos();
  Rect rc{context.inner.left + ScaleFor(context, pos.left),
          context.inner.top + ScaleFor(context, pos.top),
          context.inner.left + ScaleFor(context, pos.right),
          context.inner.top + ScaleFor(context, pos.bottom)};
  child->SetPos(rc, false);
}

// --- stack

Size StackLayout::Arrange(const std::vector<CControlUI*>& children, const LayoutContext& context) {
  Size needed;
  for (CControlUI* child : children) {
    if (!child->IsOwnVisible()) continue;
    if (child->IsFloat()) {
      PlaceFloatChild(child, context);
      continue;
    }
    Rect padding = ScaledPadding(context, child);
    Rect room = context.inner.Deflate(padding);
    Size want = child->EstimateSize({room.Width(), room.Height()});
    int cx = want.cx > 0 ? want.cx : room.Width();
    int cy = want.cy > 0 ? want.cy : room.Height();
    cx = ClampTo(cx, MinW(context, child), MaxW(context, child));
    cy = ClampTo(cy, MinH(context, child), MaxH(context, child));
    int x = room.left + AlignOffset(context.align, room.Width(), cx);
    int y = room.top + AlignOffset(context.valign, room.Height(), cy);
    child->SetPos(Rect{x, y, x + cx, y + cy}, false);
    needed.cx = std::max(needed.cx, cx + padding.left + padding.right);
    needed.cy = std::max(needed.cy, cy + padding.top + padding.bottom);
  }
  return needed;
}

Size StackLayout::Measure(const std::vector<CControlUI*>& children, const LayoutContext& context) {
  Size needed;
  for (CControlUI* child : children) {
    if (!TakesPart(child)) continue;
    Rect padding = ScaledPadding(context, child);
    Size want = child->EstimateSize({context.inner.Width(), context.inner.Height()});
    needed.cx = std::max(needed.cx, want.cx + padding.left + padding.right);
    needed.cy = std::max(needed.cy, want.cy + padding.top + padding.bottom);
  }
  return needed;
}

// --- vertical

Size VerticalLayout::Arrange(const std::vector<CControlUI*>& children,
                             const LayoutContext& context) {
  const Rect& inner = context.inner;
  int fixedTotal = 0;
  int flexible = 0;
  int count = 0;
  std::vector<Size> wants(children.size());
  for (size_t i = 0; i < children.size(); ++i) {
    CControlUI* child = children[i];
    if (!TakesPart(child)) continue;
    Rect padding = ScaledPadding(context, child);
    wants[i] = child->EstimateSize({inner.Width(), inner.Height()});
    if (wants[i].cy > 0) {
      wants[i].cy = ClampTo(wants[i].cy, MinH(context, child), MaxH(context, child));
      fixedTotal += wants[i].cy;
    } else {
      ++flexible;
    }
    fixedTotal += padding.top + padding.bottom;
    ++count;
  }
  if (count > 1) fixedTotal += (count - 1) * context.childPadding;
  int remaining = std::max(0, inner.Height() - fixedTotal);
  int share = flexible > 0 ? remaining / flexible : 0;
  int used = flexible > 0 ? inner.Height() : fixedTotal;
  int y = inner.top + (flexible > 0 ? 0 : AlignOffset(context.valign, inner.Height(), fixedTotal));
  int flexSeen = 0;
  Size needed{0, fixedTotal};
  for (size_t i = 0; i < children.size(); ++i) {
    CControlUI* child = children[i];
    if (!child->IsOwnVisible()) continue;
    if (child->IsFloat()) {
      PlaceFloatChild(child, context);
      continue;
    }
    Rect padding = ScaledPadding(context, child);
    int cy = wants[i].cy;
    if (cy <= 0) {
      ++flexSeen;
      cy = flexSeen == flexible ? remaining - share * (flexible - 1) : share;
      cy = ClampTo(cy, MinH(context, child), MaxH(context, child));
    }
    int roomWidth = inner.Width() - padding.left - padding.right;
    int cx = wants[i].cx > 0 ? wants[i].cx : roomWidth;
    cx = ClampTo(cx, MinW(context, child), MaxW(context, child));
    int x = inner.left + padding.left + AlignOffset(context.align, roomWidth, cx);
    y += padding.top;
    child->SetPos(Rect{x, y, x + cx, y + cy}, false);
    y += cy + padding.bottom + context.childPadding;
    needed.cx = std::max(needed.cx, cx + padding.left + padding.right);
  }
  (void)used;
  needed.cy = std::max(needed.cy, y - context.childPadding - inner.top);
  return needed;
}

Size VerticalLayout::Measure(const std::vector<CControlUI*>& children,
                             const LayoutContext& context) {
  Size needed;
  int count = 0;
  for (CControlUI* child : children) {
    if (!TakesPart(child)) continue;
    Rect padding = ScaledPadding(context, child);
    Size want = child->EstimateSize({context.inner.Width(), context.inner.Height()});
    needed.cy += want.cy + padding.top + padding.bottom;
    needed.cx = std::max(needed.cx, want.cx + padding.left + padding.right);
    ++count;
  }
  if (count > 1) needed.cy += (count - 1) * context.childPadding;
  return needed;
}

// --- horizontal

Size HorizontalLayout::Arrange(const std::vector<CControlUI*>& children,
                               const LayoutContext& context) {
  const Rect& inner = context.inner;
  int fixedTotal = 0;
  int flexible = 0;
  int count = 0;
  std::vector<Size> wants(children.size());
  for (size_t i = 0; i < children.size(); ++i) {
    CControlUI* child = children[i];
    if (!TakesPart(child)) continue;
    Rect padding = ScaledPadding(context, child);
    wants[i] = child->EstimateSize({inner.Width(), inner.Height()});
    if (wants[i].cx > 0) {
      wants[i].cx = ClampTo(wants[i].cx, MinW(context, child), MaxW(context, child));
      fixedTotal += wants[i].cx;
    } else {
      ++flexible;
    }
    fixedTotal += padding.left + padding.right;
    ++count;
  }
  if (count > 1) fixedTotal += (count - 1) * context.childPadding;
  int remaining = std::max(0, inner.Width() - fixedTotal);
  int share = flexible > 0 ? remaining / flexible : 0;
  int x = inner.left + (flexible > 0 ? 0 : AlignOffset(context.align, inner.Width(), fixedTotal));
  int flexSeen = 0;
  Size needed{fixedTotal, 0};
  for (size_t i = 0; i < children.size(); ++i) {
    CControlUI* child = children[i];
    if (!child->IsOwnVisible()) continue;
    if (child->IsFloat()) {
      PlaceFloatChild(child, context);
      continue;
    }
    Rect padding = ScaledPadding(context, child);
    int cx = wants[i].cx;
    if (cx <= 0) {
      ++flexSeen;
      cx = flexSeen == flexible ? remaining - share * (flexible - 1) : share;
      cx = ClampTo(cx, MinW(context, child), MaxW(context, child));
    }
    int roomHeight = inner.Height() - padding.top - padding.bottom;
    int cy = wants[i].cy > 0 ? wants[i].cy : roomHeight;
    cy = ClampTo(cy, MinH(context, child), MaxH(context, child));
    int y = inner.top + padding.top + AlignOffset(context.valign, roomHeight, cy);
    x += padding.left;
    child->SetPos(Rect{x, y, x + cx, y + cy}, false);
    x += cx + padding.right + context.childPadding;
    needed.cy = std::max(needed.cy, cy + padding.top + padding.bottom);
  }
  needed.cx = std::max(needed.cx, x - context.childPadding - inner.left);
  return needed;
}

Size HorizontalLayout::Measure(const std::vector<CControlUI*>& children,
                               const LayoutContext& context) {
  Size needed;
  int count = 0;
  for (CControlUI* child : children) {
    if (!TakesPart(child)) continue;
    Rect padding = ScaledPadding(context, child);
    Size want = child->EstimateSize({context.inner.Width(), context.inner.Height()});
    needed.cx += want.cx + padding.left + padding.right;
    needed.cy = std::max(needed.cy, want.cy + padding.top + padding.bottom);
    ++count;
  }
  if (count > 1) needed.cx += (count - 1) * context.childPadding;
  return needed;
}

}  // namespace ui
