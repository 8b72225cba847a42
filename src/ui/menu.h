// CMenuWnd: a pop-up menu built from an XML file (<Menu> with <MenuElement name=... text=...>,
// nested for sub-menus). Choosing an item sends kWmMenuClick to the owner window with lParam
// pointing at a MenuCommand (valid during the call), then closes the menu.
#pragma once

#include <string>
#include <string_view>

#include "ui/list.h"
#include "ui/window.h"

namespace ui {

struct MenuCommand {
  std::string name;      // the item's name ("exit")
  std::string text;      // its text as shown
  std::string userData;
  bool checked = false;
};

class CMenuElementUI;

class CMenuWnd : public WindowImplBase {
 public:
  // Builds the menu file and shows it with its top-left corner at `pt` (screen pixels), kept on
  // the work area. The menu deletes itself when it closes. nullptr when the file cannot be built.
  static CMenuWnd* CreateMenu(std::string_view xmlFile, WindowHandle owner, Point pt);
  static CMenuWnd* CreateMenuFromString(std::string_view xml, WindowHandle owner, Point pt);

  std::string GetWindowClassName() const override { return "MenuWnd"; }
  std::string GetSkinFile() override { return {}; }
  CControlUI* CreateControl(std::string_view className) override;

  // What choosing an item does (by its name); false when no enabled item has that name.
  bool ChooseItem(std::string_view name);
  WindowHandle GetOwnerWindow() const { return owner_; }

  void OnNativeActivate(bool active) override;
  void OnFinalMessage(WindowHandle window) override;
  void Notify(TNotifyUI& msg) override;

 protected:
  LResult OnCreate() override;

 private:
  CMenuWnd() = default;
  std::string xml_;
  std::string file_;
  WindowHandle owner_ = kNullWindow;
  Point pt_;
};

// One item of a menu: a row with text (and a sub-menu when it holds MenuElements).
class CMenuElementUI : public CListContainerElementUI {
 public:
  CMenuElementUI();
  std::string_view GetClass() const override;
  bool IsChecked() const { return checked_; }
  bool SetAttribute(std::string_view name, std::string_view value) override;
  Size EstimateSize(Size available) override;
  void DoEvent(TEventUI& event) override;
  void PaintText(IRender& render) override;
  void DoPaint(IRender& render, const Rect& rcPaint) override;

 private:
  bool checked_ = false;
};

}  // namespace ui
