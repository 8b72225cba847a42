// Helpers for the device-object tests: a headless toolkit with a temp resource folder, a window
// built from layout text whose builder knows the device classes, and a recording renderer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <thread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/device_controls.h"
#include "devices/device_object.h"
#include "plat/json_write_queue.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace pagetest {

// Runs the window thread's side until every command and frame the device's page queued has
// completed (its completion ran) and the profile files queued so far are on disk. False after
// 10 s.
inline bool SettleDeviceIo(ui::headless::HeadlessBackend& backend, devices::CTarvolenUSBDevice* device) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    backend.RunPending();
    if (device == nullptr || (device->IoOutstanding() == 0 && device->Io().Idle())) {
      plat::JsonWriteQueue::Shared().Flush();
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// A window whose layout is given as text; the builder callback creates the device classes.
class PageWindow : public ui::WindowImplBase {
 public:
  explicit PageWindow(std::string skin) : skin_(std::move(skin)) {}
  std::string GetWindowClassName() const override { return "PageTestWnd"; }
  std::string GetSkinFile() override { return skin_; }
  ui::CControlUI* CreateControl(std::string_view className) override {
    return devices::CreateDeviceControl(className);
  }
  void Notify(ui::TNotifyUI& msg) override {
    seen.push_back(msg.sType + ":" + (msg.pSender ? msg.pSender->GetName() : ""));
    WindowImplBase::Notify(msg);
  }
  template <typename T>
  T* Find(std::string_view name) {
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }
  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(seen.begin(), seen.end(), entry));
  }

  std::vector<std::string> seen;  // "type:sender"

 private:
  std::string skin_;
};

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override { ui::CPaintManagerUI::SetResourcePath(folder_.path()); }

  void WriteFile(const std::string& name, const std::string& text) {
    std::filesystem::path path = std::filesystem::path(folder_.path()) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  std::unique_ptr<PageWindow> MakeWindow(const std::string& xml) {
    WriteFile("page.xml", xml);
    auto window = std::make_unique<PageWindow>("page.xml");
    window->Create(ui::kNullWindow, "test", ui::kWsVisible, 0, 0, 0, 800, 600);
    backend_.RunPending();
    window->PaintManager().UpdateLayout();
    return window;
  }

  void Mouse(PageWindow& window, ui::MouseInput::Kind kind, ui::Point pt) {
    ui::MouseInput input;
    input.kind = kind;
    input.button = kind == ui::MouseInput::Kind::kMove ? ui::MouseInput::Button::kNone
                                                       : ui::MouseInput::Button::kLeft;
    input.pt = pt;
    backend_.SendMouse(window.GetNativeId(), input);
    backend_.RunPending();
  }

  ui::headless::HeadlessBackend backend_;
  testing_support::TempFolder folder_;
};

// Records the drawing calls a control makes.
class RecordingRender : public ui::IRender {
 public:
  struct Image {
    std::string path;
    ui::ImageDraw draw;
  };
  void FillRect(const ui::Rect&, ui::Color) override {}
  void FillRoundRect(const ui::Rect&, int, int, ui::Color) override {}
  void DrawRoundRect(const ui::Rect&, int, int, int, ui::Color) override {}
  void DrawLine(ui::Point, ui::Point, int, ui::Color) override {}
  void DrawBorder(const ui::Rect&, int, ui::Color) override {}
  void FillPie(const ui::Rect&, int, int, ui::Color) override {}
  void DrawText(const ui::Rect&, std::string_view, int, ui::Color, uint32_t) override {}
  ui::Size MeasureText(std::string_view, int, uint32_t, int) override { return {}; }
  void DrawImage(const ui::IImage& image, const ui::ImageDraw& draw) override {
    images.push_back({image.Path(), draw});
  }
  void PushClip(const ui::Rect&) override {}
  void PopClip() override {}
  int Dpi() const override { return 96; }

  std::vector<Image> images;
};

}  // namespace pagetest
