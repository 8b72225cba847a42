#include "ui/key_capture.h"

#include <utility>

namespace ui {
namespace {

KeyCaptureSink& Sink() {
  static KeyCaptureSink sink;
  return sink;
}

MouseCaptureObserver& Observer() {
  static MouseCaptureObserver observer;
  return observer;
}

}  // namespace

void SetMouseCaptureObserver(MouseCaptureObserver observer) { Observer() = std::move(observer); }

void ObserveMouseForCapture(const MouseInput& input, Point screen) {
  if (!Observer()) return;
  MouseCaptureObserver observer = Observer();  // the observer may end capture while it runs
  observer(input, screen);
}

void SetKeyCaptureSink(KeyCaptureSink sink) { Sink() = std::move(sink); }

bool KeyCaptureActive() { return static_cast<bool>(Sink()); }

bool OfferKeyToCapture(const KeyInput& input) {
  if (!Sink()) return false;
  if (input.kind != KeyInput::Kind::kChar) {
    KeyCaptureSink sink = Sink();  // the sink may end capture while it runs
    sink(input);
  }
  return true;
}

}  // namespace ui
