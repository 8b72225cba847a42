// Translation of Qt input to the toolkit's input records.
#pragma once

#include <Qt>

#include <cstdint>

#include "ui/backend.h"

class QKeyEvent;

namespace ui::qt {

// The Linux input code of the key a Qt key names on a US layout (0 when the table has none).
int EvdevFromQtKey(int qtKey, bool keypad);
// The Windows virtual-key number a window receives for a Qt key (0 when it has none).
int VirtualKeyFromQt(int qtKey, bool keypad);
// The Linux input code of the physical key: from the native scan code where the platform gives
// X key codes (xcb, wayland), else from the Qt key. 0 when unknown.
int PhysicalKeyFromQt(int qtKey, bool keypad, uint32_t nativeScanCode);
// A key press or release (kDown / kUp) with its virtual key, physical key and modifiers.
KeyInput KeyInputFromQt(const QKeyEvent& event, bool down);
// InputModifiers from Qt's modifier and button state.
uint32_t ModifiersFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
MouseInput::Button ButtonFromQt(Qt::MouseButton button);
Qt::CursorShape QtCursorFor(CursorShape shape);

}  // namespace ui::qt
