// Lists: CListUI (rows without header, one selected row) and the row classes
// CListLabelElementUI (a text row) and CListContainerElementUI (a row holding controls). The
// combo box (combo.h) owns rows of the same classes.
#pragma once

#include <string>
#include <vector>

#include "ui/container.h"
#include "ui/control.h"

namespace ui {

// Look of the rows, shared by the owner ("item..." attributes of a list or combo).
struct ListInfo {
  int font = -1;
  uint32_t textStyle = kTextVCenter | kTextSingleLine;
  Rect textPadding;
  Color textColor = 0;
  Color bkColor = 0;
  Color selectedTextColor = 0;
  Color selectedBkColor = 0;
  Color hotTextColor = 0;
  Color hotBkColor = 0;
  Color disabledTextColor = 0;
  Color lineColor = 0;
  std::string bkImage;
  std::string selectedImage;
  std::string hotImage;
  int itemHeight = 0;  // fixed row height in layout units; 0 = the row's own
};

class IListOwnerUI {
 public:
  virtual ~IListOwnerUI() = default;
  virtual ListInfo* GetListInfo() = 0;
  virtual int GetCurSel() const = 0;
  // Selects row `index` (-1 clears). With triggerEvent "itemselect" is sent (wParam new index,
  // lParam old) when the selection changed. False when the index is out of range.
  virtual bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) = 0;
  // Row events the row does not handle itself (wheel, keys).
  virtual void DoEvent(TEventUI& event) = 0;
};

class IListItemUI {
 public:
  virtual ~IListItemUI() = default;
  virtual int GetIndex() const = 0;
  virtual void SetIndex(int index) = 0;
  virtual IListOwnerUI* GetOwner() const = 0;
  virtual void SetOwner(IListOwnerUI* owner) = 0;
  virtual bool IsSelected() const = 0;
  // Changes the row's selected look; selection through the owner goes through SelectItem.
  virtual bool Select(bool select = true) = 0;
  virtual bool IsHot() const = 0;
};

// What every row shares: its number, owner, selected and hot state, and what a row does with
// them. Instantiated for the two row kinds below (in list.cpp).
template <typename Base>
class CListRowUI : public Base, public IListItemUI {
 public:
  int GetIndex() const override { return index_; }
  void SetIndex(int index) override { index_ = index; }
  IListOwnerUI* GetOwner() const override { return owner_; }
  void SetOwner(IListOwnerUI* owner) override { owner_ = owner; }
  bool IsSelected() const override { return selected_; }
  bool Select(bool select = true) override;
  bool IsHot() const override { return hot_; }

  // Activation: selects the row and sends "itemactivate".
  bool Activate() override;
  // The row height of the owner's list (or the row's own).
  Size EstimateSize(Size available) override;
  // "selected": the row starts selected (its owner takes it as the current selection).
  bool SetAttribute(std::string_view name, std::string_view value) override;
  void PaintBkColor(IRender& render) override;
  void PaintStatusImage(IRender& render) override;

 protected:
  IListOwnerUI* owner_ = nullptr;
  int index_ = -1;
  bool selected_ = false;
  bool hot_ = false;
};

extern template class CListRowUI<CControlUI>;
extern template class CListRowUI<CHorizontalLayoutUI>;

// A row that draws one text.
class CListLabelElementUI : public CListRowUI<CControlUI> {
 public:
  CListLabelElementUI();
  std::string_view GetClass() const override;

  void DoEvent(TEventUI& event) override;
  void PaintText(IRender& render) override;
};

// A row holding other controls (laid out left to right).
class CListContainerElementUI : public CListRowUI<CHorizontalLayoutUI> {
 public:
  CListContainerElementUI();
  std::string_view GetClass() const override;

  // Return activates ("return"), a button down selects the row, a button up sends "itemclick",
  // a double click activates, timers send "timer", a context request sends "menu" when the row
  // uses context menus, enter/leave track the hot state.
  void DoEvent(TEventUI& event) override;
};

// Row bookkeeping shared by lists and combos: row numbers, owner links and the selection.
class ListRows {
 public:
  int CurSel() const { return curSel_; }
  // After `row` was inserted among `items`: keeps the selection on its row and numbers the rows.
  // A row that arrives selected becomes the selection (silently) through the owner.
  void Added(const std::vector<CControlUI*>& items, IListOwnerUI* owner, CControlUI* row,
             int index);
  // Before a row is taken out: it no longer belongs to the owner and is not selected.
  static void Unlink(CControlUI* row);
  // After the row at `index` was taken out.
  void Removed(const std::vector<CControlUI*>& items, IListOwnerUI* owner, int index);
  // Before every row is taken out.
  void Clear(const std::vector<CControlUI*>& items);
  // Moves the selection to `index` (-1 clears); false when that is not a row. `old` gets the
  // previous selection.
  bool Select(const std::vector<CControlUI*>& items, int index, int* old);

 private:
  static void Renumber(const std::vector<CControlUI*>& items, IListOwnerUI* owner);
  int curSel_ = -1;
};

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
 public:
  CListUI();
  std::string_view GetClass() const override;

  // Rows: every child that is an IListItemUI takes its index and this list as owner.
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  ListInfo* GetListInfo() override { return &info_; }
  int GetCurSel() const override { return rows_.CurSel(); }
  bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) override;
  void DoEvent(TEventUI& event) override;
  // Scrolls so that row `index` is visible.
  void EnsureVisible(int index);

  bool WantsFocus() const override { return true; }
  bool SetAttribute(std::string_view name, std::string_view value) override;

 private:
  ListInfo info_;
  ListRows rows_;
};

// Shared "item..." attributes of lists and combos; false when the name is not one of them.
bool SetListInfoAttribute(ListInfo* info, std::string_view name, std::string_view value);

}  // namespace ui
