/*
 * Runs the main window: it finds the caption buttons, builds device pages, starts the scanner and
 * lighting-sync workers, and hands user actions and outside signals to the subsystem handlers
 * plugged in through SetPart. Notifications go through Notify to OnClick, OnSelectChanged or
 * OnValueChanged and then to RouteToPart, which lets every device page claim a control before
 * PartForName picks a subsystem. The scanner worker reports slot arrivals and removals to the
 * window thread as sent messages, and posts messages_.application after its first pass so the
 * window can show itself. HandleOwnMessage handles the message ids it owns first, ignores the rest
 * between a suspend and a resume, and then gives the hook subsystem the first look at them.
 * Shutdown stops the hooks, the workers, device I/O and the JSON write queue, in that order, and
 * runs only once.
 */
#include "app/main_wnd.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "app/control_table.h"
#include "device/hid_interface.h"
#include "devices/device_object.h"
#include "hook/device_hook.h"
#include "plat/debug_log.h"
#include "plat/json_write_queue.h"
#include "plat/paths.h"
#include "shell/aux_window.h"
#include "shell/device_option.h"
#include "shell/shell_messages.h"
#include "ui/backend.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/menu.h"
#include "ui/render_engine.h"
#include "ui/resource_manager.h"

namespace app {
namespace {

constexpr char kTrayMenuFile[] = "menu.xml";
constexpr char kLanguageFile[] = "lan_cn.xml";
constexpr char kAppIcon[] = "common/app_icon.png";
// How long ShowAndRaise and OnTrayIcon keep the window topmost before clearing the flag again.
constexpr uint32_t kRaisePauseMs = 10;

// Function tabs, in the order of the function page numbers 1 to 8.
constexpr const char* kFunctionTabs[] = {"deng_Op_tab",   "key_Op_tab",       "macro_Op_tab",
                                         "system_Op_tab", "cursor_Op_tab",    "6533_voice_Op_tab",
                                         "magic_Op_tab",  "Virtual7.1_Op_tab"};

// Blocks the calling thread, which is the window thread when the raise code calls it.
void PauseMs(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// Both sides must be larger: a 1920x1040 work area gives 144, but 1600x900 gives 96 because 900 is
// not above 960.
int ChooseDpi(const ui::Rect& workArea) {
  return (workArea.Width() > 1500 && workArea.Height() > 960) ? 144 : 96;
}

// The label is passed to shell::CheckedWindowDpi together with the DPI.
int CheckedDpi(int dpi) {
  return shell::CheckedWindowDpi(dpi, "MAIN_WND DPI SET ERROR");
}

// The click path and the message path below map the same flag to opposite labels, so the text
// shown for a given hostLighting_ depends on which path set it last.
const char* LightStatusTextAfterClick(bool hostLighting) {
  return hostLighting ? "不控制灯光" : "控制灯光";
}

const char* LightStatusTextAfterMessage(bool hostLighting) {
  return hostLighting ? "控制灯光" : "不控制灯光";
}

// hook_ reads options_ after the move, so options_ must be declared before hook_ for the member
// initialisers to run in this order.
CMainWnd::CMainWnd(const AppMessages& messages, Catalogue catalogue, MainWndOptions options)
    : messages_(messages),
      catalogue_(std::move(catalogue)),
      options_(std::move(options)),
      hook_(std::make_unique<hook::CDeviceHook>(options_.desktopCapture)) {
  // The label starts out as the click text for an enabled flag.
  lightStatusText_ = LightStatusTextAfterClick(true);
}

CMainWnd::~CMainWnd() {
  // Workers first: they may still reach the pages through the device lists.
  for (auto& entry : workers_) entry.worker.Stop(1000);
  // The tray icon is also deleted on kWmClose and at the end of Shutdown.
  tray_.DeleteTrayIcon();
}

// Handlers are stored by enum index, so a later call for the same part replaces the earlier
// handler.
void CMainWnd::SetPart(MainPart part, std::shared_ptr<IMainWindowPart> handler) {
  parts_[static_cast<size_t>(part)] = std::move(handler);
}

IMainWindowPart* CMainWnd::Part(MainPart part) const {
  // kNone never yields a handler, so a control with no owner makes RouteToPart report it as
  // unhandled.
  if (part == MainPart::kNone || part == MainPart::kCount) return nullptr;
  return parts_[static_cast<size_t>(part)].get();
}

ui::CControlUI* CMainWnd::CreateControl(std::string_view className) {
  return CreateMainControl(className, this);
}

// Registered as the resource manager's text query in InitWindow, and it returns the key unchanged
// whatever the type.
std::string CMainWnd::QueryControlText(std::string_view key, std::string_view type) {
  (void)type;
  return std::string(key);
}

void CMainWnd::InitWindow() {
  plat::DebugLogText("InitWindow\n");
  ui::CResourceManager::GetInstance()->SetTextQueryInterface(this);
  ui::CResourceManager::GetInstance()->LoadLanguage(kLanguageFile);
  // The full-window background is decoded while the window is set up and shown.
  if (ui::CControlUI* root = m_pm.FindControl("root"))
    ui::CRenderEngine::PrefetchImageString(root->GetBkImage());
  // Any of these can be null when the layout lacks the control; OnClick compares the caption
  // buttons by pointer.
  closeBtn_ = m_pm.FindControl("closebtn");
  maxBtn_ = m_pm.FindControl("maxbtn");
  restoreBtn_ = m_pm.FindControl("restorebtn");
  minBtn_ = m_pm.FindControl("minbtn");
  skinBtn_ = m_pm.FindControl("skinbtn");
  gameModeBtn_ = m_pm.FindControl("gamemodebtn");
  cloudBtn_ = m_pm.FindControl("cloudbtn");
  smartEyesBtn_ = m_pm.FindControl("smarteyesbtn");
  setBtn_ = m_pm.FindControl("setbtn");
  // The application icon is resource 107 of the resource index.
  std::string icon = ui::CResourceManager::GetInstance()->GetImagePath("107");
  // Falls back to the bundled icon file when the resource index gives no path.
  if (icon.empty()) icon = kAppIcon;
  SetIcon(icon);
  // The tray uses the same icon as the window.
  tray_.CreateTrayIcon(GetHWND(), icon, plat::kAppKeyName);
}

// ----------------------------------------------------------------------------------------------
// Initialisation ("windowinit")

void CMainWnd::OnWindowInit() {
  // Admitting messages from processes of lower integrity has no meaning here: every process of
  // the user reaches the window through the single-instance socket and the automation channel.
  ui::BroadcastMessage(messages_.initialised, 1, 1);
  // The language is applied by the settings subsystem when it is plugged in.
  if (IMainWindowPart* settings = Part(MainPart::kSettingsWindow)) settings->OnInit(*this);
  // Slots are reset before StartWorkers, which hands slots_ to the scanner.
  slots_.Reset(catalogue_.Interfaces());
  // The pages are built here; or, when the window starts hidden, the build message is posted now
  // instead of waiting for OnNativePaint to post it after the first paint.
  if (!options_.pagesAfterFirstPaint) {
    BuildOfferedPages(true);
  } else if (StartHidden()) {
    ui::PostMessage(GetHWND(), kMsgBuildOfferedPage, 0, 0);
  }
  // Arguments -1, false, false are the same ones BuildOfferedPages uses after late page building.
  ShowSelectorTab(-1, false, false);  // counts the tabs and shows the no-device notice
  if (ui::IBackend* backend = ui::Backend()) screen_ = backend->ScreenSize();
  // The window stays hidden until the scanner's first pass, a second start or a tray click shows
  // it.
  ShowWindow(false);
  StartWorkers();
  // One-shot: OnTimer kills it and runs ApplyDpi about 100 ms after initialisation.
  ui::SetWindowTimer(GetHWND(), kTimerApplyDpi, 100);
  // The settings part was already initialised above, so it is skipped here and runs OnInit only
  // once.
  for (size_t i = 0; i < parts_.size(); ++i) {
    if (parts_[i] && static_cast<MainPart>(i) != MainPart::kSettingsWindow)
      parts_[i]->OnInit(*this);
  }
}

// At most catalogue options 0 and 1 are built. The counter advances even when Option returns null,
// so a missing option counts as done. With all false, each kMsgBuildOfferedPage builds one page
// and HandleOwnMessage posts the message again until both are done.
void CMainWnd::BuildOfferedPages(bool all) {
  while (offeredPagesBuilt_ < 2) {
    const device::DeviceOptionEntry* row = catalogue_.Option(offeredPagesBuilt_++);
    if (row != nullptr) {
      const int catalogueRow = catalogue_.FindRow(
          static_cast<uint16_t>(row->vendorId), static_cast<uint16_t>(row->productId),
          static_cast<uint16_t>(row->type), device::kRoleCommand);
      BuildDevicePage(catalogueRow, 0);
    }
    if (!all) break;
  }
  // Built after initialisation: the parts set the new pages up as they did at initialisation.
  if (OfferedPagesBuilt() && options_.pagesAfterFirstPaint && !offeredPagesReported_) {
    offeredPagesReported_ = true;
    ShowSelectorTab(-1, false, false);
    for (auto& part : parts_) {
      if (part) part->OnOfferedPagesBuilt(*this);
    }
  }
}

void CMainWnd::StartWorkers() {
  // The scanner's I/O refers to probeRecord_, which the window keeps for the scanner's whole life.
  probeRecord_ = std::make_unique<device::HidInterface>();
  ScannerIo io =
      options_.scannerIo ? options_.scannerIo(*probeRecord_) : HidScannerIo(*probeRecord_);
  const ui::WindowHandle window = GetHWND();
  const uint32_t appMessage = messages_.application;
  DeviceScanner::Sinks sinks;
  // Arrivals and removals are sent, not posted, so the scanner thread waits until the window
  // thread has handled the slot.
  sinks.arrived = [window](int slot) {
    ui::SendMessage(window, shell::kMsgSlotArrived, static_cast<ui::WParam>(slot), 0);
  };
  sinks.removed = [window](int slot) {
    ui::SendMessage(window, shell::kMsgSlotRemoved, static_cast<ui::WParam>(slot), 0);
  };
  // Posted with lParam 0, which HandleOwnMessage takes as the scanner's first pass and not as a
  // second start.
  sinks.firstPass = [window, appMessage] { ui::PostMessage(window, appMessage, 0, 0); };
  scanner_ = std::make_unique<DeviceScanner>(slots_, catalogue_.Interfaces(), std::move(io),
                                             std::move(sinks));
  // The worker captures the raw pointer, and scanner_ must outlive it; the destructor stops the
  // workers in its body, before the members go.
  DeviceScanner* scanner = scanner_.get();
  workers_[kScannerSlot].worker.Start(
      [scanner](plat::Worker::StartBlock& block) { scanner->Run(block); }, this);
  workers_[kLightingSyncSlot].worker.Start(
      [this](plat::Worker::StartBlock& block) {
        // The sync worker asks the window for the device list on each call, not once at start.
        sync_.Run(block, [this] { return AllDevices(); });
      },
      this);
}

// Before StartWorkers there is no scanner and these counters read 0.
int CMainWnd::ScannerPasses() const {
  return scanner_ ? scanner_->PassCount() : 0;
}

int CMainWnd::ScannerArrivals() const {
  return scanner_ ? scanner_->ArrivalCount() : 0;
}

int CMainWnd::ScannerRemovals() const {
  return scanner_ ? scanner_->RemovalCount() : 0;
}

// ----------------------------------------------------------------------------------------------
// Notifications

void CMainWnd::Notify(ui::TNotifyUI& msg) {
  // A notification without a sender gets an empty name, which matches none of the names checked
  // below.
  const std::string senderName = msg.pSender != nullptr ? msg.pSender->GetName() : std::string();
  // Timer notifications are left out of the log.
  if (!msg.Is(ui::NotifyType::kTimer)) {
    plat::DebugLog("%s %s\n", msg.sType.c_str(), senderName.c_str());
  }
  if (msg.Is(ui::NotifyType::kWindowInit)) {
    OnWindowInit();
  } else if (msg.Is(ui::NotifyType::kWindowSize)) {
    // Only the first size notification of "root" applies the DPI.
    if (senderName == "root" && firstRootSize_) {
      firstRootSize_ = false;
      ApplyDpi();
    }
  } else if (msg.Is(ui::NotifyType::kClick)) {
    OnClick(msg);
  } else if (msg.Is(ui::NotifyType::kSelectChanged)) {
    OnSelectChanged(msg);
  } else if (msg.Is(ui::NotifyType::kValueChanged) || msg.Is(ui::NotifyType::kMoveValueChanged)) {
    OnValueChanged(msg);
  } else if (msg.Is(ui::NotifyType::kItemSelect)) {
    // Each selection records the page's device and re-arms the 400 ms timer; the profile part is
    // told when kTimerProfileSelect fires.
    if (senderName == "device_profile_combo") {
      NoteProfileChoice(msg.pSender);
      ui::SetWindowTimer(GetHWND(), kTimerProfileSelect, 400);
    } else {
      RouteToPart(msg);
    }
  } else if (msg.Is(ui::NotifyType::kColorChanged) || msg.Is(ui::NotifyType::kKillFocus) ||
             msg.Is(ui::NotifyType::kSetFocus) || msg.Is(ui::NotifyType::kMenu)) {
    RouteToPart(msg);
  }
  // "msenter", "msleave", "itemclick", "textchanged", "click_select_end" and the wallpaper
  // notifications have no action here.
  WindowImplBase::Notify(msg);
}

// Returns false when a page owns the control, when no part owns the name, or when the part
// declines it.
bool CMainWnd::RouteToPart(ui::TNotifyUI& msg) {
  if (msg.pSender == nullptr) return false;
  // One owner per control: a page that handles a control itself keeps it.
  for (devices::CTarvolenUSBDevice* device : AllDevices()) {
    // For example, the keyboard page's own system settings controls stop here and never reach
    // kSystemSettings.
    if (device->OwnsNotification(msg)) return false;
  }
  IMainWindowPart* part = Part(PartForName(msg.sType, msg.pSender->GetName()));
  // CurrentDevice is nullptr when no selector tab has a device.
  return part != nullptr && part->OnNotify(*this, msg, CurrentDevice());
}

// Walks up from the combo to the first ancestor that is a device page; a device already listed is
// not added twice, and a combo outside any page records nothing.
void CMainWnd::NoteProfileChoice(ui::CControlUI* combo) {
  for (ui::CControlUI* control = combo; control != nullptr; control = control->GetParent()) {
    auto* device = dynamic_cast<devices::CTarvolenUSBDevice*>(control);
    if (device == nullptr) continue;
    if (std::find(chosenProfileDevices_.begin(), chosenProfileDevices_.end(), device) ==
        chosenProfileDevices_.end()) {
      chosenProfileDevices_.push_back(device);
    }
    return;
  }
}

std::vector<devices::CTarvolenUSBDevice*> CMainWnd::TakeChosenProfileDevices() {
  // Hands the collected devices over and leaves the list empty for the next round of selections.
  return std::exchange(chosenProfileDevices_, {});
}

void CMainWnd::OnClick(ui::TNotifyUI& msg) {
  const std::string& name = msg.pSender->GetName();
  if (name == "closebtn") {
    HideToTray();
  } else if (name == "nodevice_ok_btn") {
    ShowWindow(false);
  } else if (name == "control_light_status") {
    ToggleHostLightingByClick();
  } else if (msg.pSender == minBtn_ && minBtn_ != nullptr) {
    SendMessage(ui::kWmSysCommand, ui::kScMinimize);
  } else if (msg.pSender == maxBtn_ && maxBtn_ != nullptr) {
    SendMessage(ui::kWmSysCommand, ui::kScMaximize);
  } else if (msg.pSender == restoreBtn_ && restoreBtn_ != nullptr) {
    SendMessage(ui::kWmSysCommand, ui::kScRestore);
  } else if (name == "device_select_prev") {
    SelectPreviousTab();
  } else if (name == "device_select_next") {
    SelectNextTab();
  } else {
    RouteToPart(msg);
  }
}

void CMainWnd::OnSelectChanged(ui::TNotifyUI& msg) {
  const std::string& name = msg.pSender->GetName();
  if (name == "device_select") {
    ActivateSelectedTab();
    return;
  }
  // Function tab i selects page i + 1; for example "system_Op_tab" at index 3 gives page 4. The
  // profile part is told directly, so device pages cannot claim these tabs.
  for (int i = 0; i < 8; ++i) {
    if (name != kFunctionTabs[i]) continue;
    if (devices::CTarvolenUSBDevice* device = CurrentDevice()) device->SetFunctionPage(i + 1);
    if (IMainWindowPart* profile = Part(MainPart::kProfile)) {
      profile->OnNotify(*this, msg, CurrentDevice());
    }
    return;
  }
  RouteToPart(msg);
}

void CMainWnd::OnValueChanged(ui::TNotifyUI& msg) {
  const std::string& name = msg.pSender->GetName();
  static constexpr const char* kColourSliders[3][2] = {{"R_light_slider", "R_light_label"},
                                                       {"G_light_slider", "G_light_label"},
                                                       {"B_light_slider", "B_light_label"}};
  for (int i = 0; i < 3; ++i) {
    if (name != kColourSliders[i][0]) continue;
    if (ui::CControlUI* label = m_pm.FindControl(kColourSliders[i][1])) {
      const char letters[] = {'R', 'G', 'B'};
      // The label shows the slider value from wParam; a red value of 128 reads "R 128".
      label->SetText(std::string(1, letters[i]) + " " + std::to_string(msg.wParam));
    }
    // The audio recorder takes the colour too.
    if (IMainWindowPart* audio = Part(MainPart::kAudioLighting)) audio->OnNotify(*this, msg, CurrentDevice());
  }
  // Colour sliders also reach RouteToPart, after the audio lighting part has seen them.
  RouteToPart(msg);
}

// ----------------------------------------------------------------------------------------------
// Host lighting, tray, showing and hiding

void CMainWnd::SetHostLighting(int flag) {
  // Only keyboards, mice and mousepads get the flag; other devices in AllDevices are left alone.
  for (auto* list : {&keyboards_, &mice_, &mousepads_}) {
    for (auto* device : *list) device->SetHostLighting(flag);
  }
}

void CMainWnd::SetWindowActive(int flag) {
  for (auto* device : AllDevices()) device->SetWindowActive(flag);
}

void CMainWnd::SetWindowHiddenFlags(int flag) {
  for (auto* list : {&keyboards_, &mice_}) {
    for (auto* device : *list) device->SetWindowHidden(flag);
  }
  // Pages count as shown only when the flag is 0 and the window is not minimised.
  SetPagesShown(flag == 0 && !IsMinimized());
}

void CMainWnd::SetPagesShown(bool shown) {
  for (auto* device : AllDevices()) device->SetPageShown(shown);
  if (!shown) return;
  // Hiding does not pause the tabs' frame ticks here; showing resumes them.
  for (auto* tab : tabs_) tab->ResumeFrameTick();
}

void CMainWnd::ApplyLightStatusText() {
  for (ui::CControlUI* control : m_pm.FindControls("control_light_status")) {
    control->SetText(lightStatusText_);
  }
}

void CMainWnd::ToggleHostLightingByClick() {
  hostLighting_ = hostLighting_ != 0 ? 0 : 1;
  // Same message id as the initialisation broadcast, with lParam carrying the new flag, 0 or 1.
  ui::BroadcastMessage(messages_.initialised, 1, hostLighting_);
  lightStatusText_ = LightStatusTextAfterClick(hostLighting_ != 0);
  ApplyLightStatusText();
  SetHostLighting(hostLighting_);
}

void CMainWnd::SetHostLightingByMessage(int flag) {
  // Unlike the click path, this path does not broadcast the change.
  hostLighting_ = flag;
  lightStatusText_ = LightStatusTextAfterMessage(flag != 0);
  ApplyLightStatusText();
  SetHostLighting(flag);
}

void CMainWnd::HideToTray() {
  // Child windows close before the main window hides, then keyboards and mice are told the window
  // is hidden.
  CloseChildWindows();
  ShowWindow(false);
  SetWindowHiddenFlags(1);
}

void CMainWnd::OnNativeCloseRequest() {
  // The window manager's close box behaves as the caption's close button while there is a tray
  // icon to come back from; without one it ends the program.
  if (tray_.IsVisible()) {
    HideToTray();
  } else {
    CloseChildWindows();
    Close();
  }
}

void CMainWnd::OnNativePaint(ui::IRender& render, const ui::Rect& dirty) {
  WindowImplBase::OnNativePaint(render, dirty);
  // Only the first paint runs the firstPaint_ callback and posts the page-build message.
  if (!painted_) {
    painted_ = true;
    if (firstPaint_) firstPaint_();
    if (options_.pagesAfterFirstPaint && !OfferedPagesBuilt())
      ui::PostMessage(GetHWND(), kMsgBuildOfferedPage, 0, 0);
  }
}

void CMainWnd::ShowAndRaise() {
  int first = -1;
  // The no-device notice is updated even when the window then stays hidden.
  SetNoDeviceNotice(CountLinkedTabs(&first) == 0);
  if (StartHidden()) return;
  SetWindowHiddenFlags(0);
  SendMessage(ui::kWmSysCommand, ui::kScRestore);
  // Setting topmost and clearing it after a short pause brings the window above others without
  // leaving it always on top.
  SetTopmost(true);
  PauseMs(kRaisePauseMs);
  SetTopmost(false);
  BringToFront();
}

void CMainWnd::OnSkinChanged(bool colourSkin, ui::Color colour, const std::string& image) {
  ui::CControlUI* root = m_pm.FindControl("root");
  if (root == nullptr) return;
  // A colour skin clears the image, and an image skin sets the colour to 0, so only one of them
  // shows.
  if (colourSkin) {
    root->SetBkColor(colour);
    root->SetBkImage("");
  } else {
    root->SetBkColor(0);
    root->SetBkImage(image);
  }
}

void CMainWnd::AddChildWindow(ui::WindowHandle window) {
  childWindows_.push_back(window);
}

void CMainWnd::CloseChildWindows() {
  // The settings window is closed without an IsWindow check; the other child windows are checked
  // because they may have closed already.
  if (settingsWnd_ != ui::kNullWindow) ui::SendMessage(settingsWnd_, ui::kWmClose);
  for (ui::WindowHandle window : childWindows_) {
    if (ui::IsWindow(window)) ui::SendMessage(window, ui::kWmClose);
  }
  childWindows_.clear();
  settingsWnd_ = ui::kNullWindow;
}

void CMainWnd::ApplyDpi() {
  ui::IBackend* backend = ui::Backend();
  if (backend == nullptr) return;
  // A hidden window is sized where it is: restoring it first would flash it on the screen.
  if (IsVisible() && IsMinimized()) SendMessage(ui::kWmSysCommand, ui::kScRestore);
  dpi_ = CheckedDpi(ChooseDpi(backend->WorkArea(GetNativeId())));
  ui::CPaintManagerUI::SetAllDPI(96);
  // The size is applied at 96 DPI first and then scaled; at 144 DPI a client width of 1000 would
  // become 1000 * 144 / 96 = 1500.
  ResizeClient(kSizedWidth, kSizedHeight);
  ui::CPaintManagerUI::SetAllDPI(dpi_);
  if (dpi_ != 96) ResizeClient(kSizedWidth * dpi_ / 96, kSizedHeight * dpi_ / 96);
  CenterWindow();
}

void CMainWnd::OnTrayIcon(ui::LParam event) {
  if (event == ui::kWmLButtonUp) {
    int first = -1;
    SetNoDeviceNotice(CountLinkedTabs(&first) == 0);
    // A left click toggles the window: an open, unminimised window goes to the tray, any other
    // state is shown and raised.
    if (IsVisible() && !IsMinimized()) {
      HideToTray();
      return;
    }
    userShown_ = true;
    ShowWindow(true);
    ApplyDpi();
    ShowWindow(true);
    SendMessage(ui::kWmSysCommand, ui::kScRestore);
    SetTopmost(true);
    PauseMs(kRaisePauseMs);
    SetTopmost(false);
    m_pm.Invalidate();
    SetWindowHiddenFlags(0);
    m_pm.NeedUpdate();
  } else if (event == ui::kWmRButtonUp) {
    // The right-click menu opens from the timer 10 ms later, after this tray message has returned.
    ui::SetWindowTimer(GetHWND(), kTimerTrayMenu, 10);
  }
}

void CMainWnd::ShowTrayMenu() {
  ui::IBackend* backend = ui::Backend();
  const ui::Point at = backend != nullptr ? backend->CursorPos() : ui::Point{};
  ui::CMenuWnd* menu = ui::CMenuWnd::CreateMenu(kTrayMenuFile, GetHWND(), at);
  // If the menu cannot be created, trayMenu_ keeps its earlier value.
  if (menu == nullptr) return;
  trayMenu_ = menu->GetHWND();
  for (ui::CControlUI* item : menu->PaintManager().FindControls("control_light_status")) {
    item->SetText(lightStatusText_);
  }
}

void CMainWnd::OnMenuCommand(const std::string& name) {
  if (name == "exit") {
    ExitProgram();
  } else if (name == "control_light_status") {
    ToggleHostLightingByClick();
  } else if (name == "setwnd_menu" && Part(MainPart::kSettingsWindow) != nullptr) {
    Part(MainPart::kSettingsWindow)->OnMenuCommand(*this, name);
  } else if (name == "about_menu" && Part(MainPart::kAuxWindows) != nullptr) {
    Part(MainPart::kAuxWindows)->OnMenuCommand(*this, name);
  } else if (IMainWindowPart* macro = Part(MainPart::kMacro)) {
    macro->OnMenuCommand(*this, name);
  }
}

void CMainWnd::ExitProgram() {
  CloseChildWindows();
  Close();
}

void CMainWnd::OnTimer(uint32_t id) {
  // Killing the timer first makes every main-window timer one-shot; a part that wants repeats must
  // arm it again.
  ui::KillWindowTimer(GetHWND(), id);
  switch (id) {
    case kTimerApplyDpi:
      ApplyDpi();
      m_pm.Invalidate();
      break;
    case kTimerTrayMenu:
      ShowTrayMenu();
      break;
    case kTimerProfileSelect:
      if (IMainWindowPart* profile = Part(MainPart::kProfile)) profile->OnTimer(*this, id);
      break;
    case kTimerGameLighting:
      if (IMainWindowPart* commands = Part(MainPart::kCommands)) commands->OnTimer(*this, id);
      break;
    default:
      // Timers with no fixed owner go to every part, so each part must ignore ids that are not its
      // own.
      for (auto& part : parts_) {
        if (part) part->OnTimer(*this, id);
      }
      break;
  }
}

void CMainWnd::ReconnectAttachedDevices() {
  // A device that stayed attached through the sleep may have lost its lighting and settings
  // with its power: it runs the connection sequence again, as when it is plugged (its profile's
  // lighting applied, its settings read, the page refreshed, the first host frame sent again).
  // Devices attached by the resync above start the same sequence; the timer is armed once.
  for (shell::CDeviceOptionUI* tab : tabs_) {
    devices::CTarvolenUSBDevice* device = tab->GetDevice();
    // Only tabs whose device has an open command channel rerun the connection sequence.
    if (device != nullptr && device->CommandChannel().IsOpen()) tab->StartConnectTimer();
  }
}

void CMainWnd::OnPowerBroadcast(ui::WParam event) {
  if (event == ui::kPbtApmResumeAutomatic) {
    // Suspending sends 0 to the devices but keeps hostLighting_, so resuming applies the user's
    // flag again.
    awake_.store(true);
    SetHostLighting(hostLighting_);
    ResyncSlots();
    ReconnectAttachedDevices();
  } else if (event == ui::kPbtApmSuspend) {
    awake_.store(false);
    SetHostLighting(0);
  }
}

// ----------------------------------------------------------------------------------------------
// Messages

ui::LResult CMainWnd::HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
  ui::LResult result = 0;
  // Messages HandleOwnMessage declines, or lets through by returning false, go on to the base
  // window.
  if (HandleOwnMessage(message, wParam, lParam, &result)) return result;
  return WindowImplBase::HandleMessage(message, wParam, lParam);
}

bool CMainWnd::HandleOwnMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam,
                                ui::LResult* result) {
  if (message == ui::kWmActivate) {
    // Returns false so the base window still handles activation.
    SetWindowActive(wParam != 0 ? 1 : 0);
    return false;
  }
  if (message == ui::kWmMouseLeave || message == ui::kWmMouseHover) {
    const bool leave = message == ui::kWmMouseLeave;
    plat::DebugLogText(leave ? "鼠标移出\n" : "鼠标移入\n");
    SetWindowActive(leave ? 0 : 1);
    return false;
  }
  // Registered message ids are compared only when non-zero, so an unset id in messages_ never
  // matches an ordinary message.
  if (message == messages_.application && message != 0) {
    plat::DebugLog("软件标示 %u，%lx%lx\n", message, static_cast<unsigned long>(wParam),
                   static_cast<unsigned long>(lParam));
    // lParam 1: a second start asks for the window; 0: the scanner's first pass.
    if (lParam != 0) userShown_ = true;
    ShowAndRaise();
    return true;
  }
  if (message == kMsgBuildOfferedPage) {
    BuildOfferedPages(false);
    // Posting again, instead of looping, lets other messages run between the two page builds.
    if (!OfferedPagesBuilt()) ui::PostMessage(GetHWND(), kMsgBuildOfferedPage, 0, 0);
    return true;
  }
  if (message == messages_.forwardToSettings && message != 0) {
    if (settingsWnd_ != ui::kNullWindow) ui::PostMessage(settingsWnd_, message, wParam, lParam);
    return true;
  }
  if (message == messages_.hostLighting && message != 0) {
    // Only wParam 1 with lParam 0 or 1 changes the lighting; any other value is swallowed.
    if (wParam == 1 && (lParam == 0 || lParam == 1))
      SetHostLightingByMessage(static_cast<int>(lParam));
    return true;
  }
  if (message == messages_.command && message != 0) {
    if (IMainWindowPart* commands = Part(MainPart::kCommands)) {
      commands->OnMessage(*this, message, wParam, lParam, result);
    }
    return true;
  }
  if (message == ui::kWmDestroy) {
    plat::DebugLogText("退出测试\n");
    // Shutdown runs before the base handler destroys the window, and the quit message ends the
    // loop afterwards.
    Shutdown();
    WindowImplBase::HandleMessage(message, wParam, lParam);
    ui::PostQuitMessage(0);
    return true;
  }
  if (message == ui::kWmClose) {
    tray_.DeleteTrayIcon();
    // Returns false so the base window goes on with closing after the tray icon is removed.
    return false;
  }
  if (message == ui::kWmSysCommand) {
    // Minimising and restoring stop and resume the pages' lighting previews.
    *result = WindowImplBase::HandleMessage(message, wParam, lParam);
    SetPagesShown(IsVisible() && !IsMinimized());
    return true;
  }
  if (message == ui::kWmPowerBroadcast) {
    // Power messages come before the awake check, so a resume is seen while awake_ is still false.
    OnPowerBroadcast(wParam);
    return true;
  }
  // Between a suspend and the next resume nothing below is acted on.
  if (!awake_.load()) return false;

  if (IMainWindowPart* hook = Part(MainPart::kHook)) {
    // The hook part sees each message here first; when it returns true, the switch below is
    // skipped.
    if (hook->OnMessage(*this, message, wParam, lParam, result)) return true;
  }
  switch (message) {
    case shell::kMsgSlotArrived:
      OnSlotArrived(static_cast<int>(wParam));
      return true;
    case shell::kMsgSlotRemoved:
      OnSlotRemoved(static_cast<int>(wParam));
      return true;
    case shell::kMsgOpenSettings:
      if (IMainWindowPart* settings = Part(MainPart::kSettingsWindow)) {
        settings->OnMessage(*this, message, wParam, lParam, result);
      }
      return true;
    case shell::kMsgClearSetImage:
      if (auto* button = dynamic_cast<ui::CButtonUI*>(setBtn_)) button->SetForeImage("");
      return true;
    case shell::kMsgSelectorTab:
      OnSelectorMessage(static_cast<int>(wParam), static_cast<int>(lParam));
      return true;
    case shell::kMsgLanguageChanged:
      if (IMainWindowPart* settings = Part(MainPart::kSettingsWindow)) {
        settings->OnMessage(*this, message, wParam, lParam, result);
      }
      if (IMainWindowPart* system = Part(MainPart::kSystemSettings)) {
        system->OnMessage(*this, message, wParam, lParam, result);
      }
      return true;
    case shell::kMsgShowProgress:
      if (ui::CControlUI* progress = m_pm.FindControl("setting_progress"))
        progress->SetVisible(true);
      return true;
    case shell::kMsgDpiNotice:
      plat::DebugLogText("界面 DPI 1发生变化\n");
      return true;
    case shell::kMsgHookSwitch:
      OnHookSwitch(wParam);
      return true;
    case ui::kWmDpiChanged: {
      // The DPI is the low word of wParam; 0x00900090 gives 144.
      const int dpi = CheckedDpi(static_cast<int>(wParam & 0xFFFF));
      m_pm.SetDPI(dpi);
      ResizeClient(kSizedWidth * dpi / 96, kSizedHeight * dpi / 96);
      CenterWindow();
      m_pm.NeedUpdate();
      plat::DebugLogText("界面 DPI 发生变化\n");
      return true;
    }
    case ui::kWmTrayIcon:
      OnTrayIcon(lParam);
      return true;
    case ui::kWmMenuClick: {
      const auto* command = reinterpret_cast<const ui::MenuCommand*>(lParam);
      // lParam points to the clicked item's command; a null pointer is ignored.
      if (command != nullptr) OnMenuCommand(command->name);
      return true;
    }
    case ui::kWmTimer:
      OnTimer(static_cast<uint32_t>(wParam));
      return true;
    case ui::kWmCopyData:
      if (IMainWindowPart* audio = Part(MainPart::kAudioLighting)) {
        audio->OnMessage(*this, message, wParam, lParam, result);
      }
      return true;
    case ui::kWmDisplayChange:
      plat::DebugLogText("显示器分辨率发生变化\n");
      ApplyDpi();
      return true;
    default:
      return false;
  }
}

// ----------------------------------------------------------------------------------------------
// Shut-down

void CMainWnd::Shutdown() {
  // Both kWmDestroy and any other caller reach this, and only the first call does anything.
  if (shutDown_) return;
  shutDown_ = true;
  ShowWindow(false);
  hook_->RemoveHooks();
  for (auto& entry : workers_) {
    // All stop events are set before any wait, so the workers wind down together instead of one
    // after another.
    if (plat::Event* stop = entry.worker.StopEvent()) stop->Set();
  }
  for (int i = 0; i < kWorkerSlots; ++i) {
    // Each worker gets up to 1000 ms; a worker that times out is logged and left.
    switch (workers_[i].worker.Stop(1000)) {
      case plat::Worker::StopResult::kEnded:
        plat::DebugLogText("所有对象处于激发状态\n");
        break;
      case plat::Worker::StopResult::kTimedOut:
        plat::DebugLogText("所有对象处于非激发状态，超时\n");
        break;
      case plat::Worker::StopResult::kNotRunning:
        break;
    }
  }
  // Every device's I/O worker: the exchange in progress is woken, queued commands end as gone.
  for (auto* device : AllDevices()) device->StopIo();
  // Profile files still queued reach the disk before the program goes.
  plat::JsonWriteQueue::Shared().Stop();
  // Parts shut down after device I/O and the write queue have stopped.
  for (auto& part : parts_) {
    if (part) part->OnShutdown(*this);
  }
  tray_.DeleteTrayIcon();
}

}  // namespace app
