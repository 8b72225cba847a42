// The device event listeners: the reactions table, and listener threads reading the simulated
// devices' event interfaces over vhid, handing their reactions to the window thread and
// stopping promptly while blocked in a read.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "data/profile_list.h"
#include "devices/event_listener.h"
#include "devices/mouse_device.h"
#include "devices/mousepad_device.h"
#include "keyboard_fixture.h"
#include "ui/control.h"

namespace {

using devices::EventAction;
using devices::EventReaction;

constexpr int kKeyboard = device::kTypeKeyboard;
constexpr int kKeyboardRx = device::kTypeKeyboardReceiver;
constexpr int kMouse = device::kTypeMouse;
constexpr int kMouseRx = device::kTypeMouseReceiver;
constexpr int kHeadset = device::kTypeHeadset;
constexpr int kMousepad = device::kTypeMousepad;

TEST(EventReactionTest, TableByDeviceTypeAndUsage) {
  const EventAction none{};
  const EventAction fast{EventReaction::kResync, 50};
  const EventAction slow{EventReaction::kResync, 500};
  const EventAction swap{EventReaction::kProfileSwitch, 0};
  const EventAction count{EventReaction::kCountOnly, 0};
  const EventAction light{EventReaction::kLightingTrigger, 0};
  struct Case {
    int type;
    uint16_t usage;
    EventAction expected;
  };
  const Case cases[] = {
      {kKeyboard, 0x401, fast},   {kKeyboard, 0x402, fast},   {kKeyboard, 0x403, swap},
      {kKeyboard, 0x404, count},  {kKeyboard, 0x1123, swap},  {kKeyboard, 0x400, none},
      {kKeyboard, 0, none},       {kKeyboardRx, 0x401, fast}, {kKeyboardRx, 0x402, fast},
      {kKeyboardRx, 0x404, swap}, {kMouse, 0x401, fast},      {kMouse, 0x402, swap},
      {kMouse, 0x403, light},     {kMouse, 0x404, swap},      {kMouse, 0x1002, swap},
      {kMouseRx, 0x403, swap},    {kMouseRx, 0x401, fast},    {kHeadset, 0x401, slow},
      {kHeadset, 0x402, none},    {kHeadset, 0x403, none},    {kHeadset, 0x404, count},
      {kHeadset, 0x1002, none},   {kMousepad, 0x401, slow},   {kMousepad, 0x404, count},
      {kMousepad, 0x402, none},   {0, 0x401, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " usage 0x" << std::hex << c.usage);
    EXPECT_EQ(devices::ReactionFor(c.type, c.usage), c.expected);
  }
  // Only 0x10nn and 0x11nn are profile switches; the rest of "u > 0x402" changes nothing.
  EXPECT_TRUE(devices::IsProfileSwitchUsage(0x1002));
  EXPECT_TRUE(devices::IsProfileSwitchUsage(0x1123));
  EXPECT_FALSE(devices::IsProfileSwitchUsage(0x403));
  EXPECT_FALSE(devices::IsProfileSwitchUsage(0x1203));
  EXPECT_EQ(devices::ListenerStopWaitMs(kKeyboardRx), 500u);
  EXPECT_EQ(devices::ListenerStopWaitMs(kHeadset), 1000u);
}

// Stands in for the selector tab: records the timers the listeners arm on it.
class TimerRecorder : public ui::CControlUI {
 public:
  void DoEvent(ui::TEventUI& event) override {
    if (event.Type != ui::UiEvent::kTimer) return;
    fired.push_back(static_cast<uint32_t>(event.wParam));
    GetManager()->KillTimer(this, static_cast<uint32_t>(event.wParam));
  }
  std::vector<uint32_t> fired;
};

class EventListenerTest : public kbtest::KeyboardTest {
 protected:
  static std::string EventPath(const std::string& name, uint16_t vid, uint16_t pid) {
    return devtest::VhidPath(name, vid, pid, 1, 3);
  }
  static std::string KeyboardEventPath() {
    return EventPath("keyboard", sim::kKeyboardVendorId, sim::kKeyboardProductId);
  }
  // Waits (bounded) until the listeners have read `count` reports, then runs what they posted.
  bool WaitReports(devices::CEventListeners& listeners, uint32_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (listeners.ReportsRead() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    backend_.RunPending();  // the reactions were posted before the count
    return true;
  }
  void TearDown() override {
    if (tab_.GetManager() != nullptr) {
      tab_.GetManager()->KillTimers(&tab_);
      tab_.SetManager(nullptr, nullptr, false);
    }
    kbtest::KeyboardTest::TearDown();
  }
  void AttachTab(devices::CTarvolenUSBDevice& device) {
    tab_.SetManager(&window_->PaintManager(), nullptr, false);
    device.SetSelectorTab(&tab_);
  }
  TimerRecorder tab_;
};

TEST_F(EventListenerTest, KeyboardResyncIsArmedAfter50msAndProfileSwitchIsApplied) {
  devices::CTarvolenKeyboardDevice& keyboard = Page();
  AttachTab(keyboard);
  devices::CEventListeners& listeners = keyboard.EventListeners();
  listeners.Open(KeyboardEventPath(), kKeyboard);
  ASSERT_TRUE(listeners.IsOpen(kKeyboard));
  ASSERT_TRUE(listeners.IsListening(kKeyboard));
  EXPECT_TRUE(keyboard.EventChannel().IsOpen());

  ASSERT_EQ(simulator_->SendEvent("keyboard", 0x401), "");
  ASSERT_TRUE(WaitReports(listeners, 1));
  backend_.AdvanceClock(49);
  EXPECT_TRUE(tab_.fired.empty());
  backend_.AdvanceClock(1);
  EXPECT_EQ(tab_.fired, std::vector<uint32_t>{devices::kSelectorResyncTimer});

  // On-board switch to profile 3 with the second nibble 2: the page takes it and the record of
  // the new profile is read again through the same timer.
  ASSERT_EQ(simulator_->SendEvent("keyboard", 0x1123), "");
  ASSERT_TRUE(WaitReports(listeners, 2));
  EXPECT_EQ(keyboard.ActiveProfile(), 3);
  EXPECT_EQ(keyboard.Mirror()[devices::settings_record::kDeviceValue], 2);
  backend_.AdvanceClock(50);
  EXPECT_EQ(tab_.fired.size(), 2u);

  // 0x404 on the cable is only counted; 0x1203 is ignored.
  ASSERT_EQ(simulator_->SendEvent("keyboard", 0x404), "");
  ASSERT_EQ(simulator_->SendEvent("keyboard", 0x1203), "");
  ASSERT_TRUE(WaitReports(listeners, 4));
  EXPECT_EQ(listeners.CountedOnly(), 1u);
  backend_.AdvanceClock(1000);
  EXPECT_EQ(tab_.fired.size(), 2u);
  EXPECT_EQ(keyboard.ActiveProfile(), 3);
}

TEST_F(EventListenerTest, ListenerBlockedInItsReadStopsAtOnce) {
  devices::CTarvolenKeyboardDevice& keyboard = Page();
  devices::CEventListeners& listeners = keyboard.EventListeners();
  listeners.Open(KeyboardEventPath(), kKeyboard);
  ASSERT_TRUE(listeners.IsListening(kKeyboard));
  // Let the thread reach its read (nothing is sent, so it blocks there).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!keyboard.EventChannel().CableInterface().ReadPending() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(keyboard.EventChannel().CableInterface().ReadPending());
  const auto start = std::chrono::steady_clock::now();
  auto closing = std::async(std::launch::async, [&] { listeners.Close(kKeyboard); });
  ASSERT_EQ(closing.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // Woken and joined well inside the 500 ms stop wait, not left to run out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_FALSE(listeners.IsListening(kKeyboard));
  EXPECT_FALSE(listeners.IsOpen(kKeyboard));
  EXPECT_FALSE(keyboard.EventChannel().IsOpen());

  // Opened again, the next listener is not cut short by the wake-up of the previous one.
  listeners.Open(KeyboardEventPath(), kKeyboard);
  ASSERT_EQ(simulator_->SendEvent("keyboard", 0x404), "");
  ASSERT_TRUE(WaitReports(listeners, 1));
  EXPECT_EQ(listeners.CountedOnly(), 1u);
}

TEST_F(EventListenerTest, BothKeyboardLinksListenAndOtherKindsAreIgnored) {
  devices::CTarvolenKeyboardDevice& keyboard = Page();
  devices::CEventListeners& listeners = keyboard.EventListeners();
  listeners.Open(KeyboardEventPath(), kKeyboardRx);  // the receiver side alone
  EXPECT_TRUE(listeners.IsListening(kKeyboardRx));
  EXPECT_FALSE(listeners.IsListening(kKeyboard));
  listeners.Open(KeyboardEventPath(), kKeyboard);
  EXPECT_EQ(listeners.ListeningCount(), 2);
  listeners.Open(KeyboardEventPath(), kMouse);  // another kind: nothing
  listeners.Close(kKeyboardRx);
  EXPECT_EQ(listeners.ListeningCount(), 1);
  EXPECT_TRUE(keyboard.EventChannel().IsOpen());
  listeners.StopAll();
  EXPECT_EQ(listeners.ListeningCount(), 0);
  EXPECT_FALSE(keyboard.EventChannel().IsOpen());
}

class RecordingMouse : public devices::CTarvolenMouseDevice {
 public:
  void ApplyProfileSwitch(uint32_t usage) override { switches.push_back(usage); }
  void TriggerReactiveLighting() override { ++triggers; }
  std::vector<uint32_t> switches;
  int triggers = 0;
};

TEST_F(EventListenerTest, MouseTriggerAndSwitchesReachTheDeviceOnTheWindowThread) {
  Page(false);  // the window whose loop runs the reactions
  RecordingMouse mouse;
  device::DeviceSlot slot;
  slot.type = kMouse;
  mouse.SetIdentity(slot);
  devices::CEventListeners& listeners = mouse.EventListeners();
  listeners.Open(EventPath("mouse", devtest::kMouseVid, devtest::kMousePid), kMouse);
  ASSERT_TRUE(listeners.IsOpen(kMouse));
  for (uint16_t usage : {0x403, 0x402, 0x1002}) {
    ASSERT_EQ(simulator_->SendEvent("mouse", usage), "");
  }
  ASSERT_TRUE(WaitReports(listeners, 3));
  EXPECT_EQ(mouse.triggers, 1);
  // 0x402 is handed over but is no profile switch; 0x1002 is.
  EXPECT_EQ(mouse.switches, std::vector<uint32_t>{0x1002});
  listeners.StopAll();
}

TEST_F(EventListenerTest, MousepadKeepsItsFirstEventInterface) {
  devices::CTarvolenMousePadDevice pad;
  device::DeviceSlot slot;
  slot.type = kMousepad;
  pad.SetIdentity(slot);
  devices::CEventListeners& listeners = pad.EventListeners();
  listeners.Open(KeyboardEventPath(), kMousepad);
  ASSERT_TRUE(listeners.IsOpen(kMousepad));
  listeners.Open(EventPath("mouse", devtest::kMouseVid, devtest::kMousePid), kMousepad);
  EXPECT_EQ(pad.EventChannel().CableInterface().Path(), KeyboardEventPath());
  // A path that cannot be opened still starts the thread, which idles until it is stopped.
  listeners.Close(kMousepad);
  listeners.Open("vhid:nothing#vid_0001&pid_0002&mi_01&col03", kMousepad);
  EXPECT_FALSE(listeners.IsOpen(kMousepad));
  EXPECT_TRUE(listeners.IsListening(kMousepad));
  listeners.StopAll();
  EXPECT_FALSE(listeners.IsListening(kMousepad));
}

}  // namespace

namespace {

TEST_F(EventListenerTest, ProfilesChangedOnTheKeyboardReReadTheProfileList) {
  devices::CTarvolenKeyboardDevice& keyboard = Page();
  keyboard.LoadProfile();
  data::ProfileList list(keyboard.UserDataFolder(), keyboard.DefaultDataPath());
  ASSERT_EQ(list.LoadList(), 1);
  const std::string first = keyboard.GetProfileName();
  ASSERT_EQ(first, list.UuidOf(0));
  // The list changes on disk: a second profile, selected.
  ASSERT_EQ(list.Add(), 1);

  keyboard.SetLastEventUsage(devices::kEventResync);
  keyboard.OnDeviceResync();
  EXPECT_EQ(keyboard.GetProfileName(), first);
  keyboard.SetLastEventUsage(devices::kEventProfilesChanged);
  keyboard.OnDeviceResync();
  EXPECT_EQ(keyboard.GetProfileName(), list.UuidOf(1));
  EXPECT_EQ(keyboard.Profile().GetProfileFilePath(), list.PathOf(1));
}

}  // namespace
