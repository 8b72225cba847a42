// The lighting preview loop of a device object: one thread per device that runs the lighting
// engine's preview of the device and copies each computed frame into the LED state.
//
// The loop does not wake every millisecond: it runs the turns due so far from the elapsed time and
// then sleeps until the engine's next frame change is due, or until something it acts on changes
// (parameters, lighting data, page shown, synchronised lighting, the mouse's trigger, stop).
// Nothing is computed while the device is detached, while synchronised lighting drives its LEDs,
// or while the page is off screen and the device takes no host frames; off screen with host
// frames, one frame is computed at most every kOffScreenFrameMs.
#include <algorithm>

#include "devices/device_object.h"
#include "lighting/dispatch.h"
#include "plat/debug_log.h"

namespace devices {

namespace {

constexpr char kKeyboardExitText[] = "KB灯光线程设定退出";
constexpr char kOtherExitText[] = "MS灯光线程设定退出";

}  // namespace

void CTarvolenUSBDevice::SetLightingKind(lighting::DeviceKind kind) {
  preview_.Configure(kind, ledCount_);
}

void CTarvolenUSBDevice::StartPreview() {
  StopPreview();
  StartWorker(previewWorker_, [this](plat::Worker::StartBlock& block) { RunPreview(block); });
}

void CTarvolenUSBDevice::StopPreview() {
  if (previewWorker_.Running()) StopWorker(previewWorker_, kPreviewStopWaitMs);
}

void CTarvolenUSBDevice::SetPageShown(bool shown) {
  if (pageShown_.exchange(shown) != shown) WakePreview();
}

void CTarvolenUSBDevice::SetSyncLighting(bool on) {
  commandChannel_.SetSyncLighting(on);
  WakePreview();
}

bool CTarvolenUSBDevice::TakesHostFrames() {
  return hostLighting_.load() != 0 && commandChannel_.IsOpen() &&
         !commandChannel_.ReceiverMode() &&
         lighting::TakesHostFrames(preview_.Kind(), GetEffectParams().mode);
}

void CTarvolenUSBDevice::RestartReactiveFade() {
  preview_.TriggerReactive();
  WakePreview();
}

void CTarvolenUSBDevice::RequestLightModeChange() {
  preview_.RequestModeChange();
  WakePreview();
}

void CTarvolenUSBDevice::ApplyPreviewLighting(uint8_t previousMode,
                                              std::vector<data::LedEffectRecord> entries,
                                              std::vector<data::EffectStepRecord> steps) {
  if (GetEffectParams().mode != previousMode) preview_.RequestModeChange();
  preview_.SetLedEntries(std::move(entries));
  preview_.SetCustomSteps(std::move(steps));
  WakePreview();
}

int32_t CTarvolenUSBDevice::ApplyProfileLighting(data::CBasicProfiledata& profile) {
  const uint8_t previousMode = GetEffectParams().mode;
  const data::LightInfoWords words = data::PackLightInfo(profile.GetLightInfo());
  CTarvolenUSBDevice::SetEffectParams(words.w1, words.w2, words.w3, words.w4);
  ApplyPreviewLighting(previousMode, profile.GetLightList(), profile.GetCustomEffect());
  return 1;
}

void CTarvolenUSBDevice::RunPreview(plat::Worker::StartBlock& block) {
  bool started = false;
  bool paused = true;
  for (;;) {
    uint32_t waitMs = kPreviewIdlePollMs;
    const bool computing = commandChannel_.IsOpen() && !commandChannel_.SyncLighting() &&
                           (pageShown_.load() || TakesHostFrames());
    if (!computing) {
      paused = true;
    } else {
      const uint32_t now = Ticks();
      if (!started) {
        preview_.Start(now);
        started = true;
      } else if (paused) {
        preview_.Resume(now);
      }
      paused = false;
      preview_.Advance(now, GetEffectParams().Engine());
      PublishEngineFrame();
      previewPasses_.fetch_add(1, std::memory_order_relaxed);
      if (std::optional<uint32_t> due = preview_.NextDueMs()) {
        const uint32_t after = Ticks();
        int32_t untilDue = static_cast<int32_t>(*due - after);
        if (!pageShown_.load()) {
          untilDue = std::max(untilDue, static_cast<int32_t>(now + kOffScreenFrameMs - after));
        }
        waitMs = static_cast<uint32_t>(std::clamp<int32_t>(untilDue, 0, kPreviewIdlePollMs));
      }
    }
    const int woken = plat::WaitAny({&block.stop, &previewWake_}, waitMs);
    previewWakeups_.fetch_add(1, std::memory_order_relaxed);
    if (woken == 0 || woken == plat::kWaitFailed) {
      plat::DebugLog("%s", preview_.Kind() == lighting::DeviceKind::kKeyboard ? kKeyboardExitText
                                                                           : kOtherExitText);
      return;
    }
  }
}

}  // namespace devices
