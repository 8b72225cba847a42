// Window messages between the selector tabs, the device pages and the main window.
#pragma once

#include <cstdint>

#include "ui/message_loop.h"

namespace shell {

// Device scanner → main window (sent): a live slot arrived / was removed; wParam = slot index.
constexpr uint32_t kMsgSlotArrived = ui::kWmUser + 2066;  // 3090
constexpr uint32_t kMsgSlotRemoved = ui::kWmUser + 2067;  // 3091
// Selector tab → main window (sent): wParam = kind index (the tab index of keyboard and mouse
// tabs), lParam 0 = take the tab out of view, 1 = show it.
constexpr uint32_t kMsgSelectorTab = 3331;
// Settings flow → main window.
constexpr uint32_t kMsgLanguageChanged = 3089;
constexpr uint32_t kMsgShowProgress = 3072;
constexpr uint32_t kMsgOpenSettings = 3093;
constexpr uint32_t kMsgClearSetImage = 3094;
constexpr uint32_t kMsgDpiNotice = 1224;
// Hook bridge: wParam 0 removes the input hooks, 1 installs them.
constexpr uint32_t kMsgHookSwitch = ui::kWmUser + 30;  // 1054

}  // namespace shell
