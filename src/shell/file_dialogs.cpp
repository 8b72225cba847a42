/*
 * Wraps the UI backend's file picker for open and save dialogs with one filter. Each filter is a
 * function-local static, built on its first call, so the returned references stay valid.
 */
#include "shell/file_dialogs.h"

#include "ui/window.h"

namespace shell {
namespace {

bool PickFile(const ui::FileFilter& filter, ui::WindowHandle owner, bool save, std::string* path) {
  ui::IBackend* backend = ui::Backend();
  // Without a backend or a place for the answer, no dialog is shown.
  if (backend == nullptr || path == nullptr) return false;
  ui::FileDialogParams params;
  params.save = save;
  // No start folder and no title: the dialog's own choices.
  params.filters.push_back(filter);
  // A save dialog proposes the name the caller passed in.
  if (save) params.fileName = *path;
  ui::CWindowWnd* window = ui::WindowFromHandle(owner);
  std::string chosen;
  // An owner handle with no window gives native id 0, and an empty choice is treated like a
  // cancel.
  if (!backend->PickFile(window != nullptr ? window->GetNativeId() : 0, params, &chosen) ||
      chosen.empty()) {
    return false;
  }
  *path = chosen;
  return true;
}

}  // namespace

const ui::FileFilter& ProfileFilesFilter() {
  static const ui::FileFilter filter{"Profile Files(*.json)", "*.json"};
  return filter;
}

const ui::FileFilter& MacroFilesFilter() {
  static const ui::FileFilter filter{"Macro Files(*.mac)", "*.mac"};
  return filter;
}

const ui::FileFilter& ShootFilesFilter() {
  static const ui::FileFilter filter{"Shoot Files(*.shoot)", "*.shoot"};
  return filter;
}

bool PickOpenFile(const ui::FileFilter& filter, ui::WindowHandle owner, std::string* path) {
  return PickFile(filter, owner, false, path);
}

bool PickSaveFile(const ui::FileFilter& filter, ui::WindowHandle owner, std::string* path) {
  return PickFile(filter, owner, true, path);
}

}  // namespace shell
