// The keyboard's key-press lighting: its own key reports (keyboard_key_reports.h says why these
// and not the program's key capture) reach the preview's key events.
#include "devices/keyboard_device.h"
#include "ui/message_loop.h"

namespace devices {

void CTarvolenKeyboardDevice::UpdateKeyReports() {
  device::DeviceChannel& channel = CommandChannel();
  const bool wanted = channel.IsOpen() && IsKeyPressLightMode(GetEffectParams().mode);
  if (!wanted) {
    keyReports_.Stop();
    return;
  }
  const std::string& path =
      channel.ReceiverMode() ? channel.ReceiverInterface().Path() : channel.CableInterface().Path();
  std::weak_ptr<int> alive = PageToken();
  keyReports_.Start(path, [this, alive](const KeyChange& change) {
    ui::PostTask([this, alive, change] {
      if (alive.lock()) OnKeyReport(change);
    });
  });
}

void CTarvolenKeyboardDevice::OnKeyReport(const KeyChange& change) {
  if (!IsKeyPressLightMode(GetEffectParams().mode)) return;
  const int position = KeyPositionOfUsage(change.usage, workingKeys_);
  if (position < 0) return;
  // The key's light on the picture; the positions and the LEDs coincide where the page has no
  // button for the key.
  const int led = LedOfKey(position);
  OnKeyLighting(led >= 0 ? led : position, change.down);
}

void CTarvolenKeyboardDevice::OnKeyLighting(int keyIndex, bool down) {
  EnginePreview().KeyEvent(keyIndex, down);
  WakePreview();
}

}  // namespace devices
