// The keyboard's custom per-key lighting as the lighting panel and the picture change it: keys
// chosen on the picture (one click or a rubber band), all keys on or off, and the custom groups.
#include <algorithm>

#include "devices/device_key_button.h"
#include "devices/keyboard_device.h"
#include "devices/light_panel_link.h"

namespace devices {

int32_t CTarvolenKeyboardDevice::SetCustomKeys(const std::vector<int>& ledIndices) {
  // Acts only in the custom lighting mode; otherwise it returns 0 and changes nothing.
  if (liveLight_.SelectItem != kCustomLightMode) return 0;
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(customColorLock_);
    for (int led : ledIndices) {
      // Out-of-range LEDs are skipped; if none is valid, nothing is stored, redrawn, saved or
      // written.
      if (led < 0 || led >= static_cast<int>(customColors_.size())) continue;
      data::CustomKeyColor& color = customColors_[static_cast<size_t>(led)];
      color.Red = liveLight_.Red;
      color.Green = liveLight_.Green;
      color.Blue = liveLight_.Blue;
      color.IsBright = 1;
      changed = true;
    }
    if (changed) profile_.SetCustomKeyColors(customColors_, liveLight_.CustomGroup);
  }
  if (!changed) return 0;
  PictureChanged();
  profile_.SaveCurrentObject();
  const CustomKeyMask mask = CurrentCustomMask();
  // In receiver mode the colours are stored and saved, but no mask write is queued and 1 is
  // returned.
  if (CommandChannel().ReceiverMode()) return 1;
  // Queued under kCustomMaskRecord so that quick successive edits coalesce, and failures are
  // reported; the return value does not wait for the write.
  RunOnDevice<device::CmdResult>(
      [mask](device::DeviceChannel& channel) {
        return channel.CmdWriteKeyEntry(mask.data(), mask.size(), 0);
      },
      {}, {kCustomMaskRecord, /*longOperation=*/false, /*reportFailure=*/true});
  return device::kResultOk;
}

// Finds the key's button object among the light buttons; -1 when the key has no button or no light
// slot holds it.
int CTarvolenKeyboardDevice::LedOfKey(int keyIndex) const {
  const CDeviceKeyButtonUI* button = KeyButton(keyIndex);
  if (button == nullptr) return -1;
  for (int led = 0; led < LightButtonSlots(); ++led) {
    if (LightButton(led) == button) return led;
  }
  return -1;
}

std::vector<int> CTarvolenKeyboardDevice::SelectedKeyLeds() const {
  std::vector<int> leds;
  for (int led = 0; led < LightButtonSlots(); ++led) {
    const CDeviceKeyButtonUI* button = LightButton(led);
    if (button != nullptr && button->IsSelected()) leds.push_back(led);
  }
  return leds;
}

void CTarvolenKeyboardDevice::FillCustomKeys(bool lit, int group) {
  const EffectParams params = GetEffectParams();
  {
    std::lock_guard<std::mutex> lock(customColorLock_);
    // Resized to the LED count first (a negative count gives an empty list), so every LED gets an
    // element.
    customColors_.resize(static_cast<size_t>(std::max(0, GetLedCount())));
    for (data::CustomKeyColor& color : customColors_) {
      color.Red = lit ? params.red : 0;
      color.Green = lit ? params.green : 0;
      color.Blue = lit ? params.blue : 0;
      color.IsBright = lit ? 1 : 0;
    }
    // A negative group only changes the elements and the mask; the profile is neither stored nor
    // saved.
    if (group >= 0) profile_.SetCustomKeyColors(customColors_, group);
  }
  PictureChanged();
  SendCustomKeyMask();
  if (group >= 0) SaveProfileData();
}

void CTarvolenKeyboardDevice::TakeCustomGroup(int group) {
  profile_.SetCustomLightGroup(group);
  SaveProfileData();
}

void CTarvolenKeyboardDevice::ShowCustomGroup(int group) {
  // Clamped to the byte range, e.g. 300 becomes 255 and -1 becomes 0, before the colours load from
  // it.
  liveLight_.CustomGroup = static_cast<uint8_t>(std::clamp(group, 0, 255));
  LoadCustomColors();
  SendCustomKeyMask();
}

std::vector<std::string> CTarvolenKeyboardDevice::CustomGroupNames() const {
  std::vector<std::string> names;
  names.reserve(userLights_.size());
  for (const data::LightListEntry& entry : userLights_) names.push_back(entry.name);
  return names;
}

}  // namespace devices
