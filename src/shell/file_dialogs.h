// PickOpenFile and PickSaveFile: the system's open and save dialogs for the files the user
// imports and exports (profiles, macros, recoil patterns). The Qt backend shows real file
// dialogs; the headless backend answers from the queue a test fills.
#pragma once

#include <string>

#include "ui/backend.h"
#include "ui/message_loop.h"

namespace shell {

// The filters, one file kind each.
const ui::FileFilter& ProfileFilesFilter();  // "Profile Files(*.json)", "*.json"
const ui::FileFilter& MacroFilesFilter();    // "Macro Files(*.mac)", "*.mac"
const ui::FileFilter& ShootFilesFilter();    // "Shoot Files(*.shoot)", "*.shoot"

// True with the chosen path; false when cancelled, when the answer is empty or without a backend.
// The save dialog proposes *path (a file name) when it is not empty; *path is left as it was
// unless a path was chosen.
bool PickOpenFile(const ui::FileFilter& filter, ui::WindowHandle owner, std::string* path);
bool PickSaveFile(const ui::FileFilter& filter, ui::WindowHandle owner, std::string* path);

}  // namespace shell
