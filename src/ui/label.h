// Text controls: CLabelUI (one text with font, colours, alignment and text padding) and CTextUI
// (a label that wraps by default).
#pragma once

#include "ui/control.h"

namespace ui {

class CLabelUI : public CControlUI {
 public:
  CLabelUI();
  std::string_view GetClass() const override;

  int GetFont() const { return font_; }
  void SetFont(int index);
  Color GetTextColor() const { return textColor_; }
  void SetTextColor(Color color);
  Color GetDisabledTextColor() const { return disabledTextColor_; }
  void SetDisabledTextColor(Color color);
  uint32_t GetTextStyle() const { return textStyle_; }
  void SetTextStyle(uint32_t flags);
  Rect GetTextPadding() const { return textPadding_; }
  void SetTextPadding(const Rect& padding);
  // "autocalcwidth": the width follows the text.
  bool IsAutoCalcWidth() const { return autoCalcWidth_; }
  void SetAutoCalcWidth(bool on);

  Size EstimateSize(Size available) override;
  bool SetAttribute(std::string_view name, std::string_view value) override;
  void PaintText(IRender& render) override;

 protected:
  // The text to draw (edits draw '*' for passwords).
  virtual std::string DisplayText() const { return GetText(); }
  Color EffectiveTextColor() const;

  int font_ = -1;
  Color textColor_ = 0;
  Color disabledTextColor_ = 0;
  uint32_t textStyle_ = kTextVCenter | kTextSingleLine;
  Rect textPadding_;
  bool autoCalcWidth_ = false;
};

class CTextUI : public CLabelUI {
 public:
  CTextUI();
  std::string_view GetClass() const override;
};

}  // namespace ui
