/*
 * Runs the settings window: the language list, the autostart box and the update list. On
 * window-init it fills the list with one placeholder row per entry, then starts a worker that runs
 * RunUpdateCheck. The worker posts each row's answer, then a failure count, to the window thread
 * by window handle; OnRowAnswer and OnCheckEnded apply them. records_ holds one record per entry,
 * indexed like the list rows. A close is refused while StepPending holds unless the system close
 * has begun, and StopWorkers ends the worker on every close path and in the destructor.
 */
#include "shell/set_wnd.h"

#include <cctype>
#include <cstring>

#include "plat/debug_log.h"
#include "shell/autostart.h"
#include "shell/language.h"
#include "shell/shell_messages.h"
#include "shell/update_list_item.h"
#include "update/update_time_file.h"
#include "ui/button.h"
#include "ui/combo.h"
#include "ui/label.h"
#include "ui/list.h"

namespace shell {
namespace {

// Place scales these by dpi / 96; at 144 DPI the insets become 45 and 90 pixels.
constexpr int kRightInset = 30;
constexpr int kTopInset = 60;
constexpr int kRowHeight = 40;
// The window waits this long for the check worker when it closes; the worker's request is
// cancelled first, so it ends well within it.
constexpr uint32_t kCheckStopWaitMs = 100;

struct StatusLook {
  const char* textKey;
  bool ring;
};
// Indexed by the CheckStatus value, so the order must match the enum from kChecking (0) to kIsLast
// (4); only kChecking shows the ring instead of the image.
constexpr StatusLook kStatusLooks[] = {{"GetUpdateInfoText", true},
                                       {"HaveUpdateInfoText", false},
                                       {"NoUpdateInfoText", false},
                                       {"ISUpdateINGText", false},
                                       {"UpdateIsLastText", false}};

// The row shown before (or instead of) an answer.
update::UpdateInfo Placeholder(const update::UpdateEntry& entry, size_t row) {
  update::UpdateInfo info;
  info.name = entry.name;
  // The local version comes from the numeric version when kind is non-zero, otherwise from
  // versionName. State kUpdateOk leaves the row unticked when the check ends.
  info.localVersionText =
      entry.kind != 0 ? update::LocalVersionText(entry.version, true) : entry.versionName;
  info.state = update::kUpdateOk;
  info.rowIndex = static_cast<int32_t>(row);
  return info;
}

bool EqualsNoCase(const std::string& a, const char* b) {
  // Unequal lengths differ at once; the rest is an ASCII case-insensitive compare.
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The check, on its worker thread: one query per entry, each answer posted to the window by its
// handle (a window that is gone takes nothing), the date of the check kept in the time file.
void RunUpdateCheck(const std::vector<update::UpdateEntry>& entries, const std::string& baseUrl,
                    update::HttpCancel* cancel, plat::Event& stop, ui::WindowHandle window) {
  const update::UpdateTimeFile timeFile;
  const std::string today = update::TodayText();
  // lastCheck is read before the loop writes today's date, so the status line shows the previous
  // check's date.
  const std::string lastCheck = timeFile.ReadOrSeed(today);
  const update::UpdateService service(baseUrl);
  int failures = 0;
  for (size_t k = 0; k < entries.size(); ++k) {
    const update::UpdateEntry& entry = entries[k];
    UpdateRowAnswer answer{k, service.QueryUpdate(update::BuildAppKey(entry), entry.version,
                                                  entry.kind != 0, cancel)};
    // Tested after each query returns, so an answer from a request cancelled by StopWorkers is
    // never posted.
    if (stop.IsSet()) return;  // the window has closed
    // An answer naming kNoLinkServer counts as a failure and is then replaced by the placeholder,
    // as an empty answer is.
    if (EqualsNoCase(answer.info.name, update::kNoLinkServer)) {
      ++failures;
      answer.info.name.clear();
    }
    if (answer.info.name.empty()) answer.info = Placeholder(entry, k);
    // The row's name and index always come from the entry, whatever the server returned.
    answer.info.name = entry.name;
    answer.info.rowIndex = static_cast<int32_t>(k);
    if (answer.info.state == update::kUpdateOk) answer.info.serverVersionText.clear();
    answer.info.localFile = update::LocalUpdateFile(answer.info.name);
    timeFile.Write(today);
    // The task captures a copy of the answer and the handle, not the window pointer, so it
    // outlives this loop iteration.
    ui::PostTask([window, answer] {
      if (auto* wnd = dynamic_cast<CSetWnd*>(ui::WindowFromHandle(window))) wnd->OnRowAnswer(answer);
    });
  }
  if (stop.IsSet()) return;
  // OnCheckEnded reports kNoService when every entry failed, for example 3 failures for 3 rows.
  ui::PostTask([window, failures, lastCheck] {
    if (auto* wnd = dynamic_cast<CSetWnd*>(ui::WindowFromHandle(window)))
      wnd->OnCheckEnded(failures, lastCheck);
  });
}

}  // namespace

CSetWnd::CSetWnd(SetWndParams params)
    : CAuxWindow(params.dpi, "SET_WND DPI SET ERROR"),
      params_(std::move(params)),
      languageIndex_(params_.languageIndex) {}

// Stopping the worker here keeps it from running past the window's lifetime.
CSetWnd::~CSetWnd() { StopWorkers(); }

void CSetWnd::InitWindow() {
  CAuxWindow::InitWindow();
  // Each cached control may be null; FillLanguageList, Row and AddRow check for that.
  laterBtn_ = m_pm.FindControl("laterbtn");
  updateList_ = dynamic_cast<ui::CListUI*>(m_pm.FindControl("device_update_list_info"));
  languageList_ = dynamic_cast<ui::CComboUI*>(m_pm.FindControl("Language_combox_info"));
  ResizeClient(m_pm.GetDPIObj()->Scale(kSetWndWidth), m_pm.GetDPIObj()->Scale(kSetWndHeight));
}

void CSetWnd::Place(bool centred) {
  ui::CWindowWnd* owner = ui::WindowFromHandle(params_.mainWindow);
  if (centred || owner == nullptr) {
    CenterWindow();
    return;
  }
  const ui::Rect ownerRect = owner->GetWindowRect();
  const ui::Rect mine = GetWindowRect();
  // With dpi 144 and an owner whose top right corner is (1000, 100), the window's right edge lands
  // at 955 and its top at 190.
  const int scale = params_.dpi > 0 ? params_.dpi : 96;
  const int right = ownerRect.right - kRightInset * scale / 96;
  const int top = ownerRect.top + kTopInset * scale / 96;
  MoveWindow(ui::Rect{right - mine.Width(), top, right, top + mine.Height()});
}

void CSetWnd::FillLanguageList() {
  if (languageList_ == nullptr) return;
  languageList_->RemoveAll();
  for (const LanguageEntry& entry : ReadLanguageList(params_.languageConfig)) {
    auto* row = new ui::CListLabelElementUI();
    // Rows hold resource keys, so the combo shows them translated.
    row->SetResourceText(true);
    row->SetText(entry.textKey);
    languageList_->Add(row);
  }
  languageList_->SelectItem(languageIndex_, false, false);
}

ui::CControlUI* CSetWnd::CreateControl(std::string_view className) {
  if (className == "UpdateInfoListItem" || className == "CUpdateInfoListItemUI")
    return new CUpdateInfoListItemUI();
  return nullptr;
}

void CSetWnd::Notify(ui::TNotifyUI& msg) {
  // The name is copied because the sender may be null.
  const std::string name = msg.pSender != nullptr ? msg.pSender->GetName() : std::string();
  if (msg.Is(ui::NotifyType::kWindowInit)) {
    FillLanguageList();
    StartUpdateCheck();
    if (auto* autostart = dynamic_cast<ui::COptionUI*>(m_pm.FindControl("autostart_check"))) {
      autostart->Selected(IsAutostartEnabled(), false);
    }
  } else if (msg.Is(ui::NotifyType::kClick)) {
    OnClick(msg);
  } else if (msg.Is(ui::NotifyType::kSelectChanged)) {
    if (name == "check_name_select") {
      bool anySelected = false;
      // Every row's box shares the name "check_name_select", so the update button is enabled and
      // shown exactly when at least one box is ticked.
      for (ui::CControlUI* box : m_pm.FindControls("check_name_select")) {
        if (auto* option = dynamic_cast<ui::COptionUI*>(box); option && option->IsSelected())
          anySelected = true;
      }
      if (ui::CControlUI* button = m_pm.FindControl("update_fw_and_ap")) {
        button->SetEnabled(anySelected);
        button->SetVisible(anySelected);
      }
    } else if (name == "autostart_check") {
      auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
      if (option != nullptr && !SetAutostart(option->IsSelected(), params_.program)) {
        plat::DebugLog("autostart entry %s could not be changed\n", AutostartEntryPath().c_str());
        // A failed change puts the box back to the autostart state actually in force.
        option->Selected(IsAutostartEnabled(), false);
      }
    }
  } else if (msg.Is(ui::NotifyType::kItemSelect) && msg.pSender == languageList_) {
    OnLanguageChosen();
  }
  CAuxWindow::Notify(msg);
}

void CSetWnd::OnClick(ui::TNotifyUI& msg) {
  const std::string& name = msg.pSender->GetName();
  if (msg.pSender == laterBtn_) {
    OnCloseButton();
  } else if (name == "set_in_update_wnd_btn") {
    if (ui::CControlUI* hint = m_pm.FindControl("update_tishi_layout")) hint->SetVisible(false);
    ResizeClient(m_pm.GetDPIObj()->Scale(kSetWndWidth), m_pm.GetDPIObj()->Scale(kSetWndHeight));
  } else if (name == "update_fw_and_ap") {
    if (auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(m_pm.FindControl("get_update_tab_layout")))
      tabs->SelectItem(1);
  } else if (name == "update_OK_btn") {
    ConfirmUpdates();
  }
  // "menubtn" and "homepage_btn" have no action.
}

void CSetWnd::OnLanguageChosen() {
  const int index = languageList_->GetCurSel();
  // Nothing selected (-1) or no main window leaves the stored index unchanged.
  if (index < 0 || params_.mainWindow == ui::kNullWindow) return;
  languageIndex_ = index;
  ui::SendMessage(params_.mainWindow, kMsgLanguageChanged, static_cast<ui::WParam>(index), 0);
}

void CSetWnd::ConfirmUpdates() {
  // Rows waiting for an update whose box is ticked go to "waiting for download"; the others
  // can no longer be ticked.
  for (size_t i = 0; i < records_.size(); ++i) {
    // Only rows still offering an update are touched; the rest keep their state.
    if (records_[i].state != update::kNeedUpdate && records_[i].state != update::kNeedUpdateAgain)
      continue;
    CUpdateInfoListItemUI* row = Row(i);
    if (row == nullptr) continue;
    if (row->IsCheckSelected()) {
      records_[i].state = update::kDownloadWait;
      row->SetState(update::kDownloadWait);
    } else {
      row->EnableCheck(false);
    }
  }
  if (ui::CControlUI* button = m_pm.FindControl("update_fw_and_ap")) button->SetEnabled(false);
  // Tab 0 shows the update list again.
  if (auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(m_pm.FindControl("get_update_tab_layout")))
    tabs->SelectItem(0);
}

bool CSetWnd::StepPending() const {
  for (const update::UpdateInfo& record : records_) {
    const int state = record.state;
    // Any other state, such as kDownloadWait, counts as a step in progress; an empty list has
    // none.
    if (state != update::kNeedUpdate && state != update::kNeedUpdateAgain &&
        state != update::kUpdateOk && state != update::kUpdateFail) {
      return true;
    }
  }
  return false;
}

void CSetWnd::SetRowStates(const std::vector<int>& states) {
  // records_ only grows here; Row returns null for indexes beyond the list, so those get a record
  // only.
  if (records_.size() < states.size()) records_.resize(states.size());
  for (size_t i = 0; i < states.size(); ++i) {
    records_[i].state = states[i];
    if (CUpdateInfoListItemUI* row = Row(i)) row->SetState(states[i]);
  }
}

void CSetWnd::StopWorkers() {
  // Returning when no worker runs lets the close button, WM_CLOSE and the destructor each call
  // this safely in turn.
  if (!checkWorker_.Running()) return;
  // Stop first, so that the answer of the woken request is dropped rather than posted.
  checkWorker_.StopEvent()->Set();
  cancel_->Cancel();  // wakes the request in progress
  // Waits at most kCheckStopWaitMs for the worker to end.
  checkWorker_.Stop(kCheckStopWaitMs);
}

CUpdateInfoListItemUI* CSetWnd::Row(size_t index) const {
  if (updateList_ == nullptr || index >= static_cast<size_t>(updateList_->GetCount())) return nullptr;
  // Items that are not update rows give null through the cast.
  return dynamic_cast<CUpdateInfoListItemUI*>(updateList_->GetItemAt(static_cast<int>(index)));
}

void CSetWnd::AddRow(const update::UpdateInfo& info) {
  ui::CDialogBuilder builder;
  auto* row = dynamic_cast<CUpdateInfoListItemUI*>(builder.Create(kUpdateRowFile, this, &m_pm));
  if (row != nullptr && updateList_ != nullptr) {
    row->SetFixedHeight(kRowHeight);
    updateList_->Add(row);
    row->SetProductName(info.name);
    row->SetServerVersion(info.serverVersionText);
    row->SetLocalVersion(info.localVersionText);
    row->SetState(info.state);
    row->SetUserData(info.downloadAddress);
    row->EnableCheck(false);
  } else {
    delete row;
  }
  // The record is appended even when no row could be built, so records_ keeps one entry per
  // product in entry order.
  records_.push_back(info);
}

void CSetWnd::StartUpdateCheck() {
  SetCheckStatus(CheckStatus::kChecking);
  // Placeholder rows are added before the worker starts, so row k exists when answer k arrives.
  for (size_t k = 0; k < params_.entries.size(); ++k) AddRow(Placeholder(params_.entries[k], k));
  // Reset clears an earlier cancellation before the new requests begin.
  cancel_->Reset();
  const ui::WindowHandle window = GetHWND();
  // The worker receives copies of the entries, the address and the shared cancel object, so it
  // never reads params_ while the window changes it.
  checkWorker_.Start([entries = params_.entries, baseUrl = params_.updateBaseUrl,
                      cancel = cancel_, window](plat::Worker::StartBlock& block) {
    RunUpdateCheck(entries, baseUrl, cancel.get(), block.stop, window);
  });
}

void CSetWnd::OnRowAnswer(const UpdateRowAnswer& answer) {
  // An answer for a row beyond records_ is dropped.
  if (answer.row >= records_.size()) return;
  records_[answer.row] = answer.info;
  CUpdateInfoListItemUI* row = Row(answer.row);
  if (row == nullptr) return;
  row->SetFixedHeight(kRowHeight);
  row->SetProductName(answer.info.name);
  row->SetLocalVersion(answer.info.localVersionText);
  row->SetServerVersion(answer.info.serverVersionText);
  row->SetState(answer.info.state);
  row->SetUserData(answer.info.downloadAddress);
  row->EnableCheck(false);
}

void CSetWnd::OnCheckEnded(int failures, const std::string& lastCheckDate) {
  bool haveUpdate = false;
  for (size_t i = 0; i < records_.size(); ++i) {
    CUpdateInfoListItemUI* row = Row(i);
    if (row == nullptr) continue;
    const int state = records_[i].state;
    // Rows in any state other than kUpdateOk or kLessUpdate are enabled and ticked; any one of
    // them makes haveUpdate win over the failure count.
    if (state != update::kUpdateOk && state != update::kLessUpdate) {
      row->EnableCheck(true);
      row->SelectCheck(true);
      haveUpdate = true;
    } else {
      row->EnableCheck(false);
    }
  }
  if (haveUpdate) {
    if (ui::CControlUI* button = m_pm.FindControl("update_fw_and_ap")) {
      button->SetEnabled(true);
      button->SetVisible(true);
    }
    SetCheckStatus(CheckStatus::kHaveUpdate, lastCheckDate);
  } else if (failures == static_cast<int>(records_.size())) {
    SetCheckStatus(CheckStatus::kNoService, lastCheckDate);
  } else {
    SetCheckStatus(CheckStatus::kIsLast, lastCheckDate);
  }
}

void CSetWnd::SetCheckStatus(CheckStatus status, const std::string& lastCheckDate) {
  checkStatus_ = status;
  // An empty date keeps the stored one, which lets OnLanguageChanged rebuild the line without
  // knowing it.
  if (!lastCheckDate.empty()) lastCheckDate_ = lastCheckDate;
  const StatusLook& look = kStatusLooks[static_cast<int>(status)];
  if (ui::CControlUI* ring = m_pm.FindControl("update_status_ring")) ring->SetVisible(look.ring);
  if (ui::CControlUI* image = m_pm.FindControl("update_status_image")) image->SetVisible(!look.ring);
  ui::CControlUI* text = m_pm.FindControl("Update_Status_text");
  if (text == nullptr) return;
  if (status != CheckStatus::kIsLast) {
    text->SetResourceText(true);
    text->SetText(look.textKey);
    return;
  }
  // The translated line, then the date of the previous check, as plain text.
  text->SetResourceText(true);
  text->SetText(look.textKey);
  // The line is read back translated, then set as plain text so that the appended date is not
  // taken as a resource key.
  const std::string translated = text->GetText();
  text->SetResourceText(false);
  text->SetText(translated + " " + lastCheckDate_);
  if (params_.mainWindow != ui::kNullWindow) ui::SendMessage(params_.mainWindow, kMsgClearSetImage);
}

void CSetWnd::OnCloseButton() {
  StopWorkers();
  Close(ui::kIdCancel);
}

void CSetWnd::OnSystemClose() {
  StopWorkers();
  // With systemClose_ set, HandleMessage no longer refuses WM_CLOSE for pending steps.
  systemClose_ = true;
}

void CSetWnd::OnLanguageChanged() {
  // Only the kIsLast line is composed plain text; calling without a date reuses lastCheckDate_.
  if (checkStatus_ == CheckStatus::kIsLast) SetCheckStatus(CheckStatus::kIsLast);
  CAuxWindow::OnLanguageChanged();
}

ui::LResult CSetWnd::HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
  if (message == ui::kWmClose) {
    if (StepPending() && !systemClose_) return 0;  // refused: an update step must finish first
    // On an allowed close the worker is stopped before the base class handles the close.
    StopWorkers();
  }
  return CAuxWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace shell
