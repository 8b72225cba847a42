// The selector tab: icon sets, configuration, and its timers driving a device on the headless
// backend's clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "devices/device_object.h"
#include "shell/device_option.h"
#include "shell/shell_messages.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

using shell::CDeviceOptionUI;

// A device that counts what the tab asks of it. The wireless question is answered on the
// device's I/O worker, as a real device's is.
class FakeDevice : public devices::CTarvolenUSBDevice {
 public:
  // Stops the device's I/O worker here, in the derived destructor, so the worker cannot call
  // CheckWirelessLink while this object's counters are being torn down.
  ~FakeDevice() override { StopIo(); }
  void OnConnected() override { ++connects; }
  void ReadPowerStatus() override { ++powerReads; }
  // Runs on the device's I/O worker rather than the test's thread, which is why `questions` and
  // `wirelessAnswers` are atomics. It answers 1 (the wireless device replied) or 0 (no reply),
  // depending on `wirelessAnswers`.
  int32_t CheckWirelessLink(device::DeviceChannel&) override {
    ++questions;
    return wirelessAnswers ? 1 : 0;
  }
  void StreamLightFrame() override { ++frames; }
  int connects = 0;
  int powerReads = 0;
  int frames = 0;
  std::atomic<int> questions{0};
  std::atomic<bool> wirelessAnswers{true};
};

class TabWindow : public ui::WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "MainWnd"; }
  std::string GetSkinFile() override { return "tab_test.xml"; }
  // Records the lParam of every selector-tab message so the tests can check the link states the
  // tab reports: 0 when the wireless device stopped answering, 1 when it answers again. Every
  // other message goes to the base window.
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override {
    if (message == shell::kMsgSelectorTab) {
      linkReports.push_back(static_cast<int>(lParam));
      return 0;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam);
  }
  std::vector<int> linkReports;
};

class DeviceOptionTest : public ::testing::Test {
 protected:
  // Writes a one-row skin into the temporary folder and points the resource path at it before
  // creating the window. RunPending lets the window build its controls, so "row" can be found. The
  // tab then goes into that row and is bound to a kind-1 device with four LEDs, which every
  // fixture test starts from.
  void SetUp() override {
    std::ofstream(skin / "tab_test.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,200"><VerticalLayout name="root"><HorizontalLayout name="row"/></VerticalLayout></Window>)";
    ui::CPaintManagerUI::SetResourcePath(skin.path());
    ASSERT_NE(window.Create(ui::kNullWindow, "t", ui::kWsVisible, 0, 0, 0, 400, 200),
              ui::kNullWindow);
    backend.RunPending();
    tab = MakeTab(true);
    auto* row = dynamic_cast<ui::CContainerUI*>(window.PaintManager().FindControl("row"));
    ASSERT_NE(row, nullptr);
    row->Add(tab);
    device.SetKindIndex(1);
    device.SetLedCount(4);
    tab->SetDevice(&device);
  }
  void TearDown() override { window.DestroyWindow(); }

  // With `withControls` false the tab gets no "device_select" button, which is the case
  // TabWithoutItsButtonAnswersEmpty checks.
  static CDeviceOptionUI* MakeTab(bool withControls) {
    auto* made = new CDeviceOptionUI();
    if (withControls) {
      auto* select = new ui::COptionUI();
      select->SetName("device_select");
      made->Add(select);
      auto* synchro = new ui::COptionUI();
      synchro->SetName("synchro_device_select");
      made->Add(synchro);
      auto* name = new ui::CLabelUI();
      name->SetName("device_select_name");
      made->Add(name);
    }
    return made;
  }
  ui::COptionUI* Select() {
    return dynamic_cast<ui::COptionUI*>(tab->FindSubControl("device_select"));
  }
  // Moves the clock on step by step; after each step the device's worker answers what the tab
  // asked (bounded wait on the answers having arrived).
  void Advance(uint64_t ms, uint64_t step = 5) {
    // Runs ceil(ms / step) clock steps. For example, Advance(510) takes 102 steps of 5 ms, and
    // Advance(5000, 50) takes 100 steps of 50 ms.
    for (uint64_t done = 0; done < ms; done += step) {
      backend.AdvanceClock(step);
      // Waits at most 10000 rounds of about 1 ms for the worker's answers, so a step gives up
      // after roughly ten seconds. An ASSERT failure in this void helper returns only from
      // Advance; the calling test carries on.
      for (int i = 0; i < 10000 && device.IoOutstanding() > 0; ++i) {
        backend.RunPending();
        if (device.IoOutstanding() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_EQ(device.IoOutstanding(), 0);
    }
  }

  ui::headless::HeadlessBackend backend;
  testing_support::TempFolder skin;
  TabWindow window;
  FakeDevice device;
  CDeviceOptionUI* tab = nullptr;
};

// Each case maps a type and sub key to a file stem. Types 4 and 7 share the headset stem, and
// types 0, 6 and 9 all fall back to "unknow_device". Type 3 with sub key 2 has no set, so
// IconSetFor returns false for it.
TEST(DeviceIconTest, SetsByTypeAndSubKey) {
  struct Case {
    int type, subKey;
    const char* stem;
  };
  const Case cases[] = {{1, 5, "kb_device"},      {2, 0, "ms_device"},     {3, 0, "hard_mp_device"},
                        {3, 1, "soft_mp_device"}, {4, 0, "hd_device"},     {7, 2, "hd_device"},
                        {5, 0, "hub_device"},     {0, 0, "unknow_device"}, {6, 0, "unknow_device"},
                        {9, 0, "unknow_device"}};
  for (const Case& c : cases) {
    shell::DeviceIconSet set;
    ASSERT_TRUE(shell::IconSetFor(c.type, c.subKey, &set)) << c.type;
    const std::string base = std::string("common/device_ico/") + c.stem;
    EXPECT_EQ(set.normal, base + "_normal.png");
    EXPECT_EQ(set.synchroSelected, base + "_synchro_selected.png");
    EXPECT_EQ(set.tooltip, std::string(c.stem) + "_name_text");
  }
  shell::DeviceIconSet untouched;
  EXPECT_FALSE(shell::IconSetFor(3, 2, &untouched));
}

// SetDeviceType(3, 2) finds no icon set, so the new tab's "unknow" images remain. Only (3, 1)
// switches to the soft mousepad images, whose disabled image is the same file as the normal one.
TEST_F(DeviceOptionTest, ConfigurationSetsIconsBindingAndLinks) {
  tab->ShowSynchroOption(false);
  tab->SetGroup("tab_header_device");
  tab->BindPage("device_switch", 3);
  tab->SetPowerSlot("device_power_switch", -1);
  tab->SetDeviceType(3, 2);  // changes nothing: the "unknow" icons of a new tab stay
  EXPECT_EQ(Select()->GetNormalImage(), "common/device_ico/unknow_device_normal.png");
  EXPECT_EQ(tab->Icons().normal, "common/device_ico/unknow_device_normal.png");
  tab->SetDeviceType(3, 1);
  tab->SetVisible(false);
  tab->SetKindName("MousePad");

  EXPECT_FALSE(tab->FindSubControl("synchro_device_select")->IsOwnVisible());
  EXPECT_EQ(Select()->GetGroup(), "tab_header_device");
  EXPECT_EQ(tab->GetPageIndex(), 3);
  EXPECT_EQ(tab->GetPageLayout(), "device_switch");
  EXPECT_EQ(tab->GetPowerLayout(), "device_power_switch");
  EXPECT_EQ(tab->GetPowerIndex(), -1);
  EXPECT_EQ(Select()->GetNormalImage(), "common/device_ico/soft_mp_device_normal.png");
  EXPECT_EQ(Select()->GetDisabledImage(), "common/device_ico/soft_mp_device_normal.png");
  EXPECT_EQ(Select()->GetSelectedImage(), "common/device_ico/soft_mp_device_selected.png");
  EXPECT_FALSE(tab->IsShown());
  EXPECT_EQ(tab->FindSubControl("device_select_name")->GetText(), "MousePad");
  EXPECT_EQ(device.GetSelectorTab(), tab);
  EXPECT_EQ(tab->GetDevice(), &device);

  // The synchronisation mark switches the button to the synchro images.
  tab->SelectSynchro(true);
  EXPECT_TRUE(tab->IsSynchroSelected());
  EXPECT_EQ(Select()->GetNormalImage(), "common/device_ico/soft_mp_device_synchro_normal.png");
  tab->SelectSynchro(false);
  EXPECT_EQ(Select()->GetNormalImage(), "common/device_ico/soft_mp_device_normal.png");
}

// The bare tab has no button, so it reports page -1 and an empty layout even after BindPage, while
// the power slot index 4 is still kept. The unique_ptr owns it because it is never added to a
// container.
TEST_F(DeviceOptionTest, TabWithoutItsButtonAnswersEmpty) {
  std::unique_ptr<CDeviceOptionUI> bare(MakeTab(false));
  bare->BindPage("device_switch", 2);
  bare->SetDeviceType(1, 0);
  bare->SetPowerSlot("device_power_switch", 4);
  EXPECT_EQ(bare->GetPageIndex(), -1);
  EXPECT_EQ(bare->GetPageLayout(), "");
  EXPECT_FALSE(bare->IsButtonSelected());
  EXPECT_EQ(bare->GetPowerIndex(), 4);
}

// The connection runs once, between 495 and 505 ms after StartConnectTimer. A power read and a
// frame follow within the next 60 ms, and one more power read comes within the following five
// seconds. A cable link sends no link reports.
TEST_F(DeviceOptionTest, ConnectRunsOnceThenTicksFramesAndPower) {
  device.CommandChannel().SetOpen(true);
  device.CommandChannel().SetLinkMode(device::kLinkCable);
  device.SetPowerDisplay(1);
  tab->StartConnectTimer();
  Advance(495);
  EXPECT_EQ(device.connects, 0);
  Advance(10);
  EXPECT_EQ(device.connects, 1);
  Advance(60);
  EXPECT_EQ(device.powerReads, 1);
  EXPECT_GE(device.frames, 1);
  Advance(5000, 50);
  EXPECT_EQ(device.powerReads, 2);
  EXPECT_EQ(device.connects, 1);
  EXPECT_TRUE(window.linkReports.empty());
}

// The first frame goes out at connection. A changed LED is sent within 10 ms. An unchanged frame
// is resent about a second later, which is why 1100 ms gives the third frame.
TEST_F(DeviceOptionTest, UnchangedFramesAreNotResentAndChangesAre) {
  device.CommandChannel().SetOpen(true);
  device.CommandChannel().SetLinkMode(device::kLinkCable);
  tab->StartConnectTimer();
  Advance(600);
  EXPECT_EQ(device.frames, 1);
  device.SetLedEntry(2, 0x00FF00, 255);
  Advance(10);
  EXPECT_EQ(device.frames, 2);
  // A second later the same frame goes out once more.
  Advance(1100);
  EXPECT_EQ(device.frames, 3);
  // Closing the channel ends the tick.
  device.CommandChannel().SetOpen(false);
  // Three seconds after the channel closed, a changed LED still produces no frame, so the tick has
  // stopped rather than slowed.
  Advance(3000, 50);
  device.SetLedEntry(1, 0x0000FF, 255);
  Advance(500, 50);
  EXPECT_EQ(device.frames, 3);
}

TEST_F(DeviceOptionTest, PictureChangesBeyondTheLedStateArePaintedAtTheNextTick) {
  device.CommandChannel().SetOpen(true);
  device.CommandChannel().SetLinkMode(device::kLinkCable);
  tab->StartConnectTimer();
  Advance(600);
  ASSERT_EQ(device.frames, 1);
  // Same LEDs, another function page: painted within one tick, not a second later.
  device.SetFunctionPage(2);
  Advance(10);
  EXPECT_EQ(device.frames, 2);
  // Idle (slow tick) and then a change: still the next tick.
  Advance(1500, 50);
  const int before = device.frames;
  device.SetFunctionPage(1);
  Advance(60, 5);
  EXPECT_EQ(device.frames, before + 1);
}

TEST_F(DeviceOptionTest, FrameTickRestsWhileHiddenAndStillAndResumesWhenShown) {
  device.CommandChannel().SetOpen(true);
  device.CommandChannel().SetLinkMode(device::kLinkCable);
  // Host lighting off: the device takes no frames from us.
  device.SetHostLighting(0);
  tab->StartConnectTimer();
  Advance(600);
  device.SetPageShown(false);
  Advance(1200, 50);
  EXPECT_TRUE(tab->FrameTickResting());
  // Nothing is painted or sent while it rests, whatever the LEDs do.
  const int rested = device.frames;
  device.SetLedEntry(0, 0xFF0000, 255);
  Advance(3000, 50);
  EXPECT_EQ(device.frames, rested);
  // Shown again: the changed frame goes out at the next tick.
  device.SetPageShown(true);
  tab->ResumeFrameTick();
  Advance(10);
  EXPECT_FALSE(tab->FrameTickResting());
  EXPECT_EQ(device.frames, rested + 1);
}

// On a receiver link with no wireless answer, the connection sequence never runs. The tab hides
// itself and reports state 0 a single time, then keeps asking until the device answers, which
// connects it and reports 1.
TEST_F(DeviceOptionTest, ReceiverWithoutAnswerStaysHiddenAndRetries) {
  device.CommandChannel().SetOpen(true);
  device.CommandChannel().SetLinkMode(device::kLinkReceiver);
  device.wirelessAnswers = false;
  tab->SetVisible(true);
  tab->StartConnectTimer();
  Advance(510);
  EXPECT_EQ(device.connects, 0);
  EXPECT_FALSE(tab->IsShown());
  EXPECT_EQ(window.linkReports, (std::vector<int>{0}));
  Advance(3000, 50);
  EXPECT_EQ(device.connects, 0);
  EXPECT_EQ(window.linkReports, (std::vector<int>{0}));  // hidden already: not reported again

  device.wirelessAnswers = true;
  Advance(3000, 50);
  EXPECT_EQ(device.connects, 1);
  EXPECT_EQ(window.linkReports, (std::vector<int>{0, 1}));
}

TEST_F(DeviceOptionTest, LinkPollReportsTheWirelessDeviceComingAndGoing) {
  device.CommandChannel().SetOpen(true);
  device.CommandChannel().SetLinkMode(device::kLinkReceiver);
  tab->SetVisible(true);
  tab->StartConnectTimer();
  // 10 ms steps here, so the connection has happened by 510 ms before the link poll is exercised.
  Advance(510, 10);
  ASSERT_EQ(device.connects, 1);
  window.linkReports.clear();
  device.wirelessAnswers = false;
  Advance(2100, 50);  // first poll 2000 ms after the connection
  EXPECT_EQ(window.linkReports, (std::vector<int>{0}));
  tab->SetVisible(false);  // as the main window does for state 0
  device.wirelessAnswers = true;
  Advance(3100, 50);
  // Losing and regaining the device is reported as 0 then 1 through the poll alone: OnConnected is
  // not called again.
  EXPECT_EQ(window.linkReports, (std::vector<int>{0, 1}));
  EXPECT_EQ(device.connects, 1);  // no new connection sequence
  // At least three questions are counted: the one at connection plus the polls that saw the device
  // leave and return.
  EXPECT_GE(device.questions.load(), 3);
}

}  // namespace
