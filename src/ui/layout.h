// Layout strategies: how a container places its children. One class per way of arranging, so the
// containers stay free of layout arithmetic and a new arrangement is a new strategy.
#pragma once

#include <vector>

#include "ui/types.h"

namespace ui {

class CControlUI;

enum class ChildAlign { kStart, kCenter, kEnd };

// What a strategy needs to know about the container, in window pixels (already DPI scaled).
struct LayoutContext {
  Rect inner;                       // room for the children (inset removed, scroll origin applied)
  int childPadding = 0;             // space between neighbours
  ChildAlign align = ChildAlign::kStart;
  ChildAlign valign = ChildAlign::kStart;
  int dpi = 96;
};

class ILayout {
 public:
  virtual ~ILayout() = default;
  // Places every child with SetPos and returns the size the children need (for scroll bars).
  // Float children are placed by their own "pos" relative to inner's top-left corner.
  virtual Size Arrange(const std::vector<CControlUI*>& children, const LayoutContext& context) = 0;
  // The size the children would like for the given room (for auto-sized parents).
  virtual Size Measure(const std::vector<CControlUI*>& children, const LayoutContext& context) = 0;
};

// Every child over the whole inner rectangle (respecting its fixed size and padding).
class StackLayout : public ILayout {
 public:
  Size Arrange(const std::vector<CControlUI*>& children, const LayoutContext& context) override;
  Size Measure(const std::vector<CControlUI*>& children, const LayoutContext& context) override;
};

// Children top to bottom; fixed heights first, the rest shares the remaining height.
class VerticalLayout : public ILayout {
 public:
  Size Arrange(const std::vector<CControlUI*>& children, const LayoutContext& context) override;
  Size Measure(const std::vector<CControlUI*>& children, const LayoutContext& context) override;
};

// Children left to right; fixed widths first, the rest shares the remaining width.
class HorizontalLayout : public ILayout {
 public:
  Size Arrange(const std::vector<CControlUI*>& children, const LayoutContext& context) override;
  Size Measure(const std::vector<CControlUI*>& children, const LayoutContext& context) override;
};

// Places a float child by its "pos" within the inner rectangle. Shared by the strategies.
void PlaceFloatChild(CControlUI* child, const LayoutContext& context);

}  // namespace ui
