// Small display controls the layouts may name beside the toolkit's own:
//
// CCircleProgressUI ("CircleProgress"): a progress shown as a ring 10 pixels wide, filled
//   clockwise from the bottom.
// CAudioRecordUI ("AudioRecord"): a bar graph of 500 samples on white, one black bar every other
//   pixel; a sample of 8192 fills the control's height.
// CRedioMacroButtonUI ("RedioMacroButton"): a button whose normal image can pulse a picture
//   ("redioimage") in and out on its timer 100 while pulsing is switched on.
// CChartViewUI (class name of the base): a pie or bar chart; with no items the bar view shows
//   only its shadow image along the bottom.
// CWndUI ("Wnd"): a place holder that keeps an attached native window over its rectangle and
//   shows or hides it with the control.
// CComboEditContainerElementUI ("ComboEditContainerElement"): a list row built from its own
//   layout file ("text1", "text2", "delay_edit").
// CCloudShareListItemUI ("CloudShareListItemUI"): a list row framed while the mouse is over it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/backend.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/list.h"
#include "ui/slider.h"

namespace editors {

class CCircleProgressUI : public ui::CProgressUI {
 public:
  std::string_view GetClass() const override;
  // The full disc in the background colour.
  void PaintBkColor(ui::IRender& render) override;
  // The value's share of the disc in the foreground colour, then a white disc 10 pixels in.
  void PaintStatusImage(ui::IRender& render) override;
  void PaintForeImage(ui::IRender& render) override { (void)render; }
  // The swept angle in whole degrees for the current value.
  int SweepDegrees() const;
};

class CAudioRecordUI : public ui::CLabelUI {
 public:
  static constexpr int kSampleCount = 500;
  // The sample that fills the control's full height.
  static constexpr int kFullScale = 8192;

  CAudioRecordUI();
  std::string_view GetClass() const override;

  const std::array<int32_t, kSampleCount>& GetSamples() const { return samples_; }
  // Replaces the samples and repaints.
  void SetSamples(const std::array<int32_t, kSampleCount>& samples);

  void PaintBkColor(ui::IRender& render) override;
  void PaintForeImage(ui::IRender& render) override { (void)render; }

 private:
  std::array<int32_t, kSampleCount> samples_{};
};

class CRedioMacroButtonUI : public ui::CButtonUI {
 public:
  static constexpr uint32_t kPulseTimer = 100;
  static constexpr uint32_t kPulseMs = 50;

  std::string_view GetClass() const override;

  const std::string& GetRedioImage() const { return redioImage_; }
  int GetFade() const { return fade_; }
  // Starts (arms timer 100) or stops the pulse; stopping leaves the last pulse image.
  void SetPulse(bool on);
  bool IsPulsing() const { return pulse_; }

  // "redioimage"; everything else goes to the button.
  bool SetAttribute(std::string_view name, std::string_view value) override;
  void DoEvent(ui::TEventUI& event) override;

 private:
  // One pulse step: the fade moves by 20 between 80 and 255 and the normal image follows.
  void Step();

  std::string redioImage_;
  int fade_ = 255;
  bool falling_ = true;
  bool pulse_ = false;
};

class CChartViewUI : public ui::CControlUI {
 public:
  enum class View { kPie, kBars };

  View GetView() const { return view_; }
  const std::string& GetShadowImage() const { return shadowImage_; }
  bool IsTextShown() const { return showText_; }
  bool IsHtmlText() const { return showHtml_; }
  int GetItemFont() const { return font_; }

  // Every attribute goes to the control first; then (compared with case) "view" ("pie" or
  // "histpgram"), "shadowimage", "shadowimageheight", "pillarimage", "pillarimagewidth",
  // "showhtml", "showtext", "font".
  bool SetAttribute(std::string_view name, std::string_view value) override;
  void PaintStatusImage(ui::IRender& render) override;

 private:
  View view_ = View::kPie;
  std::string shadowImage_;
  int shadowHeight_ = 0;
  std::string pillarImage_;
  int pillarWidth_ = 0;
  bool showHtml_ = false;
  bool showText_ = true;
  int font_ = -1;
};

class CWndUI : public ui::CControlUI {
 public:
  std::string_view GetClass() const override;

  // The native window kept over the control (0 = none); it is placed and shown at once.
  void Attach(ui::NativeWindowId window);
  ui::NativeWindowId GetAttached() const { return attached_; }

  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetPos(const ui::Rect& rc, bool needInvalidate = true) override;

 private:
  // Moves the attached window onto the control (in screen coordinates) and shows or hides it.
  void Follow();

  ui::NativeWindowId attached_ = 0;
};

class CComboEditContainerElementUI : public ui::CListContainerElementUI {
 public:
  static constexpr std::string_view kLayoutFile = "XML/CustomControlXML/ComboEditElementItem.xml";

  std::string_view GetClass() const override;

  ui::CControlUI* GetText1() const { return text1_; }
  ui::CControlUI* GetText2() const { return text2_; }
  ui::CControlUI* GetDelayEdit() const { return delayEdit_; }

  // Replaces the children with the row's layout and finds its named controls.
  void DoInit() override;
  // "normalimage", "hotimage" and "selectedimage" are ignored; everything else goes to the row.
  bool SetAttribute(std::string_view name, std::string_view value) override;

 private:
  ui::CControlUI* text1_ = nullptr;
  ui::CControlUI* text2_ = nullptr;
  ui::CControlUI* delayEdit_ = nullptr;
};

class CCloudShareListItemUI : public ui::CListContainerElementUI {
 public:
  std::string_view GetClass() const override;
  // While hot and not selected: a one-pixel frame in the owning list's line colour.
  void PaintBorder(ui::IRender& render) override;
};

ui::CControlUI* CreateCircleProgress();
ui::CControlUI* CreateAudioRecord();
ui::CControlUI* CreateRedioMacroButton();
ui::CControlUI* CreateChartView();
ui::CControlUI* CreateWnd();
ui::CControlUI* CreateComboEditContainerElement();
ui::CControlUI* CreateCloudShareListItem();

}  // namespace editors
