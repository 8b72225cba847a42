// How an editor panel shows a message to the user. The message window belongs to the shell
// (above this library); start-up installs it here, so every editor reaches the same modal window.
#pragma once

#include <functional>
#include <string>

#include "ui/message_loop.h"

namespace editors {

// owner, title, text (a language key when textIsKey), DPI, textIsKey, buttons (0 OK, 1 OK and
// Cancel); returns 1 for OK and 0 for Cancel.
using MessageBoxHandler = std::function<int(ui::WindowHandle owner, const std::string& title,
                                            const std::string& text, int dpi, bool textIsKey,
                                            int buttons)>;

void SetMessageBoxHandler(MessageBoxHandler handler);
// Shows the message through the installed window; 0 (as Cancel) when none is installed.
int ShowEditorMessage(ui::WindowHandle owner, const std::string& text, int dpi, bool textIsKey,
                      int buttons);

}  // namespace editors
