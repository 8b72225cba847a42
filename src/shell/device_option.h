// CDeviceOptionUI: one device's selector tab in the row "device_select_layout". It shows the
// device's icon and kind name, brings its page and power panel to the front when selected, and
// is the clock of its device: its timers run the connection sequence, the lighting frame ticks,
// the power-status readings, the device-requested resync and the wireless-link poll.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/container.h"

namespace ui {
class COptionUI;
class CLabelUI;
class CTabLayoutUI;
}  // namespace ui

namespace devices {
class CTarvolenUSBDevice;
}

namespace shell {

// Timer ids of a selector tab.
enum DeviceOptionTimer : uint32_t {
  kTimerFrameTick = 1000,
  kTimerConnect = 1001,
  kTimerResync = 1002,
  kTimerSpareOne = 1003,
  kTimerSpareTwo = 1004,
  kTimerPowerStatus = 1005,
  kTimerLinkPoll = 1007,
};

// Delays of the tab's timers (ms).
constexpr uint32_t kConnectDelayMs = 500;
constexpr uint32_t kConnectRetryMs = 3000;
constexpr uint32_t kFrameTickCableMs = 5;
constexpr uint32_t kFrameTickReceiverMs = 500;
constexpr uint32_t kPowerFirstMs = 50;
constexpr uint32_t kPowerRepeatMs = 5000;
constexpr uint32_t kLinkPollFirstMs = 2000;
constexpr uint32_t kLinkPollRepeatMs = 3000;
// An unchanged lighting frame is sent again after this long (so a device that lost it gets it).
constexpr uint64_t kFrameRepeatMs = 1000;
// After this long without a change in the LED state the tick slows to kFrameIdleTickMs, and
// speeds up again with the next change.
constexpr uint64_t kFrameIdleAfterMs = 1000;
constexpr uint32_t kFrameIdleTickMs = 50;

// The four icon files of a device type.
struct DeviceIconSet {
  std::string normal;
  std::string selected;
  std::string synchroNormal;
  std::string synchroSelected;
  std::string tooltip;
};
// The icon set for (type, sub-key); false when the pair changes nothing (mousepad with a sub-key
// other than 0 and 1).
bool IconSetFor(int type, int subKey, DeviceIconSet* set);

class CDeviceOptionUI : public ui::CHorizontalLayoutUI {
 public:
  CDeviceOptionUI();
  ~CDeviceOptionUI() override;

  std::string_view GetClass() const override;

  // --- configuration, in the order the device manager calls it
  void ShowSynchroOption(bool visible);
  void SetGroup(std::string_view group);
  void BindPage(std::string_view tabLayoutName, int index);
  void SetPowerSlot(std::string_view tabLayoutName, int index);
  void SetDeviceType(int type, int subKey);
  void SetVisible(bool visible = true) override;
  void SetKindName(std::string_view name);
  void SetDevice(devices::CTarvolenUSBDevice* device);
  void SetPicture(ui::CControlUI* picture);

  // --- queries and commands
  int GetDeviceType() const { return type_; }
  int GetSubKey() const { return subKey_; }
  // The bound page tab layout's index (-1 without the "device_select" option) and name.
  int GetPageIndex();
  std::string GetPageLayout();
  int GetPowerIndex() const { return powerIndex_; }
  const std::string& GetPowerLayout() const { return powerLayout_; }
  devices::CTarvolenUSBDevice* GetDevice() const { return device_; }
  ui::CControlUI* GetPicture() const { return picture_; }
  bool IsShown() const { return shown_; }
  void SelectButton(bool selected);
  bool IsButtonSelected();
  void SelectSynchro(bool selected);
  bool IsSynchroSelected();
  void StartConnectTimer();
  // Timer 1007 after `ms`, only while the device's command channel is open.
  void StartLinkPoll(uint32_t ms);
  // Arms the resync timer: the device's OnDeviceResync runs after delayMs (window thread; the
  // listeners post their requests here).
  void RequestResync(uint32_t delayMs);
  const DeviceIconSet& Icons() const { return icons_; }
  // Frames the tick has handed to the device (StreamLightFrame calls).
  uint64_t FramesStreamed() const { return framesStreamed_; }
  // The frame tick stops while the LED state stands still, the pages are off screen and the
  // device takes no host frames; showing the pages starts it again.
  void ResumeFrameTick();
  bool FrameTickResting() const { return frameTickResting_; }

  // Activating the tab sends "selectchanged" from it.
  bool Activate() override;
  void DoEvent(ui::TEventUI& event) override;

  // Timer actions (public for the tests that drive them without a clock). The device questions
  // they ask (wireless link) are answered by the device's I/O worker; the actions go on from the
  // answer on the window thread.
  void OnFrameTick();
  void OnConnect();
  void OnPowerStatus();
  void OnLinkPoll();

 private:
  ui::COptionUI* SelectOption();
  ui::COptionUI* SynchroOption();
  ui::CLabelUI* NameLabel();
  void ApplyButtonImages(bool synchro);
  // The connection sequence once the wireless device (if any) answered.
  void FinishConnect();
  bool StartTimer(uint32_t id, uint32_t ms);
  void StopTimer(uint32_t id);
  // Sends message 3331 to the main window; false without a window.
  void ReportLink(int state);
  bool DeviceOpen() const;
  bool DeviceOnReceiver() const;

  // Frames of an LED state that did not change since the last one are not sent again (except
  // after kFrameRepeatMs): with a steady colour the tick then costs the device no traffic.
  uint64_t FrameSignature() const;
  bool FrameDue();

  devices::CTarvolenUSBDevice* device_ = nullptr;
  ui::CControlUI* picture_ = nullptr;
  uint64_t lastFrameSignature_ = 0;
  uint64_t lastFrameMs_ = 0;
  uint64_t lastChangeMs_ = 0;
  bool frameSent_ = false;
  bool frameTickResting_ = false;
  uint64_t framesStreamed_ = 0;
  int type_ = 0;
  int subKey_ = 0;
  std::string powerLayout_;
  int powerIndex_ = -1;
  bool shown_ = true;
  DeviceIconSet icons_;
  ui::COptionUI* select_ = nullptr;
  ui::COptionUI* synchro_ = nullptr;
  ui::CLabelUI* name_ = nullptr;
  // Lives as long as the tab: answers from the device's worker that arrive later are dropped.
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

}  // namespace shell
