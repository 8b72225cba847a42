// CSelectPanelUI: a device picture. Key buttons on it are selected by dragging a rectangle over
// the panel; when the drag ends every "DeviceKeyButton" child is selected exactly when its
// rectangle meets the dragged one, and the panel sends "click_select_end".
#pragma once

#include "ui/container.h"

namespace devices {

class CSelectPanelUI : public ui::CVerticalLayoutUI {
 public:
  CSelectPanelUI();
  // "SelectPanel".
  std::string_view GetClass() const override;

  void DoEvent(ui::TEventUI& event) override;

  bool IsPressing() const { return pressing_; }
  bool IsDragging() const { return dragging_; }
  ui::Point GetStartPoint() const { return start_; }
  ui::Point GetCurrentPoint() const { return current_; }
  // The rectangle of the current or last drag (window pixels).
  const ui::Rect& GetSelectionRect() const { return selection_; }

 private:
  void OnButtonDown(const ui::TEventUI& event);
  void OnMouseMove(const ui::TEventUI& event);
  void OnButtonUp(const ui::TEventUI& event);
  void ApplySelection();

  bool pressing_ = false;
  bool dragging_ = false;
  ui::Point start_;
  ui::Point current_;
  ui::Rect selection_;
};

}  // namespace devices
