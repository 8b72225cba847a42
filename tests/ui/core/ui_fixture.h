// Shared test helpers: a headless backend, a temp resource folder and a window built from XML
// text that records every notification it receives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace ui_test {

// One notification as recorded by TestWindow::Notify.
struct Seen {
  std::string type;
  std::string sender;
  ui::WParam wParam = 0;
  ui::LParam lParam = 0;
};

// A window whose layout is given as text; custom classes come from `factory`.
class TestWindow : public ui::WindowImplBase {
 public:
  // The skin file name is resolved against the resource path the fixture sets.
  TestWindow(std::string skinFile) : skin_(std::move(skinFile)) {}
  std::string GetWindowClassName() const override { return className; }
  std::string GetSkinFile() override { return skin_; }
  ui::CControlUI* CreateControl(std::string_view className) override {
    // Without a factory every custom class name yields nullptr.
    return factory ? factory(className) : nullptr;
  }
  void Notify(ui::TNotifyUI& msg) override {
    // Recorded before the base class sees it, so the record is kept whatever the base does; a
    // notification without sender is stored with an empty name.
    seen.push_back({msg.sType, msg.pSender ? msg.pSender->GetName() : "", msg.wParam, msg.lParam});
    WindowImplBase::Notify(msg);
  }
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override {
    // The hook may claim a message by setting handled; its result is then returned and the base
    // class never sees the message.
    if (onMessage) {
      bool handled = false;
      ui::LResult result = onMessage(message, wParam, lParam, &handled);
      if (handled) return result;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam);
  }
  ui::CControlUI* Find(std::string_view name) { return m_pm.FindControl(name); }
  template <typename T>
  T* FindAs(std::string_view name) {
    // Yields nullptr when no control has the name or the control is of another type.
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }
  // Types of the notifications seen, optionally only from one sender, in order.
  std::vector<std::string> Types(std::string_view sender = {}) const {
    std::vector<std::string> out;
    for (const Seen& s : seen) {
      // An empty sender means any sender, so a control with an empty name cannot be picked out
      // alone.
      if (sender.empty() || s.sender == sender) out.push_back(s.type);
    }
    return out;
  }
  int Count(std::string_view type, std::string_view sender = {}) const {
    int n = 0;
    for (const Seen& s : seen) {
      if (s.type == type && (sender.empty() || s.sender == sender)) ++n;
    }
    return n;
  }

  std::string className = "TestWnd";
  std::function<ui::CControlUI*(std::string_view)> factory;
  std::function<ui::LResult(uint32_t, ui::WParam, ui::LParam, bool*)> onMessage;
  std::vector<Seen> seen;

 private:
  std::string skin_;
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so tests and concurrent test
    // processes each get their own folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("pelka_ui_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever is already under that name before creating it afresh.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ui::CPaintManagerUI::SetResourcePath(dir_.string());
    // Drops cached resources so nothing loaded for an earlier test is reused.
    ui::CResourceManager::GetInstance()->Release();
  }
  void TearDown() override {
    ui::CResourceManager::GetInstance()->Release();
    std::filesystem::remove_all(dir_);
  }

  void WriteFile(const std::string& name, const std::string& text) {
    std::filesystem::path path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    FILE* f = fopen(path.c_str(), "wb");
    // In a void function ASSERT only returns from WriteFile; the calling test goes on.
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }

  // Creates a visible window from layout text and runs what it posted ("windowinit").
  std::unique_ptr<TestWindow> MakeWindow(const std::string& xml,
                                         const std::string& name = "window.xml") {
    WriteFile(name, xml);
    auto window = std::make_unique<TestWindow>(name);
    window->Create(ui::kNullWindow, "test", ui::kWsVisible, 0, 0, 0, 400, 300);
    // Delivers what Create posted, such as "windowinit", before the test looks at seen.
    backend_.RunPending();
    return window;
  }

  ui::headless::HeadlessBackend backend_;
  std::filesystem::path dir_;
};

}  // namespace ui_test
