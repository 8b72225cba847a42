// The headset's device side: page binding, profile, settings record, power status, resync and
// the LED frame. The audio side is in headset_audio.cpp.
#include "devices/headset_device.h"

#include "data/data_paths.h"
#include "devices/device_key_button.h"
#include "devices/device_power_panel.h"
#include "devices/headset_panels.h"
#include "plat/json_write_queue.h"

namespace devices {

namespace {
constexpr char kVoicePanel[] = "Voice6533ControlItem";
constexpr char kMagicPanel[] = "MagicControlItem";
}  // namespace

CTarvolenZU6533Device::CTarvolenZU6533Device() {
  BindProfileData(&profile_);
  SetLightingKind(lighting::DeviceKind::kHeadset);
  // Profile files are written off the window thread.
  profile_.SetWriteQueue(&plat::JsonWriteQueue::Shared());
}

// The listeners, the preview and the I/O worker stop before the class's members go.
CTarvolenZU6533Device::~CTarvolenZU6533Device() {
  StopEventListeners();
  StopPreview();
  StopIo();
}

std::string_view CTarvolenZU6533Device::GetClass() const { return "TarvolenZU6533Device"; }

void CTarvolenZU6533Device::InitPage() {
  CTarvolenUSBDevice::InitPage();
  RegisterAsNotifier();
  voicePanel_ = dynamic_cast<CVoice6533ControlUI*>(FindSubControl(kVoicePanel));
  magicPanel_ = dynamic_cast<CMagicControlUI*>(FindSubControl(kMagicPanel));
  // The page can be used before the connection sequence runs: it starts from the profile, so an
  // early choice is stored in the profile file like any other.
  LoadProfile();
  InitAudio();
  RefreshPage();
}

void CTarvolenZU6533Device::SetKindOrdinal(int32_t ordinal) {
  CTarvolenUSBDevice::SetKindOrdinal(ordinal);
  profile_.SetSlotIndex(0);
}

void CTarvolenZU6533Device::SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
  CTarvolenUSBDevice::SetEffectParams(w1, w2, w3, w4);
  profile_.SetLightInfo(w1, w2, w3, w4);
}

// ---------------------------------------------------------------------------------------------
// Connection and resync

void CTarvolenZU6533Device::OnConnected() {
  ledLink_.Forget();
  LoadProfile();
  ReadAudioState();
  RefreshPage();
  StartPreview();
}

void CTarvolenZU6533Device::OnDeviceResync() {
  if (modes_.codes.empty()) LoadNameLists();
  ResyncPadSettings(*this, mirror_, modes_, &activeProfile_);
}

void CTarvolenZU6533Device::ReadDeviceSettings(std::function<void(int32_t, int32_t)> done) {
  if (modes_.codes.empty()) LoadNameLists();
  ReadPadSettings(*this, mirror_, modes_, &activeProfile_, std::move(done));
}

int32_t CTarvolenZU6533Device::WriteDeviceSettings(int32_t profile, int32_t, int32_t, int32_t,
                                                   int32_t) {
  if (modes_.codes.empty()) LoadNameLists();
  WritePadSettings(*this, mirror_, modes_, profile);
  return 1;
}

void CTarvolenZU6533Device::ReadPowerStatus() { ReadPadPowerStatus(*this); }

// ---------------------------------------------------------------------------------------------
// LED frame

void CTarvolenZU6533Device::StreamLightFrame() {
  if (!GetHostLighting()) return;
  std::array<LedState, headset_led::kLedCount> leds{};
  for (int i = 0; i < GetLedCount(); ++i) {
    const LedState led = GetLedEntry(i);
    if (CDeviceKeyButtonUI* button = LightButton(i); button && button->IsVisible()) {
      const uint32_t color = uint32_t{led.red} << 16 | uint32_t{led.green} << 8 | led.blue;
      button->SetLight(color, led.brightness, true);
    }
    if (i < headset_led::kLedCount) leds[static_cast<size_t>(i)] = led;
  }
  if (!CommandChannel().IsOpen()) return;
  const HeadsetLedFrame frame = BuildHeadsetLedFrame(leds);
  // An unchanged frame is not sent again: the chip keeps showing the last one. A frame that did
  // not go out in full (a failed report, dropped for a command) is sent again on the next tick.
  if (ledLink_.Shows(frame)) return;
  HeadsetLedLink* link = &ledLink_;
  Io().SubmitFrame([link, frame](device::DeviceChannel& channel) { return link->Send(channel, frame); });
}

// ---------------------------------------------------------------------------------------------
// Profile

void CTarvolenZU6533Device::LoadProfileFiles() {
  LoadPadProfileFiles(*this, profile_, device::kTypeHeadset, &profileName_);
}

void CTarvolenZU6533Device::LoadNameLists() {
  modes_ = data::LoadModeList(data::ModeListPath(), data::kModelHeadset);
}

int32_t CTarvolenZU6533Device::LoadProfile() {
  LoadProfileFiles();
  LoadNameLists();
  ApplyLighting();
  system_ = profile_.GetHeadsetSystem();
  LoadCustomNames();
  ClampSystem();
  const int eqType = static_cast<int>(system_[headset_system::kEqType]);
  bands_ = ClampBands(eqType == data::kEqTypeCustom
                          ? profile_.GetCustomEqBands(system_[headset_system::kCustomEqSeletIndex])
                          : profile_.GetEqBands(eqType));
  return 1;
}

int32_t CTarvolenZU6533Device::ApplyLighting() {
  liveLight_ = profile_.GetLightInfo();
  audioLight_ = profile_.GetAudioLightInfo();
  mirror_.ApplyLighting(liveLight_);
  return ApplyProfileLighting(profile_);
}

void CTarvolenZU6533Device::SaveProfileData() { profile_.SaveCurrentObject(); }

void CTarvolenZU6533Device::StoreSystem() {
  profile_.SetHeadsetSystem(system_);
  profile_.SaveCurrentObject();
}

}  // namespace devices
