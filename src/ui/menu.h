// CMenuWnd: a pop-up menu built from an XML file (<Menu> with <MenuElement name=... text=...>).
// Choosing an item sends kWmMenuClick to the owner window with lParam pointing at a MenuCommand
// (valid during the call), then closes the menu. A MenuElement holding MenuElements opens them
// as a sub-menu beside it when the mouse rests on it or it is clicked; hovering another item
// closes the sub-menu, choosing anywhere closes them all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/list.h"
#include "ui/window.h"

namespace ui {

struct MenuCommand {
  std::string name;      // the item's name ("exit")
  std::string text;      // its text as shown
  std::string userData;
  bool checked = false;
};

// Item colours of a menu; 0 = the fallback named beside each.
struct MenuItemColors {
  Color text = 0;          // the menu window's default font colour
  Color hotText = 0;       // text
  Color bk = 0;            // none
  Color hotBk = 0;         // kMenuHotBk
  Color disabledText = 0;  // the menu window's default disabled colour
};

class CMenuElementUI;
class CMenuUI;

class CMenuWnd : public WindowImplBase {
 public:
  // Builds the menu file and shows it with its top-left corner at `pt` (screen pixels), kept on
  // the work area. The menu deletes itself when it closes. nullptr when the file cannot be built.
  static CMenuWnd* CreateMenu(std::string_view xmlFile, WindowHandle owner, Point pt);
  static CMenuWnd* CreateMenuFromString(std::string_view xml, WindowHandle owner, Point pt);

  std::string GetWindowClassName() const override { return "MenuWnd"; }
  std::string GetSkinFile() override { return {}; }
  CControlUI* CreateControl(std::string_view className) override;

  // What choosing an item does (by its name, also in sub-menus); false when no enabled item has
  // that name.
  bool ChooseItem(std::string_view name);
  WindowHandle GetOwnerWindow() const { return owner_; }
  // The open sub-menu (nullptr when none) and the menu this one is a sub-menu of.
  CMenuWnd* GetSubMenu() const { return subMenu_; }
  CMenuWnd* GetParentMenu() const { return parentMenu_; }

  // From the items: the mouse entered `element` (closes another item's sub-menu, opens its own);
  // `element` was clicked (opens its sub-menu, or chooses it).
  void OnItemHover(CMenuElementUI* element);
  void OnItemClick(CMenuElementUI* element);

  LResult HandleMessage(uint32_t message, WParam wParam, LParam lParam) override;
  void OnNativeActivate(bool active) override;
  void OnNativeKey(const KeyInput& input) override;
  void OnFinalMessage(WindowHandle window) override;
  void Notify(TNotifyUI& msg) override;

 protected:
  LResult OnCreate() override;

 private:
  CMenuWnd() = default;
  static CMenuWnd* Make(CMenuWnd* menu, WindowHandle owner, Point pt);
  CMenuWnd* Root();
  void OpenSubMenu(CMenuElementUI* element);
  void CloseSubMenu();
  // Sizes the menu to its items and shows it at pt_ (kept on the work area).
  void PlaceAndShow();
  bool BuildSubMenuBody();

  std::string xml_;
  std::string file_;
  WindowHandle owner_ = kNullWindow;
  Point pt_;
  CMenuWnd* parentMenu_ = nullptr;
  CMenuElementUI* source_ = nullptr;  // the parent menu's item this sub-menu shows
  CMenuWnd* subMenu_ = nullptr;
};

// The menu body (<Menu>): a vertical container with the item colours ("itemtextcolor",
// "itemhottextcolor", "itembkcolor", "itemhotbkcolor", "itemdisabledtextcolor").
class CMenuUI : public CVerticalLayoutUI {
 public:
  CMenuUI();
  std::string_view GetClass() const override;
  bool SetAttribute(std::string_view name, std::string_view value) override;
  const MenuItemColors& ItemColors() const { return colors_; }
  // The look of another body (a sub-menu takes its parent's).
  void CopyLook(const CMenuUI& from);
  // Height of the items and other children (separators) with the inset and child padding, and
  // the width of the widest item (at least `minWidth`), in window pixels.
  Size MeasureMenu(int minWidth);

 private:
  MenuItemColors colors_;
};

// One item of a menu: a row with text (and a sub-menu when it holds MenuElements). Own colours
// ("textcolor", "hottextcolor", "hotbkcolor", "disabledtextcolor") win over the menu's.
class CMenuElementUI : public CListContainerElementUI {
 public:
  CMenuElementUI();
  ~CMenuElementUI() override;
  std::string_view GetClass() const override;
  bool IsChecked() const { return checked_; }
  // MenuElement children are kept as the sub-menu's items, not laid out in the row.
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool HasSubMenu() const { return !subItems_.empty() || lent_; }
  // The sub-menu's items, lent to the sub-menu window while it is open.
  std::vector<CControlUI*> LendSubItems();
  void ReturnSubItems(std::vector<CControlUI*> items);
  const std::vector<CControlUI*>& SubItems() const { return subItems_; }

  bool SetAttribute(std::string_view name, std::string_view value) override;
  // Rows take the menu's whole width: no width preference unless fixed.
  Size EstimateSize(Size available) override;
  // The width the item needs (text, check and sub-menu marks), in window pixels.
  int NeededWidth();
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(IRender& render) override;
  void PaintText(IRender& render) override;

 private:
  const MenuItemColors* MenuColors() const;
  CMenuWnd* Menu() const;
  bool checked_ = false;
  bool lent_ = false;
  MenuItemColors own_;
  std::vector<CControlUI*> subItems_;
};

}  // namespace ui
