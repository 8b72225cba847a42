/*
 * Builds the profile strip of a device page. Configure hands it a data::ProfileList and a device
 * kind, and Init loads the list, fills the combo from its names, shows the stored selection and
 * hides function tabs by kind. Add, delete, copy, rename and import call into the list first and
 * refresh the combo only on success. Controls are looked up by name at each use, so a missing one
 * turns its step into a no-op. Every operation fails until Configure has run.
 */
#include "editors/profile_panel.h"

#include "ui/button.h"
#include "ui/combo.h"
#include "ui/edit.h"
#include "ui/list.h"
#include "ui/paint_manager.h"

namespace editors {

namespace {

constexpr char kComboName[] = "device_profile_combo";
constexpr char kNameEditName[] = "device_profile_name_edit";
constexpr char kMenuName[] = "profile_menu_layout";
constexpr char kTabRowName[] = "profile_tab_layout";
constexpr int kItemHeight = 30;
constexpr char kExportSuffix[] = ".json";

// Tabs hidden per kind: the pointer tab (5) everywhere but on mice; the key, macro and system
// tabs (2-4) on the mousepad and the headset; the headset's sound and surround tabs (6, 8)
// elsewhere. The seventh tab is the headset's voice changer and, on a mouse, its recoil editor.
bool TabShown(int kind, int tab) {
  // Kinds 1 and 9 keep tabs 1 to 4, kinds 2 and 6 keep tabs 1 to 5 and 7, kind 3 keeps only tab 1,
  // and kind 7 keeps tabs 1 and 6 to 8. Any other kind shows all tabs. For example, kind 2 with
  // tab 6 passes neither 6 <= 5 nor 6 == 7, so that tab is hidden.
  switch (kind) {
    case 1:
    case 9:
      return tab <= 4;
    case 2:
    case 6:
      return tab <= 5 || tab == 7;
    case 3:
      return tab == 1;
    case 7:
      return tab == 1 || tab >= 6;
    default:
      return true;
  }
}

}  // namespace

const char* const kFunctionTabNames[kFunctionTabCount] = {
    "deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
    "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};

ui::CControlUI* CreateDeviceProfile() {
  return new CDeviceProfileUI();
}

CDeviceProfileUI::CDeviceProfileUI() = default;
CDeviceProfileUI::~CDeviceProfileUI() = default;

std::string_view CDeviceProfileUI::GetClass() const {
  return "DeviceProfileUI";
}

void CDeviceProfileUI::Configure(const std::string& folder, const std::string& templatePath,
                                 int deviceKind) {
  list_ = data::ProfileList(folder, templatePath, deviceKind);
  deviceKind_ = deviceKind;
  configured_ = true;
}

// FindSubControl is not const, hence the cast; a name that is not found gives null.
ui::CControlUI* CDeviceProfileUI::Find(const char* name) const {
  return const_cast<CDeviceProfileUI*>(this)->FindSubControl(name);
}

ui::CComboUI* CDeviceProfileUI::Combo() const {
  return dynamic_cast<ui::CComboUI*>(Find(kComboName));
}

void CDeviceProfileUI::Init() {
  // Before Configure the list has empty paths, so Init does nothing.
  if (!configured_) return;
  list_.LoadList();
  FillCombo();
  if (ui::CComboUI* combo = Combo()) combo->SelectItem(list_.Selected(), false, false);
  ShowName(list_.Selected());
  for (int tab = 1; tab <= kFunctionTabCount; ++tab) {
    if (ui::CControlUI* option = FindSubControl(kFunctionTabNames[tab - 1])) {
      option->SetVisible(TabShown(deviceKind_, tab));
    }
  }
}

void CDeviceProfileUI::FillCombo() {
  ui::CComboUI* combo = Combo();
  if (combo == nullptr) return;
  combo->RemoveAll();
  for (const std::string& name : list_.Names()) {
    auto* item = new ui::CListLabelElementUI();
    item->SetText(name);
    item->SetUserData(name);
    item->SetFixedHeight(kItemHeight);
    combo->Add(item);
  }
}

void CDeviceProfileUI::ShowName(int i) {
  if (ui::CControlUI* edit = FindSubControl(kNameEditName)) edit->SetText(list_.NameOf(i));
}

// Each option is either selected or cleared; with n outside 1..8 no tab matches, so all of them
// are cleared.
void CDeviceProfileUI::SelectTab(int n) {
  for (int tab = 1; tab <= kFunctionTabCount; ++tab) {
    auto* option = dynamic_cast<ui::COptionUI*>(FindSubControl(kFunctionTabNames[tab - 1]));
    if (option != nullptr) option->Selected(tab == n, false);
  }
}

void CDeviceProfileUI::ShowMenu(bool show) {
  if (ui::CControlUI* menu = Find(kMenuName)) menu->SetVisible(show);
  if (ui::CControlUI* tabs = Find(kTabRowName)) tabs->SetVisible(!show);
}

bool CDeviceProfileUI::MenuVisible() const {
  ui::CControlUI* menu = Find(kMenuName);
  return menu != nullptr && menu->IsVisible();
}

int CDeviceProfileUI::ProfileCount() {
  return list_.Count();
}

int CDeviceProfileUI::CurrentIndex() const {
  return list_.Selected();
}

std::string CDeviceProfileUI::CurrentUuid() const {
  return list_.UuidOf(list_.Selected());
}

int CDeviceProfileUI::ComboIndex() const {
  ui::CComboUI* combo = Combo();
  return combo != nullptr ? combo->GetCurSel() : -1;
}

std::string CDeviceProfileUI::EditedName() const {
  ui::CControlUI* edit = Find(kNameEditName);
  return edit != nullptr ? edit->GetText() : std::string();
}

bool CDeviceProfileUI::SelectProfile(int i, bool notify) {
  // Rejects an index outside 0..Count()-1. Otherwise the combo (notifying only when asked) and the
  // name edit show i before the list stores it, and the result is that of the list's Select.
  if (!configured_ || i < 0 || i >= list_.Count()) return false;
  if (ui::CComboUI* combo = Combo()) combo->SelectItem(i, false, notify);
  ShowName(i);
  return list_.Select(i);
}

void CDeviceProfileUI::ReloadList() {
  Init();
}

bool CDeviceProfileUI::AddProfile() {
  if (!configured_) return false;
  list_.Count();
  if (list_.Add() < 0) return false;
  // Init reloads everything, so the new profile appears in the combo.
  Init();
  return true;
}

bool CDeviceProfileUI::DeleteProfile() {
  if (!configured_) return false;
  list_.Count();
  if (!list_.Delete(list_.Selected())) return false;
  Init();
  return true;
}

bool CDeviceProfileUI::CopyProfile() {
  if (!configured_) return false;
  list_.Count();
  const int position = list_.Copy(list_.Selected());
  // A negative position means the copy failed and nothing on screen changes. On success only the
  // combo is refilled and set to the list's selection, not the name edit.
  if (position < 0) return false;
  FillCombo();
  if (ui::CComboUI* combo = Combo()) combo->SelectItem(list_.Selected(), false, false);
  return true;
}

data::RenameResult CDeviceProfileUI::RenameProfile(const std::string& name) {
  if (!configured_) return data::kRenameFailed;
  list_.Count();
  const int selected = list_.Selected();
  const data::RenameResult result = list_.Rename(selected, name);
  // Only kRenameDone refreshes the combo and the name; any other result is returned with the
  // display untouched.
  if (result == data::kRenameDone) {
    FillCombo();
    if (ui::CComboUI* combo = Combo()) combo->SelectItem(selected, false, false);
    ShowName(selected);
  }
  return result;
}

data::ProfileFileCheck CDeviceProfileUI::ImportProfile(const std::string& path) {
  if (!configured_) return data::ProfileFileCheck::kUnreadable;
  // The full-list check runs before the file is read: with Count() already at kMaxProfiles the
  // result is kListFull and the path is never opened.
  if (list_.Count() >= data::kMaxProfiles) return data::ProfileFileCheck::kListFull;
  const data::ProfileFileCheck check = data::CheckProfileFile(path, deviceKind_, nullptr);
  if (check != data::ProfileFileCheck::kOk) return check;
  // A file that passed the check but that the list fails to import still reports kUnreadable.
  if (list_.Import(path) < 0) return data::ProfileFileCheck::kUnreadable;
  FillCombo();
  if (ui::CComboUI* combo = Combo()) combo->SelectItem(list_.Selected(), false, false);
  return check;
}

bool CDeviceProfileUI::ExportProfile(const std::string& path) const {
  return configured_ && !path.empty() && list_.Export(list_.Selected(), path);
}

bool CDeviceProfileUI::ResetProfile() {
  if (!configured_) return false;
  list_.Count();
  // Only the list is reset; the combo and the name edit keep what they showed.
  return list_.Reset(list_.Selected());
}

std::string CDeviceProfileUI::ExportFileName() const {
  // The selected profile's name goes through ProfileFileStem, then ".json" is appended.
  return data::ProfileFileStem(list_.NameOf(list_.Selected())) + kExportSuffix;
}

}  // namespace editors
