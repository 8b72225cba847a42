// CControlFactory: class names of layouts → creator functions. The toolkit's own classes are
// registered at first use; programs add theirs with RegistControl.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace ui {

class CControlUI;

using CreateClass = std::function<CControlUI*()>;

class CControlFactory {
 public:
  static CControlFactory* GetInstance();

  // A new control of the class; nullptr when unknown. Names match exactly but for case: "UI" or
  // "C" added to a name make another class ("KeySetControl" and "KeySetControlUI" differ), so a
  // class known under several names is registered under each.
  CControlUI* CreateControl(std::string_view className) const;
  // Registers (or replaces) a creator. Window thread, usually at start-up.
  void RegistControl(std::string_view className, CreateClass creator);
  bool IsRegistered(std::string_view className) const;

 private:
  CControlFactory();
  static std::string Key(std::string_view className);
  std::map<std::string, CreateClass, std::less<>> creators_;
};

}  // namespace ui
