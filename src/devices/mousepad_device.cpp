#include "devices/mousepad_device.h"

#include "data/data_paths.h"
#include "plat/json_write_queue.h"

namespace devices {

CTarvolenMousePadDevice::CTarvolenMousePadDevice() {
  BindProfileData(&profile_);
  SetLightingKind(lighting::DeviceKind::kMousePad);
  // Profile files are written off the window thread.
  profile_.SetWriteQueue(&plat::JsonWriteQueue::Shared());
}

// The preview and the I/O worker stop before the class's members go.
CTarvolenMousePadDevice::~CTarvolenMousePadDevice() {
  StopPreview();
  StopIo();
}

std::string_view CTarvolenMousePadDevice::GetClass() const { return "TarvolenMousePadDevice"; }

void CTarvolenMousePadDevice::InitPage() {
  CTarvolenUSBDevice::InitPage();
  RegisterAsNotifier();
  LoadProfile();
}

void CTarvolenMousePadDevice::SetKindOrdinal(int32_t ordinal) {
  CTarvolenUSBDevice::SetKindOrdinal(ordinal);
  profile_.SetSlotIndex(0);
}

void CTarvolenMousePadDevice::SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
  CTarvolenUSBDevice::SetEffectParams(w1, w2, w3, w4);
  profile_.SetLightInfo(w1, w2, w3, w4);
}

int32_t CTarvolenMousePadDevice::ApplyLighting() {
  mirror_.ApplyLighting(profile_.GetLightInfo());
  return ApplyProfileLighting(profile_);
}

// ---------------------------------------------------------------------------------------------
// Connection, resync, power

int32_t CTarvolenMousePadDevice::ReadDeviceInfo() {
  device::DeviceChannel& channel = CommandChannel();
  if (!channel.IsOpen()) return device::kResultNoReply;
  InfoBlock info{};
  channel.CmdBegin();
  const int32_t result = channel.CmdReadInfo(info.data());
  channel.CmdEnd();
  if (result == device::kResultOk) info_ = info;
  return result;
}

void CTarvolenMousePadDevice::OnConnected() {
  ReadDeviceInfo();
  LoadProfile();
  RefreshPage();
  StartPreview();
}

void CTarvolenMousePadDevice::OnDeviceResync() {
  if (modes_.codes.empty()) LoadNameLists();
  ResyncPadSettings(*this, mirror_, modes_, &activeProfile_);
}

int32_t CTarvolenMousePadDevice::ReadDeviceSettings(int32_t* activeProfile) {
  if (modes_.codes.empty()) LoadNameLists();
  const int32_t result = ReadPadSettings(*this, mirror_, modes_, &activeProfile_);
  if (activeProfile) *activeProfile = activeProfile_;
  return result;
}

int32_t CTarvolenMousePadDevice::WriteDeviceSettings(int32_t profile, int32_t, int32_t, int32_t,
                                                     int32_t) {
  if (modes_.codes.empty()) LoadNameLists();
  return mirror_.Write(CommandChannel(), modes_, profile);
}

void CTarvolenMousePadDevice::ReadPowerStatus() { ReadPadPowerStatus(*this); }

// ---------------------------------------------------------------------------------------------
// Profile

int32_t CTarvolenMousePadDevice::LoadProfile() {
  LoadProfileFiles();
  LoadNameLists();
  ApplyLighting();
  return 1;
}

void CTarvolenMousePadDevice::LoadProfileFiles() {
  LoadPadProfileFiles(*this, profile_, device::kTypeMousepad, &profileName_);
}

void CTarvolenMousePadDevice::LoadNameLists() {
  modes_ = data::LoadModeList(data::ModeListPath(), data::kModelMousePad);
}

void CTarvolenMousePadDevice::SaveProfileData() { profile_.SaveCurrentObject(); }

}  // namespace devices
