// The device picture controls: rubber-band selection, key button painting and events, and the
// power status panel.
#include <gtest/gtest.h>

#include "devices/device_controls.h"
#include "devices/device_key_button.h"
#include "devices/device_power_panel.h"
#include "devices/select_panel.h"
#include "devices_fixture.h"

namespace {

using devices::CDeviceKeyButtonUI;
using Kind = ui::MouseInput::Kind;

// Key_3 sits apart at 200..240, so a drag from (5,5) to (70,70) meets key_0 (10..50), key_1 (x
// 60..100 overlaps 60..70) and key_2 (y 60..100 overlaps 60..70). The plain button at 60,60 is
// also met, but it is no key button and is not in keys_.
constexpr char kPicture[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300">
  <VerticalLayout name="root">
    <SelectPanel name="picture">
      <DeviceKeyButton name="key_0" float="true" pos="10,10,50,50"/>
      <DeviceKeyButton name="key_1" float="true" pos="60,10,100,50"/>
      <DeviceKeyButton name="key_2" float="true" pos="10,60,50,100"/>
      <DeviceKeyButton name="key_3" float="true" pos="200,200,240,240"/>
      <Button name="plain" float="true" pos="60,60,100,100"/>
    </SelectPanel>
  </VerticalLayout>
</Window>)";

// Builds the window from kPicture and keeps the four key buttons in name order, so index i of
// Selected() is key_i.
class PictureTest : public pagetest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    window_ = MakeWindow(kPicture);
    // An ASSERT failing here ends SetUp early, so the tests never run with a null entry in keys_.
    for (int i = 0; i < 4; ++i) {
      keys_.push_back(window_->Find<CDeviceKeyButtonUI>("key_" + std::to_string(i)));
      ASSERT_NE(keys_.back(), nullptr);
    }
  }

  // The moves between press and release are what turn the press into a drag. A press and release
  // at one point counts as a click, which the first test shows selects nothing.
  void Drag(ui::Point from, ui::Point to) {
    Mouse(*window_, Kind::kDown, from);
    Mouse(*window_, Kind::kMove, {(from.x + to.x) / 2, (from.y + to.y) / 2});
    Mouse(*window_, Kind::kMove, to);
    Mouse(*window_, Kind::kUp, to);
  }

  // One flag per key in keys_ order, compared against whole vectors in the tests.
  std::vector<bool> Selected() const {
    std::vector<bool> out;
    for (CDeviceKeyButtonUI* key : keys_) out.push_back(key->IsSelected());
    return out;
  }

  // window_ owns every control; keys_ holds pointers into it, valid only while window_ lives.
  std::unique_ptr<pagetest::PageWindow> window_;
  std::vector<CDeviceKeyButtonUI*> keys_;
};

TEST_F(PictureTest, DragSelectsExactlyTheKeysItsRectangleMeets) {
  Drag({5, 5}, {70, 70});
  EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true, false}));
  // Count tallies the notifications the window recorded under "type:sender name"; exactly one
  // selection end is sent per finished drag.
  EXPECT_EQ(window_->Count("click_select_end:picture"), 1);
  auto* panel = window_->Find<devices::CSelectPanelUI>("picture");
  // The panel keeps the last drag's rectangle after release.
  EXPECT_EQ(panel->GetSelectionRect(), (ui::Rect{5, 5, 70, 70}));

  // A click without movement keeps every selection and sends nothing.
  Mouse(*window_, Kind::kDown, {150, 150});
  Mouse(*window_, Kind::kUp, {150, 150});
  EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(window_->Count("click_select_end:picture"), 1);

  // Dragged the other way round: the rectangle still spans both points; the keys outside it
  // lose their selection.
  Drag({300, 290}, {220, 220});
  // The rectangle is normalised from (300,290)-(220,220) to {220,220,300,290}; only key_3
  // (200..240) overlaps it, and keys 0 to 2 are cleared.
  EXPECT_EQ(panel->GetSelectionRect(), (ui::Rect{220, 220, 300, 290}));
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(window_->Count("click_select_end:picture"), 2);
  // After release neither flag is left set, so a later click is not taken as the drag going on.
  EXPECT_FALSE(panel->IsPressing());
  EXPECT_FALSE(panel->IsDragging());

  // A disabled panel starts no drag.
  panel->SetEnabled(false);
  // Both selection and the count of selection ends stay as they were.
  Drag({5, 5}, {70, 70});
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(window_->Count("click_select_end:picture"), 2);
}

TEST_F(PictureTest, DoubleClickSendsDbclickThenTheButtonUpClicks) {
  // (30,30) lies inside key_0 (10..50 on both axes). The double-click gives one dbclick, and the
  // release after it gives one click.
  Mouse(*window_, Kind::kDblClick, {30, 30});
  Mouse(*window_, Kind::kUp, {30, 30});
  EXPECT_EQ(window_->Count("dbclick:key_0"), 1);
  EXPECT_EQ(window_->Count("click:key_0"), 1);
  // Once the key is disabled a second double-click adds no dbclick; only that count is checked.
  keys_[0]->SetEnabled(false);
  Mouse(*window_, Kind::kDblClick, {30, 30});
  Mouse(*window_, Kind::kUp, {30, 30});
  EXPECT_EQ(window_->Count("dbclick:key_0"), 1);
}

// The button stands alone, outside any window. SetUp writes the four image files its attributes
// point at, so that painting has files to record.
class KeyButtonPaintTest : public pagetest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    for (const char* file : {"keys/normal.png", "keys/light.png", "keys/set.png", "keys/unset.png"}) {
      WriteFile(file, "picture");
    }
    // This position is the destination rectangle the light image is checked against.
    button_.SetPos({20, 30, 60, 70});
    EXPECT_TRUE(button_.SetAttribute("normalimage", "keys/normal.png"));
    EXPECT_TRUE(button_.SetAttribute("LightImage", "keys/light.png"));
    EXPECT_TRUE(button_.SetAttribute("keysetimage", "keys/set.png"));
    EXPECT_TRUE(button_.SetAttribute("keyunsetimage", "keys/unset.png"));
  }

  // Records every image PaintStatusImage draws, in draw order: the state image first, then the
  // light, then the key-set picture.
  std::vector<pagetest::RecordingRender::Image> Paint() {
    pagetest::RecordingRender render;
    button_.PaintStatusImage(render);
    return render.images;
  }
  // Keeps only the file name, e.g. "keys/light.png" gives "light.png".
  static std::string File(const pagetest::RecordingRender::Image& image) {
    return image.path.substr(image.path.find_last_of('/') + 1);
  }

  CDeviceKeyButtonUI button_;
};

TEST_F(KeyButtonPaintTest, LightIsDrawnTintedOnlyWhileOn) {
  // Fresh button: light off, key at its default: only the state image.
  auto images = Paint();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(File(images[0]), "normal.png");
  EXPECT_FALSE(images[0].draw.tint.on);

  // The arguments are colour, brightness and on.
  button_.SetLight(0x102030, 77, true);
  images = Paint();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(File(images[1]), "light.png");
  EXPECT_EQ(images[1].draw.dest, (ui::Rect{20, 30, 60, 70}));
  EXPECT_TRUE(images[1].draw.tint.on);
  // The tint colour gains a full alpha byte: 0x102030 is drawn as 0xFF102030.
  EXPECT_EQ(images[1].draw.tint.color, 0xFF102030u);
  EXPECT_EQ(images[1].draw.tint.brightness, 77);

  // Switched off, whatever colour and brightness were set: no tint drawn at all.
  button_.SetLight(0xFF0000, 255, false);
  images = Paint();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(File(images[0]), "normal.png");

  // A key whose assignment differs from its default shows the key-set picture, untinted, over
  // the light.
  button_.SetLight(0xFFFFFF, 300, true);
  button_.SetKeyDefault(false);
  images = Paint();
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(File(images[1]), "light.png");
  EXPECT_EQ(images[1].draw.tint.brightness, 255);  // brightness beyond 255 is drawn as 255
  EXPECT_EQ(File(images[2]), "set.png");
  EXPECT_FALSE(images[2].draw.tint.on);
  EXPECT_FALSE(button_.IsKeyDefault());
}

// The getters return the attribute values exactly as SetAttribute stored them.
TEST_F(KeyButtonPaintTest, AttributesOfTheKeyButton) {
  EXPECT_EQ(button_.GetLightImage(), "keys/light.png");
  EXPECT_EQ(button_.GetKeySetImage(), "keys/set.png");
  EXPECT_EQ(button_.GetKeyUnsetImage(), "keys/unset.png");
  // Accepted without any effect (also when it is no colour at all).
  const ui::Color before = button_.GetTextColor();
  // The attribute name is accepted in either case, as the second call shows.
  EXPECT_TRUE(button_.SetAttribute("gmnametextcolor", "#FF00FF"));
  EXPECT_TRUE(button_.SetAttribute("GMNAMETEXTCOLOR", "nonsense"));
  EXPECT_EQ(button_.GetTextColor(), before);
  // Defaults of a new button.
  CDeviceKeyButtonUI fresh;
  // A new button starts with its light off, light colour 255 and brightness 200, its key at
  // default and unset, and not selected.
  EXPECT_FALSE(fresh.IsLightOn());
  EXPECT_EQ(fresh.GetLightColor(), 255u);
  EXPECT_EQ(fresh.GetLightBrightness(), 200u);
  EXPECT_TRUE(fresh.IsKeyDefault());
  EXPECT_TRUE(fresh.IsKeyUnset());
  EXPECT_FALSE(fresh.IsSelected());
}

// --- power panel -------------------------------------------------------------------------------

constexpr char kPowerChildren[] = R"(
      <HorizontalLayout name="device_power_Layout">
        <Label name="device_power_value"/>
        <Control name="device_wuxian_logo"/>
        <Progress name="device_Power_progress" min="0" max="100"/>
        <Control name="device_power_status" bkimage="file='power/unknown.png'"/>
        <Control name="device_phone_type"/>
      </HorizontalLayout>)";

// Builds three power panels. Two are full and share child names, so finding a child in one must
// never reach the other. The third has only a value label.
class PowerPanelTest : public pagetest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The controls are registered before MakeWindow so the layout's MpDevicePower tags can be
    // built.
    devices::RegisterDeviceControls(*ui::CControlFactory::GetInstance());
    window_ = MakeWindow(std::string(R"(<Window size="600,200"><HorizontalLayout name="root">)") +
                         R"(<MpDevicePower name="power_pad">)" + kPowerChildren +
                         R"(</MpDevicePower><MpDevicePower name="power_mouse">)" +
                         kPowerChildren +
                         R"(</MpDevicePower><MpDevicePower name="power_partial">)" +
                         R"(<Label name="device_power_value" text="old"/></MpDevicePower>)" +
                         R"(</HorizontalLayout></Window>)");
    pad_ = window_->Find<devices::CMpDevicePowerUI>("power_pad");
    mouse_ = window_->Find<devices::CMpDevicePowerUI>("power_mouse");
    ASSERT_NE(pad_, nullptr);
    ASSERT_NE(mouse_, nullptr);
    // The pad and mouse panels get different kinds, which change what ShowStatus shows, as the
    // first test checks.
    pad_->SetKind(3, 0);
    mouse_->SetKind(2, 0);
  }

  // FindSubControl searches only inside the given panel. dynamic_cast gives null if the child is
  // not of type T.
  template <typename T = ui::CControlUI>
  T* Child(devices::CMpDevicePowerUI* panel, const char* name) {
    return dynamic_cast<T*>(panel->FindSubControl(name));
  }

  std::unique_ptr<pagetest::PageWindow> window_;
  devices::CMpDevicePowerUI* pad_ = nullptr;
  devices::CMpDevicePowerUI* mouse_ = nullptr;
};

TEST_F(PowerPanelTest, ShowsBatteryChargingWirelessAndPhone) {
  // Bytes as these tests read them: 0 is battery, 1 is charging state, 3 is the wireless flag, and
  // 5 is phone type.
  const uint8_t status[] = {57, 1, 0, 1, 0, 2};
  pad_->ShowStatus(status, sizeof status);
  // The progress value is 100 minus the battery: 100 - 57 = 43.
  EXPECT_EQ(Child<ui::CProgressUI>(pad_, "device_Power_progress")->GetValue(), 43);
  EXPECT_FALSE(Child(pad_, "device_Power_progress")->IsOwnVisible());
  EXPECT_EQ(Child(pad_, "device_power_value")->GetTextRaw(), "57%");
  EXPECT_EQ(Child(pad_, "device_power_status")->GetBkImage(), "file='power/wuxian_powering.png'");
  EXPECT_EQ(Child(pad_, "device_phone_type")->GetBkImage(), "file='power/Phone_type_samsung.png'");
  // The mouse's panel, whose children have the same names, is untouched.
  EXPECT_EQ(Child(mouse_, "device_power_value")->GetTextRaw(), "");

  // On a mouse panel the wireless logo follows the flag and no phone type is set.
  Child(mouse_, "device_wuxian_logo")->SetVisible(false);
  mouse_->ShowStatus(status, sizeof status);
  EXPECT_TRUE(Child(mouse_, "device_wuxian_logo")->IsOwnVisible());
  EXPECT_EQ(Child(mouse_, "device_phone_type")->GetBkImage(), "");
  // With the wireless flag at 0 the mouse panel hides its wireless logo.
  const uint8_t wired[] = {80, 1, 0, 0, 0, 0};
  mouse_->ShowStatus(wired, sizeof wired);
  EXPECT_FALSE(Child(mouse_, "device_wuxian_logo")->IsOwnVisible());
  EXPECT_EQ(Child(mouse_, "device_power_status")->GetBkImage(), "file='power/powering.png'");
  EXPECT_TRUE(Child(mouse_, "device_Power_progress")->IsOwnVisible());
}

TEST_F(PowerPanelTest, ChargingStatesAndPhoneTypes) {
  struct Case {
    uint8_t charging;
    uint8_t phone;
    const char* statusImage;
    const char* phoneImage;
    const char* tooltip;
  };
  // Each case has battery 100 and differs only in charging state and phone byte. Cases run in
  // order, so a later case sees the image the earlier one left.
  const Case cases[] = {
      {0, 1, "file='power/powered.png'", "file='power/Phone_type_iphone.png'", "Phone_type_iphone"},
      {2, 3, "file='power/power.png'", "file='power/Phone_type_other.png'", "Phone_type_other"},
      // An unknown charging state keeps the last image; an unknown phone shows "no device".
      {5, 0, "file='power/power.png'", "file='power/Phone_type_no_device.png'",
       "Phone_type_no_device"},
      {5, 200, "file='power/power.png'", "file='power/Phone_type_no_device.png'",
       "Phone_type_no_device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.charging});
    // Battery 100 keeps the progress bar visible in every case, as checked below.
    const uint8_t status[] = {100, c.charging, 0, 0, 0, c.phone};
    pad_->ShowStatus(status, sizeof status);
    EXPECT_EQ(Child(pad_, "device_power_status")->GetBkImage(), c.statusImage);
    EXPECT_EQ(Child(pad_, "device_phone_type")->GetBkImage(), c.phoneImage);
    EXPECT_EQ(Child(pad_, "device_phone_type")->GetToolTip(), c.tooltip);
    EXPECT_TRUE(Child(pad_, "device_Power_progress")->IsOwnVisible());
  }
  // Short input counts as zero-padded: battery 9, the rest 0.
  const uint8_t shortStatus[] = {9};
  pad_->ShowStatus(shortStatus, 1);
  EXPECT_EQ(Child(pad_, "device_power_value")->GetTextRaw(), "9%");
  EXPECT_EQ(Child(pad_, "device_power_status")->GetBkImage(), "file='power/powered.png'");
  // A null buffer with size 0 is read like all zeros, so the value shows 0%.
  pad_->ShowStatus(nullptr, 0);
  EXPECT_EQ(Child(pad_, "device_power_value")->GetTextRaw(), "0%");
}

// When a status control is missing, ShowStatus writes none of them, so the label keeps "old".
TEST_F(PowerPanelTest, PanelMissingAStatusControlShowsNothing) {
  auto* partial = window_->Find<devices::CMpDevicePowerUI>("power_partial");
  ASSERT_NE(partial, nullptr);
  partial->SetKind(3, 0);
  const uint8_t status[] = {57, 1, 0, 1, 0, 2};
  partial->ShowStatus(status, sizeof status);
  EXPECT_EQ(Child(partial, "device_power_value")->GetTextRaw(), "old");
  // Called only to show that hiding on a panel without the layout returns normally.
  partial->ShowPowerLayout(false);  // nothing to hide; no harm done
}

TEST_F(PowerPanelTest, ActivationSendsSelectChanged) {
  pad_->ShowPowerLayout(false);
  EXPECT_FALSE(Child(pad_, "device_power_Layout")->IsOwnVisible());
  pad_->ShowPowerLayout(true);
  EXPECT_TRUE(Child(pad_, "device_power_Layout")->IsOwnVisible());

  // Activate returns true and posts selectchanged. The notification arrives only once RunPending
  // runs the queued work.
  EXPECT_TRUE(pad_->Activate());
  backend_.RunPending();
  EXPECT_EQ(window_->Count("selectchanged:power_pad"), 1);
  pad_->SetEnabled(false);
  // A disabled panel refuses activation and posts nothing, so the count stays 1.
  EXPECT_FALSE(pad_->Activate());
  backend_.RunPending();
  EXPECT_EQ(window_->Count("selectchanged:power_pad"), 1);
}

}  // namespace
