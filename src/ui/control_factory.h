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

  // A new control of the class (names compare without case, with or without a trailing "UI"
  // and leading "C": "Button", "ButtonUI", "CButtonUI"); nullptr when unknown.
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
