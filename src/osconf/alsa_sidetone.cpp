/*
 * Finds the headset's USB sound card by scanning the card folders' usbid files for a matching
 * vendor:product pair. It then opens that card's simple mixer and works on the first active
 * element whose name contains "sidetone". Each read or write builds a fresh CardMixer, uses its
 * element and closes the mixer when the object goes out of scope, so no mixer handle outlives a
 * call.
 */
#include "osconf/alsa_sidetone.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <string>

#include "osconf/pulse_source.h"

namespace osconf {

namespace {

// Card numbers 0 to 31 are probed; any other number opens nothing.
constexpr int kMaxCards = 32;
// usbid lines longer than this are skipped without parsing.
constexpr size_t kMaxUsbIdLine = 64;

// The match ignores case, so "Sidetone Playback Volume" and "SIDETONE" both count; a null name
// never matches.
bool NameHasSidetone(const char* name) {
  std::string lower(name ? name : "");
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("sidetone") != std::string::npos;
}

// An open simple mixer of one card, with its sidetone element when it has one.
class CardMixer {
 public:
  explicit CardMixer(int card) {
    if (card < 0 || card >= kMaxCards) return;
    const std::string device = "hw:" + std::to_string(card);
    // If any step after opening fails, mixer_ stays set, so the destructor still closes it, and
    // element_ stays null.
    if (snd_mixer_open(&mixer_, 0) < 0) return;
    if (snd_mixer_attach(mixer_, device.c_str()) < 0 ||
        snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 || snd_mixer_load(mixer_) < 0) {
      return;
    }
    // The element pointer belongs to the mixer and is usable only while this object lives.
    for (snd_mixer_elem_t* elem = snd_mixer_first_elem(mixer_); elem;
         elem = snd_mixer_elem_next(elem)) {
      if (snd_mixer_selem_is_active(elem) && NameHasSidetone(snd_mixer_selem_get_name(elem))) {
        element_ = elem;
        break;
      }
    }
  }
  ~CardMixer() {
    if (mixer_) snd_mixer_close(mixer_);
  }
  CardMixer(const CardMixer&) = delete;
  CardMixer& operator=(const CardMixer&) = delete;

  snd_mixer_elem_t* Element() const { return element_; }

 private:
  snd_mixer_t* mixer_ = nullptr;
  snd_mixer_elem_t* element_ = nullptr;
};

}  // namespace

bool ParseCardUsbId(std::string_view text, uint16_t* vendorId, uint16_t* productId) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string vendor(text.substr(0, colon));
  const std::string product(text.substr(colon + 1));
  return ParseUsbIdField(vendor.c_str(), vendorId) && ParseUsbIdField(product.c_str(), productId);
}

int FindUsbCard(uint16_t vendorId, uint16_t productId, const std::string& procRoot) {
  for (int card = 0; card < kMaxCards; ++card) {
    std::ifstream in(procRoot + "card" + std::to_string(card) + "/usbid");
    // Missing cards are skipped, so gaps in the numbering do not stop the scan; the first matching
    // card wins.
    if (!in) continue;
    std::string line;
    std::getline(in, line);
    if (line.size() > kMaxUsbIdLine) continue;
    uint16_t vendor = 0;
    uint16_t product = 0;
    if (ParseCardUsbId(line, &vendor, &product) && vendor == vendorId && product == productId)
      return card;
  }
  return -1;
}

bool ReadSidetone(int card, SidetoneState* out) {
  CardMixer mixer(card);
  snd_mixer_elem_t* elem = mixer.Element();
  if (!elem) return false;
  SidetoneState state;
  // Only the mono channel is read, while the writes below use the _all setters.
  const auto channel = SND_MIXER_SCHN_MONO;
  if (snd_mixer_selem_has_playback_volume(elem)) {
    long low = 0, high = 0, value = 0;
    snd_mixer_selem_get_playback_volume_range(elem, &low, &high);
    if (high > low && snd_mixer_selem_get_playback_volume(elem, channel, &value) >= 0) {
      state.hasVolume = true;
      // The raw value is scaled to 0..1: a range of 0..127 with a value of 64 gives about 0.504.
      state.volume = static_cast<double>(value - low) / static_cast<double>(high - low);
    }
  }
  if (snd_mixer_selem_has_playback_switch(elem)) {
    int on = 0;
    if (snd_mixer_selem_get_playback_switch(elem, channel, &on) >= 0) {
      state.hasSwitch = true;
      state.mute = on == 0;
    }
  }
  // out is written whenever the element exists, even when neither side could be read.
  if (out) *out = state;
  return state.hasVolume || state.hasSwitch;
}

bool WriteSidetoneVolume(int card, double volume) {
  CardMixer mixer(card);
  snd_mixer_elem_t* elem = mixer.Element();
  if (!elem || !snd_mixer_selem_has_playback_volume(elem)) return false;
  long low = 0, high = 0;
  snd_mixer_selem_get_playback_volume_range(elem, &low, &high);
  if (high <= low) return false;
  // Example: 0.5 on a 0..127 range gives 0 + lround(63.5) = 64. Values outside 0..1 are clamped
  // first.
  const long value = low + std::lround(std::clamp(volume, 0.0, 1.0) * static_cast<double>(high - low));
  return snd_mixer_selem_set_playback_volume_all(elem, value) >= 0;
}

bool WriteSidetoneMute(int card, bool mute) {
  CardMixer mixer(card);
  snd_mixer_elem_t* elem = mixer.Element();
  if (!elem || !snd_mixer_selem_has_playback_switch(elem)) return false;
  // Mute means the switch is off, so mute true writes 0.
  return snd_mixer_selem_set_playback_switch_all(elem, mute ? 0 : 1) >= 0;
}

}  // namespace osconf
