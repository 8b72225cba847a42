// The mouse's page built from the program's own page layout in a headless window, its command
// channel opened on a simulated mouse by cable ("ms") or through a simulated receiver ("rx")
// over vhid, and the user's data folder in a temp folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/data_paths.h"
#include "device/sim_bus_fixture.h"
#include "devices/mouse_device.h"
#include "keyboard_fixture.h"

namespace mstest {

inline std::string MousePageWindowXml() {
  std::string page = kbtest::ReadText(std::string(PELKA_SOURCE_DIR) +
                                      "/resources/skin/XML/DeviceXml/mousedevice.xml");
  if (page.compare(0, 5, "<?xml") == 0) page.erase(0, page.find("?>") + 2);
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Window size=\"1000,640\">\n" + page +
         "\n</Window>";
}

enum class Link { kCable, kReceiver };

// The simulator holds a mouse and a mouse receiver only (the base's device set is not used).
class MouseTest : public devtest::SimBusTest {
 protected:
  void SetUp() override {
    simulator_ = std::make_unique<sim::Simulator>(bus_.folder(), 11);
    simulator_->AddDevice({sim::DeviceKind::kMouse, devtest::kMouseVid, devtest::kMousePid, "ms"});
    simulator_->AddDevice(
        {sim::DeviceKind::kMouseReceiver, devtest::kReceiverVid, devtest::kReceiverPid, "rx"});
    std::string error;
    ASSERT_TRUE(simulator_->Start(&error)) << error;
    ASSERT_EQ(simulator_->PlugAll(), "");
    ui::CPaintManagerUI::SetResourcePath(resources_.path());
    std::ofstream(resources_.path() + "/page.xml", std::ios::binary) << MousePageWindowXml();
  }
  void TearDown() override {
    window_.reset();
    simulator_->Stop();
  }

  static std::string Name(Link link) { return link == Link::kCable ? "ms" : "rx"; }

  // Builds the page as the device manager does and opens its channel on the given link.
  devices::CTarvolenMouseDevice& Page(Link link = Link::kCable) {
    link_ = link;
    window_ = std::make_unique<kbtest::PageWindow>();
    window_->Create(ui::kNullWindow, "test", ui::kWsVisible, 0, 0, 0, 1000, 640);
    backend_.RunPending();
    window_->PaintManager().UpdateLayout();
    mouse_ = window_->Find<devices::CTarvolenMouseDevice>("mouse_device_seting_layout");
    EXPECT_NE(mouse_, nullptr);
    mouse_->SetLayoutPath("page.xml");
    mouse_->SetKeyCount(11);
    mouse_->SetLedCount(15);
    mouse_->SetKindIndex(0);
    mouse_->SetDeviceKindName("mouse");
    device::DeviceSlot slot;
    slot.type = link == Link::kCable ? device::kTypeMouse : device::kTypeMouseReceiver;
    mouse_->SetIdentity(slot);
    mouse_->SetKindOrdinal(1);
    mouse_->SetLightPrefix("vorna_light");
    mouse_->SetScreenSize(1920, 1080);
    mouse_->InitPage();
    const bool cable = link == Link::kCable;
    const std::string path =
        cable ? devtest::VhidPath("ms", devtest::kMouseVid, devtest::kMousePid, 1, 4)
              : devtest::VhidPath("rx", devtest::kReceiverVid, devtest::kReceiverPid, 1, 4);
    EXPECT_TRUE(OpenChannel(mouse_->CommandChannel(), path,
                            cable ? device::kLinkCable : device::kLinkReceiver));
    return *mouse_;
  }
  devices::CTarvolenMouseDevice& Connected(Link link = Link::kCable) {
    devices::CTarvolenMouseDevice& mouse = Page(link);
    mouse.OnConnected();
    EXPECT_TRUE(Settle());
    EXPECT_EQ(mouse.KeySlotCount(), 11);
    return mouse;
  }

  // Runs the window thread until the page's commands have completed and its profile files are
  // on disk.
  bool Settle() { return pagetest::SettleDeviceIo(backend_, mouse_); }

  // The simulated mouse's memory once the page's commands have gone out.
  sim::DeviceMemory Memory() {
    EXPECT_TRUE(Settle());
    sim::DeviceMemory copy;
    simulator_->WithFirmware(Name(link_), [&](sim::Firmware& f) { copy = f.memory(); });
    return copy;
  }
  void ClearCommands() {
    simulator_->WithFirmware(Name(link_), [](sim::Firmware& f) { f.memory().commands.clear(); });
  }
  std::vector<uint8_t> Commands() {
    const sim::DeviceMemory memory = Memory();
    return {memory.commands.begin(), memory.commands.end()};
  }
  // The 66 bytes of profile 0's record in the simulated mouse.
  std::vector<uint8_t> Record() {
    const sim::DeviceMemory memory = Memory();
    return {memory.settings.begin(), memory.settings.begin() + 66};
  }

  template <typename T>
  T* Control(const std::string& name) {
    return window_->Find<T>(name);
  }
  // A notification as the user's action would raise it on a page control.
  void Send(ui::CControlUI* control, ui::NotifyType type) {
    ASSERT_NE(control, nullptr);
    ui::TNotifyUI msg;
    msg.sType = ui::NotifyTypeName(type);
    msg.pSender = control;
    mouse_->Notify(msg);
  }

  std::string UserFolder() const { return dataHome_.path() + "/PELKA RT-519XN Device/mouse/"; }
  void MakeMacros(const std::vector<int>& eventCounts) {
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
  std::unique_ptr<kbtest::PageWindow> window_;
  devices::CTarvolenMouseDevice* mouse_ = nullptr;
  Link link_ = Link::kCable;
};

}  // namespace mstest
