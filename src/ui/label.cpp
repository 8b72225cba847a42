/*
 * Implements a text control and its wrapping variant. The setters store font index, colours, style
 * flags, padding or the auto-width switch; changes that only alter the look call Invalidate, and
 * changes that alter the size call NeedParentUpdate. SetAttribute first tries ParseTextAlign for
 * the alignment and wrapping names, then the label's own names, and passes anything else to
 * CControlUI. EstimateSize measures DisplayText when auto width is on, and PaintText draws it
 * inside the padded item rectangle in the colour EffectiveTextColor picks.
 */
#include "ui/label.h"

#include "ui/attributes.h"
#include "ui/backend.h"
#include "ui/paint_manager.h"

namespace ui {

// Returns true only when `name` is a text-style attribute and `value` is one it understands; it
// edits only the bits that attribute owns.
bool ParseTextAlign(std::string_view name, std::string_view value, uint32_t* style);

CLabelUI::CLabelUI() = default;
std::string_view CLabelUI::GetClass() const { return "Label"; }

void CLabelUI::SetFont(int index) {
  font_ = index;
  Invalidate();
}
void CLabelUI::SetTextColor(Color color) {
  textColor_ = color;
  Invalidate();
}
void CLabelUI::SetDisabledTextColor(Color color) {
  disabledTextColor_ = color;
  Invalidate();
}
void CLabelUI::SetTextStyle(uint32_t flags) {
  textStyle_ = flags;
  Invalidate();
}
void CLabelUI::SetTextPadding(const Rect& padding) {
  textPadding_ = padding;
  // Padding changes the room the text needs, so the parent is asked to lay out again rather than
  // just repainting.
  NeedParentUpdate();
}
void CLabelUI::SetAutoCalcWidth(bool on) {
  autoCalcWidth_ = on;
  NeedParentUpdate();
}

// A colour of 0 means unset and falls through to the next source. A disabled label uses its own
// disabled colour, then the manager's default disabled colour; with no manager it falls through to
// the normal colour. Example: disabled, no disabled colour, no manager, textColor_ 0 gives opaque
// black.
Color CLabelUI::EffectiveTextColor() const {
  if (!IsEnabled()) {
    if (disabledTextColor_) return disabledTextColor_;
    if (manager_) return manager_->GetDefaultDisabledColor();
  }
  if (textColor_) return textColor_;
  return manager_ ? manager_->GetDefaultFontColor() : 0xFF000000;
}

// Only the width is replaced, so the height stays whatever the base estimate gave. The text is
// measured as one line even when word breaking is set. Example: text 80 wide with scaled padding 4
// left and 4 right gives a width of 88. Without a manager or backend the base size is returned
// unchanged.
Size CLabelUI::EstimateSize(Size available) {
  Size size = CControlUI::EstimateSize(available);
  if (autoCalcWidth_ && manager_ && Backend()) {
    Size text = Backend()->MeasureText(manager_->GetFontId(font_), DisplayText(),
                                       textStyle_ | kTextSingleLine, 0);
    Rect pad = ScaleRect(textPadding_);
    size.cx = text.cx + pad.left + pad.right;
  }
  return size;
}

bool ParseTextAlign(std::string_view name, std::string_view value, uint32_t* style) {
  // Both horizontal bits are cleared before the value is checked, so "left" leaves them clear, and
  // an unknown value also leaves them clear while returning false.
  if (EqualsNoCase(name, "align")) {
    *style &= ~(kTextCenter | kTextRight);
    if (EqualsNoCase(value, "left")) return true;
    if (EqualsNoCase(value, "center")) { *style |= kTextCenter; return true; }
    if (EqualsNoCase(value, "right")) { *style |= kTextRight; return true; }
    return false;
  }
  if (EqualsNoCase(name, "valign")) {
    *style &= ~(kTextVCenter | kTextBottom);
    if (EqualsNoCase(value, "top")) return true;
    if (EqualsNoCase(value, "center") || EqualsNoCase(value, "vcenter")) {
      *style |= kTextVCenter;
      return true;
    }
    if (EqualsNoCase(value, "bottom")) { *style |= kTextBottom; return true; }
    return false;
  }
  // Word breaking and single-line are kept mutually exclusive: turning one on turns the other off.
  if (EqualsNoCase(name, "wordbreak") || EqualsNoCase(name, "multiline")) {
    std::optional<bool> on = ParseBool(value);
    if (!on) return false;
    if (*on) {
      *style = (*style & ~kTextSingleLine) | kTextWordBreak;
    } else {
      *style = (*style & ~kTextWordBreak) | kTextSingleLine;
    }
    return true;
  }
  if (EqualsNoCase(name, "endellipsis")) {
    std::optional<bool> on = ParseBool(value);
    if (!on) return false;
    *style = *on ? (*style | kTextEndEllipsis) : (*style & ~kTextEndEllipsis);
    return true;
  }
  return false;
}

bool CLabelUI::SetAttribute(std::string_view name, std::string_view value) {
  auto is = [&](const char* key) { return EqualsNoCase(name, key); };
  if (ParseTextAlign(name, value, &textStyle_)) {
    Invalidate();
    return true;
  }
  // Reaching here with one of these names means ParseTextAlign rejected the value; returning false
  // keeps the name from reaching CControlUI::SetAttribute.
  if (is("align") || is("valign") || is("wordbreak") || is("multiline") || is("endellipsis")) {
    return false;
  }
  if (is("font")) {
    std::optional<int> v = ParseInt(value);
    if (!v) return false;
    SetFont(*v);
    return true;
  }
  if (is("textcolor") || is("disabledtextcolor")) {
    std::optional<Color> c = ParseColor(value);
    if (!c) return false;
    if (is("textcolor")) SetTextColor(*c); else SetDisabledTextColor(*c);
    return true;
  }
  if (is("textpadding")) {
    std::optional<Rect> rc = ParseRect(value);
    if (!rc) return false;
    SetTextPadding(*rc);
    return true;
  }
  if (is("autocalcwidth")) {
    std::optional<bool> v = ParseBool(value);
    if (!v) return false;
    SetAutoCalcWidth(*v);
    return true;
  }
  return CControlUI::SetAttribute(name, value);
}

// Nothing is drawn for empty text or without a manager, since the font id comes from the manager.
void CLabelUI::PaintText(IRender& render) {
  std::string text = DisplayText();
  if (text.empty() || !manager_) return;
  Rect rc = rcItem_.Deflate(ScaleRect(textPadding_));
  render.DrawText(rc, text, manager_->GetFontId(font_), OpaqueIfNoAlpha(EffectiveTextColor()),
                  textStyle_);
}

// The whole style is replaced, so the label's default vertical centring and single-line flags are
// dropped, not just the single-line flag.
CTextUI::CTextUI() { textStyle_ = kTextWordBreak; }
std::string_view CTextUI::GetClass() const { return "Text"; }

}  // namespace ui
