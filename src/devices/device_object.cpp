/*
 * Implements the shared device page. The I/O worker's completions reach the window thread, and
 * counters kept around each queued command drive a busy and write-failure status line. InitPage
 * binds named key buttons to key and LED slots. The LED state is a set of packed atomic words:
 * engine frames are copied in, and StreamLightFrame turns them into button tints and a device
 * frame. Most device operations here are base no-ops that the device classes override.
 */
#include "devices/device_object.h"

#include "devices/panel_links.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "data/data_paths.h"
#include "devices/device_key_button.h"
#include "devices/device_power_panel.h"
#include "devices/event_listener.h"
#include "devices/keyboard_protocol.h"
#include "devices/light_panel_link.h"
#include "devices/select_panel.h"
#include "plat/paths.h"
#include "plat/debug_log.h"
#include "ui/attributes.h"
#include "ui/label.h"
#include "ui/paint_manager.h"

namespace devices {

namespace {

constexpr std::string_view kSelectPanelClass = "SelectPanel";
constexpr std::string_view kKeyButtonClass = "DeviceKeyButton";
constexpr std::string_view kKeyPrefix = "key_";
constexpr std::string_view kLightPrefix = "light_";
constexpr char kFunctionSwitchName[] = "device_function_switch";
constexpr char kKeyFunctionSwitchName[] = "device_key_function_switch";
// The I/O status line: a strip above the device picture, over the page's header room.
constexpr char kIoStatusName[] = "device_io_status";
constexpr char kBusyText[] = "device_io_busy";
constexpr char kWriteFailedText[] = "device_io_write_failed";
constexpr ui::Rect kIoStatusPos{104, 38, 895, 60};
constexpr ui::Color kBusyColor = 0xFF9AA4B5;
constexpr ui::Color kNoticeColor = 0xFFFFB347;

// Example: red 0x12, green 0x34, blue 0x56, brightness 0x78 packs to 0x78563412. UnpackLed
// reverses it byte by byte.
uint32_t PackLed(const LedState& led) {
  return uint32_t{led.red} | uint32_t{led.green} << 8 | uint32_t{led.blue} << 16 |
         uint32_t{led.brightness} << 24;
}

LedState UnpackLed(uint32_t word) {
  return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
          static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
}

// "prefix_N": the prefix including the "_" and N, which must be a plain decimal number. Names
// without "_" or with anything but digits after it bind nothing.
bool SplitBindingName(std::string_view text, std::string_view* prefix, int* number) {
  // The last "_" splits the name, so "my_key_7" gives prefix "my_key_" and number 7.
  size_t underscore = text.find_last_of('_');
  if (underscore == std::string_view::npos) return false;
  std::string_view digits = text.substr(underscore + 1);
  // At most 9 digits keeps the value below 1,000,000,000, so the int cannot overflow. "key_" with
  // nothing after it is rejected.
  if (digits.empty() || digits.size() > 9) return false;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *prefix = text.substr(0, underscore + 1);
  *number = value;
  return true;
}

uint32_t SteadyTicks() {
  using namespace std::chrono;
  // Truncating to 32 bits makes the count wrap about every 49.7 days (2^32 ms).
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

CTarvolenUSBDevice::CTarvolenUSBDevice()
    : listeners_(std::make_unique<CEventListeners>(*this)) {
  // Completions are posted through the toolkit's task queue, which is how RunOnDevice's `done`
  // ends up on the window thread.
  io_.SetPoster([](std::function<void()> task) { return ui::PostTask(std::move(task)); });
}

CTarvolenUSBDevice::~CTarvolenUSBDevice() {
  // The listener and preview threads run beside the page and use its state, so they are stopped
  // before the I/O worker. Dropping pageToken_ afterwards makes any completion still posted to the
  // window thread return without touching the page.
  StopEventListeners();
  StopPreview();
  StopIo();
  pageToken_.reset();
  if (notifierManager_) notifierManager_->RemoveNotifier(this);
}

// ---------------------------------------------------------------------------------------------
// Device I/O

void CTarvolenUSBDevice::StopIo() { io_.Stop(); }

void CTarvolenUSBDevice::DetachIo() {
  // Commands still queued complete with kGone. QueryWirelessLink, for one, then reports 0.
  io_.DropQueued(device::IoStatus::kGone);
  commandChannel_.CloseInterfaces();
}

void CTarvolenUSBDevice::QueryWirelessLink(std::function<void(int32_t)> done) {
  struct Answer {
    device::CmdResult result;
    int32_t answer = 0;
  };
  RunOnDevice<Answer>(
      [this](device::DeviceChannel& channel) {
        Answer out;
        // Runs on the worker. The status is set to kDone here, so any other status seen below
        // means the command was dropped before it ran.
        out.answer = CheckWirelessLink(channel);
        out.result = {device::kResultOk, device::IoStatus::kDone};
        return out;
      },
      [done = std::move(done)](Answer answer) {
        // A question that never reached the worker counts as "not answering".
        if (done) done(answer.result.status == device::IoStatus::kDone ? answer.answer : 0);
      });
}

void CTarvolenUSBDevice::SendLightFrame(std::vector<uint8_t> frame) {
  io_.SubmitFrame([frame = std::move(frame)](device::DeviceChannel& channel) {
    return channel.CmdLightFrame(frame.data(), static_cast<uint16_t>(frame.size()));
  });
}

void CTarvolenUSBDevice::OnIoQueued(const IoOptions& options) {
  ++outstanding_;
  // outstanding_ counts every command, but only long operations count as busy. The status line
  // changes only on the first one: two overlapping long operations show it at 0→1 and leave it at
  // 1→2.
  if (!options.longOperation) return;
  if (++busyOperations_ == 1) ShowIoStatus();
}

void CTarvolenUSBDevice::OnIoCompleted(const IoOptions& options,
                                       const device::CmdResult& result) {
  bool changed = false;
  // The decrement is guarded at 0, so an extra completion cannot drive the count negative. Only
  // reaching 0 changes the line.
  if (options.longOperation && busyOperations_ > 0 && --busyOperations_ == 0) changed = true;
  if (options.reportFailure) {
    // Only a device that stayed silent or refused the write is shown. A write replaced by a
    // newer one, or one that ended because the device went away (a closed or broken handle, as
    // an unplug leaves it), says nothing the user can act on: the page goes with the device.
    const bool failed = result.status == device::IoStatus::kNoReply ||
                        result.status == device::IoStatus::kBadReply;
    if (failed) plat::DebugLog("写入失败 %d (%s)\n", result.code, device::IoStatusName(result.status));
    // Other statuses, such as a replaced write or kGone, leave writeFailed_ as it was. A shown
    // notice stays until a later reported write completes with kDone.
    if (failed || result.status == device::IoStatus::kDone) {
      changed = changed || writeFailed_ != failed;
      writeFailed_ = failed;
    }
  }
  if (changed) ShowIoStatus();
}

void CTarvolenUSBDevice::AddIoStatusLine() {
  // Called on each InitPage with a layout, so the line is added once.
  if (ioStatus_ != nullptr) return;
  auto* line = new ui::CLabelUI();
  line->SetName(kIoStatusName);
  line->SetFloat(true);
  line->SetFloatPos(kIoStatusPos);
  line->SetTextStyle(ui::kTextCenter | ui::kTextVCenter | ui::kTextSingleLine);
  line->SetVisible(false);
  // When the container refuses the label it is deleted here, and ioStatus_ stays null.
  // ShowIoStatus then does nothing.
  if (!Add(line)) {
    delete line;
    return;
  }
  ioStatus_ = line;
}

void CTarvolenUSBDevice::ShowIoStatus() {
  // The cast yields null when there is no line or it is not a label; the method then shows
  // nothing.
  auto* line = dynamic_cast<ui::CLabelUI*>(ioStatus_);
  if (line == nullptr) return;
  // The failure notice wins over the busy line: it is what the user has to know.
  const char* key = writeFailed_ ? kWriteFailedText : (busyOperations_ > 0 ? kBusyText : nullptr);
  if (key == nullptr) {
    line->SetVisible(false);
    return;
  }
  line->SetTextColor(writeFailed_ ? kNoticeColor : kBusyColor);
  // The key is shown as resource text rather than literally, so the line takes the user's
  // language.
  line->SetResourceText(true);
  line->SetText(key);
  line->SetVisible(true);
}

std::string_view CTarvolenUSBDevice::GetClass() const { return "TarvolenUSBDevice"; }

// ---------------------------------------------------------------------------------------------
// Page binding

void CTarvolenUSBDevice::InitPage() {
  // The editor panels of the page, through their links.
  keyPanel_ = FindPagePanel<IKeyAssignPanel>(this);
  // The panels are looked up on every call. This happens even when there is no layout path, before
  // the early return below.
  if (keyPanel_) keyPanel_->InitPanel(PageDeviceType(), mainWindow_);
  macroPanel_ = FindPagePanel<IMacroPanel>(this);
  if (macroPanel_ && !deviceKindName_.empty()) macroPanel_->InitMacroPanel(UserDataFolder());
  if (!lightPanel_) lightPanel_ = FindPagePanel<ILightControlPanel>(this);
  if (layoutPath_.empty()) {
    // Without a layout the bindings are cleared. KeyButtonSlots and LightButtonSlots become 0, so
    // every KeyButton and LightButton lookup returns nullptr.
    keyCount_ = 0;
    ledCount_ = 0;
    keyButtons_.clear();
    lightButtons_.clear();
    leds_.reset();
    return;
  }
  AddIoStatusLine();
  selectPanel_ = nullptr;
  // Only direct children of the page are searched, and the first SelectPanel wins.
  for (int i = 0; i < GetCount(); ++i) {
    ui::CControlUI* child = GetItemAt(i);
    if (child->GetClass() != kSelectPanelClass) continue;
    selectPanel_ = dynamic_cast<CSelectPanelUI*>(child);
    break;
  }
  if (!selectPanel_) return;

  for (int i = 0; i < selectPanel_->GetCount(); ++i) {
    ui::CControlUI* child = selectPanel_->GetItemAt(i);
    if (child->GetClass() != kKeyButtonClass) continue;
    auto* button = dynamic_cast<CDeviceKeyButtonUI*>(child);
    if (!button) continue;
    std::string_view prefix;
    int number = 0;
    // The key binding comes from the control name (e.g. "key_12" binds key 12), and only when 12
    // is below the slot count set by SetKeyCount.
    if (SplitBindingName(button->GetName(), &prefix, &number) &&
        ui::EqualsNoCase(prefix, kKeyPrefix) && number < KeyButtonSlots()) {
      keyButtons_[number] = button;
    }
    // The light binding comes from the user data instead (e.g. "light_3"). A button can hold both
    // a key slot and a light slot.
    if (SplitBindingName(button->GetUserData(), &prefix, &number) &&
        ui::EqualsNoCase(prefix, kLightPrefix) && number < LightButtonSlots()) {
      lightButtons_[number] = button;
      // Each light button starts lit white at full brightness until the first streamed frame
      // overrides it.
      button->SetLight(0xFFFFFF, 255, true);
    }
  }
}

void CTarvolenUSBDevice::RegisterAsNotifier() {
  // Registers at most once, and not before the page has a paint manager. The destructor undoes it
  // through notifierManager_.
  if (notifierManager_ || !GetManager()) return;
  notifierManager_ = GetManager();
  notifierManager_->AddNotifier(this);
}

bool CTarvolenUSBDevice::IsOwnControl(const ui::CControlUI* control) const {
  if (!control) return false;
  // The walk starts at the parent, so a notification sent by the page itself is not counted as its
  // own.
  for (const ui::CControlUI* p = control->GetParent(); p; p = p->GetParent()) {
    if (p == this) return true;
  }
  return false;
}

void CTarvolenUSBDevice::Notify(ui::TNotifyUI& msg) {
  // As a window-wide notifier the page receives every control's notifications, so those from
  // outside the page are dropped before the message map.
  if (!IsOwnControl(msg.pSender)) return;
  NotifyPump(msg);
}

// ---------------------------------------------------------------------------------------------
// Operations whose base does nothing

int32_t CTarvolenUSBDevice::ApplyLighting() { return 0; }
void CTarvolenUSBDevice::OnConnected() {}
void CTarvolenUSBDevice::OnDeviceResync() {}
void CTarvolenUSBDevice::SpareOperation1() {}
void CTarvolenUSBDevice::SpareOperation2() {}
void CTarvolenUSBDevice::ReadPowerStatus() {}
// The base reports the link as answering, so kinds without a wireless check always count as
// linked.
int32_t CTarvolenUSBDevice::CheckWirelessLink(device::DeviceChannel&) { return 1; }
int32_t CTarvolenUSBDevice::LoadProfile() { return 0; }
void CTarvolenUSBDevice::RefreshPage() {
  // The lighting panel shows the light settings as they now are.
  if (lightPanel_) lightPanel_->ShowEffectParams(GetEffectWords());
}
void CTarvolenUSBDevice::PruneMacroAssignments() {}
void CTarvolenUSBDevice::LoadDefaultProfile() {
  data::CBasicProfiledata* profile = ProfileData();
  // Requires a profile file. A default document that is not a JSON object leaves the stored
  // profile untouched.
  if (profile == nullptr || profile->GetProfileFilePath().empty()) return;
  const Json::Value defaults = profile->LoadSecondObject(profile->GetDefaultFilePath());
  if (!defaults.isObject()) return;
  // The defaults overwrite the profile file first; LoadProfile then reads them back into the live
  // state, and RefreshPage shows them.
  profile->StoreDeviceObject(defaults, profile->GetProfileFilePath());
  LoadProfile();
  RefreshPage();
}
std::vector<int> CTarvolenUSBDevice::CollectMacroSlots() { return {}; }
int32_t CTarvolenUSBDevice::WriteKeyAssignments(const std::vector<data::KeyEntry>&) { return 0; }
int32_t CTarvolenUSBDevice::WriteProfileKeyTable(int32_t) { return 0; }
int32_t CTarvolenUSBDevice::UploadMacros(const std::vector<int>&) { return 0; }
int32_t CTarvolenUSBDevice::WriteDeviceSettings(int32_t, int32_t, int32_t, int32_t, int32_t) {
  return 0;
}
void CTarvolenUSBDevice::LoadNameLists() {}
void CTarvolenUSBDevice::LoadProfileFiles() {}
std::string CTarvolenUSBDevice::GetProfileName() const { return {}; }
void CTarvolenUSBDevice::SaveProfileData() {}
void CTarvolenUSBDevice::FeedAudioSpectrum(const int32_t*, int) {}
void CTarvolenUSBDevice::FeedAudioLevels(const int32_t*, int) {}

// ---------------------------------------------------------------------------------------------
// LED state and effects

void CTarvolenUSBDevice::SetLed(int index, const LedState& led) {
  // Out-of-range indices and a missing array (LED count 0) are ignored, matching GetLedEntry's
  // zero result.
  if (index < 0 || index >= ledCount_ || !leds_) return;
  leds_[index].store(PackLed(led), std::memory_order_relaxed);
}

void CTarvolenUSBDevice::SetLedEntry(int index, uint32_t color, uint32_t brightness) {
  // Example: colour 0xFF8000 and brightness 200 become red 255, green 128, blue 0, brightness 200.
  // Bits above the low byte of brightness are dropped.
  SetLed(index, {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                 static_cast<uint8_t>(color), static_cast<uint8_t>(brightness)});
}

LedState CTarvolenUSBDevice::GetLedEntry(int index) const {
  if (index < 0 || index >= ledCount_ || !leds_) return {};
  return UnpackLed(leds_[index].load(std::memory_order_relaxed));
}

// The effects are the lighting engine's; each operation runs one step and shows its frame.
void CTarvolenUSBDevice::EffectBreathWheel() { RunEngineEffect(lighting::EffectId::kBreathWheel); }
void CTarvolenUSBDevice::EffectBreathPalette() {
  RunEngineEffect(lighting::EffectId::kBreathPalette);
}
void CTarvolenUSBDevice::EffectSteady() { RunEngineEffect(lighting::EffectId::kSteady); }
void CTarvolenUSBDevice::EffectWheelCycle() { RunEngineEffect(lighting::EffectId::kWheelCycle); }
void CTarvolenUSBDevice::EffectBlinkWheel() { RunEngineEffect(lighting::EffectId::kBlinkWheel); }
void CTarvolenUSBDevice::EffectBlinkPalette() {
  RunEngineEffect(lighting::EffectId::kBlinkPalette);
}
void CTarvolenUSBDevice::EffectOff() { RunEngineEffect(lighting::EffectId::kOff); }

void CTarvolenUSBDevice::RunEngineEffect(lighting::EffectId effect) {
  // The effect reads the current parameter words and the tick clock, so the blink effects follow
  // SetTickSource in tests.
  preview_.RunEffect(effect, GetEffectParams().Engine(), Ticks());
  PublishEngineFrame();
}

void CTarvolenUSBDevice::PublishEngineFrame() {
  if (!leds_) return;
  std::span<const LedState> frame = preview_.Leds();
  // Copies only as many LEDs as both sides hold. Extra engine LEDs are dropped, and extra page
  // LEDs keep their last value.
  const int count = std::min(ledCount_, static_cast<int>(frame.size()));
  for (int i = 0; i < count; ++i) leds_[i].store(PackLed(frame[i]), std::memory_order_relaxed);
}

void CTarvolenUSBDevice::StreamLightFrame() {
  // With host lighting off neither the buttons nor the device are updated.
  if (!hostLighting_.load()) return;
  std::array<uint8_t, kLightFrameSize> frame{};
  for (int i = 0; i < ledCount_; ++i) {
    LedState led = GetLedEntry(i);
    CDeviceKeyButtonUI* button = LightButton(i);
    // Hidden light buttons are skipped, though their LEDs still go into the frame.
    if (button && button->IsVisible()) {
      uint32_t color = uint32_t{led.red} << 16 | uint32_t{led.green} << 8 | led.blue;
      button->SetLight(color, led.brightness, true);
    }
    if (i < kKeyEffectCount) {
      // Brightness scales each channel: red 255 at brightness 128 gives (255*128)>>8 = 127.
      frame[3 * i] = static_cast<uint8_t>((led.red * led.brightness) >> 8);
      frame[3 * i + 1] = static_cast<uint8_t>((led.green * led.brightness) >> 8);
      frame[3 * i + 2] = static_cast<uint8_t>((led.blue * led.brightness) >> 8);
    }
  }
  // In receiver mode the buttons are painted but no frame is sent.
  if (commandChannel_.ReceiverMode() || ledCount_ <= 0) return;
  // LEDs from 170 on have no place in the frame; the length never runs past it. A frame the
  // device does not take pauses the stream on the I/O worker.
  auto length = static_cast<size_t>(std::min(3 * ledCount_, 3 * kKeyEffectCount));
  SendLightFrame(std::vector<uint8_t>(frame.begin(), frame.begin() + length));
}

// ---------------------------------------------------------------------------------------------
// Key effects

void CTarvolenUSBDevice::SetKeyMap(const std::map<int, int>& map) { keyMap_ = map; }

uint8_t CTarvolenUSBDevice::KeyIntensity(int keyIndex) const {
  if (keyIndex < 0 || keyIndex >= kKeyEffectCount) return 0;
  return preview_.State().intensity[keyIndex];
}

void CTarvolenUSBDevice::SetKeyIntensity(int keyIndex, uint8_t value) {
  if (keyIndex < 0 || keyIndex >= kKeyEffectCount) return;
  preview_.State().intensity[keyIndex] = value;
}

uint8_t CTarvolenUSBDevice::RingByte(int position) const {
  if (position < 0 || position >= kRingSize) return 0;
  return preview_.State().ring[position];
}

void CTarvolenUSBDevice::SetRingByte(int position, uint8_t value) {
  if (position < 0 || position >= kRingSize) return;
  preview_.State().ring[position] = value;
}

void CTarvolenUSBDevice::KeyFadeStep(int keyIndex, int mode) {
  lighting::KeyFadeStep(preview_.State(), keyIndex, mode);
}

void CTarvolenUSBDevice::KeyFlashFromRing() { lighting::KeyFlashFromRing(preview_.State()); }

void CTarvolenUSBDevice::RotateRing(int direction) {
  // Any non-zero direction counts as the same direction.
  lighting::RotateRing(preview_.State(), direction != 0);
}

void CTarvolenUSBDevice::ClearKeyEffects() { lighting::ClearKeyEffects(preview_.State()); }

// ---------------------------------------------------------------------------------------------
// Function pages

void CTarvolenUSBDevice::SetFunctionPage(int32_t type) {
  // The type is stored as given, before the remap below, so GetFunctionPage returns 4 even when
  // the tabs show page 7.
  functionPage_ = type;
  // Bumping the picture version makes the frame tick repaint even when the LEDs did not change.
  PictureChanged();
  // Looked up inside this page: every page has tab layouts of these names.
  if (!functionSwitch_) {
    functionSwitch_ = dynamic_cast<ui::CTabLayoutUI*>(FindSubControl(kFunctionSwitchName));
  }
  if (!keyFunctionSwitch_) {
    keyFunctionSwitch_ = dynamic_cast<ui::CTabLayoutUI*>(FindSubControl(kKeyFunctionSwitchName));
  }
  // The tab lookups are retried on each call until both are found. Until then only the stored type
  // changes.
  if (!functionSwitch_ || !keyFunctionSwitch_) return;

  // Type 4 is kept only for a keyboard or mouse. Any other kind is shown as type 7: function tab
  // 0, key tab 2.
  if (type == 4 && deviceType_ != device::kTypeKeyboard && deviceType_ != device::kTypeMouse) {
    type = 7;
  }
  switch (type) {
    case 2:
    case 6:
      functionSwitch_->SelectItem(0);
      keyFunctionSwitch_->SelectItem(1);
      break;
    // Cases 3, 8, 4 and 5 change only the function tab; the key tab keeps its last selection.
    case 3:
    case 8:
      functionSwitch_->SelectItem(1);
      break;
    case 4:
      functionSwitch_->SelectItem(3);
      break;
    case 7:
      functionSwitch_->SelectItem(0);
      keyFunctionSwitch_->SelectItem(2);
      break;
    case 5:
      functionSwitch_->SelectItem(2);
      break;
    default:
      functionSwitch_->SelectItem(0);
      keyFunctionSwitch_->SelectItem(0);
      break;
  }
}

int32_t CTarvolenUSBDevice::GetFunctionPage() const { return functionPage_; }

// ---------------------------------------------------------------------------------------------
// Settings kept for the device classes and the main window

void CTarvolenUSBDevice::SetKindOrdinal(int32_t ordinal) { kindOrdinal_ = ordinal; }
int32_t CTarvolenUSBDevice::GetKindOrdinal() const { return kindOrdinal_; }

void CTarvolenUSBDevice::SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
  effectWord1_.store(w1);
  effectWord2_.store(w2);
  effectWord3_.store(w3);
  effectWord4_.store(w4);
  // The preview is woken so the next frame uses the new words rather than waiting out its idle
  // pause.
  WakePreview();
}

EffectParams CTarvolenUSBDevice::GetEffectParams() const {
  uint32_t w1 = effectWord1_.load();
  uint32_t w2 = effectWord2_.load();
  EffectParams p;
  // Example: w1 = 0x00020103 gives mode 3, brightness level 1, speed level 2, direction 0.
  p.mode = static_cast<uint8_t>(w1);
  p.brightness = static_cast<uint8_t>(w1 >> 8);
  p.speed = static_cast<uint8_t>(w1 >> 16);
  p.direction = static_cast<uint8_t>(w1 >> 24);
  p.colorful = static_cast<uint8_t>(w2);
  p.red = static_cast<uint8_t>(w2 >> 8);
  p.green = static_cast<uint8_t>(w2 >> 16);
  p.blue = static_cast<uint8_t>(w2 >> 24);
  p.extra1 = effectWord3_.load();
  p.extra2 = effectWord4_.load();
  return p;
}

data::LightInfoWords CTarvolenUSBDevice::GetEffectWords() const {
  return {effectWord1_.load(), effectWord2_.load(), effectWord3_.load(), effectWord4_.load()};
}

void CTarvolenUSBDevice::SetAudioLightInfo(uint32_t w1, uint32_t w2, uint8_t flags) {
  audioLight_ = data::UnpackAudioLight(w1, w2, flags);
  if (lightPanel_) lightPanel_->SetAudioLightInfo(audioLight_);
}

data::AudioLightWords CTarvolenUSBDevice::GetAudioLightInfo() {
  // While there is a lighting panel, its values replace the stored record before packing, so edits
  // on the panel win.
  if (lightPanel_) audioLight_ = lightPanel_->GetAudioLightInfo();
  return data::PackAudioLight(audioLight_);
}

void CTarvolenUSBDevice::SetSelection(int32_t index) { selection_ = index; }

bool CTarvolenUSBDevice::OwnsNotification(const ui::TNotifyUI& msg) const {
  (void)msg;
  return false;
}

int32_t CTarvolenUSBDevice::PageDeviceType() const {
  return deviceType_;
}

int32_t CTarvolenUSBDevice::SetKeyAssignment(const data::KeyEntry& key) {
  (void)key;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Configuration

void CTarvolenUSBDevice::SetKeyCount(int32_t count) {
  keyCount_ = std::max(0, count);
  // All entries are reset to null, so InitPage must run after this to bind buttons again.
  keyButtons_.assign(static_cast<size_t>(keyCount_), nullptr);
}

void CTarvolenUSBDevice::SetLedCount(int32_t count) {
  ledCount_ = std::max(0, count);
  lightButtons_.assign(static_cast<size_t>(ledCount_), nullptr);
  // A new zeroed array replaces the old one. With a count of 0 the array is null, and LED reads
  // and writes are ignored. The preview keeps its kind and takes the new count.
  leds_ = ledCount_ > 0 ? std::make_unique<std::atomic<uint32_t>[]>(ledCount_) : nullptr;
  preview_.Configure(preview_.Kind(), ledCount_);
}

void CTarvolenUSBDevice::SetPowerDisplay(int32_t flag) {
  powerDisplay_ = flag;
  if (powerPanel_) powerPanel_->ShowPowerLayout(powerDisplay_ != 0);
}

void CTarvolenUSBDevice::SetPowerPanel(CMpDevicePowerUI* panel) {
  powerPanel_ = panel;
  if (powerPanel_) powerPanel_->ShowPowerLayout(powerDisplay_ != 0);
}

void CTarvolenUSBDevice::SetIdentity(const device::DeviceSlot& slot) {
  identity_ = slot;
  deviceType_ = slot.type;
  deviceRole_ = slot.role;
}

void CTarvolenUSBDevice::SetHostLighting(int32_t flag) {
  hostLighting_.store(flag);
  // The host-lighting command goes only to a keyboard and only when turning on, with no
  // completion. The preview is woken either way.
  if (flag != 0 && deviceType_ == device::kTypeKeyboard) {
    RunOnDevice<device::CmdResult>(
        [](device::DeviceChannel& channel) { return channel.CmdHostLighting(); });
  }
  WakePreview();
}

void CTarvolenUSBDevice::SetWindowHidden(int32_t flag) {
  // Without the power display the flag stays at its last value.
  if (powerDisplay_) windowHidden_.store(flag);
}

CDeviceKeyButtonUI* CTarvolenUSBDevice::KeyButton(int index) const {
  // Returns null for indices outside the array as well as for slots InitPage left unbound.
  return index >= 0 && index < KeyButtonSlots() ? keyButtons_[index] : nullptr;
}

CDeviceKeyButtonUI* CTarvolenUSBDevice::LightButton(int index) const {
  return index >= 0 && index < LightButtonSlots() ? lightButtons_[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Paths and workers

std::string CTarvolenUSBDevice::DefaultDataPath() const {
  return data::DefaultFileOf(deviceKindName_);
}

std::string CTarvolenUSBDevice::UserDataFolder() const {
  return plat::UserDataFolder(deviceKindName_);
}

void CTarvolenUSBDevice::SetProfileName(const std::string&) {}

void CTarvolenUSBDevice::ApplyProfileSwitch(uint32_t usage) {
  // Switches arriving while the command channel is closed are dropped before decoding.
  if (!commandChannel_.IsOpen()) return;
  const ProfileSwitch change = DecodeProfileSwitch(usage);
  if (!change.valid || !TakeProfileSwitch(change)) return;
  RefreshPageOnWindowThread();
}

bool CTarvolenUSBDevice::TakeProfileSwitch(const ProfileSwitch&) { return false; }

void CTarvolenUSBDevice::RefreshPageOnWindowThread() {
  // On the window thread the refresh runs at once. Elsewhere it is posted, and the token check
  // skips it if the page was destroyed in between.
  if (ui::IsWindowThread()) {
    RefreshPage();
    return;
  }
  std::weak_ptr<int> alive = pageToken_;
  ui::PostTask([this, alive] {
    if (alive.lock()) RefreshPage();
  });
}

void CTarvolenUSBDevice::TriggerReactiveLighting() { RestartReactiveFade(); }

void CTarvolenUSBDevice::StopEventListeners() {
  if (listeners_) listeners_->StopAll();
}

bool CTarvolenUSBDevice::StartWorker(plat::Worker& worker, plat::Worker::Routine routine) {
  return worker.Start(std::move(routine), this);
}

plat::Worker::StopResult CTarvolenUSBDevice::StopWorker(plat::Worker& worker, uint32_t waitMs) {
  return worker.Stop(waitMs);
}

void CTarvolenUSBDevice::SetTickSource(std::function<uint32_t()> source) {
  tickSource_ = std::move(source);
}

// Without a test clock the steady clock's milliseconds are used, wrapping as SteadyTicks does.
uint32_t CTarvolenUSBDevice::Ticks() const { return tickSource_ ? tickSource_() : SteadyTicks(); }

}  // namespace devices
