// CComboBoxUI-style drop-down: CComboUI shows the selected row's text; activating it opens a drop
// list (a toolkit popup window) holding its rows. Rows are CListLabelElementUI or
// CListContainerElementUI with user data; selecting one raises "itemselect". While the list is
// open the rows (and their named children) can still be found by name in the combo's window.
#pragma once

#include <string>

#include "ui/container.h"
#include "ui/list.h"

namespace ui {

class CComboWnd;

class CComboUI : public CContainerUI, public IListOwnerUI {
 public:
  CComboUI();
  ~CComboUI() override;
  std::string_view GetClass() const override;

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  ListInfo* GetListInfo() override { return &info_; }
  int GetCurSel() const override { return rows_.CurSel(); }
  bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) override;
  void DoEvent(TEventUI& event) override;

  // The text shown: the selected row's text (empty with no selection).
  std::string GetText() const override;
  // Number of rows the drop list shows before it scrolls ("visibleitems", default 8).
  int GetVisibleItems() const { return visibleItems_; }
  void SetVisibleItems(int count) { visibleItems_ = count > 0 ? count : 1; }
  // Drop list size in layout units ("dropboxsize"); a zero height follows the visible rows.
  Size GetDropBoxSize() const { return dropBoxSize_; }
  void SetDropBoxSize(Size size) { dropBoxSize_ = size; }
  // Look of the drop list ("dropbkcolor", "dropbordercolor", "dropbordersize"); its rows use the
  // "item..." attributes.
  Color GetDropBkColor() const { return dropBkColor_; }
  Color GetDropBorderColor() const { return dropBorderColor_; }
  int GetDropBorderSize() const { return dropBorderSize_; }
  // Opens the drop list ("dropdown"); false when disabled or without backend.
  bool Activate() override;
  bool IsDropped() const { return dropWnd_ != nullptr; }
  void CloseDropList();

  const std::string& GetNormalImage() const { return normalImage_; }
  bool SetAttribute(std::string_view name, std::string_view value) override;
  void SetPos(const Rect& rc, bool needInvalidate = true) override;
  void DoPaint(IRender& render, const Rect& rcPaint) override;
  void PaintStatusImage(IRender& render) override;
  void PaintText(IRender& render) override;

  // For the drop window.
  void OnDropWindowGone() { dropWnd_ = nullptr; }

 private:
  ListInfo info_;
  ListRows rows_;
  int visibleItems_ = 8;
  Size dropBoxSize_;
  Color dropBkColor_ = 0xFFFFFFFF;
  Color dropBorderColor_ = 0xFF808080;
  int dropBorderSize_ = 1;
  Rect textPadding_;
  int font_ = -1;
  Color textColor_ = 0;
  uint32_t buttonState_ = 0;
  std::string normalImage_;
  std::string hotImage_;
  std::string pushedImage_;
  std::string disabledImage_;
  CComboWnd* dropWnd_ = nullptr;
};

}  // namespace ui
