// The headset page's audio panels. They hold no settings: the headset device writes into them on
// refresh, and the main window routes their notifications to the device's operations.
//
// CVoice6533ControlUI ("Voice6533Control"): equaliser options "6533_eq_option_" 1-13 (1-12
// presets, 13 custom), the custom area "custom_eq_option_layout", the band sliders
// "6533_eq_hz_slider_" 0-9, the custom curve list "custom_eq_name_combo" with the name box
// "custom_eq_name_edit", and the microphone and monitor options and sliders ("6533_MicIn_option",
// "6533_MicIn_slider", "6533_MicMoniter_option", "6533_MicMoniter_slider").
//
// CMagicControlUI ("MagicControl"): the voice changer's "magic_enable_option", its type area
// "magic_option_layout" and the type options "magic_option_" 1-4.
//
// Children are looked up by name on first use; a missing child makes its getter return the
// documented fallback and its setter do nothing.
#pragma once

#include <string>

#include "ui/container.h"

namespace ui {
class COptionUI;
class CSliderUI;
class CComboUI;
class CEditUI;
}  // namespace ui

namespace devices {

inline constexpr int kEqOptionCount = 13;
inline constexpr int kEqSliderCount = 10;
inline constexpr int kMagicTypeCount = 4;
// Height of a custom curve row in the list.
inline constexpr int kCustomEqRowHeight = 30;

class CVoice6533ControlUI : public ui::CHorizontalLayoutUI {
 public:
  std::string_view GetClass() const override { return "Voice6533ControlUI"; }

  // Clears options 1-13, then selects `type` when it is 1-13 (remembered; anything else is
  // remembered as 0).
  void ShowEqType(int type);
  int ShownEqType() const { return shownEqType_; }
  void EnableCustomArea(bool enable);
  bool IsCustomAreaEnabled();

  void SetBandSlider(int index, int value);
  int GetBandSlider(int index);  // -1 when missing
  // The slider's range (the band values a damaged profile is clamped to); false when missing.
  bool BandRange(int index, int* minimum, int* maximum);

  void SetMicOn(bool on);
  bool IsMicOn();
  void SetMicSlider(int value);
  int GetMicSlider();  // -1 when missing
  void SetMonitorOn(bool on);
  bool IsMonitorOn();
  void SetMonitorSlider(int value);
  int GetMonitorSlider();  // -1 when missing

  void SetNameText(const std::string& text);
  std::string GetNameText();  // empty when missing

  // Custom curve list: rows of fixed height whose text and user data are the name (never a
  // language key).
  void AddName(const std::string& name);
  int GetSelection();  // -1 when none or missing
  int GetCount();      // 0 when missing
  // Selects the row (-1 clears the selection) without raising a notification, and empties the
  // name box.
  void Select(int index);
  void RemoveAt(int index);
  void RemoveAll();
  std::string GetName(int index);  // empty when missing

  // Enables or disables every audio control of the panel, with the tooltip that says why (an
  // empty tip removes it).
  void EnableAudioControls(bool enable, const std::string& tip);

  ui::COptionUI* EqOption(int type);  // 1..13
  ui::CSliderUI* BandSlider(int index);
  ui::CComboUI* NameList();

 private:
  template <typename T>
  T* Child(const std::string& name);

  int shownEqType_ = 0;
};

class CMagicControlUI : public ui::CHorizontalLayoutUI {
 public:
  std::string_view GetClass() const override { return "MagicControlUI"; }

  // Selects or clears "magic_enable_option" and enables the type area to match.
  void SetVoiceChangerOn(bool on);
  bool IsVoiceChangerOn();  // false when missing
  void EnableTypeArea(bool enable);
  // Clears options 1-4, then selects `type` when it is 1-4 (remembered; else 0).
  void ShowType(int type);
  int ShownType() const { return shownType_; }
  void EnableAudioControls(bool enable, const std::string& tip);

 private:
  template <typename T>
  T* Child(const std::string& name);

  int shownType_ = 0;
};

}  // namespace devices
