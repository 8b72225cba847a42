// Translation of Qt input to the toolkit's input records.
#pragma once

#include <Qt>

#include <cstdint>

#include "ui/backend.h"

class QKeyEvent;

namespace ui::qt {

// The Windows virtual-key number for a Qt key (0 when it has none).
int VirtualKeyFromQt(int qtKey, bool keypad);
// InputModifiers from Qt's modifier and button state.
uint32_t ModifiersFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
MouseInput::Button ButtonFromQt(Qt::MouseButton button);
Qt::CursorShape QtCursorFor(CursorShape shape);

}  // namespace ui::qt
