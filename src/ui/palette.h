// CColorPaletteUI: a saturation/brightness field over a hue bar; picking a colour (click or drag
// release) raises "colorchanged".
#pragma once

#include "ui/control.h"

namespace ui {

class CColorPaletteUI : public CControlUI {
 public:
  CColorPaletteUI();
  std::string_view GetClass() const override;

  // AARRGGBB with alpha FF.
  Color GetSelectColor() const;
  // Moves the markers to the colour; no notification.
  void SetSelectColor(Color color);
  // What the user's pick does: the colour is set and "colorchanged" raised (wParam = colour).
  void SelectColorAsUser(Color color);

  // Hue 0..359, saturation and value 0..100.
  int GetHue() const { return hue_; }
  int GetSaturation() const { return sat_; }
  int GetValue() const { return val_; }

  void DoEvent(TEventUI& event) override;
  bool SetAttribute(std::string_view name, std::string_view value) override;
  void PaintBkImage(IRender& render) override;
  void PaintStatusImage(IRender& render) override;

  static Color HsvToRgb(int hue, int sat, int val);
  static void RgbToHsv(Color color, int* hue, int* sat, int* val);

 private:
  Rect PaletteRect() const;
  Rect BarRect() const;
  void PickAt(Point pt, bool release);

  int hue_ = 0;
  int sat_ = 100;
  int val_ = 100;
  int paletteHeight_ = 0;  // layout units; 0 = height − bar height
  int barHeight_ = 10;
  bool dragPalette_ = false;
  bool dragBar_ = false;
};

}  // namespace ui
