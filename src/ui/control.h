// The control base. Small on purpose: identity (name, text, tooltip, user data), state (visible,
// enabled, focus), look (colours, background and fore images, border) and geometry (fixed or
// relative size, padding, float position). Behaviour lives in the subclasses; children live in
// CContainerUI; layout in the layout strategies; input routing, timers and lookup in the paint
// manager.
//
// Paint order is fixed: background colour, background image, status images (then the fore
// image), text, border, then (containers) the children. Subclasses override the step they change,
// not DoPaint.
//
// Ownership: a control belongs to its parent container (deleted with it) or, for the root, to its
// paint manager. All controls belong to the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/notify.h"
#include "ui/render.h"
#include "ui/types.h"

namespace ui {

class CPaintManagerUI;

// FindControl flags.
enum FindFlags : uint32_t {
  kFindAll = 0x0000,
  kFindVisible = 0x0001,
  kFindEnabled = 0x0002,
  kFindHitTest = 0x0004,   // only controls whose rectangle holds the point (data = Point*)
  kFindTopFirst = 0x0008,  // children are searched last-drawn first
  kFindMeFirst = 0x8000,   // test the control before its children
};
// Returns the control when it matches (ends the search), nullptr otherwise.
using FindControlProc = std::function<CControlUI*(CControlUI*)>;

// A size in layout units (pixels at 96 DPI) or a share of the parent's room (percent > 0).
struct SizeSpec {
  int fixed = 0;    // 0 = not fixed
  int percent = 0;  // 1..100; wins over fixed when set
};

class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // The class name used in layouts and by GetClass-based tests ("Control", "Button", ...).
  virtual std::string_view GetClass() const;

  // --- identity
  const std::string& GetName() const { return name_; }
  virtual void SetName(std::string_view name);
  // The text as shown: with the resource-text flag the stored text is a language key and this
  // returns its translation (see CResourceManager::GetText).
  virtual std::string GetText() const;
  // The stored text (the key when the resource-text flag is on).
  const std::string& GetTextRaw() const { return text_; }
  virtual void SetText(std::string_view text);
  bool IsResourceText() const { return resourceText_; }
  void SetResourceText(bool on);
  std::string GetToolTip() const;  // resolved like GetText
  void SetToolTip(std::string_view tip);
  const std::string& GetUserData() const { return userData_; }
  void SetUserData(std::string_view data) { userData_ = std::string(data); }
  uintptr_t GetTag() const { return tag_; }
  void SetTag(uintptr_t tag) { tag_ = tag; }
  // Name of the virtual window (CNotifyPump::AddVirtualWnd) this control's notifications go to;
  // inherited from the nearest parent that has one.
  std::string GetVirtualWnd() const;
  void SetVirtualWnd(std::string_view name) { virtualWnd_ = std::string(name); }

  // --- state
  // Visible = its own flag and every parent's (SetInternVisible is what a parent propagates).
  virtual bool IsVisible() const { return visible_ && internVisible_; }
  bool IsOwnVisible() const { return visible_; }
  virtual void SetVisible(bool visible = true);
  virtual void SetInternVisible(bool visible = true);
  virtual bool IsEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled = true);
  bool IsMouseEnabled() const { return mouseEnabled_; }
  void SetMouseEnabled(bool on) { mouseEnabled_ = on; }
  bool IsKeyboardEnabled() const { return keyboardEnabled_; }
  void SetKeyboardEnabled(bool on) { keyboardEnabled_ = on; }
  bool IsFocused() const { return focused_; }
  virtual void SetFocus();
  // Whether a click can give this control the focus (edits, lists).
  virtual bool WantsFocus() const { return false; }
  // Called by the paint manager only.
  void SetFocusedFlag(bool focused) { focused_ = focused; }

  // --- look
  Color GetBkColor() const { return bkColor_; }
  void SetBkColor(Color color);
  Color GetBorderColor() const { return borderColor_; }
  void SetBorderColor(Color color);
  Color GetFocusBorderColor() const { return focusBorderColor_; }
  void SetFocusBorderColor(Color color);
  int GetBorderSize() const { return borderSize_; }
  void SetBorderSize(int size);
  Size GetBorderRound() const { return borderRound_; }
  void SetBorderRound(Size round);
  // Image descriptions, kept verbatim ("file='a.png' source='0,0,10,10'" or a bare file name).
  const std::string& GetBkImage() const { return bkImage_; }
  void SetBkImage(std::string_view image);
  const std::string& GetForeImage() const { return foreImage_; }
  void SetForeImage(std::string_view image);

  // --- geometry (layout units at 96 DPI unless stated)
  // Current rectangle in window pixels, set by the parent's layout.
  const Rect& GetPos() const { return rcItem_; }
  virtual void SetPos(const Rect& rc, bool needInvalidate = true);
  // Whether a context request over the control sends "menu" ("menu" attribute).
  bool IsContextMenuUsed() const { return contextMenu_; }
  void SetContextMenuUsed(bool on) { contextMenu_ = on; }
  // Outer margin used by the parent's layout ("padding" attribute).
  Rect GetPadding() const { return padding_; }
  void SetPadding(const Rect& padding);
  SizeSpec GetWidthSpec() const { return width_; }
  SizeSpec GetHeightSpec() const { return height_; }
  int GetFixedWidth() const { return width_.fixed; }
  int GetFixedHeight() const { return height_.fixed; }
  void SetFixedWidth(int cx);
  void SetFixedHeight(int cy);
  void SetRelativeWidth(int percent);
  void SetRelativeHeight(int percent);
  int GetMinWidth() const { return minWidth_; }
  int GetMaxWidth() const { return maxWidth_; }
  int GetMinHeight() const { return minHeight_; }
  int GetMaxHeight() const { return maxHeight_; }
  void SetMinWidth(int cx);
  void SetMaxWidth(int cx);
  void SetMinHeight(int cy);
  void SetMaxHeight(int cy);
  // A float control is placed by its own "pos" relative to the parent's inner top-left corner
  // and takes no room in the parent's layout.
  bool IsFloat() const { return float_; }
  void SetFloat(bool on = true);
  Rect GetFloatPos() const { return floatPos_; }
  void SetFloatPos(const Rect& pos);
  // Desired size in window pixels for the available room; {0,0} parts mean "no preference".
  virtual Size EstimateSize(Size available);

  // --- tree
  CPaintManagerUI* GetManager() const { return manager_; }
  CControlUI* GetParent() const { return parent_; }
  // Attaches the control (and its children) to a window; init runs DoInit once.
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
  virtual void DoInit() {}
  // Called after the whole subtree this control was attached with is known to the manager, so
  // controls elsewhere in the window can be found by name (DoInit runs before that).
  virtual void OnAttached() {}
  virtual CControlUI* FindControl(const FindControlProc& proc, uint32_t flags);

  // --- update
  void Invalidate();
  // Marks this control (NeedUpdate) or its parent (NeedParentUpdate) for a new layout pass.
  void NeedUpdate();
  void NeedParentUpdate();
  bool IsUpdateNeeded() const { return updateNeeded_; }
  void ClearUpdateNeeded() { updateNeeded_ = false; }

  // --- events and notifications
  // Entry point of the paint manager; calls DoEvent.
  void Event(TEventUI& event);
  // Default: mouse enter/leave, focus, timer ("timer" notification with the timer id).
  virtual void DoEvent(TEventUI& event);
  // What the user's activation does (a click on a button); false when disabled or hidden.
  virtual bool Activate();
  // Sends a notification from this control through its manager (no-op without one).
  void Notify(NotifyType type, WParam wParam = 0, LParam lParam = 0, bool async = false);
  void NotifyNamed(std::string_view type, WParam wParam = 0, LParam lParam = 0, bool async = false);

  // --- attributes from layouts (names compared without case). Returns false for an attribute
  // the control does not know, so the builder can report it.
  virtual bool SetAttribute(std::string_view name, std::string_view value);
  // Applies 'name="value" name2="value2"' (the form of <Default value=...>). False when the list
  // is malformed or holds an unknown attribute (all known ones are still applied).
  bool ApplyAttributeList(std::string_view list);

  // --- painting (the fixed order; override a step, not DoPaint). The fore image is drawn right
  // after the status images, once: a control that draws it itself (progress bars, clipped to the
  // value) overrides PaintForeImage.
  virtual void DoPaint(IRender& render, const Rect& rcPaint);
  virtual void PaintBkColor(IRender& render);
  virtual void PaintBkImage(IRender& render);
  virtual void PaintStatusImage(IRender& render) { (void)render; }
  virtual void PaintForeImage(IRender& render);
  virtual void PaintText(IRender& render) { (void)render; }
  virtual void PaintBorder(IRender& render);
  // Draws an image description over the control (dest/source in the description are relative to
  // the control); false when the picture cannot be loaded.
  bool DrawImage(IRender& render, std::string_view description, const ImageTint& tint = {});

 protected:
  // Scales a layout length by the manager's DPI (identity without a manager).
  int Scale(int value) const;
  Rect ScaleRect(const Rect& rc) const;

  Rect rcItem_;
  CPaintManagerUI* manager_ = nullptr;
  CControlUI* parent_ = nullptr;

 private:
  std::string name_;
  std::string text_;
  std::string toolTip_;
  std::string userData_;
  std::string virtualWnd_;
  uintptr_t tag_ = 0;
  bool visible_ = true;
  bool internVisible_ = true;
  bool enabled_ = true;
  bool mouseEnabled_ = true;
  bool keyboardEnabled_ = true;
  bool focused_ = false;
  bool float_ = false;
  bool resourceText_ = false;
  bool contextMenu_ = false;  // "menu": a context request sends "menu"
  bool updateNeeded_ = true;
  bool initialised_ = false;
  Color bkColor_ = 0;
  Color borderColor_ = 0;
  Color focusBorderColor_ = 0;
  int borderSize_ = 0;
  Size borderRound_;
  std::string bkImage_;
  std::string foreImage_;
  Rect padding_;
  SizeSpec width_;
  SizeSpec height_;
  int minWidth_ = 0;
  int maxWidth_ = 9999;
  int minHeight_ = 0;
  int maxHeight_ = 9999;
  Rect floatPos_;
};

}  // namespace ui
