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

// Mouse buttons inside our own windows, for macro recording where they cannot be observed
// desktop-wide: while an observer is set it sees every mouse input of the program's windows
// (with the pointer's screen position) before the window handles it; the input is not taken.
using MouseCaptureObserver = std::function<void(const MouseInput& input, Point screen)>;
void SetMouseCaptureObserver(MouseCaptureObserver observer);
// Called by the windows for every mouse input.
void ObserveMouseForCapture(const MouseInput& input, Point screen);

}  // namespace ui
