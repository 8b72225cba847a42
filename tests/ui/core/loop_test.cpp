// The message loop: registered messages, posting and sending across threads, timers on the fake
// clock, modal windows and quitting.
#include <atomic>
#include <thread>

#include "support/thread_state.h"
#include "ui/thread_check.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

using LoopTest = UiTest;

constexpr const char* kSimple = R"(<Window size="200,100"><VerticalLayout name="root">
  <Button name="ok"/><Label name="tick"/><Button name="other"/></VerticalLayout></Window>)";

TEST_F(LoopTest, RegisteredMessagesAreStablePerName) {
  uint32_t a = ui::RegisterWindowMessage("{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
  uint32_t b = ui::RegisterWindowMessage("{4695579F-999A-41d4-9FAF-EFFCE93EBE19}");
  EXPECT_GE(a, static_cast<uint32_t>(ui::kFirstRegisteredMessage));
  EXPECT_NE(a, b);
  EXPECT_EQ(ui::RegisterWindowMessage("{4695579F-999A-41d4-9FAF-EFFCE93EBF15}"), a);
  EXPECT_EQ(ui::RegisterWindowMessage(""), 0u);
  // The same from several threads at once.
  std::vector<uint32_t> ids(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&ids, i] { ids[i] = ui::RegisterWindowMessage("PELKA RT-519XN Device"); });
  }
  for (auto& t : threads) t.join();
  for (uint32_t id : ids) EXPECT_EQ(id, ids[0]);
}

TEST_F(LoopTest, ControlTimersFireOnTheFakeClockUntilKilled) {
  auto w = MakeWindow(kSimple);
  ui::CControlUI* tick = w->Find("tick");
  ui::CPaintManagerUI& pm = w->PaintManager();
  ASSERT_TRUE(pm.SetTimer(tick, 1000, 5));
  ASSERT_TRUE(pm.SetTimer(tick, 1001, 500));
  backend_.AdvanceClock(4);
  EXPECT_EQ(w->Count("timer", "tick"), 0);
  backend_.AdvanceClock(1);
  EXPECT_EQ(w->Count("timer", "tick"), 1);
  EXPECT_EQ(w->seen.back().wParam, 1000u);
  // Periodic: 100 more ms give 20 more ticks of 1000 and none of 1001 yet.
  backend_.AdvanceClock(100);
  EXPECT_EQ(w->Count("timer", "tick"), 21);
  backend_.AdvanceClock(395);
  int count1001 = 0;
  for (const Seen& s : w->seen) count1001 += s.type == "timer" && s.wParam == 1001;
  EXPECT_EQ(count1001, 1);
  // A handler that kills its own timer first and re-arms it (the selector tab pattern).
  w->seen.clear();
  pm.KillTimer(tick, 1000);
  pm.KillTimer(tick, 1001);
  int rearmed = 0;
  w->OnNotify(ui::NotifyType::kTimer, "tick", [&](ui::TNotifyUI& msg) {
    pm.KillTimer(msg.pSender, static_cast<uint32_t>(msg.wParam));
    if (++rearmed < 3) pm.SetTimer(msg.pSender, 1002, 3000);
  });
  pm.SetTimer(tick, 1002, 3000);
  backend_.AdvanceClock(20000);
  EXPECT_EQ(rearmed, 3);
  // A destroyed control's timers die with it.
  pm.SetTimer(w->Find("ok"), 7, 10);
  auto* root = dynamic_cast<ui::CContainerUI*>(pm.GetRoot());
  root->Remove(w->Find("ok"));
  backend_.RunPending();
  w->seen.clear();
  backend_.AdvanceClock(100);
  EXPECT_TRUE(w->seen.empty());
}

TEST_F(LoopTest, RealClockModeRunsTimersInsideTheLoop) {
  auto w = MakeWindow(kSimple);
  backend_.UseRealClock(true);
  ui::CControlUI* tick = w->Find("tick");
  int ticks = 0;
  w->OnNotify(ui::NotifyType::kTimer, "tick", [&](ui::TNotifyUI&) {
    if (++ticks == 3) ui::PostQuitMessage(0);
  });
  w->PaintManager().SetTimer(tick, 1, 20);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ui::RunMessageLoop(), 0);
  EXPECT_EQ(ticks, 3);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));
}

TEST_F(LoopTest, WindowTimersArriveAsMessages) {
  auto w = MakeWindow(kSimple);
  std::vector<ui::WParam> fired;
  w->onMessage = [&](uint32_t message, ui::WParam wParam, ui::LParam, bool* handled) {
    if (message != ui::kWmTimer) return ui::LResult{0};
    fired.push_back(wParam);
    ui::KillWindowTimer(w->GetHWND(), static_cast<uint32_t>(wParam));
    *handled = true;
    return ui::LResult{0};
  };
  ui::SetWindowTimer(w->GetHWND(), 1011, 100);
  ui::SetWindowTimer(w->GetHWND(), 1032, 10);
  backend_.AdvanceClock(1000);
  EXPECT_EQ(fired, (std::vector<ui::WParam>{1032, 1011}));
}

TEST_F(LoopTest, SendFromWorkerBlocksUntilHandledPostDoesNot) {
  auto w = MakeWindow(kSimple);
  std::thread::id handlerThread;
  std::atomic<int> handled{0};
  w->onMessage = [&](uint32_t message, ui::WParam wParam, ui::LParam lParam, bool* done) {
    if (message != ui::kWmUser + 2066 && message != ui::kWmUser + 2067) return ui::LResult{0};
    handlerThread = std::this_thread::get_id();
    ++handled;
    *done = true;
    return static_cast<ui::LResult>(wParam + lParam);
  };
  ui::WindowHandle hwnd = w->GetHWND();
  std::atomic<bool> sendReturned{false};
  ui::LResult result = 0;
  std::thread worker([&] {
    EXPECT_TRUE(ui::PostMessage(hwnd, ui::kWmUser + 2067, 1, 0));
    result = ui::SendMessage(hwnd, ui::kWmUser + 2066, 40, 2);
    sendReturned = true;
  });
  // The send waits for the window thread; the posted message may be handled first, so keep
  // running the loop until the send itself has returned.
  while (!sendReturned) {
    backend_.RunPending();
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_TRUE(sendReturned);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(handled.load(), 2);
  EXPECT_EQ(handlerThread, std::this_thread::get_id());
  // On the window thread a send is a direct call.
  EXPECT_EQ(ui::SendMessage(hwnd, ui::kWmUser + 2066, 1, 1), 2);
}

TEST_F(LoopTest, SendToWindowBeingDestroyedOrAfterQuitReturns) {
  auto w = MakeWindow(kSimple);
  ui::WindowHandle hwnd = w->GetHWND();
  // A worker blocked in a send while the window is destroyed (its destroy handler waits for the
  // worker, as shut-down does) gets 0 instead of a deadlock.
  std::atomic<pid_t> workerThread{0};
  ui::LResult result = -1;
  std::thread worker([&] {
    workerThread = gettid();
    result = ui::SendMessage(hwnd, ui::kWmUser + 5, 0, 0);
  });
  w->onMessage = [&](uint32_t message, ui::WParam, ui::LParam, bool*) {
    if (message == ui::kWmDestroy) worker.join();
    return ui::LResult{0};
  };
  // The destroy comes while the send really waits.
  ASSERT_TRUE(testing_support::WaitFor([&] { return workerThread != 0; }));
  ASSERT_TRUE(testing_support::WaitUntilBlocked(workerThread));
  w->DestroyWindow();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(ui::IsWindow(hwnd));
  EXPECT_FALSE(ui::PostMessage(hwnd, ui::kWmUser, 0, 0));
  EXPECT_EQ(ui::SendMessage(hwnd, ui::kWmUser, 0, 0), 0);

  // After the loop has quit, sends from other threads return at once.
  auto second = MakeWindow(kSimple, "second.xml");
  ui::WindowHandle hwnd2 = second->GetHWND();
  ui::PostQuitMessage(3);
  EXPECT_EQ(ui::RunMessageLoop(), 3);
  ui::LResult late = -1;
  std::thread after([&] { late = ui::SendMessage(hwnd2, ui::kWmUser, 0, 0); });
  after.join();
  EXPECT_EQ(late, 0);
}

// Broadcasts reach top-level windows only; the program's windows add owned dialogs but never
// popups (drop lists, menus).
TEST_F(LoopTest, BroadcastReachesTopLevelWindowsOnlyProgramWindowsAddDialogs) {
  auto a = MakeWindow(kSimple, "a.xml");
  auto b = MakeWindow(kSimple, "b.xml");
  uint32_t msg = ui::RegisterWindowMessage("broadcast-test");
  int hitsA = 0, hitsB = 0, hitsOwned = 0;
  a->onMessage = [&](uint32_t m, ui::WParam, ui::LParam, bool*) { hitsA += m == msg; return ui::LResult{0}; };
  b->onMessage = [&](uint32_t m, ui::WParam, ui::LParam, bool*) { hitsB += m == msg; return ui::LResult{0}; };
  WriteFile("owned.xml", kSimple);
  TestWindow owned("owned.xml");
  owned.onMessage = [&](uint32_t m, ui::WParam, ui::LParam, bool*) { hitsOwned += m == msg; return ui::LResult{0}; };
  owned.Create(a->GetHWND(), "owned", 0, ui::kWsExToolWindow, 0, 0, 10, 10);
  ui::BroadcastMessage(msg, 1, 1);
  backend_.RunPending();
  EXPECT_EQ(hitsA, 1);
  EXPECT_EQ(hitsB, 1);
  EXPECT_EQ(hitsOwned, 0);
  EXPECT_EQ(ui::TopLevelWindows().size(), 2u);

  WriteFile("dialog.xml", kSimple);
  TestWindow dialog("dialog.xml");
  dialog.className = "DialogWnd";
  dialog.Create(b->GetHWND(), "dialog", 0, 0, 0, 0, 10, 10);
  EXPECT_EQ(ui::ProgramWindows(),
            (std::vector<ui::CWindowWnd*>{a.get(), b.get(), &dialog}));
  dialog.DestroyWindow();
  EXPECT_EQ(ui::ProgramWindows(), (std::vector<ui::CWindowWnd*>{a.get(), b.get()}));
}

TEST_F(LoopTest, ModalLoopReturnsCloseCodeAndNests) {
  auto owner = MakeWindow(kSimple);
  WriteFile("dialog.xml", kSimple);
  TestWindow dialog("dialog.xml");
  dialog.className = "MsgWnd";
  dialog.Create(owner->GetHWND(), "dialog", 0, 0, 0, 0, 100, 50);
  dialog.OnNotify(ui::NotifyType::kClick, "ok", [&](ui::TNotifyUI&) { dialog.Close(7); });
  int idleCalls = 0;
  backend_.SetIdleHook([&] {
    ++idleCalls;
    // The owner is disabled while the dialog is modal.
    EXPECT_FALSE(backend_.Window(owner->GetNativeId())->enabled);
    backend_.Click(dialog, "ok");
  });
  EXPECT_EQ(dialog.ShowModal(), 7);
  backend_.SetIdleHook(nullptr);
  EXPECT_GE(idleCalls, 1);
  EXPECT_TRUE(backend_.Window(owner->GetNativeId())->enabled);
  EXPECT_EQ(dialog.GetHWND(), ui::kNullWindow);

  // A quit posted inside a modal loop ends the modal loop ("cancel") and the main loop.
  TestWindow dialog2("dialog.xml");
  dialog2.Create(owner->GetHWND(), "dialog2", 0, 0, 0, 0, 100, 50);
  int result = -5;
  owner->OnNotify(ui::NotifyType::kClick, "other", [&](ui::TNotifyUI&) {
    backend_.SetIdleHook([&] { ui::PostQuitMessage(9); });
    result = dialog2.ShowModal();
  });
  backend_.Click(*owner, "other");
  ui::PostTask([] {});
  EXPECT_EQ(ui::RunMessageLoop(), 9);
  EXPECT_EQ(result, ui::kIdCancel);
  backend_.SetIdleHook(nullptr);
}

// The toolkit belongs to the thread that runs the loop. Debug builds stop a control built on
// another thread while a loop is attached; a thread that attaches its own backend becomes the
// window thread, and with no backend attached any thread may build controls.
TEST(WindowThreadCheckTest, TheCheckFollowsTheThreadThatRunsTheLoop) {
  EXPECT_TRUE(ui::MayTouchToolkit());
  std::thread own([] {
    ui::headless::HeadlessBackend backend;
    EXPECT_TRUE(ui::MayTouchToolkit());
    ui::CLabelUI label;
    label.SetText("built on the thread that runs the loop");
  });
  own.join();
  EXPECT_TRUE(ui::MayTouchToolkit()) << "no backend is attached any more";
  {
    ui::headless::HeadlessBackend backend;
    std::atomic<bool> elsewhere{true};
    std::thread other([&] { elsewhere = ui::MayTouchToolkit(); });
    other.join();
    EXPECT_FALSE(elsewhere.load());
  }
}

#ifndef NDEBUG
TEST(WindowThreadCheckDeathTest, AControlBuiltOffTheWindowThreadAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ui::headless::HeadlessBackend backend;
        std::thread other([] { ui::CLabelUI label; });
        other.join();
      },
      "toolkit used outside the window thread");
}
#endif

}  // namespace
}  // namespace ui_test
