// The headset's audio settings through its page, the stand-in audio library (loaded from the
// build tree's "SDK" folder, its property store in a temp config folder) and the profile file.
#include "devices/headset_fixture.h"

namespace hstest {
namespace {

using devices::kSaveCurveDone;
using devices::kSaveCurveDuplicate;
using devices::kSaveCurveRefused;

TEST_F(HeadsetTest, PresetsGoToTheLibraryAndTheProfileAndSurviveARestart) {
  Page();
  ASSERT_TRUE(headset_->AudioAvailable()) << headset_->AudioLibrary().LoadError();

  Click("6533_eq_option_5");
  EXPECT_EQ(StoredBands(), std::vector<int>(10, 0));
  EXPECT_EQ(Stored("playback", "Enable_EQ_GFX"), 1);

  Click("6533_eq_option_3");
  EXPECT_EQ(StoredBands(), Preset(3));
  EXPECT_EQ(Sliders(), Preset(3));
  EXPECT_EQ(SystemValue("EqType"), 3);
  EXPECT_FALSE(Voice().IsCustomAreaEnabled());

  // A band moved under preset 3: the page turns custom without a curve and only that band goes
  // to the library; nothing is stored in the profile.
  MoveSlider("6533_eq_hz_slider_4", 7);
  EXPECT_EQ(Voice().ShownEqType(), 13);
  EXPECT_EQ(Voice().GetSelection(), -1);
  EXPECT_TRUE(Voice().IsCustomAreaEnabled());
  std::vector<int> expected = Preset(3);
  expected[4] = 7;
  EXPECT_EQ(StoredBands(), expected);
  EXPECT_EQ(SystemValue("EqType"), 3);

  Page();  // restart
  EXPECT_EQ(Voice().ShownEqType(), 3);
  EXPECT_EQ(Sliders(), Preset(3));
  EXPECT_FALSE(Voice().IsCustomAreaEnabled());
}

TEST_F(HeadsetTest, CustomCurvesWithAnyTextRoundTripThroughPageAndProfile) {
  Page();
  const std::string cjk = "低音增强";
  const std::string thai = "เสียงเบส";
  const std::string emoji = "Night 🎧🌙";
  Click("6533_eq_option_13");
  const std::vector<int> start = Sliders();
  MoveSlider("6533_eq_hz_slider_0", 9);
  MoveSlider("6533_eq_hz_slider_9", -6);
  ASSERT_EQ(SaveCurve(cjk), kSaveCurveDone);
  EXPECT_EQ(Voice().GetSelection(), 0);
  EXPECT_EQ(Voice().GetNameText(), "");  // the name box is emptied
  MoveSlider("6533_eq_hz_slider_0", -3);
  ASSERT_EQ(SaveCurve(thai), kSaveCurveDone);
  ASSERT_EQ(SaveCurve(emoji), kSaveCurveDone);
  // Saving with an empty name updates the selected curve.
  MoveSlider("6533_eq_hz_slider_5", 4);
  ASSERT_EQ(SaveCurve(""), kSaveCurveDone);

  // A name longer than the limit is cut on a character boundary.
  const std::string longName(40, 'x');
  ASSERT_EQ(SaveCurve(longName), kSaveCurveDone);
  EXPECT_EQ(headset_->CustomNames().back(), std::string(devices::kMaxCustomEqNameChars, 'x'));

  Page();  // restart: names, selection and curves come back from the profile file
  ASSERT_EQ(Voice().GetCount(), 4);
  EXPECT_EQ(Voice().GetName(0), cjk);
  EXPECT_EQ(Voice().GetName(1), thai);
  EXPECT_EQ(Voice().GetName(2), emoji);
  EXPECT_EQ(Voice().ShownEqType(), 13);
  EXPECT_EQ(Voice().GetSelection(), 3);

  std::vector<int> first = start;
  first[0] = 9;
  first[9] = -6;
  std::vector<int> third = first;
  third[0] = -3;
  third[5] = 4;
  ChooseCurve(0);
  EXPECT_EQ(Sliders(), first);
  EXPECT_EQ(StoredBands(), first);
  EXPECT_EQ(SystemValue("CustomEqSeletIndex"), 0);
  ChooseCurve(2);
  EXPECT_EQ(Sliders(), third);
  EXPECT_EQ(StoredBands(), third);
}

TEST_F(HeadsetTest, CurveListRefusesDuplicatesAndATwentyFirstCurve) {
  Page();
  Click("6533_eq_option_13");
  ASSERT_EQ(SaveCurve("Bass"), kSaveCurveDone);
  EXPECT_EQ(SaveCurve("BASS"), kSaveCurveDuplicate);
  EXPECT_EQ(SaveCurve("bass"), kSaveCurveDuplicate);
  Voice().Select(-1);
  EXPECT_EQ(SaveCurve(""), kSaveCurveRefused);  // no name, no selection
  for (int i = 1; i < devices::kMaxCustomEqCurves; ++i) ASSERT_EQ(SaveCurve("c" + std::to_string(i)), kSaveCurveDone);
  EXPECT_EQ(SaveCurve("one too many"), kSaveCurveRefused);
  EXPECT_EQ(Voice().GetCount(), devices::kMaxCustomEqCurves);
  EXPECT_EQ(plat::JsonMember(ProfileDevice(), "CustomEQNameInfo").size(), 20u);
}

TEST_F(HeadsetTest, DeletingCurvesKeepsNamesAndCurvesTogetherAndTheLastFallsBackToPresetOne) {
  Page();
  Click("6533_eq_option_13");
  MoveSlider("6533_eq_hz_slider_0", 1);
  ASSERT_EQ(SaveCurve("one"), kSaveCurveDone);
  MoveSlider("6533_eq_hz_slider_0", 2);
  ASSERT_EQ(SaveCurve("two"), kSaveCurveDone);

  ChooseCurve(0);
  Click("hs_EQ_btn_delete");
  ASSERT_EQ(Voice().GetCount(), 1);
  EXPECT_EQ(Voice().GetName(0), "two");
  EXPECT_EQ(Voice().GetSelection(), 0);
  EXPECT_EQ(Voice().GetBandSlider(0), 2);  // curve "two" moved up with its name
  EXPECT_EQ(Stored("playback", "EQ_Slider1"), 2);

  Click("hs_EQ_btn_delete");
  EXPECT_EQ(Voice().GetCount(), 0);
  EXPECT_EQ(Voice().ShownEqType(), 1);
  EXPECT_FALSE(Voice().IsCustomAreaEnabled());
  EXPECT_EQ(Sliders(), Preset(1));
  EXPECT_EQ(StoredBands(), Preset(1));
  EXPECT_EQ(SystemValue("EqType"), 1);

  Page();  // the deleted curves stay deleted
  EXPECT_EQ(Voice().GetCount(), 0);
  EXPECT_EQ(Voice().ShownEqType(), 1);
}

TEST_F(HeadsetTest, MicrophoneMonitorAndVoiceChangerGoThroughTheLibrary) {
  Page();
  MoveSlider("6533_MicIn_slider", 37);
  EXPECT_NEAR(Stored("capture", "VolumeScalarControl"), 0.37, 1e-6);
  EXPECT_EQ(SystemValue("MicInValue"), 37);
  MoveSlider("6533_MicMoniter_slider", 29);
  EXPECT_NEAR(Stored("capture", "AAVolumeScalarControl"), 0.29, 1e-6);
  EXPECT_EQ(SystemValue("MicMoniterValue"), 29);

  const bool micOn = Voice().IsMicOn();
  Click("6533_MicIn_option");
  EXPECT_EQ(Voice().IsMicOn(), !micOn);
  EXPECT_EQ(Stored("capture", "MuteControl"), micOn ? 1 : 0);
  EXPECT_EQ(SystemValue("MicInSelect"), micOn ? 0 : 1);
  Click("6533_MicMoniter_option");
  EXPECT_EQ(Stored("capture", "AAMuteControl"), Voice().IsMonitorOn() ? 0 : 1);

  Click("magic_enable_option");
  EXPECT_EQ(Stored("capture", "Enable_MAGICVOICE"), 1);
  EXPECT_EQ(Stored("capture", "Enable_MICECHO"), 0);
  EXPECT_EQ(SystemValue("MagicEnable"), 1);
  Click("magic_option_3");
  EXPECT_EQ(Stored("capture", "MagicVoice_Selection"), 2);
  EXPECT_EQ(SystemValue("MagicType"), 3);

  Click("Virtual7.1_option");
  EXPECT_EQ(Stored("playback", "VirtualSurroundEffectControl"), 1);

  // A restart reads the library back: the levels (29 must not come back as 28), mutes and
  // voice changer type; the library's file holds them.
  Page();
  EXPECT_EQ(plat::JsonInt(plat::JsonMember(plat::JsonMember(Store(), "capture"), "MagicVoice_Selection"), -1), 2);
  EXPECT_EQ(Voice().GetMicSlider(), 37);
  EXPECT_EQ(Voice().GetMonitorSlider(), 29);
  EXPECT_EQ(Voice().IsMicOn(), !micOn);
  EXPECT_TRUE(Magic().IsVoiceChangerOn());
  EXPECT_EQ(Magic().ShownType(), 3);
  EXPECT_TRUE(Control<ui::COptionUI>("Virtual7.1_option")->IsSelected());
}

TEST_F(HeadsetTest, WithoutTheLibraryTheAudioControlsAreDisabledAndTheRestWorks) {
  auto& headset = Page(true, dataHome_.path() + "SDK/libosConfLib.so");
  EXPECT_FALSE(headset.AudioAvailable());
  EXPECT_FALSE(headset.AudioLibrary().LoadError().empty());
  for (const char* name : {"6533_eq_option_3", "6533_MicIn_slider", "hs_EQ_btn_save", "magic_enable_option",
                           "Virtual7.1_option"}) {
    ui::CControlUI* control = Control<ui::CControlUI>(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_FALSE(control->IsEnabled()) << name;
    EXPECT_EQ(control->GetToolTip(), devices::kAudioLibraryMissingTip) << name;
  }
  // Operations called anyway change nothing and call nothing.
  headset.SelectEqPreset(3);
  EXPECT_EQ(headset.SaveCustomEq(), kSaveCurveRefused);
  headset.ToggleMicMute();
  EXPECT_TRUE(Store().isNull());
  // The device side still works.
  EXPECT_EQ(ReadSettings(), std::make_pair(device::kResultOk, 0));
  headset.OnDeviceResync();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(window_->resyncProfiles, std::vector<int>{0});
}

TEST_F(HeadsetTest, DamagedProfileValuesAreHeldToTheControlRanges) {
  Page();
  Click("6533_eq_option_13");
  ASSERT_EQ(SaveCurve("loud"), kSaveCurveDone);
  // Damage the profile file by hand.
  Json::Value document = Profile();
  Json::Value& device = document["Device"][0];
  device["SystemSetStages"]["EqType"] = 13;
  device["SystemSetStages"]["CustomEqSeletIndex"] = 7;  // only one curve exists
  device["CustomEQNameInfo"][0]["Name"] = std::string(5000, 'n');
  for (int band = 0; band < 10; ++band)
    device["CustomEQHzValueInfo"][0][band]["value"] = band % 2 ? 500 : -500;
  ASSERT_TRUE(plat::WriteJsonFile(document, headset_->Profile().GetProfileFilePath()));

  Page();
  int low = 0, high = 0;
  ASSERT_TRUE(Voice().BandRange(0, &low, &high));
  for (int band = 0; band < 10; ++band) EXPECT_EQ(Voice().GetBandSlider(band), band % 2 ? high : low);
  EXPECT_EQ(Voice().GetSelection(), 0);
  EXPECT_EQ(Voice().GetName(0), std::string(devices::kMaxCustomEqNameChars, 'n'));
}

}  // namespace
}  // namespace hstest
