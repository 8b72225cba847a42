#include "shell/set_wnd.h"

#include "plat/debug_log.h"
#include "shell/autostart.h"
#include "shell/language.h"
#include "shell/shell_messages.h"
#include "ui/button.h"
#include "ui/combo.h"
#include "ui/dpi.h"
#include "ui/label.h"
#include "ui/list.h"

namespace shell {
namespace {

constexpr int kSetWndWidth = 630;
constexpr int kSetWndHeight = 500;
constexpr int kRightInset = 30;
constexpr int kTopInset = 60;

struct StatusLook {
  const char* textKey;
  bool ring;
};
constexpr StatusLook kStatusLooks[] = {{"GetUpdateInfoText", true},
                                       {"HaveUpdateInfoText", false},
                                       {"NoUpdateInfoText", false},
                                       {"ISUpdateINGText", false},
                                       {"UpdateIsLastText", false}};

}  // namespace

int CheckedWindowDpi(int dpi, const char* errorText) {
  if (ui::CDPI::IsSupportedDpi(dpi)) return dpi;
  plat::DebugLog("%s\n", errorText);
  return 96;
}

CSetWnd::CSetWnd(SetWndParams params)
    : params_(std::move(params)),
      languageIndex_(params_.languageIndex),
      dpi_(CheckedWindowDpi(params_.dpi, "SET_WND DPI SET ERROR")) {}

CSetWnd::~CSetWnd() { StopWorkers(); }

void CSetWnd::InitWindow() {
  closeBtn_ = m_pm.FindControl("closebtn");
  maxBtn_ = m_pm.FindControl("maxbtn");
  restoreBtn_ = m_pm.FindControl("restorebtn");
  minBtn_ = m_pm.FindControl("minbtn");
  menuBtn_ = m_pm.FindControl("menubtn");
  laterBtn_ = m_pm.FindControl("laterbtn");
  updateList_ = dynamic_cast<ui::CListUI*>(m_pm.FindControl("device_update_list_info"));
  languageList_ = dynamic_cast<ui::CComboUI*>(m_pm.FindControl("Language_combox_info"));
  if (dpi_ != m_pm.GetDPI()) m_pm.SetDPI(dpi_);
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
    row->SetResourceText(true);
    row->SetText(entry.textKey);
    languageList_->Add(row);
  }
  languageList_->SelectItem(languageIndex_, false, false);
}

void CSetWnd::Notify(ui::TNotifyUI& msg) {
  const std::string name = msg.pSender != nullptr ? msg.pSender->GetName() : std::string();
  if (msg.Is(ui::NotifyType::kWindowInit)) {
    FillLanguageList();
    if (auto* autostart = dynamic_cast<ui::COptionUI*>(m_pm.FindControl("autostart_check"))) {
      autostart->Selected(IsAutostartEnabled(), false);
    }
  } else if (msg.Is(ui::NotifyType::kClick)) {
    OnClick(msg);
  } else if (msg.Is(ui::NotifyType::kSelectChanged)) {
    if (name == "check_name_select") {
      bool anySelected = false;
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
        option->Selected(IsAutostartEnabled(), false);
      }
    }
  } else if (msg.Is(ui::NotifyType::kItemSelect) && msg.pSender == languageList_) {
    OnLanguageChosen();
  }
  WindowImplBase::Notify(msg);
}

void CSetWnd::OnClick(ui::TNotifyUI& msg) {
  const std::string& name = msg.pSender->GetName();
  if (msg.pSender == closeBtn_ || msg.pSender == laterBtn_) {
    StopWorkers();
    Close(ui::kIdCancel);
  } else if (msg.pSender == minBtn_) {
    SendMessage(ui::kWmSysCommand, ui::kScMinimize);
  } else if (msg.pSender == maxBtn_) {
    SendMessage(ui::kWmSysCommand, ui::kScMaximize);
  } else if (msg.pSender == restoreBtn_) {
    SendMessage(ui::kWmSysCommand, ui::kScRestore);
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
  if (index < 0 || params_.mainWindow == ui::kNullWindow) return;
  languageIndex_ = index;
  ui::SendMessage(params_.mainWindow, kMsgLanguageChanged, static_cast<ui::WParam>(index), 0);
}

void CSetWnd::ConfirmUpdates() {
  // Rows waiting for an update whose box is ticked go to "waiting for download"; the others
  // can no longer be ticked.
  std::vector<ui::CControlUI*> boxes = m_pm.FindControls("check_name_select");
  for (size_t i = 0; i < rowStates_.size() && i < boxes.size(); ++i) {
    if (rowStates_[i] != 1 && rowStates_[i] != 2) continue;
    auto* box = dynamic_cast<ui::COptionUI*>(boxes[i]);
    if (box != nullptr && box->IsSelected()) {
      rowStates_[i] = 3;
    } else if (box != nullptr) {
      box->SetEnabled(false);
    }
  }
  if (ui::CControlUI* button = m_pm.FindControl("update_fw_and_ap")) button->SetEnabled(false);
  if (auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(m_pm.FindControl("get_update_tab_layout")))
    tabs->SelectItem(0);
}

bool CSetWnd::StepPending() const {
  for (int state : rowStates_) {
    if (state != 1 && state != 2 && state != 7 && state != 8) return true;
  }
  return false;
}

void CSetWnd::StopWorkers() {}

void CSetWnd::SetCheckStatus(CheckStatus status, const std::string& lastCheckDate) {
  checkStatus_ = status;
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
  const std::string translated = text->GetText();
  text->SetResourceText(false);
  text->SetText(translated + " " + lastCheckDate_);
  if (params_.mainWindow != ui::kNullWindow) ui::SendMessage(params_.mainWindow, kMsgClearSetImage);
}

void CSetWnd::OnNativeCloseRequest() {
  SendMessage(ui::kWmSysCommand, ui::kScClose);
}

ui::LResult CSetWnd::HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
  switch (message) {
    case ui::kWmClose:
      if (StepPending()) return 0;  // refused: an update step must finish first
      StopWorkers();
      break;
    case ui::kWmSysCommand:
      if ((wParam & 0xFFF0) == ui::kScClose) {
        // Closes this window only, whatever the rows are doing (the program goes on).
        StopWorkers();
        rowStates_.clear();
        Close(ui::kIdCancel);
        return 0;
      }
      break;
    case kMsgLanguageChanged:
      if (checkStatus_ == CheckStatus::kIsLast) SetCheckStatus(CheckStatus::kIsLast);
      m_pm.Invalidate();
      m_pm.NeedUpdate();
      return 0;
    case ui::kWmDpiChanged:
      dpi_ = CheckedWindowDpi(static_cast<int>(wParam & 0xFFFF), "SET_WND DPI SET ERROR");
      m_pm.SetDPI(dpi_);
      return 0;
    default:
      break;
  }
  return WindowImplBase::HandleMessage(message, wParam, lParam);
}

}  // namespace shell
