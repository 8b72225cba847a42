// The keyboard's page built from the program's own page layout in a headless window, its
// command channel opened on the simulated keyboard over vhid, and the user's data folder in a
// temp folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/factory_tables.h"
#include "data/macro_store.h"
#include "device/sim_bus_fixture.h"
#include "devices/device_controls.h"
#include "devices/devices_fixture.h"
#include "devices/keyboard_device.h"
#include "plat/json_file.h"
#include "plat/json_write_queue.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace kbtest {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program's keyboard page inside a window (the page carries the key information list the
// captions fill).
inline std::string KeyboardPageWindowXml() {
  std::string page =
      ReadText(std::string(PELKA_SOURCE_DIR) + "/resources/skin/XML/DeviceXml/keyboarddevice.xml");
  if (page.compare(0, 5, "<?xml") == 0) page.erase(0, page.find("?>") + 2);
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window size=\"1000,640\">\n" + page +
         "\n</Window>";
}

class PageWindow : public ui::WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "KeyboardTestWnd"; }
  std::string GetSkinFile() override { return "page.xml"; }
  ui::CControlUI* CreateControl(std::string_view className) override {
    return devices::CreateDeviceControl(className);
  }
  template <typename T>
  T* Find(std::string_view name) {
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }
  // Messages the keyboard sends to the main window: the power-status message's wParam.
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override {
    if (message == devices::kMsgPowerStatus) powerValues.push_back(static_cast<int>(wParam));
    return WindowImplBase::HandleMessage(message, wParam, lParam);
  }
  std::vector<int> powerValues;
};

class KeyboardTest : public devtest::SimBusTest {
 protected:
  void SetUp() override {
    devtest::SimBusTest::SetUp();
    ui::CPaintManagerUI::SetResourcePath(resources_.path());
    ui::CResourceManager::GetInstance()->LoadLanguageFromString(
        R"(<Language><Text key="keyboard_key_Esc" value="Esc"/>)"
        R"(<Text key="keyboard_key_A" value="A"/><Text key="keyboard_key_B" value="B"/>)"
        R"(<Text key="Repeat_Delay_Time" value="Delay "/></Language>)");
    std::ofstream(resources_.path() + "/page.xml", std::ios::binary) << KeyboardPageWindowXml();
  }
  void TearDown() override {
    window_.reset();
    ui::CResourceManager::GetInstance()->LoadLanguageFromString("<Language/>");
    devtest::SimBusTest::TearDown();
  }

  // Builds the page and configures it as the device manager does; `open` opens the command
  // channel on the simulated keyboard.
  devices::CTarvolenKeyboardDevice& Page(bool open = true) {
    window_ = std::make_unique<PageWindow>();
    window_->Create(ui::kNullWindow, "test", ui::kWsVisible, 0, 0, 0, 1000, 640);
    backend_.RunPending();
    window_->PaintManager().UpdateLayout();
    keyboard_ = window_->Find<devices::CTarvolenKeyboardDevice>("keyboard_device_page");
    EXPECT_NE(keyboard_, nullptr);
    keyboard_->SetLayoutPath("page.xml");
    keyboard_->SetKeyCount(data::kKeyboardKeyCount);
    keyboard_->SetLedCount(data::kKeyboardKeyCount);
    keyboard_->SetKindIndex(1);
    keyboard_->SetDeviceKindName("keyboard");
    device::DeviceSlot slot;
    slot.type = device::kTypeKeyboard;
    keyboard_->SetIdentity(slot);
    keyboard_->SetKindOrdinal(0);
    keyboard_->SetLightPrefix("vorna_light");
    keyboard_->InitPage();
    if (open) {
      EXPECT_TRUE(OpenChannel(keyboard_->CommandChannel(), devtest::KeyboardCommandPath(),
                              device::kLinkCable));
    }
    return *keyboard_;
  }

  // The page with its connection sequence run to the end.
  devices::CTarvolenKeyboardDevice& Connected() {
    devices::CTarvolenKeyboardDevice& keyboard = Page();
    keyboard.OnConnected();
    EXPECT_TRUE(Settle());
    EXPECT_GT(keyboard.KeySlotCount(), 0);
    return keyboard;
  }

  // Runs the window thread's side until every command and frame the page queued has completed
  // (its completion ran) and the profile files queued so far are on disk. False after 10 s.
  bool Settle() { return pagetest::SettleDeviceIo(backend_, keyboard_); }

  // Device memory of the simulated keyboard.
  sim::DeviceMemory Keyboard() { return Memory("keyboard"); }
  void EditKeyboard(const std::function<void(sim::DeviceMemory&)>& edit) {
    simulator_->WithFirmware("keyboard", [&](sim::Firmware& f) { edit(f.memory()); });
  }
  // The device slot holding a factory code in the simulator's key table, or -1.
  static int SlotOf(const sim::DeviceMemory& memory, data::Assignment code) {
    const int keys = memory.info[5];
    for (int k = 0; k < keys; ++k) {
      if (memory.keyTable[3 * k] == code.type && memory.keyTable[3 * k + 1] == code.p1 &&
          memory.keyTable[3 * k + 2] == code.p2) {
        return k;
      }
    }
    return -1;
  }
  static data::Assignment SlotCode(const sim::DeviceMemory& memory, int slot) {
    return {memory.keyTable[3 * slot], memory.keyTable[3 * slot + 1],
            memory.keyTable[3 * slot + 2]};
  }

  std::string UserFolder() const { return dataHome_.path() + "/PELKA RT-519XN Device/keyboard/"; }
  // The "Device"[0] object of the keyboard's profile file.
  Json::Value ProfileObject() {
    Json::Value document = plat::ReadJsonFile(keyboard_->Profile().GetProfileFilePath());
    const Json::Value& devicesArray = plat::JsonMember(document, "Device");
    return plat::JsonElement(devicesArray, 0);
  }
  // Macro library with `eventCounts.size()` macros of that many events each.
  void MakeMacros(const std::vector<int>& eventCounts) {
    if (eventCounts.empty()) return;
    std::filesystem::create_directories(UserFolder());
    data::MacroLibrary library(UserFolder());
    for (size_t i = 0; i < eventCounts.size(); ++i) {
      ASSERT_FALSE(library.AddMacro().empty());
      std::vector<data::MacroEvent> events;
      for (int e = 0; e < eventCounts[i]; ++e) {
        events.push_back({e % 2 == 0, 4 + static_cast<int>(i), 10, static_cast<uint32_t>(e + 1)});
      }
      ASSERT_TRUE(library.SaveMacro(static_cast<int>(i), events));
    }
  }

  ui::headless::HeadlessBackend backend_;
  testing_support::TempFolder resources_;
  testing_support::TempFolder dataHome_;
  testing_support::ScopedEnv dataEnv_{"XDG_DATA_HOME", dataHome_.path()};
  testing_support::ScopedEnv homeEnv_{"PELKA_HOME", std::string(PELKA_SOURCE_DIR) + "/resources"};
  std::unique_ptr<PageWindow> window_;
  devices::CTarvolenKeyboardDevice* keyboard_ = nullptr;
};

}  // namespace kbtest
