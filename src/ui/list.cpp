/*
 * Implements the list rows and CListUI, which holds one selected row and no header. Both row kinds
 * come from the CListRowUI template, and the free helpers hold the row behaviour so each kind
 * shares it. The owner keeps a ListInfo with the rows' look and a ListRows with the selection
 * index; its AddAt, RemoveAt and RemoveAll call the vertical layout base and ListRows, which
 * renumber the rows, set their owner and keep the selection on the same row. A click or key on a
 * row calls the owner's SelectItem, which moves the selected flags through ListRows::Select,
 * scrolls the row into view, takes focus and sends "itemselect". Rows read colours, images, font
 * and height from the owner's ListInfo when they paint and measure.
 */
#include "ui/list.h"

#include <algorithm>

#include "ui/attributes.h"
#include "ui/paint_manager.h"
#include "ui/scrollbar.h"

namespace ui {

namespace {

// Row height in layout units when neither the row nor its owner sets one; EstimateSize scales it.
constexpr int kDefaultRowHeight = 24;

// The row's own fixed height wins, then the owner's itemHeight, then the default. Example: row 0,
// owner 30 gives 30.
int RowHeight(const CControlUI* row, IListOwnerUI* owner) {
  if (row->GetFixedHeight() > 0) return row->GetFixedHeight();
  if (owner && owner->GetListInfo()->itemHeight > 0) return owner->GetListInfo()->itemHeight;
  return kDefaultRowHeight;
}

// Row handling shared by both row classes. Returns true when the event was handled.
bool HandleRowEvent(CControlUI* row, IListItemUI* item, TEventUI& event, bool* hot) {
  // The owner is null for a row outside any list. Each listed event returns true even when the row
  // is disabled, so a disabled row swallows these events rather than passing them to its base
  // class.
  IListOwnerUI* owner = item->GetOwner();
  switch (event.Type) {
    case UiEvent::kButtonDown:
    case UiEvent::kRButtonDown:
      // Right and left button presses both select the row, with focus and an "itemselect"
      // notification.
      if (row->IsEnabled() && owner) owner->SelectItem(item->GetIndex(), true, true);
      return true;
    case UiEvent::kButtonUp:
      if (row->IsEnabled()) row->Notify(NotifyType::kItemClick);
      return true;
    case UiEvent::kDblClick:
      if (row->IsEnabled()) row->Activate();
      return true;
    case UiEvent::kKeyDown:
      // "return" is sent only when Activate succeeds. Other keys go to the owner, which moves the
      // selection on Up and Down.
      if (event.chKey == kKeyReturn && row->IsEnabled()) {
        if (row->Activate()) row->Notify(NotifyType::kReturn);
        return true;
      }
      if (owner) owner->DoEvent(event);
      return true;
    case UiEvent::kMouseEnter:
      if (row->IsEnabled()) {
        *hot = true;
        row->Invalidate();
      }
      return true;
    // Leaving clears the hot state even on a disabled row, so a row disabled while hot does not
    // stay hot.
    case UiEvent::kMouseLeave:
      *hot = false;
      row->Invalidate();
      return true;
    // Wheel events go to the owner so the whole list handles them rather than the single row.
    case UiEvent::kScrollWheel:
      if (owner) owner->DoEvent(event);
      return true;
    default:
      return false;
  }
}

// Selected beats hot, and a colour of 0 counts as unset and falls to the next choice; the result
// can be 0, which tells PaintRowBkColor to use the row's own colour.
Color RowBkColor(const IListItemUI* item, const ListInfo* info) {
  if (!info) return 0;
  if (item->IsSelected() && info->selectedBkColor) return info->selectedBkColor;
  if (item->IsHot() && info->hotBkColor) return info->hotBkColor;
  return info->bkColor;
}

// Same precedence as the colours, with an empty string meaning unset; the pointer refers into the
// owner's ListInfo.
const std::string* RowImage(const IListItemUI* item, const ListInfo* info) {
  if (!info) return nullptr;
  if (item->IsSelected() && !info->selectedImage.empty()) return &info->selectedImage;
  if (item->IsHot() && !info->hotImage.empty()) return &info->hotImage;
  if (!info->bkImage.empty()) return &info->bkImage;
  return nullptr;
}

const ListInfo* RowInfo(const IListItemUI* item) {
  return item->GetOwner() ? item->GetOwner()->GetListInfo() : nullptr;
}

// "selected" on a row: with an owner the row becomes its selection (silently).
bool SetRowSelected(IListItemUI* item, std::string_view value) {
  std::optional<bool> v = ParseBool(value);
  if (!v) return false;
  // Selecting through the owner lets ListRows record it and clear the previous row. Without an
  // owner, or for false, only the row's own flag changes.
  if (item->GetOwner() && *v) {
    item->GetOwner()->SelectItem(item->GetIndex(), false, false);
  } else {
    item->Select(*v);
  }
  return true;
}

// Fills the row with the owner's row colour; false when there is none.
bool PaintRowBkColor(CControlUI* row, const IListItemUI* item, IRender& render) {
  Color color = RowBkColor(item, RowInfo(item));
  if (!color) return false;
  render.FillRect(row->GetPos(), OpaqueIfNoAlpha(color));
  return true;
}

void PaintRowImage(CControlUI* row, const IListItemUI* item, IRender& render) {
  if (const std::string* image = RowImage(item, RowInfo(item))) row->DrawImage(render, *image);
}

// Hidden or disabled rows refuse activation. Otherwise the row is selected through its owner with
// focus and notification before "itemactivate" is sent.
bool ActivateRow(CControlUI* row, IListItemUI* item) {
  if (!row->IsVisible() || !row->IsEnabled()) return false;
  if (item->GetOwner()) item->GetOwner()->SelectItem(item->GetIndex(), true, true);
  row->Notify(NotifyType::kItemActivate);
  return true;
}

}  // namespace

// Names are matched without case; a value that fails to parse returns false and leaves the field
// unchanged, and a negative item height is refused.
bool SetListInfoAttribute(ListInfo* info, std::string_view name, std::string_view value) {
  auto is = [&](const char* key) { return EqualsNoCase(name, key); };
  auto color = [&](Color* out) {
    std::optional<Color> c = ParseColor(value);
    if (!c) return false;
    *out = *c;
    return true;
  };
  if (is("itemfont")) {
    std::optional<int> v = ParseInt(value);
    if (!v) return false;
    info->font = *v;
    return true;
  }
  if (is("itemheight")) {
    std::optional<int> v = ParseInt(value);
    if (!v || *v < 0) return false;
    info->itemHeight = *v;
    return true;
  }
  if (is("itemtextpadding")) {
    std::optional<Rect> rc = ParseRect(value);
    if (!rc) return false;
    info->textPadding = *rc;
    return true;
  }
  if (is("itemalign")) {
    // Both alignment bits are cleared before the value is checked, so an unknown value returns
    // false and leaves the text left-aligned.
    info->textStyle &= ~(kTextCenter | kTextRight);
    if (EqualsNoCase(value, "center")) info->textStyle |= kTextCenter;
    else if (EqualsNoCase(value, "right")) info->textStyle |= kTextRight;
    else if (!EqualsNoCase(value, "left")) return false;
    return true;
  }
  if (is("itemtextcolor")) return color(&info->textColor);
  if (is("itembkcolor")) return color(&info->bkColor);
  if (is("itemselectedtextcolor")) return color(&info->selectedTextColor);
  if (is("itemselectedbkcolor")) return color(&info->selectedBkColor);
  if (is("itemhottextcolor")) return color(&info->hotTextColor);
  if (is("itemhotbkcolor")) return color(&info->hotBkColor);
  if (is("itemdisabledtextcolor")) return color(&info->disabledTextColor);
  if (is("itemlinecolor")) return color(&info->lineColor);
  // Image names are stored as given, with no check that they resolve.
  if (is("itembkimage")) { info->bkImage = std::string(value); return true; }
  if (is("itemselectedimage")) { info->selectedImage = std::string(value); return true; }
  if (is("itemhotimage")) { info->hotImage = std::string(value); return true; }
  return false;
}

// --- CListRowUI

template <typename Base>
bool CListRowUI<Base>::Select(bool select) {
  // Always reports success; a repeated call with the same state skips the repaint.
  if (selected_ == select) return true;
  selected_ = select;
  this->Invalidate();
  return true;
}

template <typename Base>
bool CListRowUI<Base>::Activate() {
  // The row is passed twice because it is both the control and the list item.
  return ActivateRow(this, this);
}

template <typename Base>
Size CListRowUI<Base>::EstimateSize(Size available) {
  // The width comes from the base estimate; the height is always replaced by the scaled row
  // height.
  Size size = CControlUI::EstimateSize(available);
  size.cy = this->Scale(RowHeight(this, owner_));
  return size;
}

template <typename Base>
bool CListRowUI<Base>::SetAttribute(std::string_view name, std::string_view value) {
  if (EqualsNoCase(name, "selected")) return SetRowSelected(this, value);
  return Base::SetAttribute(name, value);
}

template <typename Base>
void CListRowUI<Base>::PaintBkColor(IRender& render) {
  // The owner's row colour wins; the row's own background colour is painted only when that is 0.
  if (!PaintRowBkColor(this, this, render)) Base::PaintBkColor(render);
}

template <typename Base>
void CListRowUI<Base>::PaintStatusImage(IRender& render) {
  // Base::PaintStatusImage is not called, so a row's status image comes only from the owner's row
  // images.
  PaintRowImage(this, this, render);
}

// Explicit instantiations matching the extern declarations in the header; only these two bases can
// be used.
template class CListRowUI<CControlUI>;
template class CListRowUI<CHorizontalLayoutUI>;

// --- CListLabelElementUI

CListLabelElementUI::CListLabelElementUI() = default;
std::string_view CListLabelElementUI::GetClass() const { return "ListLabelElement"; }

void CListLabelElementUI::DoEvent(TEventUI& event) {
  if (HandleRowEvent(this, this, event, &hot_)) return;
  CControlUI::DoEvent(event);
}

// Without an owner a default ListInfo supplies the look. Colour order: disabled colour on a
// disabled row, then selected, then hot, then the owner's text colour, then the manager's default.
// Example: a selected hot row with both colours set uses the selected colour; a disabled row
// without a disabled colour can still take the selected one.
void CListLabelElementUI::PaintText(IRender& render) {
  std::string text = GetText();
  if (text.empty() || !manager_) return;
  ListInfo fallback;
  const ListInfo* info = owner_ ? owner_->GetListInfo() : &fallback;
  Color color = info->textColor ? info->textColor : manager_->GetDefaultFontColor();
  if (!IsEnabled() && info->disabledTextColor) color = info->disabledTextColor;
  else if (selected_ && info->selectedTextColor) color = info->selectedTextColor;
  else if (hot_ && info->hotTextColor) color = info->hotTextColor;
  Rect rc = rcItem_.Deflate(ScaleRect(info->textPadding));
  render.DrawText(rc, text, manager_->GetFontId(info->font), OpaqueIfNoAlpha(color),
                  info->textStyle);
}

// --- CListContainerElementUI

CListContainerElementUI::CListContainerElementUI() = default;
std::string_view CListContainerElementUI::GetClass() const { return "ListContainerElement"; }

void CListContainerElementUI::DoEvent(TEventUI& event) {
  // Timers and context requests are handled before the shared row handling; a context request is
  // consumed even when the row does not use context menus.
  if (event.Type == UiEvent::kTimer) {
    Notify(NotifyType::kTimer, event.wParam, event.lParam);
    return;
  }
  if (event.Type == UiEvent::kContextMenu) {
    if (IsContextMenuUsed()) Notify(NotifyType::kMenu, event.wParam, event.lParam);
    return;
  }
  if (HandleRowEvent(this, this, event, &hot_)) return;
  CHorizontalLayoutUI::DoEvent(event);
}

// --- ListRows

void ListRows::Renumber(const std::vector<CControlUI*>& items, IListOwnerUI* owner) {
  // Indices are positions in `items`, counting non-row children too, so a row's index always
  // addresses it in the owner's items.
  for (size_t i = 0; i < items.size(); ++i) {
    if (auto* item = dynamic_cast<IListItemUI*>(items[i])) {
      item->SetIndex(static_cast<int>(i));
      item->SetOwner(owner);
    }
  }
}

void ListRows::Added(const std::vector<CControlUI*>& items, IListOwnerUI* owner, CControlUI* row,
                     int index) {
  // Keeps the index on the same row. Example: selection 3, insert at 2 or 3 gives 4; insert at 5
  // leaves 3.
  if (curSel_ >= index) ++curSel_;
  Renumber(items, owner);
  auto* item = dynamic_cast<IListItemUI*>(row);
  // A row that arrives selected has its flag cleared first and is then selected through the owner,
  // so ListRows clears the old row and records the new index without a notification.
  if (item && item->IsSelected()) {
    item->Select(false);
    owner->SelectItem(item->GetIndex(), false, false);
  }
}

void ListRows::Unlink(CControlUI* row) {
  if (auto* item = dynamic_cast<IListItemUI*>(row)) {
    item->SetOwner(nullptr);
    item->Select(false);
  }
}

void ListRows::Removed(const std::vector<CControlUI*>& items, IListOwnerUI* owner, int index) {
  // Removing the selected row clears the selection; removing an earlier one shifts it down.
  // Example: selection 5, remove 2 gives 4.
  if (index == curSel_) curSel_ = -1;
  else if (index < curSel_) --curSel_;
  Renumber(items, owner);
}

void ListRows::Clear(const std::vector<CControlUI*>& items) {
  curSel_ = -1;
  for (CControlUI* control : items) {
    if (auto* item = dynamic_cast<IListItemUI*>(control)) item->SetOwner(nullptr);
  }
}

// -1 is accepted and clears. An out-of-range index or a non-row child returns false before
// anything changes; `old` receives the previous index, which may be -1.
bool ListRows::Select(const std::vector<CControlUI*>& items, int index, int* old) {
  auto rowAt = [&items](int i) -> IListItemUI* {
    return i >= 0 && i < static_cast<int>(items.size()) ? dynamic_cast<IListItemUI*>(items[i])
                                                         : nullptr;
  };
  IListItemUI* next = nullptr;
  if (index >= 0) {
    next = rowAt(index);
    if (!next) return false;
  }
  *old = curSel_;
  // An out-of-range or non-row previous index is simply skipped.
  if (IListItemUI* previous = rowAt(curSel_)) previous->Select(false);
  curSel_ = index;
  if (next) next->Select(true);
  return true;
}

// --- CListUI

CListUI::CListUI() { EnableScrollBar(true, false); }
std::string_view CListUI::GetClass() const { return "List"; }

bool CListUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

// The row bookkeeping runs only after the base container accepted the control, so `items_` already
// holds it at `index`.
bool CListUI::AddAt(CControlUI* control, int index) {
  if (!CVerticalLayoutUI::AddAt(control, index)) return false;
  rows_.Added(items_, this, control, index);
  return true;
}

bool CListUI::Remove(CControlUI* control, bool doNotDestroy) {
  int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index, doNotDestroy);
}

// The row is unlinked before the base call, while `control` still points at the row the base call
// takes out.
bool CListUI::RemoveAt(int index, bool doNotDestroy) {
  CControlUI* control = GetItemAt(index);
  if (!control) return false;
  ListRows::Unlink(control);
  if (!CVerticalLayoutUI::RemoveAt(index, doNotDestroy)) return false;
  rows_.Removed(items_, this, index);
  return true;
}

// Owner links are cleared while `items_` still lists the rows; the scroll position is reset
// because no rows remain.
void CListUI::RemoveAll() {
  rows_.Clear(items_);
  CVerticalLayoutUI::RemoveAll();
  SetScrollPos({0, 0});
}

// Choosing the current index, including -1 when nothing is selected, succeeds without a
// notification. Scrolling and focus happen only for a real row; wParam carries the new index, -1
// included, and lParam the old one.
bool CListUI::SelectItem(int index, bool takeFocus, bool triggerEvent) {
  if (index == rows_.CurSel()) return true;
  int old = -1;
  if (!rows_.Select(items_, index, &old)) return false;
  if (index >= 0) {
    EnsureVisible(index);
    if (takeFocus && manager_) manager_->SetFocus(this);
  }
  if (triggerEvent) Notify(NotifyType::kItemSelect, static_cast<WParam>(index), old);
  return true;
}

// Uses the row's last laid-out position and acts only when the vertical scroll bar is visible.
// Example: inner top 100, row top 80 scrolls up by 20; a row already inside changes nothing.
void CListUI::EnsureVisible(int index) {
  CControlUI* row = GetItemAt(index);
  if (!row || !vScroll_ || !vScroll_->IsVisible()) return;
  Rect inner = GetInnerRect();
  const Rect& rc = row->GetPos();
  Size pos = GetScrollPos();
  if (rc.top < inner.top) {
    pos.cy -= inner.top - rc.top;
  } else if (rc.bottom > inner.bottom) {
    pos.cy += rc.bottom - inner.bottom;
  } else {
    return;
  }
  SetScrollPos(pos);
}

// With no selection Down selects row 0 and Up does nothing; at either end the key falls through to
// the base class.
void CListUI::DoEvent(TEventUI& event) {
  const int curSel = rows_.CurSel();
  if (event.Type == UiEvent::kKeyDown) {
    if (event.chKey == kKeyUp && curSel > 0) {
      SelectItem(curSel - 1, true, true);
      return;
    }
    if (event.chKey == kKeyDown && curSel + 1 < GetCount()) {
      SelectItem(curSel + 1, true, true);
      return;
    }
  }
  CVerticalLayoutUI::DoEvent(event);
}

// The shared item attributes are tried first; "header" accepts only "hidden" or "false".
bool CListUI::SetAttribute(std::string_view name, std::string_view value) {
  if (SetListInfoAttribute(&info_, name, value)) {
    Invalidate();
    return true;
  }
  if (EqualsNoCase(name, "header")) {
    // Lists here have no header row; "hidden" is accepted so layouts can say so.
    return EqualsNoCase(value, "hidden") || EqualsNoCase(value, "false");
  }
  return CVerticalLayoutUI::SetAttribute(name, value);
}

}  // namespace ui
