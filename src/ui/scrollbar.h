// CScrollBarUI: the scroll bar a container shows when its children need more room than it has.
// Its look comes from the container's "vscrollbarstyle"/"hscrollbarstyle" attribute lists and a
// window's <Default name="ScrollBar">: track and thumb colours or images (see LAYOUT_FORMAT.md).
#pragma once

#include <string>

#include "ui/control.h"

namespace ui {

class CContainerUI;

class CScrollBarUI : public CControlUI {
 public:
  CScrollBarUI();
  std::string_view GetClass() const override;

  CContainerUI* GetOwner() const { return owner_; }
  void SetOwner(CContainerUI* owner) { owner_ = owner; }
  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool on) { horizontal_ = on; }
  // Range = needed size − visible size (0: nothing to scroll).
  int GetScrollRange() const { return range_; }
  void SetScrollRange(int range);
  int GetScrollPos() const { return pos_; }
  // Clamped to [0, range]; moves the owner's children.
  void SetScrollPos(int pos);
  int GetLineSize() const { return lineSize_; }
  void SetLineSize(int size) { lineSize_ = size > 0 ? size : 1; }
  // Thickness in layout units.
  int GetThickness() const { return thickness_; }
  Rect GetThumbRect() const;

  void DoEvent(TEventUI& event) override;
  bool SetAttribute(std::string_view name, std::string_view value) override;
  void PaintBkColor(IRender& render) override;
  void PaintStatusImage(IRender& render) override;

 private:
  CContainerUI* owner_ = nullptr;
  bool horizontal_ = false;
  int range_ = 0;
  int pos_ = 0;
  int lineSize_ = 8;
  int thickness_ = 12;
  bool dragging_ = false;
  Point dragStart_;
  int dragStartPos_ = 0;
  bool hot_ = false;
  Color thumbColor_ = 0xFFB0B0B0;
  Color thumbHotColor_ = 0;  // 0 = thumbColor_
  Color trackColor_ = 0xFFF0F0F0;
  std::string thumbImage_;
  std::string thumbHotImage_;
  std::string thumbPushedImage_;
};

}  // namespace ui
