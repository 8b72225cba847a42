// The automation target over the toolkit: windows from the message loop's window list, controls
// by name through each window's paint manager, actions through ui::actions (the paths the
// mouse and keyboard take, so the same notifications arise). Works with any backend.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/automation/automation_target.h"

namespace ui {
class CWindowWnd;
class CControlUI;
}  // namespace ui

namespace ui::automation {

class CoreAutomationTarget : public AutomationTarget {
 public:
  // Delivers a key event to the input capture; false when capture is off.
  using KeyHandler = std::function<bool(int scancode, bool extended, bool down)>;

  // The window used when a request names none: the first top-level window of this class, or
  // the first top-level window when there is none of it.
  void SetMainWindowClass(std::string className) { mainClass_ = std::move(className); }
  // What "quit" does (the program's exit command). Default: ui::PostQuitMessage(0).
  void SetQuitHandler(std::function<void()> handler) { quit_ = std::move(handler); }
  void SetKeyHandler(KeyHandler handler) { key_ = std::move(handler); }

  Json::Value Windows() override;
  Outcome Get(const ControlRef& ref, Json::Value* state) override;
  Outcome Click(const ControlRef& ref) override;
  Outcome Select(const ControlRef& ref, int item) override;
  Outcome Check(const ControlRef& ref, bool selected) override;
  Outcome SetText(const ControlRef& ref, const std::string& text) override;
  Outcome Focus(const ControlRef& ref, bool focus) override;
  Outcome SetValue(const ControlRef& ref, int value) override;
  Outcome Key(int scancode, bool extended, bool down) override;
  Outcome Screenshot(const std::string& window, const std::string& path) override;
  void Quit() override;

  // The program's windows in creation order: top-level and owned ones (dialogs, message
  // boxes), without drop lists and menus.
  static std::vector<CWindowWnd*> ProgramWindows();
  // The window a request means (nullptr when none), and the control of a reference.
  CWindowWnd* FindWindow(const std::string& className) const;
  Outcome FindControl(const ControlRef& ref, CControlUI** control) const;

 private:
  std::string mainClass_ = "MainWnd";
  std::function<void()> quit_;
  KeyHandler key_;
};

// The control's state as "get" answers it.
Json::Value ControlState(CControlUI* control);

}  // namespace ui::automation
