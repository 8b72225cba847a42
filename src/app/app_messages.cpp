/*
 * Registers the application's named window messages: the message named by the application key on
 * its own, and messages A to E into the fields of an AppMessages.
 */
#include "app/app_messages.h"

#include "plat/paths.h"
#include "ui/message_loop.h"

namespace app {

uint32_t RegisterApplicationMessage() {
  return ui::RegisterWindowMessage(plat::kAppKeyName);
}

void RegisterMessagesAToE(AppMessages* messages) {
  messages->forwardToSettings = ui::RegisterWindowMessage(kMessageNameA);
  messages->initialised = ui::RegisterWindowMessage(kMessageNameB);
  messages->hostLighting = ui::RegisterWindowMessage(kMessageNameC);
  messages->command = ui::RegisterWindowMessage(kMessageNameD);
  messages->settingsFlow = ui::RegisterWindowMessage(kMessageNameE);
}

}  // namespace app
