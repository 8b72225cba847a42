// Where the subsystems plug their handlers into the main window (main_parts.h). Start-up calls
// InstallMainWindowParts once, after the window object exists and before it is created.
#pragma once

namespace app {

class CMainWnd;

void InstallMainWindowParts(CMainWnd& wnd);

}  // namespace app
