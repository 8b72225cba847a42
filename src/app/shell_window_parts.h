// The main window's settings and auxiliary-window subsystems: the language (applied at start
// and switched from the settings window), the settings window itself ("setbtn", "setwnd_menu",
// message 3093), the skin frame ("skinbtn") with the main window as a skin receiver, and the
// about window ("about_menu").
#pragma once

#include <memory>
#include <vector>

#include "app/main_parts.h"
#include "shell/language.h"
#include "shell/skin_frame.h"
#include "update/update_entry.h"

namespace app {

// The update entries handed to the settings window: each device row takes the firmware version
// of a connected device of its kind; the application row the installed version; rows whose
// version is 0 are left out.
std::vector<update::UpdateEntry> PrepareUpdateEntries(
    const std::vector<devices::CTarvolenUSBDevice*>& devices);

class SettingsWindowPart : public IMainWindowPart,
                           public std::enable_shared_from_this<SettingsWindowPart> {
 public:
  void OnInit(CMainWnd& wnd) override;
  bool OnNotify(CMainWnd& wnd, ui::TNotifyUI& msg, devices::CTarvolenUSBDevice* device) override;
  bool OnMessage(CMainWnd& wnd, uint32_t message, ui::WParam wParam, ui::LParam lParam,
                 ui::LResult* result) override;
  bool OnMenuCommand(CMainWnd& wnd, const std::string& name) override;

  // Opens the settings window unless one is open; returns when it has been closed.
  void OpenSettings(CMainWnd& wnd, bool centred);
  bool IsSettingsOpen() const { return settingsOpen_; }
  int LanguageIndex() const { return switcher_ ? switcher_->Current() : -1; }

 private:
  // Opens it at the next loop turn (the caller, a click or a message, returns first).
  void OpenSettingsLater(CMainWnd& wnd, bool centred);

  std::unique_ptr<shell::LanguageSwitcher> switcher_;
  bool settingsOpen_ = false;
};

class AuxWindowsPart : public IMainWindowPart,
                       public shell::ISkinReceiver,
                       public std::enable_shared_from_this<AuxWindowsPart> {
 public:
  ~AuxWindowsPart() override;
  void OnInit(CMainWnd& wnd) override;
  void OnShutdown(CMainWnd& wnd) override;
  bool OnNotify(CMainWnd& wnd, ui::TNotifyUI& msg, devices::CTarvolenUSBDevice* device) override;
  bool OnMenuCommand(CMainWnd& wnd, const std::string& name) override;
  void Receive(const shell::SkinChangedParam& param) override;

  void OpenAbout(CMainWnd& wnd);

 private:
  CMainWnd* wnd_ = nullptr;
  bool aboutOpen_ = false;
};

}  // namespace app
