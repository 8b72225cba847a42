// Buttons: CButtonUI (state images, "click"), COptionUI (selected state, group, bound tab
// layout, "selectchanged") and CCheckBoxUI (an option without group).
#pragma once

#include <string>

#include "ui/label.h"

namespace ui {

// Button state bits.
enum ButtonState : uint32_t {
  kStateHot = 0x01,
  kStatePushed = 0x02,
  kStateCaptured = 0x04,
  kStateFocused = 0x08,
};

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  std::string_view GetClass() const override;

  // "click" when enabled and visible.
  bool Activate() override;
  uint32_t GetButtonState() const { return buttonState_; }
  void SetButtonState(uint32_t state) { buttonState_ = state; }

  const std::string& GetNormalImage() const { return normalImage_; }
  void SetNormalImage(std::string_view image);
  const std::string& GetHotImage() const { return hotImage_; }
  void SetHotImage(std::string_view image);
  const std::string& GetPushedImage() const { return pushedImage_; }
  void SetPushedImage(std::string_view image);
  const std::string& GetDisabledImage() const { return disabledImage_; }
  void SetDisabledImage(std::string_view image);
  const std::string& GetFocusedImage() const { return focusedImage_; }
  void SetFocusedImage(std::string_view image);
  Color GetHotTextColor() const { return hotTextColor_; }
  void SetHotTextColor(Color color) { hotTextColor_ = color; }
  Color GetHotBkColor() const { return hotBkColor_; }
  void SetHotBkColor(Color color) { hotBkColor_ = color; }

  void DoEvent(TEventUI& event) override;
  bool SetAttribute(std::string_view name, std::string_view value) override;
  void PaintBkColor(IRender& render) override;
  void PaintStatusImage(IRender& render) override;
  void PaintText(IRender& render) override;

 protected:
  uint32_t buttonState_ = 0;
  std::string normalImage_;
  std::string hotImage_;
  std::string pushedImage_;
  std::string disabledImage_;
  std::string focusedImage_;
  Color hotTextColor_ = 0;
  Color pushedTextColor_ = 0;
  Color hotBkColor_ = 0;
};

class CTabLayoutUI;

class COptionUI : public CButtonUI {
 public:
  COptionUI();
  ~COptionUI() override;
  std::string_view GetClass() const override;

  bool IsSelected() const { return selected_; }
  // Changes the selection. In a group, selecting clears the others. With triggerEvent a
  // "selectchanged" is sent when the state changes; a bound tab layout switches to the bound
  // index on selection.
  virtual void Selected(bool selected, bool triggerEvent = true);
  // A click: selects (a grouped option), or toggles (an option without group).
  bool Activate() override;

  const std::string& GetGroup() const { return group_; }
  void SetGroup(std::string_view group);
  // The tab layout (by name, looked up in the window when needed) and the index selected there
  // when this option is selected.
  void BindTabLayoutName(std::string_view name) { bindTabName_ = std::string(name); }
  const std::string& GetBindTabLayoutName() const { return bindTabName_; }
  void BindTabIndex(int index) { bindTabIndex_ = index; }
  int GetBindTabLayoutIndex() const { return bindTabIndex_; }
  CTabLayoutUI* GetBindTabLayout() const;

  const std::string& GetSelectedImage() const { return selectedImage_; }
  void SetSelectedImage(std::string_view image);
  const std::string& GetSelectedHotImage() const { return selectedHotImage_; }
  void SetSelectedHotImage(std::string_view image);
  Color GetSelectedTextColor() const { return selectedTextColor_; }
  void SetSelectedTextColor(Color color) { selectedTextColor_ = color; }
  Color GetSelectedBkColor() const { return selectedBkColor_; }
  void SetSelectedBkColor(Color color) { selectedBkColor_ = color; }

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  // A selected option shows its bound tab page from the start.
  void OnAttached() override;
  bool SetAttribute(std::string_view name, std::string_view value) override;
  void PaintBkColor(IRender& render) override;
  void PaintStatusImage(IRender& render) override;
  void PaintText(IRender& render) override;

 protected:
  bool selected_ = false;
  std::string group_;
  std::string bindTabName_;
  int bindTabIndex_ = -1;
  std::string selectedImage_;
  std::string selectedHotImage_;
  Color selectedTextColor_ = 0;
  Color selectedBkColor_ = 0;
};

class CCheckBoxUI : public COptionUI {
 public:
  std::string_view GetClass() const override;
  bool IsChecked() const { return IsSelected(); }
  void SetCheck(bool check, bool triggerEvent = true) { Selected(check, triggerEvent); }
};

}  // namespace ui
