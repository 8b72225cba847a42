#include "app/lighting_sync.h"

#include <chrono>

#include "devices/device_object.h"
#include "devices/lighting_tables.h"

namespace app {
namespace {

namespace lt = devices::lighting;

constexpr uint32_t kStepMs[5] = {28, 23, 18, 13, 7};
constexpr uint32_t kIdleWaitMs = 1000;
constexpr uint8_t kBlinkWheelStep = 14;
constexpr int kBreathSteps = static_cast<int>(lt::kBreathSteps);
constexpr int kWheelTurn = static_cast<int>(lt::kWheelTurn);

uint32_t Pack(devices::Rgb rgb) {
  return (static_cast<uint32_t>(rgb.red) << 16) | (static_cast<uint32_t>(rgb.green) << 8) |
         rgb.blue;
}

uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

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

uint32_t SyncStepMs(uint8_t speed) {
  return kStepMs[speed > 4 ? 4 : speed];
}

SyncColor SyncStepper::Step(const SyncSettings& s, uint64_t nowMs) {
  const devices::Rgb own{s.red, s.green, s.blue};
  const uint32_t level = lt::BrightnessOf(s.brightness);
  switch (static_cast<SyncEffect>(s.effect)) {
    case SyncEffect::kBreathing: {
      if (s.direction != 0) {
        phase_ = static_cast<uint8_t>(phase_ + 1 >= kBreathSteps ? 0 : phase_ + 1);
      } else {
        phase_ = static_cast<uint8_t>(phase_ == 0 ? kBreathSteps - 1 : phase_ - 1);
      }
      if (phase_ == 0 && s.colorful != 0) {
        wheel_ = static_cast<uint8_t>(wheel_ + 16 > kWheelTurn ? 0 : wheel_ + 16);
      }
      const devices::Rgb rgb = s.colorful != 0 ? lt::kColorWheel[wheel_] : own;
      return {Pack(rgb), lt::kBreathing[phase_] * level / 256};
    }
    case SyncEffect::kSteady:
      return {Pack(own), level};
    case SyncEffect::kBlinking: {
      if (!started_ || nowMs - lastToggle_ >= lt::BlinkHalfPeriodMs(s.speed)) {
        started_ = true;
        lastToggle_ = nowMs;
        blinkOn_ = !blinkOn_;
        wheel_ = static_cast<uint8_t>(
            wheel_ + kBlinkWheelStep >= kWheelTurn ? 0 : wheel_ + kBlinkWheelStep);
      }
      if (!blinkOn_) return {0, 0};
      return {Pack(s.colorful != 0 ? lt::kColorWheel[wheel_] : own), level};
    }
    case SyncEffect::kColorCycle:
      wheel_ = static_cast<uint8_t>(wheel_ + 1 >= kWheelTurn ? 0 : wheel_ + 1);
      return {Pack(lt::kColorWheel[wheel_]), level};
    case SyncEffect::kOff:
    default:
      return {0, 0};
  }
}

void LightingSync::SetSettings(const SyncSettings& settings) {
  packed_.store(PackSettings(settings));
  settingsSet_.store(true);
}

SyncSettings LightingSync::Settings() const {
  return settingsSet_.load() ? UnpackSettings(packed_.load()) : SyncSettings{};
}

void LightingSync::Run(plat::Worker::StartBlock& block, const DeviceSnapshot& snapshot) {
  SyncStepper stepper;
  uint64_t lastStep = NowMs();
  for (;;) {
    if (block.stop.Wait(1)) return;
    std::vector<devices::CTarvolenUSBDevice*> all = snapshot ? snapshot() : decltype(all){};
    bool active = false;
    for (auto* device : all) {
      active =
          active || (device->CommandChannel().IsOpen() && device->CommandChannel().SyncLighting());
    }
    if (!active) {
      if (block.stop.Wait(kIdleWaitMs)) return;
      lastStep = NowMs();
      continue;
    }
    const SyncSettings settings = Settings();
    const uint64_t now = NowMs();
    if (now - lastStep < SyncStepMs(settings.speed)) continue;
    lastStep = now;
    const SyncColor color = stepper.Step(settings, now);
    for (auto* device : all) {
      for (int led = 0; led < device->GetLedCount(); ++led) {
        device->SetLedEntry(led, color.color, color.brightness);
      }
    }
    steps_.fetch_add(1);
  }
}

}  // namespace app
