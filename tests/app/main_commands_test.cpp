// The main-window commands' shared operations on the headless backend with the program's skin:
// the macro upload report (its messages and where it stops), the command table's matching, and
// the file pickers answering from the backend's queue.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "app/main_commands.h"
#include "devices/device_object.h"
#include "shell/file_dialogs.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

// The skin folder SetUp loads res.xml and the English language from, so the expected texts below
// are that language's.
const std::string kSkin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";

// A device whose macro upload answers as told and that counts what is written and saved.
class UploadDevice : public devices::CTarvolenUSBDevice {
 public:
  // Fixed slots, so each case can check that UploadMacrosWithReport hands the collected slots to
  // UploadMacros unchanged.
  std::vector<int> CollectMacroSlots() override { return {0, 2}; }
  // The returned answer picks the outcome the cases expect: 0 goes on silently, -1 shows
  // message_text_7 and still goes on, and a positive count is shown as the overflow text and stops
  // the key-table write and save.
  int32_t UploadMacros(const std::vector<int>& slots) override {
    uploaded = slots;
    return answer;
  }
  // Records the profile and counts the writes; the cases expect one write, of profile 0, only when
  // the upload goes on.
  int32_t WriteProfileKeyTable(int32_t profile) override {
    writtenProfile = profile;
    ++keyTableWrites;
    return 1;
  }
  void SaveProfileData() override { ++saves; }

  // Set per case before the upload; writtenProfile stays -1 when no key table is written.
  int32_t answer = 0;
  std::vector<int> uploaded;
  int writtenProfile = -1;
  int keyTableWrites = 0;
  int saves = 0;
};

// A bare window that gives the message boxes an owner handle; its skin is the one-control layout
// SetUp writes to the temp folder.
class OwnerWindow : public ui::WindowImplBase {
 public:
  explicit OwnerWindow(std::string file) : file_(std::move(file)) {}
  std::string GetWindowClassName() const override { return "OwnerWnd"; }
  std::string GetSkinFile() override { return file_; }

 private:
  std::string file_;
};

class MainCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::CPaintManagerUI::SetResourcePath(kSkin);
    ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadResource("res.xml"));
    ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml"));
    const std::string file = folder / "owner.xml";
    std::ofstream(file) << R"(<?xml version="1.0" encoding="utf-8"?><Window size="800,500"><Control/></Window>)";
    owner = std::make_unique<OwnerWindow>(file);
    ASSERT_NE(owner->Create(ui::kNullWindow, "owner", ui::kWsVisible, 0, 0, 0, 800, 500), ui::kNullWindow);
    // Runs what window creation queued, so each test starts with the owner fully created.
    backend.RunPending();
    // Every message shown is read and confirmed.
    backend.SetIdleHook([this] {
      // Runs on each idle pass of the backend: every message window still open has its text
      // recorded in shown and its confirm button clicked, so a modal box returns without a user; a
      // box already being destroyed is skipped, so it is neither read nor clicked again.
      for (ui::CWindowWnd* window : ui::ProgramWindows()) {
        auto* message = dynamic_cast<ui::WindowImplBase*>(window);
        if (message == nullptr || window->GetWindowClassName() != "MsgWnd" || window->IsBeingDestroyed()) continue;
        ui::CPaintManagerUI& pm = message->PaintManager();
        shown.push_back(pm.FindControl("MessageText")->GetText());
        ui::actions::Click(pm.FindControl("confirm_btn"));
      }
    });
  }
  void TearDown() override {
    // The hook captures this, so it is removed before the fixture's members go away.
    backend.SetIdleHook(nullptr);
    if (owner && ui::IsWindow(owner->GetHWND())) owner->DestroyWindow();
  }

  ui::headless::HeadlessBackend backend;
  testing_support::TempFolder folder;
  std::unique_ptr<OwnerWindow> owner;
  std::vector<std::string> shown;
};

TEST_F(MainCommandsTest, MacroUploadReportsAndStopsOnlyWhenTheMacrosDoNotFit) {
  // Looked up from the loaded language rather than written out, so the case follows the language
  // file.
  const std::string failed = ui::CResourceManager::GetInstance()->GetText("message_text_7");
  struct Case {
    int32_t answer;
    std::vector<std::string> messages;
    bool goesOn;
  };
  const Case cases[] = {
      {0, {}, true},
      {-1, {failed}, true},  // the keyboard's macro memory unknown: reported, the keys still saved
      {3, {"The macros are too long for the device's memory: shorten them by 3 events."}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    shown.clear();
    UploadDevice device;
    device.answer = c.answer;
    // A fresh device per case keeps the counters from one case out of the next.
    EXPECT_EQ(app::UploadMacrosWithReport(owner->GetHWND(), 96, &device), c.goesOn);
    EXPECT_EQ(device.uploaded, (std::vector<int>{0, 2}));
    EXPECT_EQ(shown, c.messages);
    EXPECT_EQ(device.keyTableWrites, c.goesOn ? 1 : 0);
    EXPECT_EQ(device.saves, c.goesOn ? 1 : 0);
    if (c.goesOn) {
      EXPECT_EQ(device.writtenProfile, 0);
    }
  }
  // With no device there is nothing to upload, and the call still reports going on.
  EXPECT_TRUE(app::UploadMacrosWithReport(owner->GetHWND(), 96, nullptr));
}

TEST_F(MainCommandsTest, OverflowTextTakesTheNumberWithoutBeingAFormat) {
  EXPECT_EQ(app::MacroOverflowText(12),
            "The macros are too long for the device's memory: shorten them by 12 events.");
  // A language text with printf marks of its own is shown as it stands.
  ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguageFromString(
      R"(<Language><Text key="message_text_16" value="%s%n over by"/></Language>)"));
  // The number is put into the language text while its own printf marks stay as written, which
  // shows the text is never used as a format.
  EXPECT_EQ(app::MacroOverflowText(5), "%s%n over by 5");
}

TEST_F(MainCommandsTest, TableRunsTheCommandOfTheTypeAndName) {
  // Add matches the exact name; AddNumbered matches the prefix followed by a number, which reaches
  // the command as c.number (key_17 gives 17); key_ with no number, a name with no entry, and
  // another notify type are not handled.
  app::CommandTable table;
  std::vector<std::string> ran;
  table.Add(ui::NotifyType::kClick, "key_butt_keysave", [&](app::CommandContext&) { ran.push_back("save"); });
  table.AddNumbered(ui::NotifyType::kClick, "key_", [&](app::CommandContext& c) {
    ran.push_back("key " + std::to_string(c.number));
  });
  ui::CButtonUI sender;
  ui::TNotifyUI msg;
  msg.pSender = &sender;
  struct Case {
    ui::NotifyType type;
    const char* name;
    bool handled;
  };
  for (const Case& c : {Case{ui::NotifyType::kClick, "key_butt_keysave", true},
                        Case{ui::NotifyType::kClick, "key_17", true},
                        Case{ui::NotifyType::kSetFocus, "key_17", false},
                        Case{ui::NotifyType::kClick, "key_", false},
                        Case{ui::NotifyType::kClick, "key_butt_keycancel", false}}) {
    sender.SetName(c.name);
    msg.sType = ui::NotifyTypeName(c.type);
    EXPECT_EQ(table.Dispatch(nullptr, msg, nullptr), c.handled) << c.name;
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"save", "key 17"}));
  // The program's table has the key assignment editor's commands.
  EXPECT_GE(app::MainCommands().Table().Size(), 25u);
}

TEST_F(MainCommandsTest, FilePickersAnswerWithTheChosenPathOrNothing) {
  // Answers are used in order: the open dialog gets the path, and the save dialog gets an empty
  // answer, which counts as cancelled.
  backend.QueueFileDialogAnswer("/tmp/profile.json");
  backend.QueueFileDialogAnswer("");
  std::string path;
  EXPECT_TRUE(shell::PickOpenFile(shell::ProfileFilesFilter(), owner->GetHWND(), &path));
  EXPECT_EQ(path, "/tmp/profile.json");
  // Shows that a cancelled picker leaves the caller's path as it was.
  path = "kept";
  EXPECT_FALSE(shell::PickSaveFile(shell::MacroFilesFilter(), owner->GetHWND(), &path));
  EXPECT_EQ(path, "kept");
  ASSERT_EQ(backend.FileDialogsShown().size(), 2u);
  EXPECT_FALSE(backend.FileDialogsShown()[0].save);
  EXPECT_TRUE(backend.FileDialogsShown()[1].save);
  ASSERT_EQ(backend.FileDialogsShown()[1].filters.size(), 1u);
  EXPECT_EQ(backend.FileDialogsShown()[1].filters[0].label, "Macro Files(*.mac)");
  EXPECT_EQ(backend.FileDialogsShown()[1].filters[0].pattern, "*.mac");
  EXPECT_EQ(shell::ShootFilesFilter().label, "Shoot Files(*.shoot)");
}

}  // namespace
