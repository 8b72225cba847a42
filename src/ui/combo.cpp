/*
 * A drop-down selector: CComboUI keeps its rows as ordinary container children, paints only the
 * selected row's text plus a state image, and on activation creates a CComboWnd popup below
 * itself. While the popup lives, its DropListLayout lists the same row pointers under the popup's
 * paint manager, and the combo's window index is given the rows so name lookups there still
 * succeed. Destroying the popup releases the rows from the layout without deleting them, hands
 * them back to the combo's manager and clears the combo's dropWnd_ through OnDropWindowGone.
 * Removals through CComboUI close the popup first, so a row is not deleted while the popup's
 * layout still lists it.
 */
#include "ui/combo.h"

#include <algorithm>

#include "ui/attributes.h"
#include "ui/control_index.h"
#include "ui/paint_manager.h"
#include "ui/scrollbar.h"
#include "ui/window.h"

namespace ui {

namespace {

// The drop list's container: shows the combo's rows without owning them.
class DropListLayout : public CVerticalLayoutUI {
 public:
  // Anything this layout destroys is deleted at once rather than through the manager's delayed
  // cleanup, and the vertical bar appears only when the rows need more height than the popup has
  // (see CContainerUI::SetPos).
  DropListLayout() {
    SetDelayedDestroy(false);
    EnableScrollBar(true, false);
  }
  // This runs before CContainerUI's destructor, which deletes whatever items_ still holds, so
  // emptying it here keeps the combo's rows alive.
  ~DropListLayout() override { items_.clear(); }
  // Gives the rows back without deleting them.
  void ReleaseRows() { items_.clear(); }
};

}  // namespace

// The drop list: a popup toolkit window below the combo holding its rows while open.
class CComboWnd : public CWindowWnd {
 public:
  explicit CComboWnd(CComboUI* owner) : owner_(owner) {}

  std::string GetWindowClassName() const override { return "ComboWnd"; }

  // Computes the popup rectangle and creates the window; false when the combo has no manager or
  // window, or creation fails. Row height defaults to 24 layout units, and the height covers
  // min(count, visibleitems) rows plus two borders unless dropboxsize gives one. Example with no
  // scaling, itemHeight unset, 3 rows, visibleitems 8, border 1: rows = 3, cy = 3 * 24 + 2 = 74.
  // With no rows, max(1, rows) still reserves one row.
  bool Open() {
    CPaintManagerUI* ownerManager = owner_->GetManager();
    CWindowWnd* ownerWindow = ownerManager ? ownerManager->GetWindow() : nullptr;
    if (!ownerWindow) return false;
    // The popup's DPI follows the owner's, so the rows measure the same in both windows.
    pm_.GetDPIObj()->SetDPI(ownerManager->GetDPI());
    const CDPI& dpi = *ownerManager->GetDPIObj();
    Rect screen = ownerWindow->GetWindowRect();
    Rect combo = owner_->GetPos();
    int rowHeight = dpi.Scale(owner_->GetListInfo()->itemHeight > 0
                                  ? owner_->GetListInfo()->itemHeight : 24);
    int rows = std::min(owner_->GetCount(), owner_->GetVisibleItems());
    Size box = owner_->GetDropBoxSize();
    // The combo's own width is already in pixels, so only an explicit dropboxsize width is scaled.
    int cx = box.cx > 0 ? dpi.Scale(box.cx) : combo.Width();
    int border = dpi.Scale(owner_->GetDropBorderSize());
    int cy = box.cy > 0 ? dpi.Scale(box.cy) : std::max(1, rows) * rowHeight + 2 * border;
    // Left edge under the combo's left, top at the combo's bottom, both offset from the owner
    // window's rectangle.
    Rect rc{screen.left + combo.left, screen.top + combo.bottom, 0, 0};
    rc.right = rc.left + cx;
    rc.bottom = rc.top + cy;
    return Create(ownerWindow->GetHWND(), "", kWsPopup, kWsExToolWindow, rc) != kNullWindow;
  }

  LResult HandleMessage(uint32_t message, WParam wParam, LParam lParam) override {
    if (message == kWmCreate) {
      pm_.Init(this, "ComboWnd");
      // The layout is attached before the rows are added, and the rows are registered with the
      // combo's window afterwards by KeepRowsFindable.
      layout_ = new DropListLayout();
      const int border = owner_->GetDropBorderSize();
      layout_->SetBkColor(owner_->GetDropBkColor());
      layout_->SetBorderColor(owner_->GetDropBorderColor());
      layout_->SetBorderSize(border);
      // The inset equals the border so rows sit inside it; here the border stays in layout units,
      // while Open scaled it to size the window.
      layout_->SetInset(Rect{border, border, border, border});
      pm_.AttachDialog(layout_);
      for (int i = 0; i < owner_->GetCount(); ++i) layout_->Add(owner_->GetItemAt(i));
      KeepRowsFindable();
      ShowWindow(true, true);
      return 0;
    }
    if (message == kWmDestroy) {
      // The rows go back to the combo and its window.
      if (layout_) layout_->ReleaseRows();
      CPaintManagerUI* ownerManager = owner_->GetManager();
      for (int i = 0; i < owner_->GetCount(); ++i) {
        // init is false: each row goes back under the combo's manager with the combo as parent.
        owner_->GetItemAt(i)->SetManager(ownerManager, owner_, false);
      }
      // Clears dropWnd_, so IsDropped reports false and a later Activate creates a new list.
      owner_->OnDropWindowGone();
      return 0;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }

  // The window deletes itself; kWmDestroy has already cleared the combo's pointer to it by then.
  void OnFinalMessage(WindowHandle) override { delete this; }

  // The rows now belong to the list's manager; the combo's window still finds them by name.
  void KeepRowsFindable() {
    CPaintManagerUI* ownerManager = owner_->GetManager();
    if (!ownerManager) return;
    for (int i = 0; i < owner_->GetCount(); ++i) {
      // The proc always returns nullptr, so the search never stops early and every row and
      // descendant (kFindMeFirst) is added to the combo window's index.
      owner_->GetItemAt(i)->FindControl([ownerManager](CControlUI* control) -> CControlUI* {
        ownerManager->Index().Add(control);
        return nullptr;
      }, kFindMeFirst);
    }
  }

  void OnNativePaint(IRender& render, const Rect& dirty) override { pm_.Paint(render, dirty); }
  void OnNativeResize(Size size) override { pm_.SetClientSize(size); }
  void OnNativeMouse(const MouseInput& input) override {
    bool left = input.button == MouseInput::Button::kLeft;
    if (input.kind == MouseInput::Kind::kDown && left) {
      // Whether the press landed on a row is decided at mouse down, so releasing over a row after
      // pressing elsewhere does not close the list.
      pressedRow_ = dynamic_cast<IListItemUI*>(pm_.FindControl(input.pt)) != nullptr;
    }
    pm_.HandleMouse(input);
    // A click on a row chooses it and closes the list; the scroll bar keeps it open.
    if (input.kind == MouseInput::Kind::kUp && left && pressedRow_) Close(kIdOk);
  }
  void OnNativeKey(const KeyInput& input) override {
    // Escape and Return both close with kIdCancel; other key presses go to the combo as kKeyDown,
    // where Up and Down move the selection while the list stays open.
    if (input.kind == KeyInput::Kind::kDown && (input.key == kKeyEscape || input.key == kKeyReturn)) {
      Close(kIdCancel);
      return;
    }
    if (input.kind == KeyInput::Kind::kDown) {
      TEventUI event;
      event.Type = UiEvent::kKeyDown;
      event.chKey = input.key;
      owner_->DoEvent(event);
    }
  }
  void OnNativeActivate(bool active) override {
    // Losing activation, such as a click in another window, closes the list.
    if (!active) Close(kIdCancel);
  }

 private:
  CComboUI* owner_;
  CPaintManagerUI pm_;
  DropListLayout* layout_ = nullptr;
  // Kept from mouse down to mouse up; set only by a left press.
  bool pressedRow_ = false;
};

CComboUI::CComboUI() {
  // Four layout units of text padding left and right; removed rows are deleted immediately rather
  // than deferred.
  textPadding_ = Rect{4, 0, 4, 0};
  SetDelayedDestroy(false);
}

// Closing first hands the rows back from the popup before CContainerUI's destructor deletes them.
CComboUI::~CComboUI() { CloseDropList(); }

std::string_view CComboUI::GetClass() const { return "Combo"; }

bool CComboUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CComboUI::AddAt(CControlUI* control, int index) {
  // rows_ learns of the control only after the container accepted it, so a null, out-of-range or
  // duplicate add leaves rows_ unchanged.
  if (!CContainerUI::AddAt(control, index)) return false;
  rows_.Added(items_, this, control, index);
  return true;
}

bool CComboUI::Remove(CControlUI* control, bool doNotDestroy) {
  int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CComboUI::RemoveAt(int index, bool doNotDestroy) {
  // An out-of-range index gives nullptr and returns false with the list left open; otherwise the
  // popup is closed, so its layout no longer lists the row, before removal and rows_ bookkeeping.
  CControlUI* control = GetItemAt(index);
  if (!control) return false;
  CloseDropList();
  ListRows::Unlink(control);
  if (!CContainerUI::RemoveAt(index, doNotDestroy)) return false;
  rows_.Removed(items_, this, index);
  Invalidate();
  return true;
}

void CComboUI::RemoveAll() {
  CloseDropList();
  // rows_ is cleared before the base class deletes the controls.
  rows_.Clear(items_);
  CContainerUI::RemoveAll();
  Invalidate();
}

bool CComboUI::SelectItem(int index, bool takeFocus, bool triggerEvent) {
  (void)takeFocus;
  // Reselecting the current index succeeds without a notification; a failed Select returns false
  // with nothing repainted. takeFocus is unused.
  if (index == rows_.CurSel()) return true;
  int old = -1;
  if (!rows_.Select(items_, index, &old)) return false;
  Invalidate();
  if (triggerEvent) Notify(NotifyType::kItemSelect, static_cast<WParam>(index), old);
  return true;
}

void CComboUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UiEvent::kButtonDown:
      if (IsEnabled()) {
        // buttonState_ bit 0x1 marks hover and bit 0x2 pressed; PaintStatusImage reads both.
        buttonState_ |= 0x2;
        Invalidate();
      }
      return;
    case UiEvent::kButtonUp:
      if (buttonState_ & 0x2) {
        buttonState_ &= ~0x2u;
        Invalidate();
        // The list opens only for a press that started on the combo and is released inside
        // rcItem_.
        if (rcItem_.Contains(event.ptMouse)) Activate();
      }
      return;
    case UiEvent::kKeyDown:
      // Up and Down stop at the ends and then fall through to the base class. With no selection
      // (-1), Down selects row 0 when there is one; Up does nothing.
      if (event.chKey == kKeyUp && GetCurSel() > 0) {
        SelectItem(GetCurSel() - 1, false, true);
        return;
      }
      if (event.chKey == kKeyDown && GetCurSel() + 1 < GetCount()) {
        SelectItem(GetCurSel() + 1, false, true);
        return;
      }
      break;
    case UiEvent::kScrollWheel: {
      if (!IsEnabled()) break;
      // A positive delta moves to the previous row. Example: current 2 gives 1; current 0 gives
      // -1, which is ignored, but the event is still consumed.
      int delta = static_cast<int>(static_cast<intptr_t>(event.wParam));
      int next = GetCurSel() + (delta > 0 ? -1 : 1);
      if (next >= 0 && next < GetCount()) SelectItem(next, false, true);
      return;
    }
    case UiEvent::kMouseEnter:
      buttonState_ |= 0x1;
      Invalidate();
      return;
    case UiEvent::kMouseLeave:
      buttonState_ &= ~0x1u;
      Invalidate();
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

std::string CComboUI::GetText() const {
  CControlUI* selected = GetItemAt(GetCurSel());
  return selected ? selected->GetText() : std::string();
}

bool CComboUI::Activate() {
  // The base Activate decides whether activation is allowed; an open list is reused, and
  // "dropdown" is sent before the window is made.
  if (!CControlUI::Activate()) return false;
  if (dropWnd_) return true;
  Notify(NotifyType::kDropDown);
  auto* wnd = new CComboWnd(this);
  // Set before Open, so IsDropped is already true while the window is being created; cleared and
  // deleted again if creation fails.
  dropWnd_ = wnd;
  if (!wnd->Open()) {
    dropWnd_ = nullptr;
    delete wnd;
    return false;
  }
  return true;
}

void CComboUI::CloseDropList() {
  if (!dropWnd_) return;
  CComboWnd* wnd = dropWnd_;
  wnd->DestroyWindow();  // gives the rows back and deletes itself
  // Clearing here also covers a destroy whose kWmDestroy already called OnDropWindowGone.
  dropWnd_ = nullptr;
}

bool CComboUI::SetAttribute(std::string_view name, std::string_view value) {
  auto is = [&](const char* key) { return EqualsNoCase(name, key); };
  // List-row attributes are tried first, so a name they accept never reaches the combo's own
  // attributes.
  if (SetListInfoAttribute(&info_, name, value)) return true;
  if (is("visibleitems")) {
    std::optional<int> v = ParseInt(value);
    // Zero and negative counts are rejected here, although SetVisibleItems would clamp them to 1.
    if (!v || *v <= 0) return false;
    SetVisibleItems(*v);
    return true;
  }
  // One branch parses both colour names and assigns to the field that was named.
  if (is("dropbkcolor") || is("dropbordercolor")) {
    std::optional<Color> c = ParseColor(value);
    if (!c) return false;
    (is("dropbkcolor") ? dropBkColor_ : dropBorderColor_) = *c;
    return true;
  }
  if (is("dropbordersize")) {
    std::optional<int> v = ParseInt(value);
    if (!v || *v < 0) return false;
    dropBorderSize_ = *v;
    return true;
  }
  if (is("dropboxsize")) {
    std::optional<Size> size = ParseSize(value);
    if (!size) return false;
    SetDropBoxSize(*size);
    return true;
  }
  if (is("textpadding")) {
    std::optional<Rect> rc = ParseRect(value);
    if (!rc) return false;
    textPadding_ = *rc;
    return true;
  }
  if (is("font")) {
    std::optional<int> v = ParseInt(value);
    if (!v) return false;
    font_ = *v;
    return true;
  }
  if (is("textcolor")) {
    std::optional<Color> c = ParseColor(value);
    if (!c) return false;
    textColor_ = *c;
    return true;
  }
  // Image strings are stored as given, with no parsing.
  if (is("normalimage")) { normalImage_ = std::string(value); return true; }
  if (is("hotimage")) { hotImage_ = std::string(value); return true; }
  if (is("pushedimage")) { pushedImage_ = std::string(value); return true; }
  if (is("disabledimage")) { disabledImage_ = std::string(value); return true; }
  return CContainerUI::SetAttribute(name, value);
}

void CComboUI::SetPos(const Rect& rc, bool needInvalidate) {
  // The rows are shown in the drop list, not inside the combo.
  CControlUI::SetPos(rc, needInvalidate);
}

// Paints only the combo itself through CControlUI; its rows are never painted here.
void CComboUI::DoPaint(IRender& render, const Rect& rcPaint) { CControlUI::DoPaint(render, rcPaint); }

void CComboUI::PaintStatusImage(IRender& render) {
  // Order of preference: disabled, then pressed, then hot, each falling back when its image is
  // empty; normal is the last choice.
  const std::string* image = &normalImage_;
  if (!IsEnabled() && !disabledImage_.empty()) image = &disabledImage_;
  else if ((buttonState_ & 0x2) && !pushedImage_.empty()) image = &pushedImage_;
  else if ((buttonState_ & 0x1) && !hotImage_.empty()) image = &hotImage_;
  if (!image->empty()) DrawImage(render, *image);
}

void CComboUI::PaintText(IRender& render) {
  std::string text = GetText();
  if (text.empty() || !manager_) return;
  // textColor_ 0 means unset and uses the window default; a disabled combo always uses the
  // window's disabled colour.
  Color color = textColor_ ? textColor_ : manager_->GetDefaultFontColor();
  if (!IsEnabled()) color = manager_->GetDefaultDisabledColor();
  render.DrawText(rcItem_.Deflate(ScaleRect(textPadding_)), text, manager_->GetFontId(font_),
                  OpaqueIfNoAlpha(color), kTextSingleLine | kTextVCenter);
}

}  // namespace ui
