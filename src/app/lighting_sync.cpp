/*
 * Synchronised lighting: SynchroniseLighting copies the current device's effect to every open
 * device and publishes the shared settings, then sets the wake event. LightingSync::Run is the
 * worker that steps a shared colour while any device has sync on.
 */
#include "app/lighting_sync.h"

#include <chrono>

#include "devices/device_object.h"
#include "devices/light_panel_link.h"

namespace app {
namespace {

// Idle pause when the wake event cannot be waited on.
constexpr uint32_t kIdleWaitMs = 1000;

// Uses the steady clock, so step timing does not follow wall-clock changes.
uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// Byte i of the result is field i of the list, so effect lands in the lowest byte: effect 3 and
// speed 2 with all else 0 give 0x0203.
uint64_t PackSettings(const SyncSettings& s) {
  const uint8_t bytes[8] = {s.effect,   s.speed, s.brightness, s.direction,
                            s.colorful, s.red,   s.green,      s.blue};
  uint64_t packed = 0;
  for (int i = 7; i >= 0; --i) packed = (packed << 8) | bytes[i];
  return packed;
}

SyncSettings UnpackSettings(uint64_t packed) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(packed >> (8 * i));
  return {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
}

}  // namespace

bool SynchroniseLighting(devices::CTarvolenUSBDevice& current, const DeviceLists& listsInOrder,
                         LightingSync& sync, int32_t screenWidth, int32_t screenHeight) {
  const devices::EffectParams p = current.GetEffectParams();
  const std::optional<uint8_t> type = lighting::SyncTypeOf(current.LightingKind(), p.mode);
  // A mode with no synchronised counterpart changes nothing and returns false.
  if (!type) return false;
  sync.SetSettings({*type, p.speed, p.brightness, p.direction, p.colorful, p.red, p.green, p.blue});
  const data::LightInfoWords words = current.GetEffectWords();
  for (const auto* list : listsInOrder) {
    for (devices::CTarvolenUSBDevice* device : *list) {
      if (!device->CommandChannel().IsOpen()) continue;
      const uint8_t mode = lighting::SyncModeOf(device->LightingKind(), *type);
      // Each target keeps the current words except the low byte of w1, which becomes its own
      // kind's mode for the shared type: w1 0x1234 with mode 5 gives 0x1205.
      const uint32_t w1 = (words.w1 & ~0xFFu) | mode;
      device->SetSyncLighting(true);
      if (devices::ILightControlPanel* panel = device->GetLightPanel()) {
        panel->ShowEffectParams({w1, words.w2, words.w3, words.w4});
      }
      device->SetEffectParams(w1, words.w2, words.w3, words.w4);
      device->SaveProfileData();
      device->ApplyLighting();
      device->WriteDeviceSettings(0, 0, 0, screenWidth, screenHeight);
    }
  }
  // The wake comes after every device is written, so a worker idling in Run resumes with the new
  // settings.
  sync.Wake();
  return true;
}

void LightingSync::SetSettings(const SyncSettings& settings) {
  packed_.store(PackSettings(settings));
  settingsSet_.store(true);
}

// The flag is stored after the value, so default settings are returned until the first
// SetSettings.
SyncSettings LightingSync::Settings() const {
  return settingsSet_.load() ? UnpackSettings(packed_.load()) : SyncSettings{};
}

void LightingSync::Run(plat::Worker::StartBlock& block, const DeviceSnapshot& snapshot) {
  lighting::SyncStepper stepper;
  uint64_t lastStep = NowMs();
  uint32_t waitMs = 1;
  for (;;) {
    if (block.stop.Wait(waitMs)) return;
    waitMs = 1;
    std::vector<devices::CTarvolenUSBDevice*> all = snapshot ? snapshot() : decltype(all){};
    checks_.fetch_add(1);
    bool active = false;
    for (auto* device : all) {
      active =
          active || (device->CommandChannel().IsOpen() && device->CommandChannel().SyncLighting());
    }
    if (!active) {
      // With no open device in sync, the worker blocks until stop (index 0) or wake; if the wait
      // fails, it pauses kIdleWaitMs instead.
      const int woken = plat::WaitAny({&block.stop, &wake_}, plat::kInfinite);
      if (woken == 0) return;
      if (woken == plat::kWaitFailed && block.stop.Wait(kIdleWaitMs)) return;
      // The step clock restarts after idling, so the first step waits a full period.
      lastStep = NowMs();
      continue;
    }
    const SyncSettings settings = Settings();
    const uint64_t now = NowMs();
    const uint64_t stepMs = lighting::SyncStepMs(settings.speed);
    if (now - lastStep < stepMs) {
      // Sleep until the step is due rather than looking every millisecond.
      waitMs = static_cast<uint32_t>(stepMs - (now - lastStep));
      continue;
    }
    lastStep = now;
    // The time is cut to 32 bits for the stepper, and the colour then goes to every LED of each
    // device in the snapshot.
    const SyncColor color = stepper.Step(settings, static_cast<uint32_t>(now));
    for (auto* device : all) {
      for (int led = 0; led < device->GetLedCount(); ++led) {
        device->SetLedEntry(led, color.color, color.brightness);
      }
    }
    steps_.fetch_add(1);
  }
}

}  // namespace app
