// The settings window's update list against a local HTTP server: rows and their states from the
// answers, the status line (with the date of the previous check), the worker handing rows to the
// window thread, and a close that does not wait for a service that never answers.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "plat/file_util.h"
#include "shell/set_wnd.h"
#include "shell/shell_messages.h"
#include "shell/update_list_item.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/ui.h"
#include "update/test_http_server.h"
#include "update/update_time_file.h"

namespace {

using update_test::TestHttpServer;
using Clock = std::chrono::steady_clock;

// Owner window for the settings window. It counts each kMsgClearSetImage it receives so a test can
// tell whether the settings window asked to clear the main window's badge. Every other message
// goes to the base class.
class MainStandIn : public ui::WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "MainWnd"; }
  std::string GetSkinFile() override { return "owner.xml"; }
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override {
    // This message is consumed here with 0 and not passed on, so the counter rises by exactly one
    // per message.
    if (message == shell::kMsgClearSetImage) {
      ++clearSetImage;
      return 0;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam);
  }
  int clearSetImage = 0;
};

update::UpdateEntry Entry(int kind, int version, const char* type, const char* name) {
  update::UpdateEntry entry = update::UpdateEntryTable()[0];
  entry.kind = kind;
  entry.version = version;
  entry.type = type;
  entry.name = name;
  entry.versionName = kind == 0 ? "V1.0.0.0" : "";
  return entry;
}

// One JSON answer per product type (found in the request's app key); others find the connection
// closed without an answer.
std::optional<std::string> AnswerFor(const update_test::ReceivedRequest& request) {
  // Requests are told apart by a substring search of the body. The keyboard answer carries 0103,
  // newer than the local 0x0102, so that row needs an update. The mousepad answer matches its
  // local 0x0100. The app answer is HTML, not JSON.
  if (request.body.find("_keyboard_") != std::string::npos) {
    return TestHttpServer::Response(
        200, R"({"version":"0103","name":"kb","version_name":"1.3","path":"http://h/kb.bin"})");
  }
  if (request.body.find("_mousepad_") != std::string::npos) {
    return TestHttpServer::Response(200, R"({"version":"0100","name":"mp","version_name":"1.0"})");
  }
  if (request.body.find("_app_") != std::string::npos) {
    return TestHttpServer::Response(200, "<html>maintenance</html>", "text/html");
  }
  return std::string();
}

class UpdateListTest : public ::testing::Test {
 protected:
  // The owner's skin only exists in the temporary folder, so the resource path must point there
  // while the owner is created. It is switched to the project skin, with English loaded, before
  // any settings window opens.
  void SetUp() override {
    std::ofstream(ownerSkin / "owner.xml")
        << R"(<Window size="400,300"><VerticalLayout name="root"/></Window>)";
    ui::CPaintManagerUI::SetResourcePath(ownerSkin.path());
    ASSERT_NE(owner.Create(ui::kNullWindow, "main", ui::kWsVisible, 0, 0, 0, 400, 300),
              ui::kNullWindow);
    ui::CPaintManagerUI::SetResourcePath(std::string(PELKA_SOURCE_DIR) + "/resources/skin/");
    ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml"));
    // Processes whatever the headless backend queued while the owner was created, so each test
    // starts with an empty queue.
    backend.RunPending();
  }
  void TearDown() override {
    // The settings window, created with the owner as parent, is released while the owner still
    // exists. The final pump handles what both teardowns queued.
    settings.reset();
    owner.DestroyWindow();
    backend.RunPending();
  }

  // Opening the window also starts the update check. The tests only wait for it, or for its first
  // request, and never start it themselves.
  void Open(std::vector<update::UpdateEntry> entries, const std::string& baseUrl) {
    shell::SetWndParams params;
    params.mainWindow = owner.GetHWND();
    params.entries = std::move(entries);
    params.updateBaseUrl = baseUrl;
    settings = std::make_unique<shell::CSetWnd>(params);
    ASSERT_NE(settings->Create(owner.GetHWND(), "set", ui::kWsPopup | ui::kWsVisible, 0, 0, 0,
                               630, 500),
              ui::kNullWindow);
    backend.RunPending();
  }
  // Pumps the window thread until the check has ended (bounded).
  bool WaitForCheck() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      backend.RunPending();
      if (settings->GetCheckStatus() != shell::CheckStatus::kChecking) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  std::string Shown(const char* name, int index = 0) {
    ui::CControlUI* control = ui::actions::Find(&settings->PaintManager(), name, index);
    return control == nullptr ? "<none>" : control->GetText();
  }
  shell::CUpdateInfoListItemUI* Row(int index) {
    auto* list = dynamic_cast<ui::CContainerUI*>(
        settings->PaintManager().FindControl("device_update_list_info"));
    // Gives nullptr both when the list is missing and when the item at that index is not an update
    // row.
    return list ? dynamic_cast<shell::CUpdateInfoListItemUI*>(list->GetItemAt(index)) : nullptr;
  }

  // Members are destroyed in reverse order, so the windows go before the environment is restored
  // and the temporary folders are removed. Because of that order, the backend, declared first,
  // outlives them all.
  ui::headless::HeadlessBackend backend;
  update_test::NoProxyVariables noProxy;
  testing_support::TempFolder ownerSkin;
  testing_support::TempFolder data;
  // XDG_DATA_HOME and TMPDIR point into the test's own folder, so files placed under either
  // variable stay out of the user's home.
  testing_support::ScopedEnv dataHome{"XDG_DATA_HOME", data.path()};
  testing_support::ScopedEnv temp{"TMPDIR", data.path()};
  MainStandIn owner;
  std::unique_ptr<shell::CSetWnd> settings;
};

TEST_F(UpdateListTest, RowsTakeTheAnswersStatesAndTheConfirmedRowHoldsTheWindow) {
  TestHttpServer server(AnswerFor);
  Open({Entry(1, 0x0102, "keyboard", "Keyboard"), Entry(2, 0x0100, "mousepad", "Mousepad"),
        Entry(0, 100, "app", "PELKA RT-519XN Device")},
       server.Url("/api/"));
  ASSERT_TRUE(WaitForCheck());
  // One request per entry, even though only one of the three answers leads to an update.
  EXPECT_EQ(server.Requests().size(), 3u);

  struct Expected {
    int state;
    const char* local;
    const char* server;
    const char* stateText;
    bool boxEnabled;
    bool boxSelected;
  };
  const Expected expected[] = {
      {update::kNeedUpdate, "V0102", "V0103", "Update available", true, true},
      {update::kUpdateOk, "V0100", "", "Up to date", false, false},
      {update::kUpdateOk, "V1.0.0.0", "", "Up to date", false, false},  // not JSON: placeholder
  };
  const char* names[] = {"Keyboard", "Mousepad", "PELKA RT-519XN Device"};
  ASSERT_EQ(settings->Records().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    shell::CUpdateInfoListItemUI* row = Row(i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetState(), expected[i].state) << i;
    EXPECT_EQ(Shown("check_name_select", i), names[i]);
    EXPECT_EQ(Shown("OldRev", i), expected[i].local) << i;
    EXPECT_EQ(Shown("updateRev", i), expected[i].server) << i;
    // The server revision is visible only on rows whose expected server text is non-empty, i.e.
    // only the keyboard row.
    EXPECT_EQ(row->FindSubControl("updateRev")->IsOwnVisible(), expected[i].server[0] != '\0');
    EXPECT_EQ(Shown("update_state_text", i), expected[i].stateText) << i;
    EXPECT_EQ(row->FindSubControl("check_name_select")->IsEnabled(), expected[i].boxEnabled) << i;
    EXPECT_EQ(row->IsCheckSelected(), expected[i].boxSelected) << i;
  }
  // The answer's "path" field becomes both the record's download address and the row's user data.
  EXPECT_EQ(settings->Records()[0].downloadAddress, "http://h/kb.bin");
  EXPECT_EQ(Row(0)->GetUserData(), "http://h/kb.bin");
  EXPECT_EQ(settings->GetCheckStatus(), shell::CheckStatus::kHaveUpdate);
  EXPECT_EQ(Shown("Update_Status_text"), "Updates are available.");
  EXPECT_TRUE(settings->PaintManager().FindControl("update_fw_and_ap")->IsVisible());

  // Confirming moves the ticked row to "waiting for download", which keeps the window open.
  ASSERT_EQ(backend.Click(*settings, "update_fw_and_ap"), ui::actions::Result::kOk);
  ASSERT_EQ(backend.Click(*settings, "update_OK_btn"), ui::actions::Result::kOk);
  EXPECT_EQ(Row(0)->GetState(), update::kDownloadWait);
  EXPECT_EQ(Shown("update_state_text", 0), "Waiting to download");
  ASSERT_EQ(backend.Click(*settings, "closebtn"), ui::actions::Result::kOk);
  // The window still exists after the close click, because a row is waiting for its download.
  EXPECT_TRUE(ui::IsWindow(settings->GetHWND()));
}

TEST_F(UpdateListTest, StatusLineForUnreachableAndUpToDateServices) {
  // Nobody listens on this port, so every request fails to connect.
  update_test::ClosedPort closed;
  // Every entry unreachable: the service cannot be reached; the rows keep their placeholders.
  Open({Entry(1, 0x0102, "keyboard", "Keyboard"), Entry(0, 100, "app", "App")},
       "http://127.0.0.1:" + std::to_string(closed.Port()) + "/api/");
  ASSERT_TRUE(WaitForCheck());
  EXPECT_EQ(settings->GetCheckStatus(), shell::CheckStatus::kNoService);
  EXPECT_EQ(Shown("Update_Status_text"), "The update service cannot be reached.");
  EXPECT_EQ(Shown("OldRev", 0), "V0102");
  EXPECT_EQ(Row(0)->GetState(), update::kUpdateOk);
  // A failed check leaves the badge alone.
  EXPECT_EQ(owner.clearSetImage, 0);
  // Closing and pumping lets the first window go away before the next Open replaces it.
  settings->SendMessage(ui::kWmClose);
  backend.RunPending();

  // One answered, one not: up to date, with the date of the previous check; the file then holds
  // today's date and the main window's badge is cleared.
  const update::UpdateTimeFile timeFile;
  // A known earlier value is stored first, so the status line can be checked for the stored date
  // rather than for today's.
  ASSERT_TRUE(timeFile.Write("2024-7-29"));
  TestHttpServer server(AnswerFor);
  // The "unknown" type gets no answer. The expected kIsLast shows that one answered entry is
  // enough for "up to date". The base URL here has no trailing slash.
  Open({Entry(2, 0x0100, "mousepad", "Mousepad"), Entry(3, 0x0100, "unknown", "Other")},
       server.Url("/api"));
  ASSERT_TRUE(WaitForCheck());
  EXPECT_EQ(settings->GetCheckStatus(), shell::CheckStatus::kIsLast);
  EXPECT_EQ(Shown("Update_Status_text"), "Everything is up to date. Last checked: 2024-7-29");
  // Writing the status line also replaces the stored date with today's.
  EXPECT_EQ(timeFile.Read(), update::TodayText());
  EXPECT_EQ(owner.clearSetImage, 1);

  // The language switch rebuilds the line in the new language, date kept.
  ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan_cn.xml"));
  // The status line is rebuilt only on this message. Loading a language alone does not change the
  // text already shown.
  settings->SendMessage(shell::kMsgLanguageChanged);
  EXPECT_EQ(Shown("Update_Status_text"), "已是最新版本。上次检查： 2024-7-29");
  // English is restored so later tests in the same process see English texts.
  ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml"));
}

TEST_F(UpdateListTest, ClosingDoesNotWaitForAServiceThatNeverAnswers) {
  // Returning nullopt, unlike AnswerFor's empty string, keeps the connection open with no answer
  // at all.
  TestHttpServer silent([](const update_test::ReceivedRequest&) { return std::nullopt; });
  Open({Entry(1, 0x0102, "keyboard", "Keyboard")}, silent.Url("/api/"));
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // Waits until the server has the request, so the close below happens while the worker is blocked
  // inside it.
  while (silent.Requests().empty() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(silent.Requests().size(), 1u);
  ASSERT_TRUE(settings->CheckRunning());

  const auto start = Clock::now();
  ASSERT_EQ(backend.Click(*settings, "closebtn"), ui::actions::Result::kOk);
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_FALSE(ui::IsWindow(settings->GetHWND()));
  EXPECT_FALSE(settings->CheckRunning());
  // Far below the client's 30 s receive time-out: the request was woken, not waited for.
  EXPECT_LT(took, 1000) << took << " ms";
  // Records the close time as a property in the test report, for reading outside the pass or fail
  // result.
  RecordProperty("close_ms", static_cast<int>(took));
  // Nothing the worker posted reaches the closed window.
  backend.RunPending();
  // The badge is untouched because the interrupted check posted nothing that reached the window.
  EXPECT_EQ(owner.clearSetImage, 0);
}

}  // namespace
