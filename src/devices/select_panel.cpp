/*
 * Tracks a mouse drag over the panel in two flags, pressing then dragging, and keeps the rectangle
 * between the press point and the latest move. On release it applies that rectangle to the key
 * buttons and notifies. The base layout handles every event before these handlers run.
 */
#include "devices/select_panel.h"

#include <algorithm>

#include "devices/device_key_button.h"

namespace devices {

CSelectPanelUI::CSelectPanelUI() = default;

std::string_view CSelectPanelUI::GetClass() const { return "SelectPanel"; }

void CSelectPanelUI::DoEvent(ui::TEventUI& event) {
  ui::CVerticalLayoutUI::DoEvent(event);
  switch (event.Type) {
    case ui::UiEvent::kButtonDown:
      OnButtonDown(event);
      break;
    case ui::UiEvent::kMouseMove:
      OnMouseMove(event);
      break;
    case ui::UiEvent::kButtonUp:
      OnButtonUp(event);
      break;
    default:
      break;
  }
}

void CSelectPanelUI::OnButtonDown(const ui::TEventUI& event) {
  if (!IsEnabled()) return;
  pressing_ = true;
  start_ = event.ptMouse;
}

void CSelectPanelUI::OnMouseMove(const ui::TEventUI& event) {
  // Any move while the button is held starts a drag; once the button is up, moves stop here
  // because OnButtonUp clears dragging_.
  if (pressing_) dragging_ = true;
  if (!dragging_) return;
  current_ = event.ptMouse;
  // The rectangle is normalised whatever the drag direction: start (50,40) and current (10,70)
  // give {10,40,50,70}.
  selection_ = {std::min(start_.x, current_.x), std::min(start_.y, current_.y),
                std::max(start_.x, current_.x), std::max(start_.y, current_.y)};
  Invalidate();
}

void CSelectPanelUI::OnButtonUp(const ui::TEventUI&) {
  pressing_ = false;
  if (!dragging_) return;  // a click without movement selects nothing
  dragging_ = false;
  start_ = current_;
  ApplySelection();
  Invalidate();
  NotifyNamed("click_select_end");
}

void CSelectPanelUI::ApplySelection() {
  for (int i = 0; i < GetCount(); ++i) {
    ui::CControlUI* child = GetItemAt(i);
    // Only direct children are examined; the class-name test filters them before the cast.
    if (child->GetClass() != "DeviceKeyButton") continue;
    if (auto* button = dynamic_cast<CDeviceKeyButtonUI*>(child)) {
      // Buttons outside the rectangle are deselected, so each drag replaces the previous
      // selection.
      button->SetSelected(button->GetPos().Intersects(selection_));
    }
  }
}

}  // namespace devices
