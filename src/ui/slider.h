// CProgressUI (min, max, value, fore image share) and CSliderUI (a progress the user drags:
// "movevaluechanged" while dragging, "valuechanged" when released or clicked).
#pragma once

#include <string>

#include "ui/label.h"

namespace ui {

class CProgressUI : public CLabelUI {
 public:
  CProgressUI();
  std::string_view GetClass() const override;

  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool on = true);
  int GetMinValue() const { return min_; }
  int GetMaxValue() const { return max_; }
  int GetValue() const { return value_; }
  void SetMinValue(int value);
  void SetMaxValue(int value);
  // Clamped to [min, max]; no notification.
  virtual void SetValue(int value);

  bool SetAttribute(std::string_view name, std::string_view value) override;
  void PaintStatusImage(IRender& render) override;
  // Drawn with the status images, clipped to the filled part (under a slider's thumb).
  void PaintForeImage(IRender& render) override { (void)render; }

 protected:
  // The filled part of the control for the current value.
  Rect FilledRect() const;

  bool horizontal_ = true;
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  Color foreColor_ = 0;
};

class CSliderUI : public CProgressUI {
 public:
  CSliderUI();
  std::string_view GetClass() const override;

  int GetChangeStep() const { return step_; }
  void SetChangeStep(int step) { step_ = step > 0 ? step : 1; }
  Size GetThumbSize() const { return thumbSize_; }
  void SetThumbSize(Size size);
  // Thumb rectangle in window pixels.
  Rect GetThumbRect() const;
  // "sendmove": raise "movevaluechanged" while dragging (on by default).
  bool IsSendMove() const { return sendMove_; }
  void SetSendMove(bool on) { sendMove_ = on; }

  // What a drag released at `value` does: the value is set and "valuechanged" raised.
  void SetValueAsUser(int value);
  // What a drag passing over `value` does: the value is set and "movevaluechanged" raised (when
  // sendmove is on).
  void MoveValueAsUser(int value);

  bool WantsFocus() const override { return false; }
  void DoEvent(TEventUI& event) override;
  bool SetAttribute(std::string_view name, std::string_view value) override;
  void PaintStatusImage(IRender& render) override;

 private:
  int ValueAtPoint(Point pt) const;

  int step_ = 1;
  Size thumbSize_{10, 10};
  bool sendMove_ = true;
  bool dragging_ = false;
  uint32_t thumbState_ = 0;
  std::string thumbImage_;
  std::string thumbHotImage_;
  std::string thumbPushedImage_;
};

}  // namespace ui
