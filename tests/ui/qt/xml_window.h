// A toolkit window built from a layout file for the Qt backend tests; it records every
// notification it receives as "type:sender".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace uitest {

class XmlWindow : public ui::WindowImplBase {
 public:
  XmlWindow(std::string className, std::string skinFile)
      : className_(std::move(className)), skinFile_(std::move(skinFile)) {}

  std::string GetWindowClassName() const override { return className_; }
  std::string GetSkinFile() override { return skinFile_; }
  void Notify(ui::TNotifyUI& msg) override {
    log.push_back(msg.sType + ":" + (msg.pSender ? msg.pSender->GetName() : std::string()));
    if (onNotify) onNotify(msg);
    WindowImplBase::Notify(msg);
  }
  // Notifications of one type from one sender so far.
  int Count(const std::string& type, const std::string& sender) const {
    int n = 0;
    for (const std::string& entry : log) n += entry == type + ":" + sender;
    return n;
  }
  ui::CControlUI* Find(const std::string& name) { return m_pm.FindControl(name); }

  std::vector<std::string> log;
  std::function<void(ui::TNotifyUI&)> onNotify;

 private:
  std::string className_;
  std::string skinFile_;
};

// Writes text to a file in the folder; returns the path.
std::string WriteFile(const std::string& folder, const std::string& name, const std::string& text);

}  // namespace uitest
