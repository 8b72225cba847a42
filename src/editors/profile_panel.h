// CDeviceProfileUI: the profile strip at the top of a device page: the profile list
// ("device_profile_combo"), the name of the selected profile ("device_profile_name_edit"), the
// profile commands and the function tab options. It owns the device's profile list file (re-read
// before every operation, so the file is the single source of truth) and keeps the combo in step.
#pragma once

#include <string>

#include "data/profile_import.h"
#include "data/profile_list.h"
#include "data/store_util.h"
#include "devices/panel_links.h"
#include "ui/container.h"

namespace ui {
class CComboUI;
class CControlUI;
}  // namespace ui

namespace editors {

inline constexpr int kFunctionTabCount = 8;
// The function tab options, in the order of the function pages 1 to 8.
extern const char* const kFunctionTabNames[kFunctionTabCount];

class CDeviceProfileUI : public ui::CHorizontalLayoutUI, public devices::IProfilePanel {
 public:
  CDeviceProfileUI();
  ~CDeviceProfileUI() override;
  std::string_view GetClass() const override;

  // Set by the page before Init: the user data folder, the device's default file and the device
  // kind (1 keyboard, 2 mouse, 3 mousepad, 7 headset; 6 and 9 count as mouse and keyboard).
  void Configure(const std::string& folder, const std::string& templatePath, int deviceKind);
  // Loads the list, fills the combo, selects the stored selection without notification and
  // hides the function tabs the kind does not have.
  void Init();
  // Option n (1 to 8) selected, the other seven cleared; any other n clears all.
  void SelectTab(int n);

  // IProfilePanel.
  int ProfileCount() override;
  int CurrentIndex() const override;
  std::string CurrentUuid() const override;
  bool SelectProfile(int i, bool notify) override;
  void ReloadList() override;

  std::string ProfilePath(int i) const { return list_.PathOf(i); }
  const data::ProfileList& List() const { return list_; }
  // The item the combo shows (it may run ahead of the stored selection while the switch timer
  // runs).
  int ComboIndex() const;
  std::string EditedName() const;

  // "profile_menu_layout": the command menu takes the function tabs' place while shown.
  void ShowMenu(bool show);
  bool MenuVisible() const;

  // The list operations on the selected profile; the combo follows. Each returns whether the
  // list changed.
  bool AddProfile();
  bool DeleteProfile();
  bool CopyProfile();
  data::RenameResult RenameProfile(const std::string& name);
  // Imports the file after checking it; the check's result (kOk when imported).
  data::ProfileFileCheck ImportProfile(const std::string& path);
  bool ExportProfile(const std::string& path) const;
  bool ResetProfile();
  // The file name the export dialog proposes: the profile's name made safe, with ".json".
  std::string ExportFileName() const;

 private:
  ui::CControlUI* Find(const char* name) const;
  ui::CComboUI* Combo() const;
  void FillCombo();
  void ShowName(int i);

  data::ProfileList list_{std::string(), std::string()};
  int deviceKind_ = 0;
  bool configured_ = false;
};

// The factory's creator for "DeviceProfileUI".
ui::CControlUI* CreateDeviceProfile();

}  // namespace editors
