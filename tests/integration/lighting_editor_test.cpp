// The lighting panel end to end against the simulated keyboard: a mode, a colour typed into a
// field, a dragged slider, a swatch and the seven-colour option reach the keyboard's settings
// record and the profile file; the same-mode button appears only with more than one device.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <json/writer.h>

#include "plat/json_file.h"
#include "program_harness.h"

namespace {

using itest::Harness;

// The mouse page is built first: the keyboard page's controls of the same names come second.
constexpr int kKeyboard = 1;
// Bytes of the keyboard's settings record for profile 0.
constexpr size_t kMode = 1, kLight = 2, kSpeed = 3, kMultiColor = 5, kRed = 6, kGreen = 7,
                 kBlue = 8;

std::string Line(const Json::Value& request) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, request);
}

bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

class LightingEditorTest : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& devices) {
    ASSERT_TRUE(h.StartProgram());
    ASSERT_TRUE(h.StartSimulator(devices));
    ASSERT_TRUE(h.WaitDevice("keyboard", "selected", true));
    ASSERT_TRUE(h.WaitDevice("keyboard", "preview", true));
    ASSERT_TRUE(WaitAttr("light_combo_modeSelect", "visible", true));
  }

  Json::Value Request(const std::string& op, const std::string& name) {
    Json::Value request(Json::objectValue);
    request["op"] = op;
    request["name"] = name;
    request["index"] = kKeyboard;
    return request;
  }
  bool Send(const Json::Value& request) {
    const Json::Value answer = h.Call(Line(request));
    EXPECT_TRUE(answer["ok"].asBool()) << Line(request) << ": " << answer.toStyledString();
    return answer["ok"].asBool();
  }
  Json::Value Get(const std::string& name) { return h.Call(Line(Request("get", name))); }
  bool WaitAttr(const std::string& name, const std::string& attr, const Json::Value& value) {
    Json::Value wait = Request("wait", name);
    wait["attr"] = attr;
    wait["equals"] = value;
    wait["timeout_ms"] = 8000;
    const Json::Value answer = h.Call(Line(wait));
    EXPECT_TRUE(answer["ok"].asBool()) << name << " " << attr << ": " << Get(name).toStyledString();
    return answer["ok"].asBool();
  }
  bool TypeInto(const std::string& field, const std::string& text) {
    Json::Value set = Request("settext", field);
    set["text"] = text;
    return Send(Request("focus", field)) && Send(set) && Send(Request("blur", field));
  }

  // The keyboard's settings record of profile 0 (bytes).
  std::vector<int> Settings() {
    std::string line;
    if (!h.simulator().WriteLine("dump kb1") || !h.simulator().ReadLine(&line, 10000)) return {};
    const std::string hex = plat::ParseJson(line)["settings"].asString();
    std::vector<int> bytes;
    for (size_t i = 0; i + 2 <= hex.size() && bytes.size() < 26; i += 2) {
      bytes.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
  }
  // The profile file's "LightInfo".
  Json::Value StoredLight() { return plat::JsonMember(h.StoredProfile("keyboard"), "LightInfo"); }
  // Waits until the settings byte and the profile field both hold `value`.
  bool WaitStored(size_t byte, const char* field, int device, int stored) {
    std::vector<int> settings;
    Json::Value light;
    const bool ok = WaitFor([&] {
      settings = Settings();
      light = StoredLight();
      return settings.size() > byte && settings[byte] == device &&
             plat::JsonInt(plat::JsonMember(light, field), -1) == stored;
    });
    EXPECT_TRUE(ok) << field << ": device byte " << (settings.size() > byte ? settings[byte] : -1)
                    << " (want " << device << "), profile " << light.toStyledString();
    return ok;
  }

  // Settings writes among the keyboard's recent commands.
  int SettingsWrites() {
    std::string line;
    if (!h.simulator().WriteLine("dump kb1") || !h.simulator().ReadLine(&line, 10000)) return -1;
    int writes = 0;
    const Json::Value dump = plat::ParseJson(line);
    for (const Json::Value& command : dump["commands"]) writes += command.asInt() == 0x06;
    return writes;
  }
  std::string Mask() {
    std::string line;
    if (!h.simulator().WriteLine("dump kb1") || !h.simulator().ReadLine(&line, 10000)) return {};
    return plat::ParseJson(line)["custom_key_mask"].asString();
  }
  bool WaitMask(const std::function<bool(const std::string&)>& good) {
    std::string mask;
    const bool ok = WaitFor([&] { return good(mask = Mask()); });
    EXPECT_TRUE(ok) << "mask " << mask;
    return ok;
  }

  Harness h;
};

bool AllZero(const std::string& hex) {
  return !hex.empty() && hex.find_first_not_of('0') == std::string::npos;
}

TEST_F(LightingEditorTest, ChoicesReachTheKeyboardAndTheProfile) {
  ASSERT_NO_FATAL_FAILURE(Start({"keyboard@kb1"}));
  // Breathing (mode 6; its effect code is its position).
  Json::Value mode = Request("select", "light_combo_modeSelect");
  mode["item"] = 6;
  ASSERT_TRUE(Send(mode));
  EXPECT_TRUE(WaitStored(kMode, "SelectItem", 6, 6));
  EXPECT_FALSE(Get("deng_fx_layout")["enabled"].asBool());

  // 300 typed into green becomes 255 and the field shows it; an emptied red is 0.
  ASSERT_TRUE(TypeInto("deng_edit_G", "300"));
  EXPECT_TRUE(WaitStored(kGreen, "Green", 255, 255));
  EXPECT_EQ(Get("deng_edit_G")["text"].asString(), "255");
  ASSERT_TRUE(TypeInto("deng_edit_R", ""));
  EXPECT_TRUE(WaitStored(kRed, "Red", 0, 0));
  EXPECT_EQ(Get("deng_edit_R")["text"].asString(), "0");
  EXPECT_TRUE(WaitStored(kMultiColor, "MultiColor", 0, 0));

  // A dragged slider: its final value, written once for the whole drag (the speed goes to the
  // keyboard as 4 - speed). The colour edits' writes have all gone out before counting starts.
  ASSERT_TRUE(h.WaitDevice("keyboard", "io_pending", 0));
  const int writesBefore = SettingsWrites();
  Json::Value slide = Request("setvalue", "deng_light_slider");
  slide["value"] = 2;
  ASSERT_TRUE(Send(slide));
  EXPECT_TRUE(WaitStored(kLight, "Light", 2, 2));
  EXPECT_EQ(SettingsWrites() - writesBefore, 1);
  slide = Request("setvalue", "deng_speed_slider");
  slide["value"] = 3;
  ASSERT_TRUE(Send(slide));
  EXPECT_TRUE(WaitStored(kSpeed, "Speed", 1, 3));

  // A swatch gives its colour; the seven-colour option is cleared and then set again.
  ASSERT_TRUE(Send(Request("click", "color_option_6")));  // blue
  EXPECT_TRUE(WaitStored(kBlue, "Blue", 255, 255));
  EXPECT_TRUE(WaitStored(kGreen, "Green", 0, 0));
  EXPECT_EQ(Get("deng_edit_G")["text"].asString(), "0");
  Json::Value seven = Request("check", "deng_7color_check");
  seven["selected"] = true;
  ASSERT_TRUE(Send(seven));
  EXPECT_TRUE(WaitStored(kMultiColor, "MultiColor", 1, 1));
  // The same-mode button needs a second device.
  EXPECT_FALSE(Get("deng_same_mode")["visible"].asBool());
}

TEST_F(LightingEditorTest, CustomModeKeysAllOnAllOffAndOneKeyClicked) {
  ASSERT_NO_FATAL_FAILURE(Start({"keyboard@kb1"}));
  Json::Value mode = Request("select", "light_combo_modeSelect");
  mode["item"] = 21;
  ASSERT_TRUE(Send(mode));
  ASSERT_TRUE(WaitAttr("lightcustom_layout", "visible", true));
  EXPECT_FALSE(Get("deng_speed_layout")["visible"].asBool());
  ASSERT_TRUE(Send(Request("click", "custom_bright_color_btn")));
  EXPECT_TRUE(WaitMask([](const std::string& m) { return m.size() == 42 && m.find("ff") != std::string::npos; }));
  ASSERT_TRUE(Send(Request("click", "custom_off_color_btn")));
  EXPECT_TRUE(WaitMask(AllZero));
  // One key clicked on the picture lights exactly one bit.
  ASSERT_TRUE(Send(Request("click", "key_0")));
  EXPECT_TRUE(WaitMask([](const std::string& m) {
    int bits = 0;
    for (size_t i = 0; i + 2 <= m.size(); i += 2) bits += __builtin_popcount(std::stoi(m.substr(i, 2), nullptr, 16));
    return bits == 1;
  }));
}

TEST_F(LightingEditorTest, SameModeButtonWithTwoDevicesSynchronisesAndAColourFieldEndsIt) {
  ASSERT_TRUE(h.StartProgram());
  ASSERT_TRUE(h.StartSimulator({"keyboard@kb1", "headset@hs"}));
  ASSERT_TRUE(h.WaitDevice("keyboard", "shown", true));
  ASSERT_TRUE(h.WaitDevice("HD", "shown", true));
  // The keyboard's selector tab (tabs follow page creation: mouse, keyboard, headset).
  if (!h.Device("keyboard")["selected"].asBool()) ASSERT_TRUE(Send(Request("click", "device_select")));
  ASSERT_TRUE(h.WaitDevice("keyboard", "selected", true));
  ASSERT_TRUE(h.WaitDevice("keyboard", "preview", true));
  ASSERT_TRUE(h.WaitDevice("HD", "open", true));
  Json::Value mode = Request("select", "light_combo_modeSelect");
  mode["item"] = 40;
  ASSERT_TRUE(Send(mode));
  ASSERT_TRUE(WaitAttr("deng_same_mode", "visible", true));
  ASSERT_TRUE(Send(Request("click", "deng_same_mode")));
  EXPECT_TRUE(h.WaitDevice("keyboard", "sync_lighting", true));
  EXPECT_TRUE(h.WaitDevice("HD", "sync_lighting", true));
  // A swatch keeps the synchronisation; a typed colour takes the keyboard out of it.
  ASSERT_TRUE(Send(Request("click", "color_option_0")));
  EXPECT_TRUE(WaitStored(kRed, "Red", 255, 255));
  EXPECT_TRUE(h.Device("keyboard")["sync_lighting"].asBool());
  ASSERT_TRUE(TypeInto("deng_edit_R", "10"));
  EXPECT_TRUE(h.WaitDevice("keyboard", "sync_lighting", false));
  EXPECT_TRUE(h.Device("HD")["sync_lighting"].asBool());
}

}  // namespace
