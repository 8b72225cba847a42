// The program with a simulated mousepad, served through a catalogue file for the mousepad's IDs:
// its page comes up and its power panel shows the battery, each charging state and the phone on
// the charger as the pad reports them.
#include <gtest/gtest.h>

#include <fstream>

#include "program_harness.h"

namespace {

using itest::Harness;

class MousepadPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string catalogue = h.folder() / "catalogue.json";
    // Rows 8 and 9 are the mousepad's command and event interfaces, option row 2 its page.
    std::ofstream(catalogue) << R"({"interfaces": [{"row": 8, "vid": 11068, "pid": 19806},
                                                   {"row": 9, "vid": 11068, "pid": 19806}],
                                    "options": [{"row": 2, "vid": 11068, "pid": 19806}]})";
    h.SetEnv("PELKA_CATALOGUE", catalogue);
  }
  // A child of the mousepad's power panel.
  Json::Value Get(const std::string& name) {
    return h.Call(R"({"op":"get","name":)" + itest::Quoted(name) +
                  R"(,"index":)" + std::to_string(panel_) + "}");
  }
  bool WaitPanel(const std::string& name, const std::string& text) {
    return h.Call(R"({"op":"wait","name":)" + itest::Quoted(name) + R"(,"attr":"text","equals":)" +
                  itest::Quoted(text) + R"(,"index":)" + std::to_string(panel_) +
                  R"(,"timeout_ms":8000})")["ok"].asBool();
  }
  int panel_ = 0;
  Harness h;
};

TEST_F(MousepadPageTest, PowerPanelShowsEachChargingStateAndPhoneType) {
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(h.StartSimulator({"mousepad:2B3C:4D5E@pad"}));
  ASSERT_TRUE(h.WaitDevice("MousePad", "open", true));
  // Each device has a power panel with the same child names, made in the order of the selector
  // tabs: the mousepad's is found by its tab's place.
  panel_ = h.Device("MousePad")["value"].asInt();
  ASSERT_TRUE(WaitPanel("device_power_value", "100%"));

  struct State {
    const char* status;  // battery, charging, -, wireless, main-window value, phone
    const char* text;
    int progress;
    const char* chargingImage;
    const char* phone;
    const char* phoneTip;  // the phone's language key as the English page shows it
  };
  // The wireless byte is the program's own (by cable: 0), so state 1 shows the cable picture;
  // charging state 5 is unknown and keeps the picture before it.
  const State states[] = {
      {"500000000000", "80%", 20, "file='power/powered.png'", "Phone_type_no_device", "No phone on the charging pad"},
      {"390100010001", "57%", 43, "file='power/powering.png'", "Phone_type_iphone", "Charging: phone with notch"},
      {"1e0200000002", "30%", 70, "file='power/power.png'", "Phone_type_samsung", "Charging: phone with punch-hole camera"},
      {"1f0500000003", "31%", 69, "file='power/power.png'", "Phone_type_other", "Charging: other phone"},
      {"0c0000000009", "12%", 88, "file='power/powered.png'", "Phone_type_no_device", "No phone on the charging pad"},
  };
  for (const State& state : states) {
    SCOPED_TRACE(state.status);
    // A replug reads the status at once (the status timer would take up to 5 s).
    ASSERT_TRUE(h.Sim(std::string("power pad ") + state.status));
    ASSERT_TRUE(h.Sim("unplug pad"));
    ASSERT_TRUE(h.WaitDevice("MousePad", "open", false));
    ASSERT_TRUE(h.Sim("plug pad"));
    ASSERT_TRUE(WaitPanel("device_power_value", state.text));
    EXPECT_EQ(Get("device_Power_progress")["value"].asInt(), state.progress);
    EXPECT_EQ(Get("device_power_status")["bkimage"].asString(), state.chargingImage);
    const Json::Value phone = Get("device_phone_type");
    EXPECT_EQ(phone["tooltip"].asString(), state.phoneTip);
    EXPECT_EQ(phone["bkimage"].asString(), std::string("file='power/") + state.phone + ".png'");
  }
}

}  // namespace
