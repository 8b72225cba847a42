// CKeySetControlUI: the key assignment editor of the keyboard and mouse pages. It turns the
// state of its controls into one assignment code and shows a given assignment in its controls.
// It handles no notification itself: the main window routes its controls' notifications by name
// to the operations below, and the device page loads the selected key into it (IKeyAssignPanel)
// and takes the finished assignment.
#pragma once

#include <string>
#include <vector>

#include "data/assign_code.h"
#include "data/profile_records.h"
#include "devices/panel_links.h"
#include "ui/container.h"

namespace ui {
class CComboUI;
class CEditUI;
class COptionUI;
class CTabLayoutUI;
}  // namespace ui

namespace editors {

// Function categories: the user data of the "keyset_function_combo" items, and the page index
// of "function_switch_tablayout".
enum KeyCategory : int {
  kCategoryNone = 0,
  kCategoryMouseButton = 1,
  kCategorySwing = 2,
  kCategoryWheel = 3,
  kCategoryDpi = 4,
  kCategoryRapidFire = 5,
  kCategoryKeyboard = 6,
  kCategoryMedia = 7,
  kCategorySystem = 8,
  kCategoryMacro = 9,
  kCategoryGun = 10,
  kCategoryCombination = 11,
};

// Macro repeat mode that repeats a fixed number of times (type 0x71).
inline constexpr int kRepeatFixedCount = 4;
inline constexpr int kModifierOptions = 5;  // none, Ctrl, Shift, Alt, Win

// The modifier option a modifier row of the keyboard table selects (rows 0..7: both Ctrl keys
// give 1, both Shift keys 2, both Alt keys 3, both Win keys 4).
int ModifierOptionOfRow(int row);

class CKeySetControlUI : public ui::CHorizontalLayoutUI, public devices::IKeyAssignPanel {
 public:
  CKeySetControlUI() = default;
  ~CKeySetControlUI() override;
  std::string_view GetClass() const override;

  // --- IKeyAssignPanel
  void InitPanel(int deviceType, ui::WindowHandle mainWindow) override;
  void FillMacroList(const std::vector<std::string>& names) override;
  void LoadKey(const data::KeyEntry& key) override;
  void HidePanel() override;

  // Looks up the controls (once the panel is built) and fills the lists that follow the code
  // tables.
  void Bind();
  // Device type 1 (keyboard): the DPI and gun key categories are not offered.
  void SetDeviceKind(int deviceType);
  void AddMacroName(const std::string& name);
  void RemoveMacroName(int index);
  void RenameMacroName(int index, const std::string& name);

  // Shows the key's default, which becomes the current assignment (the fields build it).
  void ShowDefault();
  void ShowCurrent();
  // The assignment the key had when it was loaded or last saved: KeepEdit makes the current one
  // that assignment; DropEdit returns to it and shows it (true when that changed the current
  // assignment).
  void KeepEdit();
  bool DropEdit();
  // Replaces the current assignment (key capture).
  void SetCaptured(data::Assignment captured);
  void SelectModifier(int index);
  int GetModifier() const;
  // Reads the controls; the result also becomes the current assignment. The key index and the
  // default go with it.
  data::KeyEntry BuildAssignment();
  void EnableButtons(bool enabled);

  // What the main window does with the choice of a category or repeat mode before applying:
  // shows the category's page (the keyboard key category also starts empty), and shows the
  // repeat count exactly for the fixed-count mode.
  void OnCategoryChosen();
  void OnRepeatModeChosen();
  // A key captured while the key box has the focus (set-1 scan code and extended flag). False
  // when the key is not one the editor takes; otherwise the current assignment holds it and the
  // caller applies it.
  bool OnCapturedKey(uint8_t scanCode, bool extended);
  // The key box's tip says whether keys are taken from the whole desktop or only from our own
  // window (no X server to capture from).
  void SetCaptureScope(bool desktopWide);

  // The key being edited: its index, current and default assignment.
  const data::KeyEntry& Key() const { return key_; }
  int DeviceType() const { return deviceType_; }
  ui::WindowHandle MainWindow() const { return mainWindow_; }
  // The category of the selected "keyset_function_combo" item (kCategoryNone without one).
  int SelectedCategory() const;

 private:
  void Show(data::Assignment code);
  void ShowKeyboardKey(data::Assignment code);
  void ShowMacro(data::Assignment code);
  void ShowCategory(int category);
  void ShowCategoryPage(int category);
  void SetEditNumber(ui::CEditUI* edit, int value);
  int EditNumber(ui::CEditUI* edit) const;
  void ClearKeyText();
  void ClearModifiers();

  ui::CControlUI* layout_ = nullptr;
  ui::CComboUI* functionCombo_ = nullptr;
  ui::CTabLayoutUI* pages_ = nullptr;
  ui::CControlUI* saveBtn_ = nullptr;
  ui::CControlUI* defaultBtn_ = nullptr;
  ui::CControlUI* cancelBtn_ = nullptr;
  ui::CControlUI* proSaveBtn_ = nullptr;
  ui::CComboUI* mouseCombo_ = nullptr;
  ui::CComboUI* swingCombo_ = nullptr;
  ui::CEditUI* swingCount_ = nullptr;
  ui::CEditUI* swingDelay_ = nullptr;
  ui::CEditUI* swingSpeed_ = nullptr;
  ui::CComboUI* wheelCombo_ = nullptr;
  ui::CEditUI* wheelCount_ = nullptr;
  ui::CEditUI* wheelDelay_ = nullptr;
  ui::CEditUI* wheelSpeed_ = nullptr;
  ui::CComboUI* dpiCombo_ = nullptr;
  ui::CEditUI* fireInterval_ = nullptr;
  ui::CEditUI* fireCount_ = nullptr;
  ui::CEditUI* keyText_ = nullptr;
  ui::COptionUI* modifiers_[kModifierOptions] = {};
  ui::CComboUI* mediaCombo_ = nullptr;
  ui::CComboUI* systemCombo_ = nullptr;
  ui::CComboUI* macroCombo_ = nullptr;
  ui::CComboUI* macroModeCombo_ = nullptr;
  ui::CControlUI* macroCountLayout_ = nullptr;
  ui::CEditUI* macroCount_ = nullptr;
  ui::CComboUI* gunCombo_ = nullptr;
  ui::CComboUI* comboKeyCombo_ = nullptr;

  data::KeyEntry key_;
  data::Assignment kept_;
  int deviceType_ = 0;
  ui::WindowHandle mainWindow_ = ui::kNullWindow;
  bool bound_ = false;
};

ui::CControlUI* CreateKeySetControl();

}  // namespace editors
