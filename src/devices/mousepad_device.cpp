#include "devices/mousepad_device.h"

#include <algorithm>

#include "data/data_paths.h"
#include "ui/message_loop.h"
#include "plat/json_write_queue.h"

namespace devices {

namespace {
// Record keys of the pad's coalesced settings writes: one per profile slot.
constexpr device::RecordKey kSettingsRecordKey = 0x0601;
}  // namespace

CTarvolenMousePadDevice::CTarvolenMousePadDevice() {
  BindProfileData(&profile_);
  SetLightingKind(lighting::DeviceKind::kMousePad);
  // Profile files are written off the window thread.
  profile_.SetWriteQueue(&plat::JsonWriteQueue::Shared());
}

// The listeners, the preview and the I/O worker stop before the class's members go.
CTarvolenMousePadDevice::~CTarvolenMousePadDevice() {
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

void CTarvolenMousePadDevice::ReadDeviceInfo(std::function<void(int32_t)> done) {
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
  ReadDeviceSettings([this](int32_t result, int32_t profile) {
    // A failed read has nothing new to report: the page keeps showing what it shows.
    if (result != device::kResultOk || GetMainWindow() == ui::kNullWindow) return;
    ui::SendMessage(GetMainWindow(), kMsgDeviceResync, static_cast<ui::WParam>(profile), 0);
  });
}

void CTarvolenMousePadDevice::ReadDeviceSettings(std::function<void(int32_t, int32_t)> done) {
  SetSyncLighting(false);
  if (modes_.codes.empty()) LoadNameLists();
  mirror_.SaveBackup();
  RunOnDevice<PadSettingsRead>(
      ReadPadRecordFrom,
      [this, done = std::move(done)](PadSettingsRead read) {
        const int32_t result = mirror_.Take(read, modes_, &activeProfile_);
        if (done) done(result, activeProfile_);
      },
      {device::kNoRecord, /*longOperation=*/true, /*reportFailure=*/false});
}

int32_t CTarvolenMousePadDevice::WriteDeviceSettings(int32_t profile, int32_t, int32_t, int32_t,
                                                     int32_t) {
  if (modes_.codes.empty()) LoadNameLists();
  const PadSettingsRecord record = mirror_.WireRecord(modes_);
  const int32_t slot = std::clamp(profile, 0, static_cast<int32_t>(pad_record::kMaxProfile));
  // Edits faster than the pad takes them coalesce: the last record is the one that lands.
  RunOnDevice<device::CmdResult>(
      [record, slot](device::DeviceChannel& channel) {
        return WritePadRecordTo(channel, record, slot);
      },
      {}, {kSettingsRecordKey + static_cast<device::RecordKey>(slot), /*longOperation=*/false,
           /*reportFailure=*/true});
  return 1;
}

void CTarvolenMousePadDevice::ReadPowerStatus() {
  if (!CommandChannel().IsOpen()) return;
  RunOnDevice<PadPowerRead>(ReadPadPowerFrom,
                            [this](PadPowerRead read) { ShowPadPowerStatus(*this, read); });
}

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
