#include "ui/key_capture.h"

#include <utility>

namespace ui {
namespace {

KeyCaptureSink& Sink() {
  static KeyCaptureSink sink;
  return sink;
}

}  // namespace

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
