// The selector row: which tabs are shown, which one is selected, and the no-device notice.
#include "app/main_wnd.h"
#include "devices/device_object.h"
#include "plat/debug_log.h"
#include "shell/device_option.h"
#include "shell/shell_messages.h"

namespace app {
namespace {

// Control names looked up through the window's paint manager; when a name finds no control, the
// step that uses it does nothing.
constexpr char kNoDeviceNotice[] = "No_device_Link";
constexpr char kPageTabs[] = "device_switch";
constexpr char kPowerTabs[] = "device_power_switch";

}  // namespace

void CMainWnd::SetNoDeviceNotice(bool visible) {
  if (ui::CControlUI* notice = m_pm.FindControl(kNoDeviceNotice)) notice->SetVisible(visible);
}

// Counts the tabs whose IsShown holds and puts the lowest such index in *firstShown, or -1 when
// none is shown; firstShown must not be null. Example: with tab 0 hidden and tabs 1 and 2 shown,
// it returns 2 and *firstShown is 1.
int CMainWnd::CountLinkedTabs(int* firstShown) const {
  int count = 0;
  *firstShown = -1;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (!tabs_[i]->IsShown()) continue;
    if (*firstShown < 0) *firstShown = static_cast<int>(i);
    ++count;
  }
  return count;
}

// Shows the tab's power panel in the power tab layout, or hides the layout when the device has
// no power panel.
void CMainWnd::ShowPowerPanelOf(shell::CDeviceOptionUI* tab) {
  auto* power = dynamic_cast<ui::CTabLayoutUI*>(m_pm.FindControl(tab->GetPowerLayout()));
  if (power == nullptr) return;
  if (tab->GetPowerIndex() >= 0) {
    power->SetVisible(true);
    power->SelectItem(tab->GetPowerIndex());
  } else {
    power->SetVisible(false);
  }
}

// An out-of-range index skips the show, hide and select part, but the row-wide state below is
// still recomputed, so each call leaves the notice, sync lighting and synchro marks matching the
// shown tabs.
void CMainWnd::ShowSelectorTab(int index, bool visible, bool select) {
  if (index >= 0 && static_cast<size_t>(index) < tabs_.size()) {
    shell::CDeviceOptionUI* tab = tabs_[index];
    tab->SetVisible(visible);
    if (select) {
      if (auto* pages = dynamic_cast<ui::CTabLayoutUI*>(m_pm.FindControl(tab->GetPageLayout()))) {
        pages->SelectItem(tab->GetPageIndex());
      }
      ShowPowerPanelOf(tab);
      tab->SelectButton(true);
    }
  }
  // The shown count drives the no-device notice, the lighting part and sync lighting; the count of
  // shown tabs with synchro selected decides whether synchro marks stay.
  int first = -1;
  const int shown = CountLinkedTabs(&first);
  int synchro = 0;
  for (auto* tab : tabs_) {
    if (tab->IsShown() && tab->IsSynchroSelected()) ++synchro;
  }
  // With no tab shown, both tab layouts fall back to their first item beneath the notice.
  if (shown == 0) {
    SetNoDeviceNotice(true);
    for (const char* name : {kPowerTabs, kPageTabs}) {
      if (auto* layout = dynamic_cast<ui::CTabLayoutUI*>(m_pm.FindControl(name)))
        layout->SelectItem(0);
    }
  } else {
    SetNoDeviceNotice(false);
  }
  if (IMainWindowPart* lighting = Part(MainPart::kLighting))
    lighting->OnShownTabsChanged(*this, shown);
  // Sync lighting needs at least two shown tabs; with one or none, it is switched off on every
  // device.
  if (shown <= 1) {
    for (auto* device : AllDevices()) device->SetSyncLighting(false);
  }
  // With one or no shown tab marked for synchro, the mark is cleared on every tab, shown or not.
  if (synchro <= 1) {
    for (auto* tab : tabs_) {
      if (tab->IsSynchroSelected()) tab->SelectSynchro(false);
    }
  }
}

// When the removed tab was the shown, selected one, child windows close, a locked selector is
// unlocked, and the lowest other shown tab is remembered so that it can be selected once this one
// is hidden.
void CMainWnd::HideRemovedTab(int index) {
  if (index < 0 || static_cast<size_t>(index) >= tabs_.size()) return;
  shell::CDeviceOptionUI* tab = tabs_[index];
  int other = -1;
  if (tab->IsShown() && tab->IsButtonSelected()) {
    CloseChildWindows();
    // While locked, the selector row and the page tabs are disabled; unlocking sends the hook
    // switch message, tells the macro part, and re-enables both controls.
    if (selectorLocked_) {
      SendMessage(shell::kMsgHookSwitch, 0, 0);
      if (IMainWindowPart* macro = Part(MainPart::kMacro)) macro->OnSelectorUnlocked(*this);
      selectorLocked_ = false;
      if (ui::CControlUI* row = m_pm.FindControl("device_select_layout")) row->SetEnabled(true);
      if (ui::CControlUI* pages = m_pm.FindControl(kPageTabs)) pages->SetEnabled(true);
    }
    for (size_t i = 0; i < tabs_.size(); ++i) {
      if (static_cast<int>(i) != index && tabs_[i]->IsShown()) {
        other = static_cast<int>(i);
        break;
      }
    }
  }
  // The button is released before hiding, so a hidden tab is never left selected.
  tab->SelectButton(false);
  ShowSelectorTab(index, false, false);
  if (other >= 0) ShowSelectorTab(other, true, true);
}

// With no shown tab selected, selected stays -1 and the loop starts at -2, so nothing changes; if
// several shown tabs report selected, the last one counts.
void CMainWnd::SelectPreviousTab() {
  int selected = -1;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i]->IsShown() && tabs_[i]->IsButtonSelected()) selected = static_cast<int>(i);
  }
  for (int i = selected - 1; i >= 0; --i) {
    if (tabs_[i]->IsShown()) {
      ShowSelectorTab(i, true, true);
      return;
    }
  }
}

void CMainWnd::SelectNextTab() {
  int selected = -1;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i]->IsShown() && tabs_[i]->IsButtonSelected()) selected = static_cast<int>(i);
  }
  // Without a selection there is no next tab to move to.
  if (selected < 0) return;
  for (size_t i = static_cast<size_t>(selected) + 1; i < tabs_.size(); ++i) {
    if (tabs_[i]->IsShown()) {
      ShowSelectorTab(static_cast<int>(i), true, true);
      return;
    }
  }
}

// The first tab with its button pressed becomes the recorded selection, with its device type and
// sub key; moving to a different tab ends any capture first. With no button pressed, the recorded
// selection stays as it was.
void CMainWnd::ActivateSelectedTab() {
  for (size_t i = 0; i < tabs_.size(); ++i) {
    shell::CDeviceOptionUI* tab = tabs_[i];
    if (!tab->IsButtonSelected()) continue;
    if (selectedTab_ >= 0 && selectedTab_ != static_cast<int>(i)) EndCaptureForDeviceChange();
    selectedTab_ = static_cast<int>(i);
    selectedType_ = tab->GetDeviceType();
    selectedSubKey_ = tab->GetSubKey();
    ShowPowerPanelOf(tab);
    return;
  }
}

devices::CTarvolenUSBDevice* CMainWnd::CurrentDevice() const {
  for (auto* tab : tabs_) {
    if (tab->IsShown() && tab->IsButtonSelected()) return tab->GetDevice();
  }
  return nullptr;
}

// State 0 hides a removed tab; state 1 shows a hidden tab and selects it only when no tab was
// shown before. Other states, out-of-range indexes and already shown tabs are ignored.
void CMainWnd::OnSelectorMessage(int index, int state) {
  if (state == 0) {
    HideRemovedTab(index);
  } else if (state == 1) {
    if (index < 0 || static_cast<size_t>(index) >= tabs_.size() || tabs_[index]->IsShown()) return;
    int first = -1;
    ShowSelectorTab(index, true, CountLinkedTabs(&first) == 0);
  }
}

}  // namespace app
