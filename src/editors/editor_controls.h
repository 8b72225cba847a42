// The editor panels' control classes: registration with the toolkit's control factory under the
// names the layouts use ("KeySetControl", "MacroControl", and their "C...UI" class names).
#pragma once

namespace ui {
class CControlFactory;
}

namespace editors {

void RegisterEditorControls(ui::CControlFactory& factory);

}  // namespace editors
