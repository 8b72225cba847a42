#include "ui/menu.h"

#include <algorithm>

#include "plat/debug_log.h"
#include "ui/attributes.h"
#include "ui/backend.h"
#include "ui/container.h"

namespace ui {

namespace {

constexpr int kItemHeight = 28;   // layout units
constexpr int kMinWidth = 120;

// Every menu element below the control, in tree order.
void CollectElements(CControlUI* control, std::vector<CMenuElementUI*>* out) {
  if (auto* element = dynamic_cast<CMenuElementUI*>(control)) out->push_back(element);
  if (auto* container = dynamic_cast<CContainerUI*>(control)) {
    for (int i = 0; i < container->GetCount(); ++i) CollectElements(container->GetItemAt(i), out);
  }
}

}  // namespace

CMenuWnd* CMenuWnd::CreateMenu(std::string_view xmlFile, WindowHandle owner, Point pt) {
  auto* menu = new CMenuWnd();
  menu->file_ = std::string(xmlFile);
  menu->owner_ = owner;
  menu->pt_ = pt;
  if (menu->Create(owner, "", kWsPopup, kWsExToolWindow, Rect{pt.x, pt.y, pt.x + 1, pt.y + 1}) ==
      kNullWindow) {
    delete menu;
    return nullptr;
  }
  return menu;
}

CMenuWnd* CMenuWnd::CreateMenuFromString(std::string_view xml, WindowHandle owner, Point pt) {
  auto* menu = new CMenuWnd();
  menu->xml_ = std::string(xml);
  menu->owner_ = owner;
  menu->pt_ = pt;
  if (menu->Create(owner, "", kWsPopup, kWsExToolWindow, Rect{pt.x, pt.y, pt.x + 1, pt.y + 1}) ==
      kNullWindow) {
    delete menu;
    return nullptr;
  }
  return menu;
}

CControlUI* CMenuWnd::CreateControl(std::string_view className) {
  if (EqualsNoCase(className, "Menu")) {
    auto* body = new CVerticalLayoutUI();
    body->SetBkColor(0xFFFFFFFF);
    body->SetBorderColor(0xFFA0A0A0);
    body->SetBorderSize(1);
    body->SetInset(Rect{1, 1, 1, 1});
    return body;
  }
  return nullptr;
}

LResult CMenuWnd::OnCreate() {
  m_pm.Init(this, GetWindowClassName());
  m_pm.AddNotifier(this);
  if (CWindowWnd* owner = WindowFromHandle(owner_)) {
    if (auto* base = dynamic_cast<WindowImplBase*>(owner)) {
      m_pm.GetDPIObj()->SetDPI(base->PaintManager().GetDPI());
    }
  }
  CDialogBuilder builder;
  CControlUI* root = xml_.empty() ? builder.Create(file_, this, &m_pm)
                                  : builder.CreateFromString(xml_, this, &m_pm, nullptr, "menu");
  if (!root) return -1;
  m_pm.AttachDialog(root);
  // Size: the widest item and the items' heights.
  std::vector<CMenuElementUI*> elements;
  CollectElements(root, &elements);
  const CDPI& dpi = *m_pm.GetDPIObj();
  int width = root->GetFixedWidth() > 0 ? dpi.Scale(root->GetFixedWidth()) : dpi.Scale(kMinWidth);
  int height = dpi.Scale(2);
  for (CMenuElementUI* element : elements) {
    if (!element->IsOwnVisible()) continue;
    Size size = element->EstimateSize(Size{width, 0});
    width = std::max(width, size.cx);
    height += size.cy;
  }
  Rect rc{pt_.x, pt_.y, pt_.x + width, pt_.y + height};
  if (IBackend* backend = Backend()) {
    Rect area = backend->WorkArea(GetNativeId());
    if (rc.right > area.right) rc = rc.Offset(area.right - rc.right, 0);
    if (rc.bottom > area.bottom) rc = rc.Offset(0, -(rc.Height()));
    if (rc.left < area.left) rc = rc.Offset(area.left - rc.left, 0);
    if (rc.top < area.top) rc = rc.Offset(0, area.top - rc.top);
  }
  MoveWindow(rc);
  ShowWindow(true, true);
  return 0;
}

bool CMenuWnd::ChooseItem(std::string_view name) {
  std::vector<CMenuElementUI*> elements;
  if (m_pm.GetRoot()) CollectElements(m_pm.GetRoot(), &elements);
  for (CMenuElementUI* element : elements) {
    if (element->GetName() != name || !element->IsEnabled() || !element->IsVisible()) continue;
    MenuCommand command;
    command.name = element->GetName();
    command.text = element->GetText();
    command.userData = element->GetUserData();
    command.checked = element->IsChecked();
    WindowHandle owner = owner_;
    Close(kIdOk);
    ui::SendMessage(owner, kWmMenuClick, 0, reinterpret_cast<LParam>(&command));
    return true;
  }
  return false;
}

void CMenuWnd::OnNativeActivate(bool active) {
  WindowImplBase::OnNativeActivate(active);
  if (!active) Close(kIdCancel);
}

void CMenuWnd::OnFinalMessage(WindowHandle) { delete this; }

void CMenuWnd::Notify(TNotifyUI& msg) { WindowImplBase::Notify(msg); }

// --- CMenuElementUI

CMenuElementUI::CMenuElementUI() = default;
std::string_view CMenuElementUI::GetClass() const { return "MenuElement"; }

bool CMenuElementUI::SetAttribute(std::string_view name, std::string_view value) {
  if (EqualsNoCase(name, "checked")) {
    std::optional<bool> v = ParseBool(value);
    if (!v) return false;
    checked_ = *v;
    return true;
  }
  return CListContainerElementUI::SetAttribute(name, value);
}

Size CMenuElementUI::EstimateSize(Size available) {
  Size size{0, Scale(GetFixedHeight() > 0 ? GetFixedHeight() : kItemHeight)};
  if (GetFixedWidth() > 0) {
    size.cx = Scale(GetFixedWidth());
  } else if (manager_ && Backend()) {
    size.cx = Backend()->MeasureText(manager_->GetFontId(-1), GetText(), kTextSingleLine, 0).cx +
              Scale(40);
  }
  (void)available;
  return size;
}

void CMenuElementUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UiEvent::kButtonDown:
    case UiEvent::kButtonUp:
      if (event.Type == UiEvent::kButtonUp && IsEnabled() && rcItem_.Contains(event.ptMouse)) {
        if (auto* menu = dynamic_cast<CMenuWnd*>(manager_ ? manager_->GetWindow() : nullptr)) {
          menu->ChooseItem(GetName());
        }
      }
      return;
    case UiEvent::kMouseEnter:
      hot_ = IsEnabled();
      Invalidate();
      return;
    case UiEvent::kMouseLeave:
      hot_ = false;
      Invalidate();
      return;
    default:
      break;
  }
  CListContainerElementUI::DoEvent(event);
}

void CMenuElementUI::PaintText(IRender& render) {
  if (!manager_) return;
  std::string text = GetText();
  Color color = IsEnabled() ? manager_->GetDefaultFontColor() : manager_->GetDefaultDisabledColor();
  Rect rc = rcItem_.Deflate(Rect{Scale(24), 0, Scale(8), 0});
  render.DrawText(rc, text, manager_->GetFontId(-1), OpaqueIfNoAlpha(color),
                  kTextSingleLine | kTextVCenter);
  if (checked_) {
    render.DrawText(Rect{rcItem_.left, rcItem_.top, rcItem_.left + Scale(24), rcItem_.bottom},
                    "\xE2\x9C\x93", manager_->GetFontId(-1), OpaqueIfNoAlpha(color),
                    kTextSingleLine | kTextVCenter | kTextCenter);
  }
}

void CMenuElementUI::DoPaint(IRender& render, const Rect& rcPaint) {
  if (!rcPaint.Intersects(rcItem_)) return;
  if (hot_) render.FillRect(rcItem_, 0xFFD8E6F8);
  CListContainerElementUI::DoPaint(render, rcPaint);
  PaintText(render);
}

}  // namespace ui
