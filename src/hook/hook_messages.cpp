#include "hook/hook_messages.h"

namespace hook {

HookMessages RegisterHookMessages() {
  HookMessages m;
  m.keySingleKey = ui::RegisterWindowMessage("WM_HOOK_KEY_SINGLEKEY_MSG");
  m.keyHitKey = ui::RegisterWindowMessage("WM_HOOK_KEY_HITKEY_MSG");
  m.keyKbMacro = ui::RegisterWindowMessage("WM_HOOK_KEY_KBMACRO_MSG");
  m.keyMsMacro = ui::RegisterWindowMessage("WM_HOOK_KEY_MSMACRO_MSG");
  m.keyKbMacroSingle = ui::RegisterWindowMessage("WM_HOOK_KEY_KBMACROSINGLE_MSG");
  m.keyKbMacroPrevious = ui::RegisterWindowMessage("WM_HOOK_KEY_KBMACROPREVIOUS_MSG");
  m.keyKbMacroLater = ui::RegisterWindowMessage("WM_HOOK_KEY_KBMACROLATER_MSG");
  m.mouSingleKey = ui::RegisterWindowMessage("WM_HOOK_MOU_SINGLEKEY_MSG");
  m.mouHitKey = ui::RegisterWindowMessage("WM_HOOK_MOU_HITKEY_MSG");
  m.mouKbMacro = ui::RegisterWindowMessage("WM_HOOK_MOU_KBMACRO_MSG");
  m.mouMsMacro = ui::RegisterWindowMessage("WM_HOOK_MOU_MSMACRO_MSG");
  m.keyMsMacroSingle = ui::RegisterWindowMessage("WM_HOOK_KEY_MSMACROSINGLE_MSG");
  m.keyMsMacroPrevious = ui::RegisterWindowMessage("WM_HOOK_KEY_MSMACROPREVIOUS_MSG");
  m.keyMsMacroLater = ui::RegisterWindowMessage("WM_HOOK_KEY_MSMACROLATER_MSG");
  m.mouseRButtonDown = ui::RegisterWindowMessage("UWM_MOUSERBUTTONDOWN_USER_MSG");
  m.mouseLButtonUp = ui::RegisterWindowMessage("UWM_MOUSELBUTTONUP_USER_MSG");
  m.mouseLButtonDown = ui::RegisterWindowMessage("UWM_MOUSELBUTTONDOWN_USER_MSG");
  m.mouseRButtonUp = ui::RegisterWindowMessage("UWM_MOUSERBUTTONUP_USER_MSG");
  m.mouseRButtonDown2 = ui::RegisterWindowMessage("UWM_MOUSERBUTTONDOWN_USER_MSG");
  m.mouseMove = ui::RegisterWindowMessage("UWM_MOUSEMOVE_USER_MSG");
  m.gameStart = ui::RegisterWindowMessage("Game_Start");
  m.gameEnd = ui::RegisterWindowMessage("Game_End");
  m.gameKill = ui::RegisterWindowMessage("Game_Kill");
  m.gameDeath = ui::RegisterWindowMessage("Game_Death");
  return m;
}

uint32_t KeyboardMessageFor(const HookMessages& m, int32_t mode) {
  switch (mode) {
    case CAPTURE_SINGLEKEY: return m.keySingleKey;
    case CAPTURE_HITKEY: return m.keyHitKey;
    case CAPTURE_KBMACRO: return m.keyKbMacro;
    case CAPTURE_KBMACROPREVIOUS: return m.keyKbMacroPrevious;
    case CAPTURE_KBMACROLATER: return m.keyKbMacroLater;
    case CAPTURE_KBMACROSINGLE: return m.keyKbMacroSingle;
    case CAPTURE_MOU_SINGLEKEY: return m.mouSingleKey;
    case CAPTURE_MOU_HITKEY: return m.mouHitKey;
    case CAPTURE_MOU_KBMACRO: return m.mouKbMacro;
    default: return 0;
  }
}

uint32_t MouseMessageFor(const HookMessages& m, int32_t mode) {
  switch (mode) {
    case CAPTURE_KBMACRO: return m.keyMsMacro;
    case CAPTURE_KBMACROPREVIOUS: return m.keyMsMacroPrevious;
    case CAPTURE_KBMACROLATER: return m.keyMsMacroLater;
    case CAPTURE_KBMACROSINGLE: return m.keyMsMacroSingle;
    default: return 0;
  }
}

}  // namespace hook
