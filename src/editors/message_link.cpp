/*
 * Keeps one process-wide message box handler in a function-local static. SetMessageBoxHandler
 * replaces it, and ShowEditorMessage forwards to it with an empty title, or returns 0 when no
 * handler is set.
 */
#include "editors/message_link.h"

#include <utility>

namespace editors {
namespace {

// Window thread only, like every window.
MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) { Handler() = std::move(handler); }

int ShowEditorMessage(ui::WindowHandle owner, const std::string& text, int dpi, bool textIsKey,
                      int buttons) {
  const MessageBoxHandler& handler = Handler();
  return handler ? handler(owner, std::string(), text, dpi, textIsKey, buttons) : 0;
}

}  // namespace editors
