// The main window's side of input capture: switching capture on and off for the key editor and
// macro recording, locking the selector while a recording runs, and ending capture whenever the
// current device changes or the window goes.
#include "app/main_wnd.h"
#include "hook/device_hook.h"
#include "shell/shell_messages.h"
#include "ui/control.h"

namespace app {
namespace {

constexpr char kSelectorRow[] = "device_select_layout";
constexpr char kPageHeader[] = "device_switch";

static_assert(hook::UM_HOOK_SWITCH == shell::kMsgHookSwitch);

}  // namespace

void CMainWnd::SwitchCapture(int32_t mode, bool on, bool ownKeyboardHook, bool libraryHook) {
  if (on) {
    hook_->InstallHooks(mode, GetHWND(), ownKeyboardHook, libraryHook);
  } else {
    hook_->RemoveHooks();
  }
  SetSwitchingEnabled(true, !on);
}

void CMainWnd::SetSwitchingEnabled(bool alsoSelector, bool enabled) {
  if (alsoSelector) {
    for (const char* name : {kSelectorRow, kPageHeader}) {
      if (ui::CControlUI* control = m_pm.FindControl(name)) control->SetEnabled(enabled);
    }
    // A removed device ends the lock (HideRemovedTab) and the capture with it.
    selectorLocked_ = !enabled;
  }
  if (IMainWindowPart* keys = Part(MainPart::kKeyAssign)) keys->OnKeyEditorButtons(*this, !enabled);
  switchingEnabled_ = enabled;
}

void CMainWnd::StartMacroCapture(int timingOption, int32_t mode) {
  if (IMainWindowPart* macro = Part(MainPart::kMacro)) macro->OnMacroRecordingStart(*this, timingOption);
  SwitchCapture(mode, true);
}

void CMainWnd::StopMacroCapture() {
  IMainWindowPart* macro = Part(MainPart::kMacro);
  if (macro) macro->OnMacroRecordingStop(*this);
  SwitchCapture(hook::CAPTURE_KBMACRO, false);
  if (macro) macro->OnMacroRecordingStore(*this);
}

bool CMainWnd::CaptureIsDesktopWide() const { return hook_->CapturesDesktop(); }

bool CMainWnd::InjectCapturedKey(int scanCode, bool extended, bool down) {
  return hook_->InjectKey(scanCode, extended, down);
}

void CMainWnd::OnHookSwitch(ui::WParam wParam) {
  if (wParam == 1) {
    hook_->InstallHooks(hook::CAPTURE_SINGLEKEY, GetHWND(), true, true);
  } else {
    hook_->RemoveHooks();
  }
}

void CMainWnd::EndCaptureForDeviceChange() {
  const bool recording = hook_->KeyboardCaptureOn() && !hook::IsSingleKeyMode(hook_->Mode());
  SendMessage(hook::UM_HOOK_SWITCH, 0, 0);
  if (recording) StopMacroCapture();
  if (switchingEnabled_) SetSwitchingEnabled(true, true);
}

}  // namespace app
