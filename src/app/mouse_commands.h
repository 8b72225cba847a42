// The mouse page's commands in the main window's command table: the recoil editor, the stage
// colours and the desktop's keyboard and mouse settings.
#pragma once

#include <cstdint>
#include <functional>

namespace app {

class CMainWnd;
class CommandTable;

void AddMouseCommands(CommandTable& table);

// Where the stage colours are chosen: shows `current` (0x00RRGGBB) and gives the colour chosen
// with OK in `*chosen`; false when cancelled or already open. The colour window (modal over the
// main window) unless replaced; an empty picker makes a stage colour click do nothing.
using StageColourPicker = std::function<bool(CMainWnd& wnd, uint32_t current, uint32_t* chosen)>;
void SetStageColourPicker(StageColourPicker picker);

}  // namespace app
