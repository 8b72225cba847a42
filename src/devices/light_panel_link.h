// What a device object needs of its page's lighting panel. The panel class lives with the
// editors (above this library), so the device talks to it through this interface; the panel
// implements it and the device classes find it among the page's controls.
#pragma once

#include <string>
#include <vector>

#include "data/profile_records.h"

namespace devices {

class ILightControlPanel {
 public:
  virtual ~ILightControlPanel() = default;
  // Shows the audio-lighting record.
  virtual void SetAudioLightInfo(const data::AudioLightRecord& record) = 0;
  // The record as the user has set it on the panel.
  virtual data::AudioLightRecord GetAudioLightInfo() const = 0;
  // Shows effect parameters set from outside the panel (synchronised lighting), as the four
  // words of SetEffectParams.
  virtual void ShowEffectParams(const data::LightInfoWords& words) { (void)words; }
  // The keyboard's custom groups (display names) and the one selected (-1: none).
  virtual void ShowCustomGroups(const std::vector<std::string>& names, int selected) {
    (void)names, (void)selected;
  }
};

}  // namespace devices
