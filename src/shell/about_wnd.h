// CAboutWnd: the about window ("AboutWnd", "AboutWnd.xml"): the program's name and version.
#pragma once

#include <string>

#include "shell/aux_window.h"

namespace shell {

inline constexpr int kAboutWidth = 800;
inline constexpr int kAboutHeight = 572;

class CAboutWnd : public CAuxWindow {
 public:
  // `version` is shown after the translation of "software_rev_text" ("V1.0.0").
  CAboutWnd(std::string version, int dpi);

  std::string GetWindowClassName() const override { return "AboutWnd"; }
  std::string GetSkinFile() override { return "AboutWnd.xml"; }
  void InitWindow() override;
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override;

  // The version line as shown (tests).
  std::string VersionLine() const;

 protected:
  void OnLanguageChanged() override;

 private:
  void FillVersionLine();

  std::string version_;
};

}  // namespace shell
