/*
 * Each instance is one device's selector tab and is driven by timers on the paint manager. The
 * device manager configures it with the setters, and SetDevice links it with its device both ways.
 * Timer events come through DoEvent, which stops the fired timer and dispatches it to a handler
 * that re-arms what should run again. The connection sequence runs OnConnect, then FinishConnect,
 * which starts the frame tick, the power readings and, on a receiver, the link poll. Wireless
 * answers arrive through callbacks guarded by token_, and FrameDue decides whether each tick's
 * lighting frame is worth sending.
 */
#include "shell/device_option.h"

#include "devices/device_object.h"
#include "devices/event_listener.h"
#include "devices/select_panel.h"
#include "shell/shell_messages.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/paint_manager.h"
#include "ui/window.h"

namespace shell {
namespace {

constexpr char kSelectName[] = "device_select";
constexpr char kSynchroName[] = "synchro_device_select";
constexpr char kNameLabel[] = "device_select_name";
constexpr char kIconFolder[] = "common/device_ico/";

// Every file shares the stem, so stem "hub_device" gives "common/device_ico/hub_device_normal.png"
// and its three siblings.
DeviceIconSet MakeSet(const char* stem, const char* tooltip) {
  std::string base = std::string(kIconFolder) + stem;
  return {base + "_normal.png", base + "_selected.png", base + "_synchro_normal.png",
          base + "_synchro_selected.png", tooltip};
}

}  // namespace

// Any type without a case of its own, including 0, gets the "unknow_device" set and true. Types 4
// and 7 share one set, and type 3 splits on subKey.
bool IconSetFor(int type, int subKey, DeviceIconSet* set) {
  switch (type) {
    case 1:
      *set = MakeSet("kb_device", "kb_device_name_text");
      return true;
    case 2:
      *set = MakeSet("ms_device", "ms_device_name_text");
      return true;
    case 3:
      if (subKey == 0) {
        *set = MakeSet("hard_mp_device", "hard_mp_device_name_text");
        return true;
      }
      if (subKey == 1) {
        *set = MakeSet("soft_mp_device", "soft_mp_device_name_text");
        return true;
      }
      return false;
    case 4:
    case 7:
      *set = MakeSet("hd_device", "hd_device_name_text");
      return true;
    case 5:
      *set = MakeSet("hub_device", "hub_device_name_text");
      return true;
    default:
      *set = MakeSet("unknow_device", "unknow_device_name_text");
      return true;
  }
}

CDeviceOptionUI::CDeviceOptionUI() {
  // Until SetDeviceType runs, the tab carries the "unknow_device" icons, because type 0 falls to
  // the default case.
  IconSetFor(0, 0, &icons_);
}

// The page may be gone already when the window's tree is taken down, so it is not touched here.
CDeviceOptionUI::~CDeviceOptionUI() = default;

std::string_view CDeviceOptionUI::GetClass() const {
  return "DeviceOption";
}

ui::COptionUI* CDeviceOptionUI::SelectOption() {
  // Found by name once and cached. While the child is missing, this stays null and is searched
  // again on the next call.
  if (select_ == nullptr) select_ = dynamic_cast<ui::COptionUI*>(FindSubControl(kSelectName));
  return select_;
}

ui::COptionUI* CDeviceOptionUI::SynchroOption() {
  if (synchro_ == nullptr) synchro_ = dynamic_cast<ui::COptionUI*>(FindSubControl(kSynchroName));
  return synchro_;
}

ui::CLabelUI* CDeviceOptionUI::NameLabel() {
  if (name_ == nullptr) name_ = dynamic_cast<ui::CLabelUI*>(FindSubControl(kNameLabel));
  return name_;
}

// When the synchro option is selected, the synchro variants replace the plain icons on the select
// option.
void CDeviceOptionUI::ApplyButtonImages(bool synchro) {
  ui::COptionUI* option = SelectOption();
  if (option == nullptr) return;
  option->SetNormalImage(synchro ? icons_.synchroNormal : icons_.normal);
  option->SetSelectedImage(synchro ? icons_.synchroSelected : icons_.selected);
}

void CDeviceOptionUI::ShowSynchroOption(bool visible) {
  ui::COptionUI* synchro = SynchroOption();
  if (synchro != nullptr) synchro->SetVisible(visible);
  // A missing synchro option counts as unselected, so the plain icons are applied.
  ApplyButtonImages(synchro != nullptr && synchro->IsSelected());
}

void CDeviceOptionUI::SetGroup(std::string_view group) {
  if (ui::COptionUI* option = SelectOption()) option->SetGroup(group);
}

void CDeviceOptionUI::BindPage(std::string_view tabLayoutName, int index) {
  ui::COptionUI* option = SelectOption();
  if (option == nullptr) return;
  option->BindTabLayoutName(tabLayoutName);
  option->BindTabIndex(index);
}

void CDeviceOptionUI::SetPowerSlot(std::string_view tabLayoutName, int index) {
  powerLayout_ = std::string(tabLayoutName);
  // A negative index keeps the previous one (initially -1), while the layout name is always
  // replaced.
  if (index >= 0) powerIndex_ = index;
}

void CDeviceOptionUI::SetDeviceType(int type, int subKey) {
  // The type and sub-key are stored even when IconSetFor rejects the pair; the icons and the
  // option then stay as they were.
  type_ = type;
  subKey_ = subKey;
  DeviceIconSet set;
  if (!IconSetFor(type, subKey, &set)) return;
  icons_ = set;
  ui::COptionUI* option = SelectOption();
  if (option == nullptr) return;
  option->SetNormalImage(icons_.normal);
  // The disabled state reuses the normal icon.
  option->SetDisabledImage(icons_.normal);
  option->SetSelectedImage(icons_.selected);
  option->SetToolTip(icons_.tooltip);
}

void CDeviceOptionUI::SetVisible(bool visible) {
  // shown_ is what the link callbacks compare an answer against to decide whether to report a
  // change.
  shown_ = visible;
  CHorizontalLayoutUI::SetVisible(visible);
}

void CDeviceOptionUI::SetKindName(std::string_view name) {
  if (ui::CLabelUI* label = NameLabel()) label->SetText(name);
}

void CDeviceOptionUI::SetDevice(devices::CTarvolenUSBDevice* device) {
  device_ = device;
  // The device is told which tab is its selector, so requests it posts come back to this tab.
  if (device_ != nullptr) device_->SetSelectorTab(this);
}

void CDeviceOptionUI::SetPicture(ui::CControlUI* picture) {
  picture_ = picture;
}

int CDeviceOptionUI::GetPageIndex() {
  ui::COptionUI* option = SelectOption();
  return option == nullptr ? -1 : option->GetBindTabLayoutIndex();
}

std::string CDeviceOptionUI::GetPageLayout() {
  ui::COptionUI* option = SelectOption();
  return option == nullptr ? std::string() : option->GetBindTabLayoutName();
}

void CDeviceOptionUI::SelectButton(bool selected) {
  if (ui::COptionUI* option = SelectOption()) option->Selected(selected, true);
}

bool CDeviceOptionUI::IsButtonSelected() {
  ui::COptionUI* option = SelectOption();
  return option != nullptr && option->IsSelected();
}

void CDeviceOptionUI::SelectSynchro(bool selected) {
  if (ui::COptionUI* synchro = SynchroOption()) synchro->Selected(selected, true);
  ApplyButtonImages(selected);
}

bool CDeviceOptionUI::IsSynchroSelected() {
  ui::COptionUI* synchro = SynchroOption();
  return synchro != nullptr && synchro->IsSelected();
}

bool CDeviceOptionUI::StartTimer(uint32_t id, uint32_t ms) {
  // False when the tab has no paint manager yet, in which case nothing is armed.
  return manager_ != nullptr && manager_->SetTimer(this, id, ms);
}

void CDeviceOptionUI::StopTimer(uint32_t id) {
  if (manager_ != nullptr) manager_->KillTimer(this, id);
}

void CDeviceOptionUI::StartConnectTimer() {
  StartTimer(kTimerConnect, kConnectDelayMs);
}

void CDeviceOptionUI::StartLinkPoll(uint32_t ms) {
  if (DeviceOpen()) StartTimer(kTimerLinkPoll, ms);
}

// Resync requests from the devices side arm a timer under their own id; this keeps that id landing
// in the kTimerResync case of DoEvent.
static_assert(kTimerResync == devices::kSelectorResyncTimer);

void CDeviceOptionUI::RequestResync(uint32_t delayMs) {
  StartTimer(kTimerResync, delayMs);
}

bool CDeviceOptionUI::Activate() {
  if (!CHorizontalLayoutUI::Activate()) return false;
  // Activation only notifies when the base class accepted it.
  Notify(ui::NotifyType::kSelectChanged);
  return true;
}

bool CDeviceOptionUI::DeviceOpen() const {
  return device_ != nullptr && device_->CommandChannel().IsOpen();
}

bool CDeviceOptionUI::DeviceOnReceiver() const {
  return device_ != nullptr && device_->CommandChannel().ReceiverMode();
}

void CDeviceOptionUI::ReportLink(int state) {
  if (manager_ == nullptr || manager_->GetWindow() == nullptr || device_ == nullptr) return;
  // The message carries the device's kind index as wParam and the link state (0 or 1) as lParam.
  ui::SendMessage(manager_->GetWindow()->GetHWND(), kMsgSelectorTab,
                  static_cast<ui::WParam>(device_->GetKindIndex()), state);
}

void CDeviceOptionUI::DoEvent(ui::TEventUI& event) {
  if (event.Type != ui::UiEvent::kTimer) {
    CHorizontalLayoutUI::DoEvent(event);
    return;
  }
  const auto id = static_cast<uint32_t>(event.wParam);
  // Every timer is handled as one-shot: it is killed on firing, and each handler re-arms it when
  // it should run again.
  StopTimer(id);
  // Without a device, the fired timer is dropped and nothing re-arms it.
  if (device_ == nullptr) return;
  switch (id) {
    case kTimerFrameTick:
      OnFrameTick();
      break;
    case kTimerConnect:
      OnConnect();
      break;
    case kTimerResync:
      device_->OnDeviceResync();
      break;
    case kTimerSpareOne:
      device_->SpareOperation1();
      break;
    case kTimerSpareTwo:
      device_->SpareOperation2();
      break;
    case kTimerPowerStatus:
      OnPowerStatus();
      break;
    case kTimerLinkPoll:
      OnLinkPoll();
      break;
    default:
      break;
  }
}

uint64_t CDeviceOptionUI::FrameSignature() const {
  // FNV-1a over what a frame carries: the LED entries and the host-lighting flag.
  uint64_t hash = 1469598103934665603ull;
  // Each 32-bit value is fed as four bytes, lowest first, each XORed in and then multiplied by the
  // FNV prime.
  auto mix = [&hash](uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (value >> (8 * i)) & 0xFF;
      hash *= 1099511628211ull;
    }
  };
  mix(static_cast<uint32_t>(device_->GetHostLighting()));
  // What the picture shows beyond the LED state.
  mix(device_->PictureVersion());
  for (int i = 0; i < device_->GetLedCount(); ++i) {
    const devices::LedState led = device_->GetLedEntry(i);
    // Each LED is packed into one word: red in the low byte, then green, blue and brightness.
    mix(led.red | (led.green << 8) | (led.blue << 16) |
        (static_cast<uint32_t>(led.brightness) << 24));
  }
  return hash;
}

// With the same signature, a frame sent at 0 is held back at 600 ms and resent at 1000 ms
// (kFrameRepeatMs). lastChangeMs_ stays at 0 because only a new signature or a first frame moves
// it.
bool CDeviceOptionUI::FrameDue() {
  const uint64_t signature = FrameSignature();
  const uint64_t now = ui::LoopNow();
  if (!frameSent_ || signature != lastFrameSignature_) lastChangeMs_ = now;
  // A changed signature always sends at once.
  if (frameSent_ && signature == lastFrameSignature_ && now - lastFrameMs_ < kFrameRepeatMs) {
    return false;
  }
  frameSent_ = true;
  lastFrameSignature_ = signature;
  lastFrameMs_ = now;
  return true;
}

void CDeviceOptionUI::OnFrameTick() {
  if (device_ == nullptr) return;
  // The picture is re-read from the device on each tick, so a panel swapped by the device is
  // followed.
  picture_ = device_->GetSelectPanel();
  if (FrameDue()) {
    device_->StreamLightFrame();
    ++framesStreamed_;
  }
  if (picture_ != nullptr && IsButtonSelected() && device_->GetWindowActive() != 0) {
    picture_->Invalidate();
  }
  // With the channel closed, no next tick is armed and the tick stops until a connection starts it
  // again.
  if (DeviceOpen()) {
    const bool still = ui::LoopNow() - lastChangeMs_ > kFrameIdleAfterMs;
    // Nothing to show and nothing to send: the tick rests until the pages are shown again.
    if (still && !device_->PageShown() && !device_->TakesHostFrames()) {
      frameTickResting_ = true;
      return;
    }
    uint32_t next = kFrameTickCableMs;
    // The receiver case wins over the others: it ticks every 500 ms even while the LED state
    // changes.
    if (DeviceOnReceiver()) {
      next = kFrameTickReceiverMs;
    } else if (still) {
      next = kFrameIdleTickMs;
    } else if (!device_->PageShown()) {
      // Off screen the preview changes the frame at most every kOffScreenFrameMs: ticking
      // faster would find nothing new.
      next = devices::kOffScreenFrameMs;
    }
    // Choice example: on a cable with the pages shown and a change 200 ms ago, next stays
    // kFrameTickCableMs (5 ms).
    StartTimer(kTimerFrameTick, next);
  }
}

void CDeviceOptionUI::ResumeFrameTick() {
  // Only a resting tick is restarted, so calling this while the tick runs does not arm a second
  // chain.
  if (!frameTickResting_ || device_ == nullptr) return;
  frameTickResting_ = false;
  if (DeviceOpen()) StartTimer(kTimerFrameTick, kFrameTickCableMs);
}

void CDeviceOptionUI::OnConnect() {
  if (device_ == nullptr) return;
  frameSent_ = false;  // the first frame after a connection always goes out
  if (DeviceOnReceiver() && DeviceOpen()) {
    // The receiver is asked on the device's I/O worker; the connection goes on from its answer.
    std::weak_ptr<int> token = token_;
    device_->QueryWirelessLink([this, token](int32_t answer) {
      if (!token.lock() || device_ == nullptr) return;
      // Any answer other than 1 counts as no link: the tab is hidden once, and the connection is
      // retried every 3000 ms until an answer of 1.
      if (answer != 1) {
        if (shown_) {
          SetVisible(false);
          ReportLink(0);
        }
        StartTimer(kTimerConnect, kConnectRetryMs);
        return;
      }
      ReportLink(1);
      FinishConnect();
    });
    return;
  }
  // Cable devices, and receivers whose channel is closed, connect without asking.
  FinishConnect();
}

void CDeviceOptionUI::FinishConnect() {
  device_->OnConnected();
  frameTickResting_ = false;
  // The tick is armed even if it was resting, so a reconnection always restarts the frames.
  StartTimer(kTimerFrameTick, kFrameTickCableMs);
  // The first power reading comes 50 ms after connecting, then OnPowerStatus repeats it every 5000
  // ms.
  if (device_->GetPowerDisplay() != 0 && DeviceOpen()) StartTimer(kTimerPowerStatus, kPowerFirstMs);
  if (DeviceOnReceiver()) StartLinkPoll(kLinkPollFirstMs);
}

void CDeviceOptionUI::OnPowerStatus() {
  if (device_ == nullptr) return;
  device_->ReadPowerStatus();
  // The readings stop once the device's power display is off.
  if (device_->GetPowerDisplay() != 0) StartTimer(kTimerPowerStatus, kPowerRepeatMs);
}

void CDeviceOptionUI::OnLinkPoll() {
  if (device_ == nullptr || !DeviceOnReceiver()) return;
  std::weak_ptr<int> token = token_;
  device_->QueryWirelessLink([this, token](int32_t answer) {
    if (!token.lock() || device_ == nullptr) return;
    // Only changes are reported: a link found while the tab is hidden reports 1 and refreshes
    // power, and a link lost while the tab is shown reports 0.
    if (answer == 1) {
      if (!shown_) {
        ReportLink(1);
        if (device_->GetPowerDisplay() != 0) device_->ReadPowerStatus();
      }
    } else if (shown_) {
      ReportLink(0);
    }
    // The poll keeps re-arming every 3000 ms while the device stays on a receiver and its channel
    // is open.
    if (DeviceOnReceiver()) StartLinkPoll(kLinkPollRepeatMs);
  });
}

}  // namespace shell
