// Containers hold child controls and hand their placement to a layout strategy (layout.h).
// CContainerUI itself stacks every child over its whole inner rectangle; the horizontal,
// vertical and tab layouts are containers with another strategy.
#pragma once

#include <memory>
#include <vector>

#include "ui/control.h"
#include "ui/layout.h"

namespace ui {

class CScrollBarUI;

class CContainerUI : public CControlUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  std::string_view GetClass() const override;

  // --- children (owned: deleted on removal unless doNotDestroy, and with the container)
  virtual bool Add(CControlUI* control);
  virtual bool AddAt(CControlUI* control, int index);
  virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
  virtual bool RemoveAt(int index, bool doNotDestroy = false);
  virtual void RemoveAll();
  int GetCount() const { return static_cast<int>(items_.size()); }
  CControlUI* GetItemAt(int index) const;
  int GetItemIndex(CControlUI* control) const;
  bool SetItemIndex(CControlUI* control, int index);
  // Removal deletes at the next loop turn instead of at once, so a control may be removed from
  // inside its own notification.
  void SetDelayedDestroy(bool on) { delayedDestroy_ = on; }
  bool IsDelayedDestroy() const { return delayedDestroy_; }

  // --- inner spacing (layout units)
  Rect GetInset() const { return inset_; }
  void SetInset(const Rect& inset);
  int GetChildPadding() const { return childPadding_; }
  void SetChildPadding(int padding);
  ChildAlign GetChildAlign() const { return childAlign_; }
  void SetChildAlign(ChildAlign align);
  ChildAlign GetChildVAlign() const { return childVAlign_; }
  void SetChildVAlign(ChildAlign align);

  // --- scrolling (scroll bars appear when the children need more room than there is)
  void EnableScrollBar(bool vertical = true, bool horizontal = false);
  // Attribute lists for the scroll bars ("vscrollbarstyle"/"hscrollbarstyle"), applied after the
  // window's <Default name="ScrollBar">.
  void SetScrollBarStyle(bool vertical, std::string_view attributes);
  CScrollBarUI* GetVerticalScrollBar() const { return vScroll_; }
  CScrollBarUI* GetHorizontalScrollBar() const { return hScroll_; }
  Size GetScrollPos() const;
  Size GetScrollRange() const;
  void SetScrollPos(Size pos);
  void LineUp();
  void LineDown();

  // The layout strategy (never null).
  void SetLayout(std::unique_ptr<ILayout> layout);
  ILayout& GetLayout() const { return *layout_; }

  // A child (at any depth) by name; nullptr when none.
  CControlUI* FindSubControl(std::string_view name);

  // --- CControlUI
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetEnabled(bool enabled = true) override;
  void SetPos(const Rect& rc, bool needInvalidate = true) override;
  Size EstimateSize(Size available) override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  CControlUI* FindControl(const FindControlProc& proc, uint32_t flags) override;
  void DoEvent(TEventUI& event) override;
  bool SetAttribute(std::string_view name, std::string_view value) override;
  void DoPaint(IRender& render, const Rect& rcPaint) override;

  // The rectangle the children are laid out in (window pixels, inset and scroll bars removed).
  Rect GetInnerRect() const;

 protected:
  // Positions the scroll bars for the children's needed size and returns the scrolled origin.
  void ProcessScrollBars(const Rect& rc, Size needed);
  // Applies the window's scroll bar defaults and this container's style to a bar.
  void StyleScrollBar(CScrollBarUI* bar);
  void DestroyChild(CControlUI* control);

  std::vector<CControlUI*> items_;
  std::unique_ptr<ILayout> layout_;
  Rect inset_;
  int childPadding_ = 0;
  ChildAlign childAlign_ = ChildAlign::kStart;
  ChildAlign childVAlign_ = ChildAlign::kStart;
  bool delayedDestroy_ = true;
  CScrollBarUI* vScroll_ = nullptr;
  CScrollBarUI* hScroll_ = nullptr;
  std::string vScrollStyle_;
  std::string hScrollStyle_;
  Size neededSize_;
};

class CVerticalLayoutUI : public CContainerUI {
 public:
  CVerticalLayoutUI();
  std::string_view GetClass() const override;
};

class CHorizontalLayoutUI : public CContainerUI {
 public:
  CHorizontalLayoutUI();
  std::string_view GetClass() const override;
};

// Shows one child at a time.
class CTabLayoutUI : public CContainerUI {
 public:
  CTabLayoutUI();
  std::string_view GetClass() const override;

  int GetCurSel() const { return curSel_; }
  // Shows child `index`; with triggerEvent a "tabselect" notification (wParam new, lParam old).
  // False when the index is out of range.
  virtual bool SelectItem(int index, bool triggerEvent = true);
  bool SelectItem(CControlUI* control, bool triggerEvent = true);

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  void RemoveAll() override;
  bool SetAttribute(std::string_view name, std::string_view value) override;

 private:
  void ApplySelection();
  int curSel_ = -1;
};

}  // namespace ui
