// What a device object needs of the editor panels on its page. The panel classes live with the
// editors (above this library), so a device reaches them only through these interfaces; the
// panels implement them and the device finds them among its page's controls (FindPagePanel).
// The lighting panel's link is ILightControlPanel (light_panel_link.h); the profile and macro
// panels get theirs here as they join the pages.
#pragma once

#include <string>
#include <vector>

#include "data/profile_records.h"
#include "ui/container.h"
#include "ui/message_loop.h"

namespace devices {

// The key assignment editor of a keyboard or mouse page.
class IKeyAssignPanel {
 public:
  virtual ~IKeyAssignPanel() = default;
  // Page initialisation: looks up the panel's controls, offers the categories the device type
  // supports, remembers the main window and hides the editor until a key is selected.
  virtual void InitPanel(int deviceType, ui::WindowHandle mainWindow) = 0;
  // The macro names of the library, in library order (the numbers macro assignments carry).
  virtual void FillMacroList(const std::vector<std::string>& names) = 0;
  // Shows the editor for the selected key with its current assignment.
  virtual void LoadKey(const data::KeyEntry& key) = 0;
  // Hides the editor (no key selected, the device changed its key table).
  virtual void HidePanel() = 0;
};

// The macro editor of a keyboard or mouse page.
class IMacroPanel {
 public:
  virtual ~IMacroPanel() = default;
  // Page initialisation: the macro library lives in `libraryFolder` (the device's user data
  // folder); the panel shows its macros.
  virtual void InitMacroPanel(const std::string& libraryFolder) = 0;
};

// The recoil editor of the mouse page.
class IRecoilPanel {
 public:
  virtual ~IRecoilPanel() = default;
  // Page initialisation: the mouse's user data folder and the program's default data folder
  // (both with a trailing "/"); the panel looks up its controls, creates missing pattern files
  // from the defaults and shows gun 0, bullet 1.
  virtual void InitPanel(const std::string& userFolder, const std::string& defaultFolder) = 0;
};

// Shows key `index` of `keys` in the key assignment editor (hidden for an index without a key),
// with the macro names the page last loaded.
inline void ShowKeyInPanel(IKeyAssignPanel* panel, const std::vector<data::KeyEntry>& keys,
                           const std::vector<std::string>& macroNames, int index) {
  if (panel == nullptr) return;
  if (index < 0 || index >= static_cast<int>(keys.size())) {
    panel->HidePanel();
    return;
  }
  panel->FillMacroList(macroNames);
  panel->LoadKey(keys[static_cast<size_t>(index)]);
}

// Puts the editor's result into the entry of `keys` with the same index; false when there is
// none.
inline bool ReplaceKeyAssignment(std::vector<data::KeyEntry>& keys, const data::KeyEntry& key) {
  for (data::KeyEntry& entry : keys) {
    if (entry.index != key.index) continue;
    entry.current = key.current;
    return true;
  }
  return false;
}

// The profile panel of a page (the strip at its top): the device's profile list.
class IProfilePanel {
 public:
  virtual ~IProfilePanel() = default;
  virtual int ProfileCount() = 0;
  virtual int CurrentIndex() const = 0;
  virtual std::string CurrentUuid() const = 0;
  // Selects profile i in the list and on screen (the selection notification only with notify).
  virtual bool SelectProfile(int i, bool notify) = 0;
  // Reads the list file again and shows it.
  virtual void ReloadList() = 0;
};

// The first control of `root`'s subtree (root included) that implements T, or nullptr.
template <typename T>
T* FindPagePanel(ui::CControlUI* root) {
  if (root == nullptr) return nullptr;
  if (T* panel = dynamic_cast<T*>(root)) return panel;
  auto* container = dynamic_cast<ui::CContainerUI*>(root);
  if (container == nullptr) return nullptr;
  for (int i = 0; i < container->GetCount(); ++i) {
    if (T* panel = FindPagePanel<T>(container->GetItemAt(i))) return panel;
  }
  return nullptr;
}

}  // namespace devices
