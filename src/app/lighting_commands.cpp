// The lighting commands of the main window. The lighting editor's own controls join this group
// with the editor; "deng_same_mode" makes every open device follow the current device's lighting
// (synchronised lighting, lighting_sync.h).
#include "app/main_commands.h"
#include "app/main_wnd.h"

namespace app {

void AddLightingCommands(CommandTable& table) {
  table.Add(ui::NotifyType::kClick, "deng_same_mode",
            [](CommandContext& context) { context.wnd->SynchroniseLighting(); });
}

}  // namespace app
