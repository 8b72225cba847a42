/*
 * Builds pop-up menu windows from XML and runs them. For a top-level menu, CMenuWnd's OnCreate
 * builds a CMenuUI body from the file or string. For a sub-menu, it borrows the sub-items of the
 * parent's CMenuElementUI and puts them in a new body. PlaceAndShow then sizes and positions
 * either kind. CMenuElementUI rows report hover and click to their window, which keeps one open
 * sub-menu at a time in a chain linked by parentMenu_ and subMenu_. Lent items go back to the
 * element when the sub-menu window is destroyed, so the element keeps ownership of them. Choosing
 * an item closes the whole chain from the root and sends a MenuCommand to the owner.
 */
#include "ui/menu.h"

#include <algorithm>

#include "plat/debug_log.h"
#include "ui/attributes.h"
#include "ui/backend.h"
#include "ui/container.h"

namespace ui {

namespace {

// Default row height in layout units, scaled by DPI in EstimateSize and PlaceAndShow; a row's
// fixed height overrides it.
constexpr int kItemHeight = 28;   // layout units
// Narrowest menu in layout units; MeasureMenu only widens from here when an item's NeededWidth is
// larger.
constexpr int kMinWidth = 120;
// Dark-friendly defaults; a menu file's <Window> colours and the item attributes win.
constexpr Color kMenuBk = 0xFF2B2E35;
constexpr Color kMenuBorder = 0xFF4A4F5A;
constexpr Color kMenuText = 0xFFE8EAED;
constexpr Color kMenuDisabledText = 0xFF80868F;
constexpr Color kMenuHotBk = 0x663D8BFD;  // see-through: reads on light and dark bodies

// Every menu element below the control in tree order, with the items of closed sub-menus.
void CollectElements(CControlUI* control, std::vector<CMenuElementUI*>* out) {
  // An element's sub-items sit in SubItems(), not in its layout children, so they are walked
  // separately. Items lent to an open sub-menu are not there and are not found.
  if (auto* element = dynamic_cast<CMenuElementUI*>(control)) {
    out->push_back(element);
    for (CControlUI* item : element->SubItems()) CollectElements(item, out);
  }
  if (auto* container = dynamic_cast<CContainerUI*>(control)) {
    for (int i = 0; i < container->GetCount(); ++i) CollectElements(container->GetItemAt(i), out);
  }
}

// First nonzero colour wins: own=0, menu=0xFF101010 gives the menu's colour; all three zero gives
// 0.
Color Pick(Color own, Color menu, Color fallback) { return own ? own : menu ? menu : fallback; }

}  // namespace

// --- CMenuWnd

CMenuWnd* CMenuWnd::Make(CMenuWnd* menu, WindowHandle owner, Point pt) {
  // Both fields are set before Create because Create runs OnCreate, which reads pt_ through
  // PlaceAndShow.
  menu->owner_ = owner;
  menu->pt_ = pt;
  if (menu->Create(owner, "", kWsPopup, kWsExToolWindow, Rect{pt.x, pt.y, pt.x + 1, pt.y + 1}) ==
      kNullWindow) {
    // A failed Create leaves no window to run OnFinalMessage, so the menu is freed here. Callers
    // must not touch `menu` after a nullptr return.
    delete menu;
    return nullptr;
  }
  return menu;
}

CMenuWnd* CMenuWnd::CreateMenu(std::string_view xmlFile, WindowHandle owner, Point pt) {
  auto* menu = new CMenuWnd();
  menu->file_ = std::string(xmlFile);
  return Make(menu, owner, pt);
}

CMenuWnd* CMenuWnd::CreateMenuFromString(std::string_view xml, WindowHandle owner, Point pt) {
  auto* menu = new CMenuWnd();
  menu->xml_ = std::string(xml);
  return Make(menu, owner, pt);
}

CControlUI* CMenuWnd::CreateControl(std::string_view className) {
  if (EqualsNoCase(className, "Menu")) return new CMenuUI();
  return nullptr;
}

LResult CMenuWnd::OnCreate() {
  m_pm.Init(this, GetWindowClassName());
  m_pm.AddNotifier(this);
  // A sub-menu takes everything from its parent menu instead of building from XML; -1 makes
  // creation fail.
  if (parentMenu_) return BuildSubMenuBody() ? 0 : -1;
  // Only an owner built on WindowImplBase can share its DPI; otherwise the paint manager keeps its
  // own.
  if (auto* base = dynamic_cast<WindowImplBase*>(WindowFromHandle(owner_))) {
    m_pm.GetDPIObj()->SetDPI(base->PaintManager().GetDPI());
  }
  // The file's <Window> may set other colours.
  m_pm.SetDefaultFontColor(kMenuText);
  m_pm.SetDefaultDisabledColor(kMenuDisabledText);
  CDialogBuilder builder;
  // A non-empty string wins over the file name; CreateMenu leaves xml_ empty.
  CControlUI* root = xml_.empty() ? builder.Create(file_, this, &m_pm)
                                  : builder.CreateFromString(xml_, this, &m_pm, nullptr, "menu");
  if (!root) return -1;
  m_pm.AttachDialog(root);
  PlaceAndShow();
  return 0;
}

bool CMenuWnd::BuildSubMenuBody() {
  // DPI, default colours and default font come from the parent so a sub-menu looks the same
  // without a file.
  CPaintManagerUI& parent = parentMenu_->m_pm;
  m_pm.GetDPIObj()->SetDPI(parent.GetDPI());
  m_pm.SetDefaultFontColor(parent.GetDefaultFontColor());
  m_pm.SetDefaultDisabledColor(parent.GetDefaultDisabledColor());
  const FontSpec& font = parent.GetFontEntry(-1)->spec;
  m_pm.SetDefaultFont(font.face, font.sizePx, font.bold, font.underline, font.italic);
  auto* body = new CMenuUI();
  if (auto* parentBody = dynamic_cast<CMenuUI*>(parent.GetRoot())) body->CopyLook(*parentBody);
  m_pm.AttachDialog(body);
  // After the lend, the element's HasSubMenu stays true through lent_, and these controls are
  // owned by this body until kWmDestroy gives them back.
  for (CControlUI* item : source_->LendSubItems()) body->Add(item);
  PlaceAndShow();
  return true;
}

void CMenuWnd::PlaceAndShow() {
  auto* body = dynamic_cast<CMenuUI*>(m_pm.GetRoot());
  // The fallback size, one minimum-width row, is used only when the root is not a CMenuUI.
  Size size{m_pm.GetDPIObj()->Scale(kMinWidth), m_pm.GetDPIObj()->Scale(kItemHeight)};
  if (body) size = body->MeasureMenu(size.cx);
  Rect rc{pt_.x, pt_.y, pt_.x + size.cx, pt_.y + size.cy};
  if (IBackend* backend = Backend()) {
    Rect area = backend->WorkArea(GetNativeId());
    // For example, with a work area right edge of 1920, pt_.x 1850 and width 200, a root menu
    // moves to left 1720. A sub-menu instead moves to its parent's left minus 200.
    if (rc.right > area.right) {
      // A sub-menu that does not fit on the right opens on the left of its parent.
      int left = parentMenu_ ? parentMenu_->GetWindowRect().left - rc.Width() : area.right - rc.Width();
      rc = rc.Offset(left - rc.left, 0);
    }
    // A menu that overflows the bottom opens upward from pt_ by its full height. The last two
    // checks then pull it back inside the top-left of the work area.
    if (rc.bottom > area.bottom) rc = rc.Offset(0, -(rc.Height()));
    if (rc.left < area.left) rc = rc.Offset(area.left - rc.left, 0);
    if (rc.top < area.top) rc = rc.Offset(0, area.top - rc.top);
  }
  MoveWindow(rc);
  ShowWindow(true, true);
}

CMenuWnd* CMenuWnd::Root() {
  CMenuWnd* root = this;
  while (root->parentMenu_) root = root->parentMenu_;
  return root;
}

void CMenuWnd::OpenSubMenu(CMenuElementUI* element) {
  // Hovering the same item again keeps the open sub-menu instead of rebuilding it.
  if (subMenu_ && subMenu_->source_ == element) return;
  CloseSubMenu();
  // Only the previous sub-menu is closed when the new item has no sub-menu or is disabled.
  if (!element->HasSubMenu() || !element->IsEnabled()) return;
  Rect screen = GetWindowRect();
  Rect item = element->GetPos();
  auto* sub = new CMenuWnd();
  sub->parentMenu_ = this;
  sub->source_ = element;
  // subMenu_ is set before Make because creating the window shows it. While subMenu_ is set, this
  // menu's OnNativeActivate returns early on losing activation instead of closing the chain.
  subMenu_ = sub;
  // On failure Make has already deleted `sub`, so only the pointer is dropped.
  if (!Make(sub, GetHWND(), Point{screen.left + item.right, screen.top + item.top})) {
    subMenu_ = nullptr;
    return;
  }
  // The window is created with this menu as owner, then owner_ is set to the application window so
  // kWmMenuClick goes to the right place.
  sub->owner_ = owner_;
}

void CMenuWnd::CloseSubMenu() {
  if (!subMenu_) return;
  CMenuWnd* sub = subMenu_;
  sub->DestroyWindow();  // gives the items back and clears subMenu_
  subMenu_ = nullptr;
}

void CMenuWnd::OnItemHover(CMenuElementUI* element) {
  // Closes the open sub-menu before checking the new item, so hovering a plain item still closes
  // it.
  if (subMenu_ && subMenu_->source_ != element) CloseSubMenu();
  if (element->HasSubMenu()) OpenSubMenu(element);
}

void CMenuWnd::OnItemClick(CMenuElementUI* element) {
  if (element->HasSubMenu()) {
    OpenSubMenu(element);
    return;
  }
  // Only items without a sub-menu reach ChooseItem; its own checks then skip disabled or hidden
  // ones.
  ChooseItem(element->GetName());
}

bool CMenuWnd::ChooseItem(std::string_view name) {
  std::vector<CMenuElementUI*> elements;
  if (m_pm.GetRoot()) CollectElements(m_pm.GetRoot(), &elements);
  // The first enabled, visible item without a sub-menu and with this name is chosen; later
  // duplicates are ignored.
  for (CMenuElementUI* element : elements) {
    if (element->GetName() != name || !element->IsEnabled() || !element->IsOwnVisible() ||
        element->HasSubMenu()) {
      continue;
    }
    // The command is copied out and owner_ is read before Close, so neither depends on this menu
    // once closing has begun. The command lives on this stack for the synchronous send.
    MenuCommand command;
    command.name = element->GetName();
    command.text = element->GetText();
    command.userData = element->GetUserData();
    command.checked = element->IsChecked();
    WindowHandle owner = owner_;
    Root()->Close(kIdOk);  // closes the sub-menus with it
    ui::SendMessage(owner, kWmMenuClick, 0, reinterpret_cast<LParam>(&command));
    return true;
  }
  // Items of an open sub-menu are lent away from this tree, so the search continues in the
  // sub-menu window.
  return subMenu_ != nullptr && subMenu_->ChooseItem(name);
}

LResult CMenuWnd::HandleMessage(uint32_t message, WParam wParam, LParam lParam) {
  if (message == kWmDestroy) {
    // Deepest menus are torn down first, each returning its items before its parent returns its
    // own.
    CloseSubMenu();
    if (parentMenu_) {
      // The items go back to the parent menu's element.
      std::vector<CControlUI*> items;
      if (auto* body = dynamic_cast<CContainerUI*>(m_pm.GetRoot())) {
        // Items are taken from the front one by one, so the element gets them back in their
        // original order.
        while (body->GetCount() > 0) {
          CControlUI* item = body->GetItemAt(0);
          body->RemoveAt(0, true);
          items.push_back(item);
        }
      }
      source_->ReturnSubItems(std::move(items));
      // Clears the parent's pointer even when the parent did not start the close, for example on
      // Escape or deactivation.
      if (parentMenu_->subMenu_ == this) parentMenu_->subMenu_ = nullptr;
    }
  }
  return WindowImplBase::HandleMessage(message, wParam, lParam);
}

void CMenuWnd::OnNativeActivate(bool active) {
  WindowImplBase::OnNativeActivate(active);
  // Only losing activation with no sub-menu open leads to closing.
  if (active || subMenu_) return;  // an open sub-menu took the activation
  if (parentMenu_) {
    // A click into the parent menu closes only this sub-menu; anywhere else closes them all.
    Point cursor = Backend() ? Backend()->CursorPos() : Point{};
    if (parentMenu_->GetWindowRect().Contains(cursor)) {
      Close(kIdCancel);
      return;
    }
  }
  // Covers a root menu losing activation and a sub-menu losing it to anything but its parent.
  Root()->Close(kIdCancel);
}

void CMenuWnd::OnNativeKey(const KeyInput& input) {
  if (input.kind == KeyInput::Kind::kDown && input.key == kKeyEscape) {
    Close(kIdCancel);  // a sub-menu goes back to its parent
    return;
  }
  WindowImplBase::OnNativeKey(input);
}

// Every CMenuWnd is heap-allocated by Make's callers, and this is where it is freed.
void CMenuWnd::OnFinalMessage(WindowHandle) { delete this; }

void CMenuWnd::Notify(TNotifyUI& msg) { WindowImplBase::Notify(msg); }

// --- CMenuUI

CMenuUI::CMenuUI() {
  // Defaults only; attributes parsed from the menu file after construction replace them.
  SetBkColor(kMenuBk);
  SetBorderColor(kMenuBorder);
  SetBorderSize(1);
  SetInset(Rect{1, 1, 1, 1});
}

std::string_view CMenuUI::GetClass() const { return "Menu"; }

bool CMenuUI::SetAttribute(std::string_view name, std::string_view value) {
  auto is = [&](const char* key) { return EqualsNoCase(name, key); };
  Color* color = is("itemtextcolor") ? &colors_.text
               : is("itemhottextcolor") ? &colors_.hotText
               : is("itembkcolor") ? &colors_.bk
               : is("itemhotbkcolor") ? &colors_.hotBk
               : is("itemdisabledtextcolor") ? &colors_.disabledText : nullptr;
  // An unparseable colour returns false and leaves the stored colour unchanged; other names go to
  // the vertical layout.
  if (color) {
    std::optional<Color> c = ParseColor(value);
    if (!c) return false;
    *color = *c;
    Invalidate();
    return true;
  }
  return CVerticalLayoutUI::SetAttribute(name, value);
}

void CMenuUI::CopyLook(const CMenuUI& from) {
  SetBkColor(from.GetBkColor());
  SetBkImage(from.GetBkImage());
  SetBorderColor(from.GetBorderColor());
  SetBorderSize(from.GetBorderSize());
  SetBorderRound(from.GetBorderRound());
  SetInset(from.GetInset());
  SetChildPadding(from.GetChildPadding());
  // A zero fixed width in the parent is not copied, so the sub-menu keeps sizing to its items.
  if (from.GetFixedWidth() > 0) SetFixedWidth(from.GetFixedWidth());
  colors_ = from.colors_;
}

Size CMenuUI::MeasureMenu(int minWidth) {
  Rect inset = ScaleRect(GetInset());
  // Scale 1, inset 1 on every side, three visible 28-unit rows and no padding give height 2 + 84 =
  // 86.
  int width = GetFixedWidth() > 0 ? Scale(GetFixedWidth()) : minWidth;
  int height = inset.top + inset.bottom;
  int shown = 0;
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* child = GetItemAt(i);
    // Hidden and floating children take no space in the menu.
    if (!child->IsOwnVisible() || child->IsFloat()) continue;
    Size size = child->EstimateSize(Size{width - inset.left - inset.right, 0});
    if (child->GetFixedHeight() > 0) size.cy = Scale(child->GetFixedHeight());
    if (auto* element = dynamic_cast<CMenuElementUI*>(child)) {
      // Width only grows, so the widest item decides; the `minWidth` floor is also kept.
      width = std::max(width, element->NeededWidth() + inset.left + inset.right);
    }
    height += size.cy + Scale(child->GetPadding().top + child->GetPadding().bottom);
    ++shown;
  }
  // Padding goes only between shown children: n children add n-1 gaps.
  if (shown > 1) height += Scale(GetChildPadding()) * (shown - 1);
  return {width, height};
}

// --- CMenuElementUI

CMenuElementUI::CMenuElementUI() = default;

CMenuElementUI::~CMenuElementUI() {
  // Owns the sub-items it holds. While they are lent, the vector holds the moved-out state and the
  // sub-menu body has them.
  for (CControlUI* item : subItems_) delete item;
}

std::string_view CMenuElementUI::GetClass() const { return "MenuElement"; }

bool CMenuElementUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CMenuElementUI::AddAt(CControlUI* control, int index) {
  // Nested MenuElements become sub-menu items appended in order, ignoring `index`, and never enter
  // the row's layout.
  if (dynamic_cast<CMenuElementUI*>(control)) {
    subItems_.push_back(control);
    return true;
  }
  return CListContainerElementUI::AddAt(control, index);
}

std::vector<CControlUI*> CMenuElementUI::LendSubItems() {
  lent_ = true;
  return std::move(subItems_);
}

void CMenuElementUI::ReturnSubItems(std::vector<CControlUI*> items) {
  lent_ = false;
  subItems_ = std::move(items);
}

bool CMenuElementUI::SetAttribute(std::string_view name, std::string_view value) {
  auto is = [&](const char* key) { return EqualsNoCase(name, key); };
  if (is("checked")) {
    std::optional<bool> v = ParseBool(value);
    if (!v) return false;
    checked_ = *v;
    return true;
  }
  Color* color = is("textcolor") ? &own_.text
               : is("hottextcolor") ? &own_.hotText
               : is("hotbkcolor") ? &own_.hotBk
               : is("disabledtextcolor") ? &own_.disabledText : nullptr;
  if (color) {
    std::optional<Color> c = ParseColor(value);
    if (!c) return false;
    *color = *c;
    Invalidate();
    return true;
  }
  return CListContainerElementUI::SetAttribute(name, value);
}

Size CMenuElementUI::EstimateSize(Size available) {
  (void)available;
  // A width of 0 lets the vertical layout stretch the row to the menu's width.
  return {GetFixedWidth() > 0 ? Scale(GetFixedWidth()) : 0,
          Scale(GetFixedHeight() > 0 ? GetFixedHeight() : kItemHeight)};
}

int CMenuElementUI::NeededWidth() {
  if (GetFixedWidth() > 0) return Scale(GetFixedWidth());
  // Returns 0 when no manager or backend is available, leaving MeasureMenu's minimum width in
  // force.
  if (!manager_ || !Backend()) return 0;
  return Backend()->MeasureText(manager_->GetFontId(-1), GetText(), kTextSingleLine, 0).cx +
         Scale(40);
}

CMenuWnd* CMenuElementUI::Menu() const {
  return dynamic_cast<CMenuWnd*>(manager_ ? manager_->GetWindow() : nullptr);
}

void CMenuElementUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UiEvent::kButtonDown:
    case UiEvent::kButtonUp:
      // Only a release over the item counts as a click; pressing here and releasing outside does
      // nothing.
      if (event.Type == UiEvent::kButtonUp && IsEnabled() && rcItem_.Contains(event.ptMouse)) {
        if (CMenuWnd* menu = Menu()) menu->OnItemClick(this);
      }
      return;
    case UiEvent::kMouseEnter:
      // A disabled item never turns hot but still reports hover, so another item's sub-menu
      // closes.
      hot_ = IsEnabled();
      Invalidate();
      if (CMenuWnd* menu = Menu()) menu->OnItemHover(this);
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

const MenuItemColors* CMenuElementUI::MenuColors() const {
  // The nearest CMenuUI ancestor supplies the menu-wide colours; none found means every field
  // falls back.
  for (CControlUI* up = parent_; up; up = up->GetParent()) {
    if (auto* body = dynamic_cast<CMenuUI*>(up)) return &body->ItemColors();
  }
  return nullptr;
}

void CMenuElementUI::PaintBkColor(IRender& render) {
  const MenuItemColors none;
  const MenuItemColors& menu = MenuColors() ? *MenuColors() : none;
  // An item whose sub-menu is open stays highlighted.
  CMenuWnd* window = Menu();
  // The open sub-menu may belong to another item only briefly; lent_ is true only for the element
  // whose items are out.
  const bool open = lent_ && window && window->GetSubMenu();
  Color color = (hot_ || open) ? Pick(own_.hotBk, menu.hotBk, kMenuHotBk)
                               : Pick(GetBkColor(), menu.bk, 0);
  if (color) render.FillRect(rcItem_, OpaqueIfNoAlpha(color));
}

void CMenuElementUI::PaintText(IRender& render) {
  if (!manager_) return;
  const MenuItemColors none;
  const MenuItemColors& menu = MenuColors() ? *MenuColors() : none;
  Color normal = Pick(own_.text, menu.text, manager_->GetDefaultFontColor());
  // Disabled wins over hot; hot text falls back to the normal colour, not the window default.
  Color color = !IsEnabled() ? Pick(own_.disabledText, menu.disabledText,
                                    manager_->GetDefaultDisabledColor())
              : hot_ ? Pick(own_.hotText, menu.hotText, normal)
                     : normal;
  color = OpaqueIfNoAlpha(color);
  const int font = manager_->GetFontId(-1);
  // Leaves a 24-unit column on the left for the check mark and 8 units on the right.
  Rect rc = rcItem_.Deflate(Rect{Scale(24), 0, Scale(8), 0});
  render.DrawText(rc, GetText(), font, color, kTextSingleLine | kTextVCenter);
  const uint32_t mark = kTextSingleLine | kTextVCenter | kTextCenter;
  if (checked_) {
    render.DrawText(Rect{rcItem_.left, rcItem_.top, rcItem_.left + Scale(24), rcItem_.bottom},
                    "\xE2\x9C\x93", font, color, mark);
  }
  // The sub-menu mark takes the rightmost 20 units of the row.
  if (HasSubMenu()) {
    render.DrawText(Rect{rcItem_.right - Scale(20), rcItem_.top, rcItem_.right, rcItem_.bottom},
                    "\xE2\x80\xBA", font, color, mark);
  }
}

}  // namespace ui
