// pelka-ui-gallery: shows the gallery layout (every control of the toolkit) in a Qt window.
//   pelka-ui-gallery [--dpi 96|120|144|192] [--automation SOCKET] [--screenshot FILE.png]
// With --screenshot the window is rendered to the file and the program ends; with --automation
// the window can be driven through the automation channel (its class is "MainWnd").
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plat/paths.h"
#include "ui/automation/automation_channel.h"
#include "ui/qt/qt_backend.h"
#include "ui/ui.h"

namespace {

class GalleryWindow : public ui::WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "MainWnd"; }
  std::string GetSkinFile() override { return "gallery.xml"; }
  // Copies the brightness slider's value into the label on each valuechanged, then passes every
  // message on to the base class.
  void Notify(ui::TNotifyUI& msg) override {
    if (msg.sType == "valuechanged" && msg.pSender && msg.pSender->GetName() == "slider_brightness") {
      auto* slider = static_cast<ui::CSliderUI*>(msg.pSender);
      if (ui::CControlUI* label = m_pm.FindControl("brightness_value")) {
        label->SetText(std::to_string(slider->GetValue()) + " %");
      }
    }
    WindowImplBase::Notify(msg);
  }
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override {
    // Destroying the main window ends the message loop, so main returns.
    if (message == ui::kWmDestroy) ui::PostQuitMessage(0);
    return WindowImplBase::HandleMessage(message, wParam, lParam);
  }
};

std::string Option(int argc, char** argv, const std::string& name) {
  // Only argv[1..argc−2] can be names, since each needs a following value. The first match wins,
  // and an absent option gives an empty string.
  for (int i = 1; i + 1 < argc; ++i) {
    if (name == argv[i]) return argv[i + 1];
  }
  return {};
}

}  // namespace

// The backend and the resource paths are set before the window exists.
int main(int argc, char** argv) {
  ui::qt::EnsureApplication();
  ui::qt::QtBackend backend;
  ui::SetBackend(&backend);
  ui::CPaintManagerUI::SetInstance(plat::ProgramFolder());
  ui::CPaintManagerUI::SetResourcePath(plat::ProgramSubfolder("skin") + "gallery/");

  GalleryWindow window;
  if (window.Create(ui::kNullWindow, "Gallery", 0, 0, 100, 100, 0, 0) == ui::kNullWindow) {
    std::fprintf(stderr, "gallery: the layout could not be built from %s\n", ui::CPaintManagerUI::GetResourcePath().c_str());
    return 1;
  }
  // An absent or non-numeric --dpi gives 0 and keeps the window's DPI.
  const int dpi = std::atoi(Option(argc, argv, "--dpi").c_str());
  if (dpi > 0) {
    window.PaintManager().SetDPI(dpi);
    const ui::Size init = window.PaintManager().GetInitSize();
    // The initial size is in layout units, so it is scaled to pixels at the new DPI before
    // resizing.
    window.ResizeClient(window.PaintManager().GetDPIObj()->Scale(init.cx), window.PaintManager().GetDPIObj()->Scale(init.cy));
  }
  window.CenterWindow();
  window.ShowWindow(true);

  const std::string shot = Option(argc, argv, "--screenshot");
  if (!shot.empty()) {
    // Pending posted work runs and the layout is forced, so the image shows the laid-out tree
    // without waiting for a paint event.
    ui::PumpPendingMessages();
    window.PaintManager().UpdateLayout();
    const bool written = backend.RenderToPng(window.GetNativeId(), shot);
    // The window is destroyed and the backend cleared before exiting; the exit code reports
    // whether the PNG was written.
    window.DestroyWindow();
    ui::SetBackend(nullptr);
    return written ? 0 : 1;
  }

  std::unique_ptr<ui::automation::AutomationChannel> automation;
  const std::string socket = ui::automation::AutomationSocketFromArgs(argc, argv);
  if (!socket.empty()) {
    std::string error;
    automation = ui::automation::StartAutomationChannel(socket, &error);
    if (!automation) {
      std::fprintf(stderr, "gallery: automation: %s\n", error.c_str());
      return 1;
    }
    // A quit request from the channel closes the window rather than ending the loop directly.
    automation->target().SetQuitHandler([&window] { window.Close(); });
  }
  const int code = ui::RunMessageLoop();
  // The channel is shut down before the backend is cleared.
  automation.reset();
  ui::SetBackend(nullptr);
  return code;
}
