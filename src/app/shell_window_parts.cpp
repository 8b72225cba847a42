/*
 * Implements the main window's settings-and-language part and its auxiliary-window part, plus the
 * helper that collects firmware versions for the settings window. SettingsWindowPart builds a
 * language switcher at init. Its hooks read and write the stored language value and, after a
 * switch, message the open listener windows and relayout the main window. A settings click, menu
 * command or message queues the settings window for a later loop turn through a weak reference.
 * AuxWindowsPart forwards skin broadcasts to the main window between init and shutdown, and opens
 * the skin frame and the modal about window. The settingsOpen_ and aboutOpen_ flags stop a second
 * modal copy from opening while one is shown.
 */
#include "app/shell_window_parts.h"

#include <array>
#include <cstring>

#include "app/main_wnd.h"
#include "app/startup.h"
#include "device/device_catalogue.h"
#include "devices/device_object.h"
#include "plat/paths.h"
#include "plat/settings.h"
#include "shell/about_wnd.h"
#include "shell/set_wnd.h"
#include "shell/shell_messages.h"
#include "ui/control.h"

namespace app {
namespace {

// Rows of the update entry table.
constexpr int kMouseRow = 0;
constexpr int kKeyboardRow = 1;
constexpr int kMousePadRow = 2;

// Tells the open windows that show texts that the language changed, then relayouts the main
// window.
void AfterLanguageSwitch(CMainWnd& wnd) {
  // Invalidate comes before the broadcast and NeedUpdate after it, so the relayout is requested
  // only once every listener has handled the message.
  wnd.PaintManager().Invalidate();
  // Each program window's class name is compared with every listener name; a match gets
  // kMsgLanguageChanged with wParam and lParam 0.
  for (ui::CWindowWnd* window : ui::ProgramWindows()) {
    for (const char* listener : shell::kLanguageListeners) {
      if (window->GetWindowClassName() == listener)
        ui::SendMessage(window->GetHWND(), shell::kMsgLanguageChanged, 0, 0);
    }
  }
  wnd.PaintManager().NeedUpdate();
}

}  // namespace

std::vector<update::UpdateEntry> PrepareUpdateEntries(
    const std::vector<devices::CTarvolenUSBDevice*>& devices) {
  // Versions start from the table's own values, so a row already holding a non-zero version is
  // never overwritten by a device below.
  std::array<update::UpdateEntry, update::kUpdateEntryCount> table = update::UpdateEntryTable();
  // Rows by device kind, whatever the order of the selector tabs: a headset has no row, and a
  // device arriving first cannot give its version to another kind's row.
  for (devices::CTarvolenUSBDevice* device : devices) {
    int row = -1;
    switch (device->GetIdentity().type) {
      case device::kTypeMouse:
      case device::kTypeMouseReceiver:
        row = kMouseRow;
        break;
      case device::kTypeKeyboard:
      case device::kTypeKeyboardReceiver:
        row = kKeyboardRow;
        break;
      case device::kTypeMousepad:
        row = kMousePadRow;
        break;
      default:
        break;
    }
    // The first device of a kind whose command channel is open fills the row. A device with a
    // closed channel is passed over, so a later device of the same kind can still supply the
    // version.
    if (row < 0 || table[row].version != 0 || !device->CommandChannel().IsOpen()) continue;
    table[row].version = device->FirmwareVersion();
  }
  // The application row takes the installed version whatever devices are connected.
  table[update::kApplicationEntry].version = update::ReadInstalledVersion();
  std::vector<update::UpdateEntry> entries;
  for (const update::UpdateEntry& entry : table) {
    // Rows still at 0 are dropped and table order is kept. With only a keyboard connected, the
    // result is the keyboard row plus the application row (if its installed version is non-zero).
    if (entry.version != 0) entries.push_back(entry);
  }
  return entries;
}

// ---------------------------------------------------------------------------------------------
// Settings window and language

void SettingsWindowPart::OnInit(CMainWnd& wnd) {
  shell::LanguageSwitcher::Hooks hooks;
  hooks.readStored = [] { return plat::Settings().ReadDword(shell::kLanguageValueName); };
  hooks.writeStored = [](uint32_t id) {
    plat::Settings().WriteDword(shell::kLanguageValueName, id);  // a failure is not reported
  };
  // The hook captures the main window by reference, so the switcher must not be used after that
  // window is gone.
  hooks.afterSwitch = [&wnd] { AfterLanguageSwitch(wnd); };
  switcher_ = std::make_unique<shell::LanguageSwitcher>(shell::LanguageConfigPath(), hooks);
  // The starting language is applied at init, before any settings window can exist.
  switcher_->Apply(switcher_->StartIndex());
}

bool SettingsWindowPart::OnNotify(CMainWnd& wnd, ui::TNotifyUI& msg,
                                  devices::CTarvolenUSBDevice* device) {
  (void)device;
  // Only a click from the control named "setbtn" is handled; every other notification returns
  // false, untouched.
  if (!msg.Is(ui::NotifyType::kClick) || msg.pSender == nullptr ||
      msg.pSender->GetName() != "setbtn") {
    return false;
  }
  // A button click opens the window uncentred; the menu and the kMsgOpenSettings message open it
  // centred.
  OpenSettingsLater(wnd, false);
  return true;
}

bool SettingsWindowPart::OnMessage(CMainWnd& wnd, uint32_t message, ui::WParam wParam,
                                   ui::LParam lParam, ui::LResult* result) {
  (void)lParam;
  if (message == shell::kMsgOpenSettings) {
    OpenSettingsLater(wnd, true);
  } else if (message == shell::kMsgLanguageChanged) {
    // wParam carries the language index; before OnInit has made a switcher, the message is
    // accepted but does nothing.
    if (switcher_) switcher_->Apply(static_cast<int>(wParam));
  } else {
    return false;
  }
  *result = 0;
  return true;
}

bool SettingsWindowPart::OnMenuCommand(CMainWnd& wnd, const std::string& name) {
  if (name != "setwnd_menu") return false;
  OpenSettingsLater(wnd, true);
  return true;
}

void SettingsWindowPart::OpenSettingsLater(CMainWnd& wnd, bool centred) {
  // weak_from_this is empty unless the part is owned by a shared_ptr; then the queued task never
  // opens anything.
  std::weak_ptr<SettingsWindowPart> self = weak_from_this();
  const ui::WindowHandle main = wnd.GetHWND();
  ui::PostTask([self, main, &wnd, centred] {
    std::shared_ptr<SettingsWindowPart> part = self.lock();
    // The task runs later, so it checks that the part still lives and the main window handle is
    // still valid before using the captured reference.
    if (part && ui::IsWindow(main)) part->OpenSettings(wnd, centred);
  });
}

void SettingsWindowPart::OpenSettings(CMainWnd& wnd, bool centred) {
  // ShowModal below does not return until the window closes, so a second request arriving
  // meanwhile is dropped here.
  if (settingsOpen_) return;
  shell::SetWndParams params;
  params.mainWindow = wnd.GetHWND();
  // With no switcher LanguageIndex() is -1, which becomes index 0.
  params.languageIndex = LanguageIndex() < 0 ? 0 : LanguageIndex();
  params.dpi = wnd.ChosenDpi();
  params.languageConfig = shell::LanguageConfigPath();
  params.program = plat::ExecutableFolder() + kProgramName;
  // Versions are gathered when the window opens, so devices connected later are not listed until
  // it is reopened.
  params.entries = PrepareUpdateEntries(wnd.AllDevices());
  auto window = std::make_unique<shell::CSetWnd>(params);
  if (window->Create(wnd.GetHWND(), plat::kAppKeyName, ui::kWsPopup, 0, 0, 0, shell::kSetWndWidth,
                     shell::kSetWndHeight) == ui::kNullWindow) {
    // On a failed Create the flag stays false and the unique_ptr destroys the window object.
    return;
  }
  settingsOpen_ = true;
  // The main window knows the settings window's handle only while it is shown modally; it is
  // cleared right after.
  wnd.SetSettingsWindow(window->GetHWND());
  window->Place(centred);
  window->ShowModal();
  wnd.SetSettingsWindow(ui::kNullWindow);
  settingsOpen_ = false;
}

// ---------------------------------------------------------------------------------------------
// Skin frame and about window

AuxWindowsPart::~AuxWindowsPart() {
  // Removal is repeated here in case the part is destroyed without OnShutdown having run.
  shell::SkinBroadcaster::Instance().RemoveReceiver(this);
}

void AuxWindowsPart::OnInit(CMainWnd& wnd) {
  wnd_ = &wnd;
  shell::SkinBroadcaster::Instance().AddReceiver(this);
}

void AuxWindowsPart::OnShutdown(CMainWnd& wnd) {
  (void)wnd;
  shell::SkinBroadcaster::Instance().RemoveReceiver(this);
  wnd_ = nullptr;
}

bool AuxWindowsPart::OnNotify(CMainWnd& wnd, ui::TNotifyUI& msg,
                              devices::CTarvolenUSBDevice* device) {
  (void)device;
  if (!msg.Is(ui::NotifyType::kClick) || msg.pSender == nullptr ||
      msg.pSender->GetName() != "skinbtn") {
    return false;
  }
  auto* frame = new shell::CSkinFrame(wnd, msg.pSender);
  // A frame that got a window frees itself later; one without a handle is freed here.
  if (frame->GetHWND() == ui::kNullWindow) delete frame;  // otherwise it deletes itself
  return true;
}

bool AuxWindowsPart::OnMenuCommand(CMainWnd& wnd, const std::string& name) {
  if (name != "about_menu") return false;
  std::weak_ptr<AuxWindowsPart> self = weak_from_this();
  const ui::WindowHandle main = wnd.GetHWND();
  ui::PostTask([self, main, &wnd] {
    std::shared_ptr<AuxWindowsPart> part = self.lock();
    if (part && ui::IsWindow(main)) part->OpenAbout(wnd);
  });
  return true;
}

void AuxWindowsPart::OpenAbout(CMainWnd& wnd) {
  if (aboutOpen_) return;
  // The about window lives on the stack: ShowModal blocks until it closes, and it is destroyed on
  // return.
  shell::CAboutWnd about(std::string("V") + kProgramVersion, wnd.ChosenDpi());
  if (about.Create(wnd.GetHWND(), plat::kAppKeyName, ui::kWsPopup, 0, 0, 0, shell::kAboutWidth,
                   shell::kAboutHeight) == ui::kNullWindow) {
    return;
  }
  aboutOpen_ = true;
  about.CenterWindow();
  about.ShowModal();
  aboutOpen_ = false;
}

void AuxWindowsPart::Receive(const shell::SkinChangedParam& param) {
  // After OnShutdown wnd_ is null, so a late skin broadcast is ignored.
  if (wnd_ != nullptr) wnd_->OnSkinChanged(param.colour, param.colourValue, param.picture);
}

}  // namespace app
