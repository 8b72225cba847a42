// The application's registered window messages.
#pragma once

#include <cstdint>

namespace app {

// Names of the registered messages. Message E's name ends in "BE19", not "BF19".
inline constexpr const char kMessageNameA[] = "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}";
inline constexpr const char kMessageNameB[] = "{4695579F-999A-41d4-9FAF-EFFCE93EBF16}";
inline constexpr const char kMessageNameC[] = "{4695579F-999A-41d4-9FAF-EFFCE93EBF17}";
inline constexpr const char kMessageNameD[] = "{4695579F-999A-41d4-9FAF-EFFCE93EBF18}";
inline constexpr const char kMessageNameE[] = "{4695579F-999A-41d4-9FAF-EFFCE93EBE19}";

struct AppMessages {
  uint32_t application = 0;        // bring the window to the front (named by the application key)
  uint32_t forwardToSettings = 0;  // A: forwarded to the open settings window
  uint32_t initialised = 0;        // B: broadcast when the main window has initialised
  uint32_t hostLighting = 0;       // C: host lighting control on/off
  uint32_t command = 0;            // D: main-window commands
  uint32_t settingsFlow = 0;       // E: sent by the commands and the settings flow
};

// Registers the application message only.
uint32_t RegisterApplicationMessage();
// Registers messages A to E into *messages (the application message is left as it is).
void RegisterMessagesAToE(AppMessages* messages);

}  // namespace app
