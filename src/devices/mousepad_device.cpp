/*
 * The mousepad's device object. It binds its profile, loads the profile files and the mode list,
 * and keeps the settings-record mirror in step with the profile's lighting. Reads and writes of
 * the pad itself are handed to the shared pad helpers, which run them on the I/O worker.
 * Connecting reads the information block and then reloads the profile, refreshes the page and
 * starts the preview. A resync reads the settings record and then calls FinishPadResync. Writes
 * convert the mirror through `modes_`, which is loaded on first use when it is still empty.
 */
#include "devices/mousepad_device.h"

#include "data/data_paths.h"
#include "plat/json_write_queue.h"

namespace devices {

// The profile is bound before anything else touches it, because the lighting kind and later page
// setup work through the bound profile.
CTarvolenMousePadDevice::CTarvolenMousePadDevice() {
  BindProfileData(&profile_);
  SetLightingKind(lighting::DeviceKind::kMousePad);
  // Profile files are written off the window thread.
  profile_.SetWriteQueue(&plat::JsonWriteQueue::Shared());
}

// The listeners, the preview and the I/O worker stop before the class's members go.
CTarvolenMousePadDevice::~CTarvolenMousePadDevice() {
  // The order matters: event sources stop first, then the preview loop that fills LED state, and
  // the I/O worker last, so no queued completion runs against members being destroyed.
  StopEventListeners();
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
  // Every kind ordinal resets the profile to slot 0, so the pad always works on its first profile
  // slot.
  profile_.SetSlotIndex(0);
}

void CTarvolenMousePadDevice::SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
  CTarvolenUSBDevice::SetEffectParams(w1, w2, w3, w4);
  // The four effect words go both to the live state (base call) and into the profile, so a later
  // ApplyLighting or save carries them.
  profile_.SetLightInfo(w1, w2, w3, w4);
}

int32_t CTarvolenMousePadDevice::ApplyLighting() {
  // The mirror gets the light settings before the live state is applied, so a settings write
  // issued afterwards already holds them.
  mirror_.ApplyLighting(profile_.GetLightInfo());
  return ApplyProfileLighting(profile_);
}

// ---------------------------------------------------------------------------------------------
// Connection, resync, power

void CTarvolenMousePadDevice::ReadDeviceInfo(std::function<void(int32_t)> done) {
  // The result starts at its default and the block starts zeroed; a closed channel returns them
  // unchanged, and `done` receives that default code.
  struct InfoRead {
    device::CmdResult result;
    InfoBlock info{};
  };
  RunOnDevice<InfoRead>(
      [](device::DeviceChannel& channel) {
        InfoRead out;
        if (!channel.IsOpen()) return out;
        channel.CmdBegin();
        out.result = channel.CmdReadInfo(out.info.data());
        channel.CmdEnd();
        return out;
      },
      [this, done = std::move(done)](InfoRead read) {
        // `info_` is only replaced on success, so a failed read leaves the previous block in
        // place.
        if (read.result.Ok()) info_ = read.info;
        if (done) done(read.result.code);
      },
      {device::kNoRecord, /*longOperation=*/true, /*reportFailure=*/false});
}

void CTarvolenMousePadDevice::OnConnected() {
  // The profile is taken once the information block is read, so the pad sees the same order
  // of commands as before.
  ReadDeviceInfo([this](int32_t) {
    LoadProfile();
    RefreshPage();
    StartPreview();
  });
}

void CTarvolenMousePadDevice::OnDeviceResync() {
  ReadDeviceSettings(
      [this](int32_t result, int32_t profile) { FinishPadResync(*this, result, profile); });
}

void CTarvolenMousePadDevice::ReadDeviceSettings(std::function<void(int32_t, int32_t)> done) {
  // The mode list is needed to turn device mode codes into list positions, so it is loaded here if
  // nothing has loaded it yet.
  if (modes_.codes.empty()) LoadNameLists();
  ReadPadSettings(*this, mirror_, modes_, &activeProfile_, std::move(done));
}

int32_t CTarvolenMousePadDevice::WriteDeviceSettings(int32_t profile, int32_t, int32_t, int32_t,
                                                     int32_t) {
  if (modes_.codes.empty()) LoadNameLists();
  WritePadSettings(*this, mirror_, modes_, profile);
  // Always 1, because the write is only queued here; its outcome is known later on the I/O worker.
  return 1;
}

void CTarvolenMousePadDevice::ReadPowerStatus() { ReadPadPowerStatus(*this); }

// ---------------------------------------------------------------------------------------------
// Profile

int32_t CTarvolenMousePadDevice::LoadProfile() {
  // The order is files, then name lists, then lighting, because ApplyLighting reads the light info
  // just loaded into the profile.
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
