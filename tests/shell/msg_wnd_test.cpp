// The message window on the headless backend with the program's skin: which buttons it offers,
// what each way of closing it answers, that it is modal over its owner and centred on it, that
// its text is translated only when it is a key, and that the window thread keeps handling posted
// work while it is open.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "editors/message_link.h"
#include "shell/msg_wnd.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

const std::string kSkin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";

class OwnerWindow : public ui::WindowImplBase {
 public:
  explicit OwnerWindow(std::string file) : file_(std::move(file)) {}
  std::string GetWindowClassName() const override { return "OwnerWnd"; }
  std::string GetSkinFile() override { return file_; }

 private:
  std::string file_;
};

shell::CMsgWnd* OpenMessageWindow() {
  for (ui::CWindowWnd* window : ui::ProgramWindows()) {
    if (window->GetWindowClassName() == "MsgWnd" && !window->IsBeingDestroyed()) {
      return dynamic_cast<shell::CMsgWnd*>(window);
    }
  }
  return nullptr;
}

class MsgWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::CPaintManagerUI::SetResourcePath(kSkin);
    ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadResource("res.xml"));
    ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml"));
    const std::string file = folder / "owner.xml";
    std::ofstream(file) << R"(<?xml version="1.0" encoding="utf-8"?><Window size="1000,640"><Control/></Window>)";
    owner = std::make_unique<OwnerWindow>(file);
    ASSERT_NE(owner->Create(ui::kNullWindow, "owner", ui::kWsVisible, 0, 100, 50, 1000, 640),
              ui::kNullWindow);
    backend.RunPending();
  }
  void TearDown() override {
    backend.SetIdleHook(nullptr);
    if (owner && ui::IsWindow(owner->GetHWND())) owner->DestroyWindow();
  }

  // Shows a message and, once the window is up (and `ready` says so), lets `act` end it.
  int Show(int buttons, const std::string& text, bool textIsKey, int dpi,
           const std::function<void(shell::CMsgWnd&)>& act,
           const std::function<bool()>& ready = [] { return true; }) {
    bool acted = false;
    backend.SetIdleHook([&] {
      shell::CMsgWnd* window = OpenMessageWindow();
      if (acted || window == nullptr || !ready()) return;
      acted = true;
      seen.confirmShown = window->PaintManager().FindControl("confirm_btn")->IsVisible();
      seen.cancelShown = window->PaintManager().FindControl("cancel_btn")->IsVisible();
      seen.text = window->PaintManager().FindControl("MessageText")->GetText();
      seen.ownerEnabled = backend.Window(owner->GetNativeId())->enabled;
      seen.rect = window->GetWindowRect();
      seen.modal = window->IsModal();
      act(*window);
    });
    const int result = shell::ShowMessageBox(owner->GetHWND(), "", text, dpi, textIsKey, buttons);
    backend.SetIdleHook(nullptr);
    EXPECT_TRUE(acted);
    return result;
  }

  struct Seen {
    bool confirmShown = false;
    bool cancelShown = false;
    bool ownerEnabled = true;
    bool modal = false;
    std::string text;
    ui::Rect rect;
  } seen;
  ui::headless::HeadlessBackend backend;
  testing_support::TempFolder folder;
  std::unique_ptr<OwnerWindow> owner;
};

void ClickOn(shell::CMsgWnd& window, const char* name) {
  ui::actions::Click(window.PaintManager().FindControl(name));
}

void Press(ui::headless::HeadlessBackend& backend, shell::CMsgWnd& window, int key) {
  ui::KeyInput input;
  input.kind = ui::KeyInput::Kind::kDown;
  input.key = key;
  backend.SendKey(window.GetNativeId(), input);
}

TEST_F(MsgWndTest, EveryWayOfClosingGivesItsAnswer) {
  struct Case {
    const char* what;
    int buttons;
    std::function<void(ui::headless::HeadlessBackend&, shell::CMsgWnd&)> act;
    int expected;
  };
  const Case cases[] = {
      {"OK", shell::kMessageOk, [](auto&, auto& w) { ClickOn(w, "confirm_btn"); }, 1},
      {"close button with OK only", shell::kMessageOk, [](auto&, auto& w) { ClickOn(w, "closebtn"); }, 0},
      {"OK of two", shell::kMessageOkCancel, [](auto&, auto& w) { ClickOn(w, "confirm_btn"); }, 1},
      {"Cancel", shell::kMessageOkCancel, [](auto&, auto& w) { ClickOn(w, "cancel_btn"); }, 0},
      {"close button", shell::kMessageOkCancel, [](auto&, auto& w) { ClickOn(w, "closebtn"); }, 0},
      {"Enter", shell::kMessageOkCancel, [](auto& b, auto& w) { Press(b, w, ui::kKeyReturn); }, 1},
      {"Escape", shell::kMessageOkCancel, [](auto& b, auto& w) { Press(b, w, ui::kKeyEscape); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Show(c.buttons, "message_text_22", true, 96,
                   [&](shell::CMsgWnd& w) { c.act(backend, w); }),
              c.expected);
    EXPECT_TRUE(seen.confirmShown);
    EXPECT_EQ(seen.cancelShown, c.buttons == shell::kMessageOkCancel);
    EXPECT_TRUE(seen.modal);
    // Modal over its owner while open, and the owner takes input again afterwards.
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(backend.Window(owner->GetNativeId())->enabled);
    EXPECT_EQ(OpenMessageWindow(), nullptr);
  }
}

TEST_F(MsgWndTest, CentredOnItsOwnerAtItsDpiAndTranslatedOnlyForKeys) {
  const ui::Rect ownerRect = owner->GetWindowRect();
  for (int dpi : {96, 144, 100}) {
    SCOPED_TRACE(dpi);
    Show(shell::kMessageOk, "message_text_7", true, dpi, [](shell::CMsgWnd& w) { ClickOn(w, "confirm_btn"); });
    const int scale = dpi == 144 ? 3 : 2;  // halves: 100 is not a DPI a window takes, so 96
    EXPECT_EQ(seen.rect.Width(), 200 * scale);
    EXPECT_EQ(seen.rect.Height(), 100 * scale);
    EXPECT_NEAR((seen.rect.left + seen.rect.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
    EXPECT_NEAR((seen.rect.top + seen.rect.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);
    EXPECT_EQ(seen.text, ui::CResourceManager::GetInstance()->GetText("message_text_7"));
    EXPECT_NE(seen.text, "message_text_7");
  }
  // A built text is shown as it is, even when it looks like a key.
  Show(shell::kMessageOk, "message_text_7", false, 96, [](shell::CMsgWnd& w) { ClickOn(w, "confirm_btn"); });
  EXPECT_EQ(seen.text, "message_text_7");
}

TEST_F(MsgWndTest, EditorsReachTheSameWindowOnceItIsInstalled) {
  editors::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(editors::ShowEditorMessage(owner->GetHWND(), "message_text_5", 96, true, 1), 0);
  shell::InstallMessageBox();
  bool shown = false;
  backend.SetIdleHook([&] {
    shell::CMsgWnd* window = OpenMessageWindow();
    if (window == nullptr || shown) return;
    shown = true;
    seen.text = window->PaintManager().FindControl("MessageText")->GetText();
    ClickOn(*window, "confirm_btn");
  });
  EXPECT_EQ(editors::ShowEditorMessage(owner->GetHWND(), "message_text_5", 96, true, 1), 1);
  EXPECT_TRUE(shown);
  EXPECT_EQ(seen.text, ui::CResourceManager::GetInstance()->GetText("message_text_5"));
}

TEST_F(MsgWndTest, PostedWorkIsHandledWhileTheWindowIsOpen) {
  // A worker's result (a posted task, as device results arrive) is handled before the user
  // answers: the window waits for it, so the answer only comes when the loop ran it.
  std::atomic<bool> handled{false};
  std::thread worker;
  bool posted = false;
  const int result = Show(
      shell::kMessageOkCancel, "message_text_22", true, 96,
      [](shell::CMsgWnd& w) { ClickOn(w, "confirm_btn"); },
      [&] {
        if (!posted) {
          posted = true;
          worker = std::thread([&handled] { ui::PostTask([&handled] { handled = true; }); });
        }
        return handled.load();
      });
  worker.join();
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(handled);
}

}  // namespace
