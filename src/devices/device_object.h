// CTarvolenUSBDevice: the common base of the device classes. A device object is at once the
// device's page in the main window (a horizontal layout built from the page layout file), the
// receiver of that page's notifications, and the owner of the device's two command channels, its
// identity, the bindings of page controls to keys and LEDs, the LED colour state with the
// host-side lighting effects that fill it, and the rules for the device's data paths.
//
// Threads: the page, its controls and every setter belong to the window thread. Every exchange
// with the device runs on the device's I/O worker (device::DeviceIo), never on the window
// thread: the page hands it commands as functions of the channel, and their completions come
// back as posted tasks that run only while the page still exists (its liveness token). The
// page owns the worker and stops it (joined) before anything the completions use goes. The
// effects run on the device's lighting preview thread (device_preview.cpp) in the lighting
// engine, which owns the animation state; each computed frame is copied into the LED state,
// which the window thread reads on its frame tick. The LED state is atomic words, so a painted
// frame never reads a torn value.
#pragma once

#include <json/value.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "data/profile_data.h"
#include "data/profile_records.h"
#include "device/device_catalogue.h"
#include "device/device_channel.h"
#include "device/device_io.h"
#include "lighting/preview.h"
#include "plat/event.h"
#include "plat/worker.h"
#include "ui/container.h"
#include "ui/message_loop.h"
#include "ui/notify.h"
#include "ui/notify_pump.h"

namespace ui {
class CTabLayoutUI;
}

namespace devices {

class CDeviceKeyButtonUI;
class CEventListeners;
class CSelectPanelUI;
class CMpDevicePowerUI;
class ILightControlPanel;
struct ProfileSwitch;
class IKeyAssignPanel;
class IMacroPanel;

// Key indices the key-effect buffer covers, and the positions of its ring.
inline constexpr int kKeyEffectCount = lighting::kKeyEffectCount;
inline constexpr int kRingSize = lighting::kRingSize;
// Bytes of one streamed lighting frame (three per LED; LEDs from 170 on are not streamed).
inline constexpr size_t kLightFrameSize = 512;
// Pause after a lighting frame the device did not take.
inline constexpr uint32_t kLightFrameRetryPauseMs = 200;

// Pause of the preview loop between looks while it has nothing to compute (paused, detached or
// showing a still frame); every change it acts on wakes it sooner.
inline constexpr uint32_t kPreviewIdlePollMs = 1000;
// While the page is off screen the frames only go to the device: the preview computes one at most
// this often (40 a second), each the frame of the moment it is computed.
inline constexpr uint32_t kOffScreenFrameMs = 25;
inline constexpr uint32_t kPreviewStopWaitMs = 1000;

// One LED of the LED state: red, green, blue, brightness.
using LedState = lighting::Led;

// The effect parameters, as SetEffectParams stores them. The four argument words are laid out
// like the profile's light-info words (data::LightInfoWords): word 1 = mode, brightness level,
// speed level, direction (low byte first); word 2 = colourful flag, red, green, blue; words 3 and
// 4 are kept as given.
struct EffectParams {
  uint8_t mode = 0;
  uint8_t brightness = 0;  // level 0..4
  uint8_t speed = 0;       // level 0..4
  uint8_t direction = 0;   // 0 or 1
  uint8_t colorful = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint32_t extra1 = 0;
  uint32_t extra2 = 0;
  // The fields the lighting engine reads.
  lighting::Params Engine() const {
    return {mode,  brightness, speed, direction, colorful, red, green, blue,
            static_cast<uint8_t>(extra1 >> lighting::kLedModeShift)};
  }
};

class CTarvolenUSBDevice : public ui::CHorizontalLayoutUI,
                           public ui::CNotifyPump,
                           public ui::INotifyUI {
 public:
  CTarvolenUSBDevice();
  ~CTarvolenUSBDevice() override;

  std::string_view GetClass() const override;

  // ---------------------------------------------------------------------------------------
  // Device operations, in slot order. "No-op" means the base does nothing and returns 0 or
  // nothing; the device classes override what their kind supports.

  // 1. Binds the page's key and light buttons (see the .cpp). The device classes also register
  //    the page as a notifier of its window.
  virtual void InitPage();
  // 2. Takes the profile's lighting settings into the live state. Base: returns 0.
  virtual int32_t ApplyLighting();
  // 3-9. One frame of a host-side effect into the LED state (preview thread).
  virtual void EffectBreathWheel();
  virtual void EffectBreathPalette();
  virtual void EffectSteady();
  virtual void EffectWheelCycle();
  virtual void EffectBlinkWheel();
  virtual void EffectBlinkPalette();
  virtual void EffectOff();
  // 10. Frame tick (window thread): paints the light buttons from the LED state and, by cable
  //     and while host lighting is on, sends the frame with the lighting-frame command.
  virtual void StreamLightFrame();
  // 11. Stores colour 0x00RRGGBB and brightness (low byte) into LED `index` when
  //     0 <= index < LED count.
  virtual void SetLedEntry(int index, uint32_t color, uint32_t brightness);
  // 12. The LED's entry, or zeros when out of range.
  virtual LedState GetLedEntry(int index) const;
  // 13. Connection sequence, run by the selector tab's connect timer. No-op.
  virtual void OnConnected();
  // 14. Re-reads the settings after the device asked for it. No-op.
  virtual void OnDeviceResync();
  // 15, 16. Run by the selector tab's timers 1003 and 1004, which nothing starts. No-op.
  virtual void SpareOperation1();
  virtual void SpareOperation2();
  // 17. Reads and shows the power status (the reading runs on the I/O worker). No-op.
  virtual void ReadPowerStatus();
  // 18. 1 when the wireless device answers through the receiver. Runs on the I/O worker with the
  //     channel and touches no page state. Base: 1.
  virtual int32_t CheckWirelessLink(device::DeviceChannel& channel);
  // 19. Loads the profile into the live state. Base: 0.
  virtual int32_t LoadProfile();
  // 20. Pushes the model's values into the page. No-op.
  virtual void RefreshPage();
  // 21. Assignments to macros that no longer exist fall back to their defaults. No-op.
  virtual void PruneMacroAssignments();
  // 22. The current profile's settings become the device's defaults again (from its default
  // file; the profile keeps its name and UUID), stored, loaded and shown. Nothing happens without
  // a loaded profile or a default for this device.
  virtual void LoadDefaultProfile();
  // 23. Macro numbers the key table uses, in first-use order. Base: empty.
  virtual std::vector<int> CollectMacroSlots();
  // 24. Writes the key table for the given assignments. Base: 0.
  virtual int32_t WriteKeyAssignments(const std::vector<data::KeyEntry>& keys);
  // 25. Writes the profile's key table. Base: 0.
  virtual int32_t WriteProfileKeyTable(int32_t profile);
  // 26. Uploads the listed macros. Base: 0.
  virtual int32_t UploadMacros(const std::vector<int>& macroSlots);
  // 27. Writes the settings record of `profile` (value, flag and screen size as the kind
  //     needs them). Base: 0.
  virtual int32_t WriteDeviceSettings(int32_t profile, int32_t value, int32_t flag,
                                      int32_t screenWidth, int32_t screenHeight);
  // 28. Loads the name lists the page shows (macro names, lighting mode names). No-op.
  virtual void LoadNameLists();
  // 29. Replaces the key map.
  virtual void SetKeyMap(const std::map<int, int>& map);
  // 30. Decays the intensity of key `keyIndex` by one step of the fade rule of `mode`.
  virtual void KeyFadeStep(int keyIndex, int mode);
  // 31. For ring positions 0-8 that are non-zero, key 0-8 gets intensity 255.
  virtual void KeyFlashFromRing();
  // 32. Rotates the ring by one: towards the end (last byte to the front) when direction is
  //     non-zero, towards the front (first byte to the end) when it is 0.
  virtual void RotateRing(int direction);
  // 33. Zeroes the intensities and the ring.
  virtual void ClearKeyEffects();
  // 34. Stores the type and switches the page's function tabs.
  virtual void SetFunctionPage(int32_t type);
  // 35.
  virtual int32_t GetFunctionPage() const;
  // 36. Points the profile model at the user's files and loads them. No-op.
  virtual void LoadProfileFiles();
  // 37. Base: empty.
  virtual std::string GetProfileName() const;
  // The UUID of the profile the device loads next (the profile panel's selection). No-op.
  virtual void SetProfileName(const std::string& uuid);
  // 38. Stores the profile model to its file. No-op.
  virtual void SaveProfileData();
  // 39, 40. The kind ordinal from the option table.
  virtual void SetKindOrdinal(int32_t ordinal);
  virtual int32_t GetKindOrdinal() const;
  // 41. Stores the effect parameters (see EffectParams for the word layout).
  virtual void SetEffectParams(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4);
  // 42. Stores the audio-lighting record and shows it on the lighting panel.
  virtual void SetAudioLightInfo(uint32_t w1, uint32_t w2, uint8_t flags);
  // 43. Reads the record back from the lighting panel (when there is one), stores and returns it.
  virtual data::AudioLightWords GetAudioLightInfo();
  // 44. Stores the selected key index.
  virtual void SetSelection(int32_t index);
  // 45, 46. Audio data from the main window's audio lighting. No-op.
  virtual void FeedAudioSpectrum(const int32_t* samples, int count);
  virtual void FeedAudioLevels(const int32_t* values, int count);
  // The firmware version the device reported (its information block), 0 while unknown. Asked
  // for the update list.
  virtual uint16_t FirmwareVersion() const { return 0; }

  // The key assignment editor's result for key `key.index`: it goes into the working key table,
  // the key captions follow at once and the key table is written to the device. Base: 0.
  virtual int32_t SetKeyAssignment(const data::KeyEntry& key);

  // Reactions to what the device reports on its event interface (event_listener.h). A profile
  // switch made on the device (usage 0x10nn or 0x11nn), from any thread: only while the command
  // channel is open, and only when the device class keeps the switch (TakeProfileSwitch), the
  // page is refreshed on the window thread. Other usages are ignored.
  virtual void ApplyProfileSwitch(uint32_t usage);
  // The mouse's lighting trigger (usage 0x403): RestartReactiveFade.
  virtual void TriggerReactiveLighting();

  // ---------------------------------------------------------------------------------------
  // Configuration, called by the device manager in this order: SetLayoutPath, SetMainWindow,
  // SetKeyCount, SetLedCount, SetKindIndex, SetPowerDisplay, SetLanguageName,
  // SetDeviceKindName, SetPowerPanel, SetIdentity, SetKindOrdinal, SetLightPrefix, InitPage.
  void SetLayoutPath(std::string_view path) { layoutPath_ = std::string(path); }
  void SetMainWindow(ui::WindowHandle window) { mainWindow_ = window; }
  // Sizes the key-button array (negative counts as 0); entries start empty.
  void SetKeyCount(int32_t count);
  // Sizes the light-button array and the LED state (negative counts as 0); entries start empty.
  void SetLedCount(int32_t count);
  void SetKindIndex(int32_t index) { kindIndex_ = index; }
  // Also keeps the power panel's "device_power_Layout" visible exactly while the flag is set.
  void SetPowerDisplay(int32_t flag);
  void SetLanguageName(std::string_view name) { languageName_ = std::string(name); }
  void SetDeviceKindName(std::string_view name) { deviceKindName_ = std::string(name); }
  void SetLightPrefix(std::string_view prefix) { lightPrefix_ = std::string(prefix); }
  // The page's power panel (nullptr: none); shows or hides its "device_power_Layout" by the
  // power-display flag.
  void SetPowerPanel(CMpDevicePowerUI* panel);
  // The live slot the device was attached to; its type and role are kept as well.
  void SetIdentity(const device::DeviceSlot& slot);
  // The selector tab (set by the tab when it is linked to this page).
  void SetSelectorTab(ui::CControlUI* tab) { selectorTab_ = tab; }
  // The lighting panel of the page (InitPage finds it among the page's controls).
  void SetLightPanel(ILightControlPanel* panel) { lightPanel_ = panel; }

  // Whether this program drives the lighting. Turning it on for a keyboard also sends the
  // host-lighting command.
  void SetHostLighting(int32_t flag);
  void SetWindowActive(int32_t flag) { windowActive_.store(flag); }
  // Stored only when the device has the power-display flag.
  void SetWindowHidden(int32_t flag);

  // ---------------------------------------------------------------------------------------
  // Device I/O (window thread).
  struct IoOptions {
    device::RecordKey record = device::kNoRecord;  // writes of one record coalesce
    bool longOperation = false;  // the page shows that it is busy while it runs
    bool reportFailure = false;  // a failed write shows the page's notice; a good one clears it
  };
  device::DeviceIo& Io() { return io_; }
  // Queues `work` on the device's I/O worker; `done` runs on the window thread with its result,
  // only while this page exists.
  template <typename R>
  void RunOnDevice(std::function<R(device::DeviceChannel&)> work, std::function<void(R)> done = {},
                   IoOptions options = {}) {
    OnIoQueued(options);
    std::weak_ptr<int> token = pageToken_;
    io_.Submit<R>(
        std::move(work),
        [this, token, done = std::move(done), options](R result) {
          if (!token.lock()) return;
          OnIoCompleted(options, device::ResultOf(result));
          if (done) done(result);
          --outstanding_;  // after `done`, which may have queued the next step
        },
        options.record);
  }
  // Asks the I/O worker whether the wireless device answers (CheckWirelessLink) and hands the
  // answer to `done` on the window thread.
  void QueryWirelessLink(std::function<void(int32_t)> done);
  // Hands one lighting frame to the I/O worker (latest frame wins; see device::DeviceIo); a
  // frame the device does not take pauses the stream there. Every host frame goes out through
  // here. Any thread.
  void SendLightFrame(std::vector<uint8_t> frame);
  // The device went away: queued commands complete as gone and the command interfaces close,
  // waking the exchange in progress. The worker stays for the next attach.
  void DetachIo();
  // Stops the I/O worker (joined). The destructors call it before the members go.
  void StopIo();
  bool IoBusy() const { return busyOperations_ > 0; }
  // Commands queued through RunOnDevice whose completion has not run yet (window thread).
  int IoOutstanding() const { return outstanding_; }
  // The page's I/O status line: "device_io_status" (busy, or the last write failed).
  ui::CControlUI* IoStatusLine() const { return ioStatus_; }
  // Whether the last reported write failed (the notice shows).
  bool WriteFailed() const { return writeFailed_; }
  // A token that lives exactly as long as the page (for work posted back to the window thread).
  std::weak_ptr<int> PageToken() const { return pageToken_; }

  // ---------------------------------------------------------------------------------------
  // Getters.
  const std::string& GetLayoutPath() const { return layoutPath_; }
  ui::WindowHandle GetMainWindow() const { return mainWindow_; }
  int32_t GetKeyCount() const { return keyCount_; }
  int32_t GetLedCount() const { return ledCount_; }
  int32_t GetKindIndex() const { return kindIndex_; }
  int32_t GetPowerDisplay() const { return powerDisplay_; }
  const std::string& GetLanguageName() const { return languageName_; }
  const std::string& GetDeviceKindName() const { return deviceKindName_; }
  const std::string& GetLightPrefix() const { return lightPrefix_; }
  CMpDevicePowerUI* GetPowerPanel() const { return powerPanel_; }
  const device::DeviceSlot& GetIdentity() const { return identity_; }
  int32_t GetDeviceType() const { return deviceType_; }
  int32_t GetDeviceRole() const { return deviceRole_; }
  ui::CControlUI* GetSelectorTab() const { return selectorTab_; }
  ILightControlPanel* GetLightPanel() const { return lightPanel_; }
  // The page's key assignment editor (found by InitPage), or nullptr.
  IKeyAssignPanel* GetKeyPanel() const { return keyPanel_; }
  // The page's macro editor (found by InitPage), or nullptr.
  IMacroPanel* GetMacroPanel() const { return macroPanel_; }
  CSelectPanelUI* GetSelectPanel() const { return selectPanel_; }
  int32_t GetHostLighting() const { return hostLighting_.load(); }
  int32_t GetWindowActive() const { return windowActive_.load(); }
  int32_t GetWindowHidden() const { return windowHidden_.load(); }
  int32_t GetSelection() const { return selection_; }
  device::DeviceChannel& CommandChannel() { return commandChannel_; }
  device::DeviceChannel& EventChannel() { return eventChannel_; }
  // The listener threads of the event channel's interfaces.
  CEventListeners& EventListeners() { return *listeners_; }
  EffectParams GetEffectParams() const;
  // The four words as SetEffectParams takes them (for read-change-write by the main window).
  data::LightInfoWords GetEffectWords() const;

  // Bound controls; nullptr for an index without a control or outside the array.
  CDeviceKeyButtonUI* KeyButton(int index) const;
  CDeviceKeyButtonUI* LightButton(int index) const;
  int KeyButtonSlots() const { return static_cast<int>(keyButtons_.size()); }
  int LightButtonSlots() const { return static_cast<int>(lightButtons_.size()); }

  // Key-effect buffer access (0 outside the ranges; writes outside are ignored).
  uint8_t KeyIntensity(int keyIndex) const;
  void SetKeyIntensity(int keyIndex, uint8_t value);
  uint8_t RingByte(int position) const;
  void SetRingByte(int position, uint8_t value);
  const std::map<int, int>& KeyMap() const { return keyMap_; }

  // ---------------------------------------------------------------------------------------
  // Data paths. The program's "DefaultData" folder + kind name + ".Json".
  std::string DefaultDataPath() const;
  // The user's data folder for this kind (created level by level), with a trailing "/".
  std::string UserDataFolder() const;

  // Worker threads of the device (listeners, preview): starts `routine` with this device as the
  // start block's owner; a running worker is stopped first.
  bool StartWorker(plat::Worker& worker, plat::Worker::Routine routine);
  // Signals the stop event and waits up to waitMs (the outcome is logged by the worker).
  plat::Worker::StopResult StopWorker(plat::Worker& worker, uint32_t waitMs);

  // The clock the blink effects measure with (milliseconds, wrapping). Tests replace it.
  void SetTickSource(std::function<uint32_t()> source);

  // Whether the page handles this notification itself (as its own notifier), so that nothing
  // else may act on it. Base: no.
  virtual bool OwnsNotification(const ui::TNotifyUI& msg) const;

  // ---------------------------------------------------------------------------------------
  // Lighting preview (device_preview.cpp). The loop runs the engine's preview of this device
  // from StartPreview (end of the connection sequence) to StopPreview or destruction: it sleeps
  // until the next frame change is due and is woken by every change it acts on.
  void StartPreview();
  void StopPreview();
  bool PreviewRunning() const { return previewWorker_.Running(); }
  lighting::DeviceKind LightingKind() const { return preview_.Kind(); }
  // Whether the page is on screen (the main window is neither hidden nor minimised). While it is
  // not and the device takes no host frames, the preview computes nothing.
  void SetPageShown(bool shown);
  bool PageShown() const { return pageShown_.load(); }
  // Moves whenever the picture changes beyond the LED state (function page, the keyboard's lit
  // custom keys): the frame tick paints again at once when it differs from the last frame's.
  uint32_t PictureVersion() const { return pictureVersion_.load(); }
  // Sets the command channel's synchronised-lighting flag; the preview pauses while it is set.
  void SetSyncLighting(bool on);
  // Whether the device takes the host's lighting frames in its current mode and link.
  bool TakesHostFrames();
  // The mouse's lighting trigger (listener thread): in the reactive mode every LED flashes.
  void RestartReactiveFade();
  // Frames the preview loop has computed, and the times it woke (tests and benchmarks).
  uint64_t PreviewPasses() const { return previewPasses_.load(); }
  uint64_t PreviewWakeups() const { return previewWakeups_.load(); }
  // The engine's preview: for the loop thread and, while no loop runs, tests.
  lighting::Preview& EnginePreview() { return preview_; }

  // ---------------------------------------------------------------------------------------
  // INotifyUI: only notifications from controls inside this page, dispatched through the
  // page's message map.
  void Notify(ui::TNotifyUI& msg) override;

 protected:
  // Stops the listener threads and closes the event interfaces. The device classes call it
  // first in their destructors: a listener must not outlive the part of the object it serves.
  void StopEventListeners();
  // Whether the control lies inside this page (a descendant; the page itself is not).
  bool IsOwnControl(const ui::CControlUI* control) const;
  uint32_t Ticks() const;
  // The device type the page's editors are set up for (the keyboard's page is a keyboard's,
  // whichever link the keyboard came by). Base: the identity's type.
  virtual int32_t PageDeviceType() const;
  // Stores a decoded profile switch into the device class's state (any thread); false when the
  // class keeps none. Base: false.
  virtual bool TakeProfileSwitch(const ProfileSwitch& change);
  // RefreshPage at once on the window thread; from another thread posted there, and run only
  // while the page still exists.
  void RefreshPageOnWindowThread();
  // Adds the page to its window's notifiers (the device classes do this in InitPage); the
  // destructor removes it again.
  void RegisterAsNotifier();
  void SetLed(int index, const LedState& led);
  // The kind whose effects and preview timing the device uses (the device classes set it).
  void SetLightingKind(lighting::DeviceKind kind);
  // Runs one of the engine's effects once and shows its frame (the Effect* operations).
  void RunEngineEffect(lighting::EffectId effect);
  // Copies the engine's frame into the LED state.
  void PublishEngineFrame();
  // ApplyLighting's share of the preview: the mode-change initialisation when the mode differs
  // from `previousMode`, the per-LED entries and the custom effect's steps.
  void ApplyPreviewLighting(uint8_t previousMode, std::vector<data::LedEffectRecord> entries,
                            std::vector<data::EffectStepRecord> steps);
  // The mode-change initialisation alone (the keyboard runs it for its custom mode too, and
  // after reading a changed mode from the device).
  void RequestLightModeChange();
  // ApplyLighting of the kinds without lighting rules of their own: the profile's light
  // settings become the effect parameters, then ApplyPreviewLighting. Returns 1.
  int32_t ApplyProfileLighting(data::CBasicProfiledata& profile);
  void WakePreview() { previewWake_.Set(); }
  void PictureChanged() { pictureVersion_.fetch_add(1); }
  // The profile data object of the device class (nullptr until a class binds one).
  data::CBasicProfiledata* ProfileData() const { return profileData_; }
  void BindProfileData(data::CBasicProfiledata* profile) { profileData_ = profile; }

  // --- links to other UI objects
  ILightControlPanel* lightPanel_ = nullptr;
  IKeyAssignPanel* keyPanel_ = nullptr;
  IMacroPanel* macroPanel_ = nullptr;
  ui::CControlUI* profilePanel_ = nullptr;  // bound by the device classes
  CSelectPanelUI* selectPanel_ = nullptr;   // the page's key picture, found by InitPage
  ui::CControlUI* selectorTab_ = nullptr;
  CMpDevicePowerUI* powerPanel_ = nullptr;
  ui::CTabLayoutUI* functionSwitch_ = nullptr;     // "device_function_switch", cached
  ui::CTabLayoutUI* keyFunctionSwitch_ = nullptr;  // "device_key_function_switch", cached

  // --- page description
  std::string layoutPath_;
  std::string languageName_;    // the user's language, copied from the main window
  std::string lightPrefix_;     // names the user's lighting file (prefix + ".config")
  std::string deviceKindName_;  // "mouse", "keyboard", "MousePad" or "HD": data folder and file

  int32_t keyCount_ = 0;
  int32_t ledCount_ = 0;
  int32_t kindIndex_ = -1;    // option row index
  int32_t selection_ = -1;    // selected key index
  int32_t functionPage_ = 1;  // function page type

  std::vector<CDeviceKeyButtonUI*> keyButtons_;    // one per key
  std::vector<CDeviceKeyButtonUI*> lightButtons_;  // one per LED

  // Two integer maps the device classes fill, and the key map SetKeyMap replaces.
  std::map<int, int> firstMap_;
  std::map<int, int> secondMap_;
  std::map<int, int> keyMap_;

  // LED state, one packed word per LED: red | green << 8 | blue << 16 | brightness << 24.
  std::unique_ptr<std::atomic<uint32_t>[]> leds_;

  // Effect parameter words (see EffectParams).
  std::atomic<uint32_t> effectWord1_{0};
  std::atomic<uint32_t> effectWord2_{0};
  std::atomic<uint32_t> effectWord3_{0};
  std::atomic<uint32_t> effectWord4_{0};

  // Documents for the device classes.
  Json::Value documents_[3];

  std::atomic<int32_t> hostLighting_{1};   // frames are sent only while set
  std::atomic<int32_t> windowActive_{1};   // the main window is the active window

  // The lighting engine's preview: animation state, key-effect buffer, custom effect and per-LED
  // entries (preview thread).
  lighting::Preview preview_;

  int32_t powerDisplay_ = 0;               // the page shows the power panel
  std::atomic<int32_t> windowHidden_{0};   // power status is not read while set
  std::string auxText_;                    // set by the device classes

  // Identity.
  device::DeviceSlot identity_;
  int32_t deviceType_ = 0;
  int32_t deviceRole_ = 0;

  int32_t kindOrdinal_ = 0;
  data::AudioLightRecord audioLight_;

  ui::WindowHandle mainWindow_ = ui::kNullWindow;

 private:
  void OnIoQueued(const IoOptions& options);
  void OnIoCompleted(const IoOptions& options, const device::CmdResult& result);
  void AddIoStatusLine();
  void ShowIoStatus();

  device::DeviceChannel commandChannel_;  // cable and receiver command interfaces
  device::DeviceChannel eventChannel_;    // cable and receiver event interfaces (listeners)
  // After the channels: destroyed (and stopped) first.
  device::DeviceIo io_{commandChannel_};
  std::shared_ptr<int> pageToken_ = std::make_shared<int>(0);
  int busyOperations_ = 0;
  int outstanding_ = 0;
  bool writeFailed_ = false;
  ui::CControlUI* ioStatus_ = nullptr;
  std::unique_ptr<CEventListeners> listeners_;
  data::CBasicProfiledata* profileData_ = nullptr;
  std::function<uint32_t()> tickSource_;
  ui::CPaintManagerUI* notifierManager_ = nullptr;

  void RunPreview(plat::Worker::StartBlock& block);
  plat::Worker previewWorker_;
  plat::Event previewWake_{plat::Event::Reset::kAuto};
  std::atomic<bool> pageShown_{true};
  std::atomic<uint32_t> pictureVersion_{0};
  std::atomic<uint64_t> previewPasses_{0};
  std::atomic<uint64_t> previewWakeups_{0};
};

}  // namespace devices
