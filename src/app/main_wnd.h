// CMainWnd: the single top-level window. It owns the device pages and their selector tabs, the
// live slot list, the tray icon and the worker threads, and routes every notification and
// message to the subsystem that owns it (main_parts.h). Its device-manager operations follow
// devices as they come and go (main_wnd_devices.cpp) and keep the selector row consistent
// (main_wnd_selector.cpp).
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_messages.h"
#include "app/catalogue.h"
#include "app/device_scanner.h"
#include "app/lighting_sync.h"
#include "app/main_parts.h"
#include "app/slot_list.h"
#include "plat/worker.h"
#include "ui/tray.h"
#include "ui/window.h"

namespace devices {
class CTarvolenUSBDevice;
class CMpDevicePowerUI;
}  // namespace devices

namespace shell {
class CDeviceOptionUI;
}

namespace hook {
class CDeviceHook;
}

namespace app {

class DeviceScanner;

// Main-window timer ids.
enum MainTimer : uint32_t {
  kTimerApplyDpi = 1011,
  kTimerTrayMenu = 1032,
  kTimerProfileSelect = 1055,
  kTimerGameLighting = 1066,
};

// Posted to itself: builds the next page of the devices offered before any arrival.
constexpr uint32_t kMsgBuildOfferedPage = ui::kWmUser + 2200;

constexpr int kWorkerSlots = 20;
constexpr int kScannerSlot = 0;
constexpr int kLightingSyncSlot = 8;
constexpr int kMainWidth = 800;
constexpr int kMainHeight = 572;
constexpr int kSizedWidth = 1000;
constexpr int kSizedHeight = 640;

// 144 when the work area is wider than 1500 and taller than 960 pixels, else 96.
int ChooseDpi(const ui::Rect& workArea);
// The value itself when it is one of 48, 72, 96, 120, 144, 168, 192; else 96.
int CheckedDpi(int dpi);

// The text of "control_light_status": after a click the label names what a click would do
// next; message C labels it the other way round.
const char* LightStatusTextAfterClick(bool hostLighting);
const char* LightStatusTextAfterMessage(bool hostLighting);

struct MainWndOptions {
  std::string skinFile = "XML_MAIN";
  // Input capture on the whole desktop when an X server is reachable (the program's windows are
  // X windows); false keeps it inside the program's own windows (offscreen, tests).
  bool desktopCapture = false;
  bool startHidden = false;
  // The pages of the offered devices (mouse, keyboard) are built after the window's first paint,
  // one per posted step, instead of before the window is shown. An arrival handled earlier builds
  // them first. Hidden at start, the steps are posted at once.
  bool pagesAfterFirstPaint = false;
  // The scanner's interface access (tests may give their own).
  std::function<ScannerIo(device::HidInterface&)> scannerIo;
};

class CMainWnd : public ui::WindowImplBase, public ui::IQueryControlText {
 public:
  CMainWnd(const AppMessages& messages, Catalogue catalogue, MainWndOptions options = {});
  ~CMainWnd() override;

  std::string GetWindowClassName() const override { return "MainWnd"; }
  std::string GetSkinFile() override { return options_.skinFile; }
  void InitWindow() override;
  void Notify(ui::TNotifyUI& msg) override;
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override;
  ui::CControlUI* CreateControl(std::string_view className) override;
  std::string QueryControlText(std::string_view key, std::string_view type) override;
  void OnNativeCloseRequest() override;
  void OnNativePaint(ui::IRender& render, const ui::Rect& dirty) override;
  // Runs once, after the window has been painted for the first time (start-up measurements).
  void SetFirstPaintHook(std::function<void()> hook) { firstPaint_ = std::move(hook); }

  // --- subsystems
  void SetPart(MainPart part, std::shared_ptr<IMainWindowPart> handler);
  IMainWindowPart* Part(MainPart part) const;
  void SetEventInterfaces(std::shared_ptr<IEventInterfaces> handler) {
    events_ = std::move(handler);
  }

  // --- window operations
  void ShowAndRaise();
  void CloseChildWindows();
  void ApplyDpi();
  void SetHostLighting(int flag);
  void SetWindowActive(int flag);
  int HostLighting() const { return hostLighting_; }
  bool IsAwake() const { return awake_.load(); }
  int ChosenDpi() const { return dpi_; }
  // The screen size taken at window initialisation (the settings record of a mouse carries it).
  ui::Size ScreenSize() const { return screen_; }
  // Skin-change broadcasts: a colour skin paints the root in that colour without an image;
  // otherwise the root shows the image on colour 0.
  void OnSkinChanged(bool colourSkin, ui::Color colour, const std::string& image);
  // Child windows the main window closes and forwards to (settings window and the others).
  void SetSettingsWindow(ui::WindowHandle window) { settingsWnd_ = window; }
  void AddChildWindow(ui::WindowHandle window);
  // Selector lock (macro recording): a removed selected device first ends the lock.
  void SetSelectorLocked(bool locked) { selectorLocked_ = locked; }
  bool IsSelectorLocked() const { return selectorLocked_; }
  ui::CTrayIcon& Tray() { return tray_; }
  LightingSync& SyncLighting() { return sync_; }
  // Start-up without showing the window until the user asks for it.
  bool StartHidden() const { return options_.startHidden && !userShown_; }

  // --- device manager
  void OnSlotArrived(int slot);
  void OnSlotRemoved(int slot);
  bool BuildDevicePage(int row, int subKey);
  // Builds the pages of the offered devices not built yet (all, or only the next one).
  void BuildOfferedPages(bool all);
  bool OfferedPagesBuilt() const { return offeredPagesBuilt_ >= 2; }
  void AttachDevice(int slot);
  void DetachDevice(int slot);
  void SwitchLink(int slot);
  void AttachEventInterface(int slot, int type);
  void DetachEventInterface(int slot, int type);
  // After a resume: acts on the arrivals and removals the scanner reported while asleep.
  void ResyncSlots();
  // After a resume: every attached device runs its connection sequence again.
  void ReconnectAttachedDevices();

  // --- selector row
  void ShowSelectorTab(int tab, bool visible, bool select);
  void HideRemovedTab(int tab);
  void SelectPreviousTab();
  void SelectNextTab();
  void ActivateSelectedTab();
  void ShowPowerPanelOf(shell::CDeviceOptionUI* tab);
  devices::CTarvolenUSBDevice* CurrentDevice() const;
  // "deng_same_mode": every open device follows the current device's lighting (lighting_sync.h).
  bool SynchroniseLighting();
  // Index of the first shown tab (-1) and the number of shown tabs.
  int CountLinkedTabs(int* firstShown) const;
  void OnSelectorMessage(int tab, int state);
  // The tray menu's "exit": closes the child windows and the main window.
  void ExitProgram();

  // --- input capture (main_wnd_capture.cpp)
  // on: capture for `mode` (hook/hook_messages.h), keys when ownKeyboardHook, mouse buttons when
  // libraryHook; off: all capture ends. Then SetSwitchingEnabled(true, !on).
  void SwitchCapture(int32_t mode, bool on, bool ownKeyboardHook = true, bool libraryHook = true);
  // alsoSelector: enables or disables the selector row and the page header; the key editor's
  // buttons are enabled when `enabled` is false; the flag is read when the current device changes.
  void SetSwitchingEnabled(bool alsoSelector, bool enabled);
  bool SwitchingEnabled() const { return switchingEnabled_; }
  void StartMacroCapture(int timingOption, int32_t mode);
  void StopMacroCapture();
  // True when capture sees the whole desktop, false when only the program's own windows (the key
  // box's tip says so).
  bool CaptureIsDesktopWide() const;
  // A key delivered as the capture would deliver it (automation "key"); false when capture is off.
  bool InjectCapturedKey(int scanCode, bool extended, bool down);
  hook::CDeviceHook& Hook() { return *hook_; }

  // --- state for the subsystems and the tests
  const std::vector<shell::CDeviceOptionUI*>& Tabs() const { return tabs_; }
  int TabIndexOf(const ui::CControlUI* tab) const;
  const std::vector<devices::CTarvolenUSBDevice*>& DeviceList(int kindType) const;
  std::vector<devices::CTarvolenUSBDevice*> AllDevices() const;
  // The devices whose profile list the user chose in while timer 1055 ran, in the order of their
  // first choice; taking them empties the list.
  std::vector<devices::CTarvolenUSBDevice*> TakeChosenProfileDevices();
  SlotList& Slots() { return slots_; }
  const Catalogue& GetCatalogue() const { return catalogue_; }
  const AppMessages& Messages() const { return messages_; }
  int ScannerPasses() const;
  // Arrivals and removals the scanner has told the window (acted on or not).
  int ScannerArrivals() const;
  int ScannerRemovals() const;
  const std::string& LightStatusText() const { return lightStatusText_; }
  // The tray menu shown last (it closes itself after a choice).
  ui::WindowHandle TrayMenu() const { return trayMenu_; }

 private:
  struct WorkerEntry {
    plat::Worker worker;
  };

  void OnWindowInit();
  void OnClick(ui::TNotifyUI& msg);
  // Remembers the device whose page holds the profile list the user chose in.
  void NoteProfileChoice(ui::CControlUI* combo);
  void OnSelectChanged(ui::TNotifyUI& msg);
  void OnValueChanged(ui::TNotifyUI& msg);
  bool RouteToPart(ui::TNotifyUI& msg);
  bool HandleOwnMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam,
                        ui::LResult* result);
  void OnTimer(uint32_t id);
  void OnTrayIcon(ui::LParam event);
  void OnMenuCommand(const std::string& name);
  void ShowTrayMenu();
  void ToggleHostLightingByClick();
  void SetHostLightingByMessage(int flag);
  void ApplyLightStatusText();
  void HideToTray();
  void Shutdown();
  void StartWorkers();
  void SetWindowHiddenFlags(int flag);
  // Whether the device pages are on screen (their lighting previews compute only then, or when
  // the device takes host frames).
  void SetPagesShown(bool shown);
  void OnPowerBroadcast(ui::WParam event);
  // UM_HOOK_SWITCH: wParam 1 single-key capture, 0 all capture off.
  void OnHookSwitch(ui::WParam wParam);
  // The current device changes: capture ends; with switching enabled the macro recording too.
  void EndCaptureForDeviceChange();

  // Device manager helpers (main_wnd_devices.cpp).
  devices::CTarvolenUSBDevice* FindDevice(const device::DeviceSlot& identity) const;
  std::vector<devices::CTarvolenUSBDevice*>& ListForType(int type);
  bool TabExistsFor(const device::DeviceSlot& identity) const;
  device::DeviceSlot IdentityForArrival(const device::DeviceSlot& slot, int index) const;
  shell::CDeviceOptionUI* TabOf(devices::CTarvolenUSBDevice* device) const;
  bool OpenCommandInterface(devices::CTarvolenUSBDevice* device, int type,
                            const device::DeviceSlot& identity, const std::string& path);
  ui::CControlUI* BuildTree(const char* layoutFile);
  void SetNoDeviceNotice(bool visible);

  AppMessages messages_;
  Catalogue catalogue_;
  MainWndOptions options_;
  std::array<std::shared_ptr<IMainWindowPart>, static_cast<size_t>(MainPart::kCount)> parts_;
  std::shared_ptr<IEventInterfaces> events_;

  // Caption controls.
  ui::CControlUI* closeBtn_ = nullptr;
  ui::CControlUI* maxBtn_ = nullptr;
  ui::CControlUI* restoreBtn_ = nullptr;
  ui::CControlUI* minBtn_ = nullptr;
  ui::CControlUI* skinBtn_ = nullptr;
  ui::CControlUI* gameModeBtn_ = nullptr;
  ui::CControlUI* cloudBtn_ = nullptr;
  ui::CControlUI* smartEyesBtn_ = nullptr;
  ui::CControlUI* setBtn_ = nullptr;

  int hostLighting_ = 1;
  std::string lightStatusText_;
  ui::CTrayIcon tray_;

  std::vector<devices::CTarvolenUSBDevice*> mousepads_;
  std::vector<devices::CTarvolenUSBDevice*> mice_;
  std::vector<devices::CTarvolenUSBDevice*> keyboards_;
  std::vector<devices::CTarvolenUSBDevice*> headsets_;
  std::vector<devices::CMpDevicePowerUI*> powerPanels_;
  std::vector<shell::CDeviceOptionUI*> tabs_;
  SlotList slots_;

  std::array<WorkerEntry, kWorkerSlots> workers_;
  std::unique_ptr<DeviceScanner> scanner_;
  std::unique_ptr<device::HidInterface> probeRecord_;
  LightingSync sync_;

  ui::WindowHandle settingsWnd_ = ui::kNullWindow;
  std::vector<ui::WindowHandle> childWindows_;
  int dpi_ = 96;
  ui::WindowHandle trayMenu_ = ui::kNullWindow;
  ui::Size screen_;
  bool firstRootSize_ = true;
  bool selectorLocked_ = false;
  bool userShown_ = false;
  bool shutDown_ = false;
  bool painted_ = false;
  int offeredPagesBuilt_ = 0;  // device options 0 and 1, in order
  bool offeredPagesReported_ = false;
  std::function<void()> firstPaint_;
  int selectedTab_ = -1;
  int selectedType_ = 0;
  int selectedSubKey_ = 0;
  std::atomic<bool> awake_{true};
  std::unique_ptr<hook::CDeviceHook> hook_;
  bool switchingEnabled_ = true;
  // A choice in a page's profile list switches that page's device when timer 1055 fires, even
  // when another page is shown by then.
  std::vector<devices::CTarvolenUSBDevice*> chosenProfileDevices_;
  // Guards the device lists against the lighting-sync worker's reads.
  mutable std::mutex devicesMutex_;
};

}  // namespace app
