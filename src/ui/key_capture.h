// Input capture inside our own windows: while a capture sink is set, every key press and release
// that reaches one of the program's windows goes to the sink instead of the focused control (and
// typed characters are dropped), so a captured key never types into the edit that has the focus.
// Used where keys cannot be captured desktop-wide (no X server). Window thread only.
#pragma once

#include <functional>

#include "ui/backend.h"

namespace ui {

using KeyCaptureSink = std::function<void(const KeyInput& input)>;

// Sets the sink (an empty function ends in-window capture).
void SetKeyCaptureSink(KeyCaptureSink sink);
bool KeyCaptureActive();
// Called by the windows for every key input: true when capture took it.
bool OfferKeyToCapture(const KeyInput& input);

}  // namespace ui
