/*
 * Implements the layout strategies that containers use to place their children. Sizes and paddings
 * given in layout units are scaled by dpi/96 and clamped to each child's minimum and maximum.
 * StackLayout gives every child the whole inner rectangle minus its padding; the vertical and
 * horizontal layouts share ArrangeLine and MeasureLine, with Axis choosing which rectangle and
 * size fields run along the line. Arrange writes positions through SetPos and places float
 * children with PlaceFloatChild; Measure only asks EstimateSize and skips float children. Hidden
 * children are skipped by both.
 */
#include "ui/layout.h"

#include <algorithm>

#include "ui/control.h"
#include "ui/paint_manager.h"

namespace ui {

namespace {

// Scales by dpi/96, rounding halves away from zero; the product is computed in long long so large
// values cannot overflow int. Example: 3 at dpi 120 gives 360, (360 + 48) / 96 = 4; -3 gives (-360
// - 48) / 96 = -4.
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

// When the maximum is below the minimum it is raised to the minimum, so the minimum wins. Example:
// value 50, min 100, max 0 gives 100.
int ClampTo(int value, int minValue, int maxValue) {
  return std::max(minValue, std::min(value, std::max(minValue, maxValue)));
}

int MinW(const LayoutContext& c, CControlUI* child) { return ScaleFor(c, child->GetMinWidth()); }
int MaxW(const LayoutContext& c, CControlUI* child) { return ScaleFor(c, child->GetMaxWidth()); }
int MinH(const LayoutContext& c, CControlUI* child) { return ScaleFor(c, child->GetMinHeight()); }
int MaxH(const LayoutContext& c, CControlUI* child) { return ScaleFor(c, child->GetMaxHeight()); }

// The offset is never negative: a child larger than its room starts at the start edge. Example:
// room 100, used 40 gives 30 for kCenter and 60 for kEnd.
int AlignOffset(ChildAlign align, int room, int used) {
  switch (align) {
    case ChildAlign::kCenter: return std::max(0, (room - used) / 2);
    case ChildAlign::kEnd: return std::max(0, room - used);
    default: return 0;
  }
}

// Only visible, non-float children take part in measuring and in sharing the line.
bool TakesPart(CControlUI* child) { return child->IsOwnVisible() && !child->IsFloat(); }

}  // namespace

// All four sides of "pos" are offsets from inner's top-left corner, so right and bottom are
// measured from left and top, not from the far edges. Example at 96 dpi: pos {10,10,60,30} gives a
// 50 by 20 rectangle. The result is not clamped to the child's min or max size.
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
  // Each child gets the inner rectangle deflated by its own padding; an estimate of 0 or less on
  // an axis fills the room on that axis, and the size is then clamped and aligned. The returned
  // size is the largest child plus its padding, not the container's size.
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

// The children are asked with the whole inner size, without taking their padding off first; the
// padding is then added to each answer.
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

// --- vertical and horizontal: one line of children along an axis

namespace {

// "Main" runs along the line (heights for a vertical layout), "cross" across it.
struct Axis {
  // True when the line runs top to bottom, so "main" means heights and y coordinates; false makes
  // it widths and x coordinates.
  bool vertical;

  int Main(Size s) const { return vertical ? s.cy : s.cx; }
  int Cross(Size s) const { return vertical ? s.cx : s.cy; }
  void SetMain(Size* s, int value) const { (vertical ? s->cy : s->cx) = value; }
  int MainLength(const Rect& rc) const { return vertical ? rc.Height() : rc.Width(); }
  int CrossLength(const Rect& rc) const { return vertical ? rc.Width() : rc.Height(); }
  int MainStart(const Rect& rc) const { return vertical ? rc.top : rc.left; }
  int CrossStart(const Rect& rc) const { return vertical ? rc.left : rc.top; }
  int MainBefore(const Rect& pad) const { return vertical ? pad.top : pad.left; }
  int MainAround(const Rect& pad) const {
    return vertical ? pad.top + pad.bottom : pad.left + pad.right;
  }
  int CrossBefore(const Rect& pad) const { return vertical ? pad.left : pad.top; }
  int CrossAround(const Rect& pad) const {
    return vertical ? pad.left + pad.right : pad.top + pad.bottom;
  }
  ChildAlign MainAlign(const LayoutContext& c) const { return vertical ? c.valign : c.align; }
  ChildAlign CrossAlign(const LayoutContext& c) const { return vertical ? c.align : c.valign; }
  int ClampMain(const LayoutContext& c, CControlUI* child, int value) const {
    return vertical ? ClampTo(value, MinH(c, child), MaxH(c, child))
                    : ClampTo(value, MinW(c, child), MaxW(c, child));
  }
  int ClampCross(const LayoutContext& c, CControlUI* child, int value) const {
    return vertical ? ClampTo(value, MinW(c, child), MaxW(c, child))
                    : ClampTo(value, MinH(c, child), MaxH(c, child));
  }
  // MakeSize and MakeRect turn main and cross values back into width and height order for the
  // chosen axis.
  Size MakeSize(int main, int cross) const { return vertical ? Size{cross, main} : Size{main, cross}; }
  Rect MakeRect(int main, int cross, int mainLength, int crossLength) const {
    return vertical ? Rect{cross, main, cross + crossLength, main + mainLength}
                    : Rect{main, cross, main + mainLength, cross + crossLength};
  }
};

// Fixed sizes along the axis first; the children without one share what is left.
Size ArrangeLine(const std::vector<CControlUI*>& children, const LayoutContext& context, Axis axis) {
  // Two passes over the children: the first adds up fixed main sizes, all paddings and gaps and
  // counts the children without a main size; the second places every child along the line and
  // advances the cursor.
  const Rect& inner = context.inner;
  int fixedTotal = 0;
  int flexible = 0;
  int count = 0;
  // Indexed like `children`, so the second pass reads the same estimate the first one made;
  // non-participating entries stay default.
  std::vector<Size> wants(children.size());
  for (size_t i = 0; i < children.size(); ++i) {
    CControlUI* child = children[i];
    if (!TakesPart(child)) continue;
    Rect padding = ScaledPadding(context, child);
    wants[i] = child->EstimateSize({inner.Width(), inner.Height()});
    // A positive main estimate counts as fixed after clamping; 0 or less marks the child as
    // flexible, one that shares the leftover room.
    if (axis.Main(wants[i]) > 0) {
      axis.SetMain(&wants[i], axis.ClampMain(context, child, axis.Main(wants[i])));
      fixedTotal += axis.Main(wants[i]);
    } else {
      ++flexible;
    }
    fixedTotal += axis.MainAround(padding);
    ++count;
  }
  // Gaps go only between participating children: three children with childPadding 5 add 10.
  if (count > 1) fixedTotal += (count - 1) * context.childPadding;
  const int innerMain = axis.MainLength(inner);
  // When the fixed parts exceed the line, flexible children get 0 before their own clamping.
  int remaining = std::max(0, innerMain - fixedTotal);
  int share = flexible > 0 ? remaining / flexible : 0;
  // Main-axis alignment applies only when no child is flexible, since flexible children otherwise
  // take up all the room.
  int at = axis.MainStart(inner) +
           (flexible > 0 ? 0 : AlignOffset(axis.MainAlign(context), innerMain, fixedTotal));
  int flexSeen = 0;
  int crossNeeded = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    CControlUI* child = children[i];
    if (!child->IsOwnVisible()) continue;
    if (child->IsFloat()) {
      PlaceFloatChild(child, context);
      continue;
    }
    Rect padding = ScaledPadding(context, child);
    int main = axis.Main(wants[i]);
    if (main <= 0) {
      ++flexSeen;
      // The last flexible child takes the remainder of the integer division. Example: 100 left for
      // 3 children gives 33, 33 and 34.
      main = flexSeen == flexible ? remaining - share * (flexible - 1) : share;
      // Clamping happens after the share is fixed; room a clamped child does not take is not
      // handed to the others.
      main = axis.ClampMain(context, child, main);
    }
    // Cross room is the inner cross length minus this child's own padding; a child with no cross
    // estimate fills it.
    int room = axis.CrossLength(inner) - axis.CrossAround(padding);
    int cross = axis.Cross(wants[i]) > 0 ? axis.Cross(wants[i]) : room;
    cross = axis.ClampCross(context, child, cross);
    int crossAt = axis.CrossStart(inner) + axis.CrossBefore(padding) +
                  AlignOffset(axis.CrossAlign(context), room, cross);
    at += axis.MainBefore(padding);
    child->SetPos(axis.MakeRect(at, crossAt, main, cross), false);
    // Moves the cursor past this child's size, its trailing padding and one gap; the trailing gap
    // after the last child is removed again below.
    at += main + axis.MainAround(padding) - axis.MainBefore(padding) + context.childPadding;
    crossNeeded = std::max(crossNeeded, cross + axis.CrossAround(padding));
  }
  // Measured from the line's start, so a main-axis alignment offset is included; the larger of
  // this and the precomputed total is reported.
  int mainNeeded = std::max(fixedTotal, at - context.childPadding - axis.MainStart(inner));
  return axis.MakeSize(mainNeeded, crossNeeded);
}

// Sums main estimates plus padding and gaps; flexible children add only their padding, so the
// result is a minimum rather than the size Arrange would give them.
Size MeasureLine(const std::vector<CControlUI*>& children, const LayoutContext& context, Axis axis) {
  int main = 0;
  int cross = 0;
  int count = 0;
  for (CControlUI* child : children) {
    if (!TakesPart(child)) continue;
    Rect padding = ScaledPadding(context, child);
    Size want = child->EstimateSize({context.inner.Width(), context.inner.Height()});
    main += axis.Main(want) + axis.MainAround(padding);
    cross = std::max(cross, axis.Cross(want) + axis.CrossAround(padding));
    ++count;
  }
  if (count > 1) main += (count - 1) * context.childPadding;
  return axis.MakeSize(main, cross);
}

}  // namespace

// The vertical layout is the shared line code with heights on the main axis; HorizontalLayout
// below uses widths.
Size VerticalLayout::Arrange(const std::vector<CControlUI*>& children,
                             const LayoutContext& context) {
  return ArrangeLine(children, context, Axis{true});
}

Size VerticalLayout::Measure(const std::vector<CControlUI*>& children,
                             const LayoutContext& context) {
  return MeasureLine(children, context, Axis{true});
}

Size HorizontalLayout::Arrange(const std::vector<CControlUI*>& children,
                               const LayoutContext& context) {
  return ArrangeLine(children, context, Axis{false});
}

Size HorizontalLayout::Measure(const std::vector<CControlUI*>& children,
                               const LayoutContext& context) {
  return MeasureLine(children, context, Axis{false});
}

}  // namespace ui
