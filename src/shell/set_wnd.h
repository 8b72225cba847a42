// CSetWnd: the settings window ("SetWnd", "setwnd.xml", 630 × 500). The user picks the
// interface language (sent to the main window, which switches it), whether the program starts
// with the desktop session, and sees the update list and its status line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plat/worker.h"
#include "shell/aux_window.h"
#include "update/http_client.h"
#include "update/update_entry.h"
#include "update/update_query.h"

namespace ui {
class CComboUI;
class CListUI;
}  // namespace ui

namespace shell {

class CUpdateInfoListItemUI;

inline constexpr int kSetWndWidth = 630;
inline constexpr int kSetWndHeight = 500;

// Window classes that repaint and relayout on a language switch (message 3089).
inline constexpr const char* kLanguageListeners[] = {"SetWnd", "AboutWnd", "MusicWnd"};

// The status line of the update check.
enum class CheckStatus { kChecking = 0, kHaveUpdate = 1, kNoService = 2, kUpdating = 3, kIsLast = 4 };

struct SetWndParams {
  ui::WindowHandle mainWindow = ui::kNullWindow;
  int languageIndex = 0;
  int dpi = 96;
  std::string languageConfig;  // Language.config
  std::string program;         // what the autostart entry starts
  // The products to check, in row order (only those whose version is not 0).
  std::vector<update::UpdateEntry> entries;
  std::string updateBaseUrl;  // empty: $PELKA_UPDATE_URL, else the service's address
};

// What the check worker hands to the window for one row, and at its end.
struct UpdateRowAnswer {
  size_t row = 0;
  update::UpdateInfo info;
};

class CSetWnd : public CAuxWindow {
 public:
  explicit CSetWnd(SetWndParams params);
  ~CSetWnd() override;

  std::string GetWindowClassName() const override { return "SetWnd"; }
  std::string GetSkinFile() override { return "setwnd.xml"; }
  void InitWindow() override;
  void Notify(ui::TNotifyUI& msg) override;
  // The update rows' class ("UpdateInfoListItem").
  ui::CControlUI* CreateControl(std::string_view className) override;
  ui::LResult HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) override;

  // Places the window: centred on its owner, or right-aligned 30 and 60 scaled pixels inside
  // the owner's top right corner.
  void Place(bool centred);

  int LanguageIndex() const { return languageIndex_; }
  // The rows' records, in row order.
  const std::vector<update::UpdateInfo>& Records() const { return records_; }
  // Sets row states as the download steps would (rows beyond the list get a record only).
  void SetRowStates(const std::vector<int>& states);
  void SetCheckStatus(CheckStatus status, const std::string& lastCheckDate = {});
  CheckStatus GetCheckStatus() const { return checkStatus_; }
  // True while the check worker runs (tests).
  bool CheckRunning() const { return checkWorker_.Running(); }

  // From the check worker, on the window thread.
  void OnRowAnswer(const UpdateRowAnswer& answer);
  void OnCheckEnded(int failures, const std::string& lastCheckDate);

 protected:
  // The close button (and "laterbtn"): stops the check, then closes unless a step is pending.
  void OnCloseButton() override;
  // Stops the check; the window then closes whatever the rows are doing.
  void OnSystemClose() override;
  // Rebuilds the up-to-date line in the new language.
  void OnLanguageChanged() override;

 private:
  void FillLanguageList();
  void OnClick(ui::TNotifyUI& msg);
  void OnLanguageChosen();
  void ConfirmUpdates();
  // A row in a step that must finish (downloading, updating) keeps the window open.
  bool StepPending() const;
  void StopWorkers();
  void StartUpdateCheck();
  void AddRow(const update::UpdateInfo& info);
  CUpdateInfoListItemUI* Row(size_t index) const;

  SetWndParams params_;
  int languageIndex_ = 0;
  ui::CControlUI* laterBtn_ = nullptr;
  ui::CListUI* updateList_ = nullptr;
  ui::CComboUI* languageList_ = nullptr;
  std::vector<update::UpdateInfo> records_;
  plat::Worker checkWorker_;
  std::shared_ptr<update::HttpCancel> cancel_ = std::make_shared<update::HttpCancel>();
  CheckStatus checkStatus_ = CheckStatus::kChecking;
  bool systemClose_ = false;  // the system close is under way: the close is not refused
  std::string lastCheckDate_;
};

}  // namespace shell
