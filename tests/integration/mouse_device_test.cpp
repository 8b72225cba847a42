// The mouse end to end, by cable and through its receiver: the built-in catalogue gives the mouse
// the IDs 0, so a catalogue file names the simulated mouse; the program connects, shows the
// stages and writes the settings record when a stage slider moves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "plat/json_file.h"
#include "program_harness.h"

namespace {

using itest::Harness;

// Mouse 1A2B:3C4D (cable rows 4 and 5, option row 0) and its receiver 1A2B:3C4E (rows 6, 7).
constexpr char kCatalogue[] = R"({
  "interfaces": [{"row": 4, "vid": 6699, "pid": 15437}, {"row": 5, "vid": 6699, "pid": 15437},
                 {"row": 6, "vid": 6699, "pid": 15438}, {"row": 7, "vid": 6699, "pid": 15438}],
  "options": [{"row": 0, "vid": 6699, "pid": 15437}]
})";

class MouseProgramTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    const std::string catalogue = h.folder() / "catalogue.json";
    std::ofstream(catalogue) << kCatalogue;
    h.SetEnv("PELKA_CATALOGUE", catalogue);
    ASSERT_TRUE(h.StartProgram());
  }
  // Byte `index` of the named device's settings memory.
  int SettingsByte(const std::string& name, size_t index) {
    std::string line;
    if (!h.simulator().WriteLine("dump " + name) || !h.simulator().ReadLine(&line, 10000))
      return -1;
    const std::string hex = plat::ParseJson(line)["settings"].asString();
    if (hex.size() < 2 * index + 2) return -1;
    return std::stoi(hex.substr(2 * index, 2), nullptr, 16);
  }
  bool WaitSettingsByte(const std::string& name, size_t index, int value) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < deadline) {
      if (SettingsByte(name, index) == value) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Stage `i` of the mouse's profile file.
  Json::Value ProfileStage(int i) {
    const std::filesystem::path folder =
        std::filesystem::path(h.folder().path()) / "data" / "PELKA RT-519XN Device" / "mouse";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (entry.path().extension() != ".Json") continue;
      const Json::Value document = plat::ReadJsonFile(entry.path().string());
      const Json::Value& stages = plat::JsonMember(
          plat::JsonMember(plat::JsonElement(plat::JsonMember(document, "Device"), 0), "DPIStages"),
          "StageDPIs");
      return plat::JsonElement(stages, static_cast<Json::ArrayIndex>(i));
    }
    return {};
  }
  // The program writes its profile files off the window thread.
  bool WaitProfileStage(int i, const char* key, int value) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < deadline) {
      if (plat::JsonInt(plat::JsonMember(ProfileStage(i), key), -1) == value) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  Harness h;
};

TEST_P(MouseProgramTest, ConnectsShowsTheStagesAndWritesAStage) {
  const std::string device = GetParam();
  const std::string name = device.rfind("msreceiver", 0) == 0 ? "rx" : "ms";
  const auto plugged = std::chrono::steady_clock::now();
  ASSERT_TRUE(h.StartSimulator({device + "@" + name}));
  ASSERT_TRUE(h.WaitDevice("mouse", "shown", true));
  // The connection sequence has shown the profile's stages: stage 1 is step 7, 800 DPI on the
  // simulated mouse (the layout's own text is different).
  ASSERT_TRUE(h.Wait("", "DPI_edit_1", "text", "800", 10000))
      << h.Call(R"({"op":"get","name":"DPI_edit_1"})").toStyledString();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - plugged)
                      .count();
  std::printf("[ measure ] mouse %s: plug to page %lld ms\n", name.c_str(),
              static_cast<long long>(ms));
  EXPECT_EQ(h.Device("mouse")["receiver"].asBool(), name == "rx");

  // The stages are on the page's third function tab.
  ASSERT_TRUE(h.Call(R"({"op":"click","name":"cursor_Op_tab"})")["ok"].asBool());
  const Json::Value moved = h.Call(R"({"op":"setvalue","name":"DPI_slider_2","value":40})");
  ASSERT_TRUE(moved["ok"].asBool()) << moved.toStyledString();
  // Stage 2 of the record: enabled, one value, X = Y = 40.
  EXPECT_TRUE(WaitSettingsByte(name, 14 + 9 * 2 + 2, 40));
  EXPECT_EQ(SettingsByte(name, 14 + 9 * 2 + 4), 40);
  EXPECT_EQ(SettingsByte(name, 59), 1);
  EXPECT_TRUE(h.Wait("", "DPI_edit_2", "text", "4100", 5000));
}

// A stage colour is chosen in the colour window: the page, the mouse's record and the profile
// file take it; a cancelled window changes nothing.
TEST_P(MouseProgramTest, StageColourChosenInTheColourWindowReachesPageMouseAndProfile) {
  const std::string device = GetParam();
  const std::string name = device.rfind("msreceiver", 0) == 0 ? "rx" : "ms";
  ASSERT_TRUE(h.StartSimulator({device + "@" + name}));
  ASSERT_TRUE(h.WaitDevice("mouse", "shown", true));
  ASSERT_TRUE(h.Wait("", "DPI_edit_1", "text", "800", 10000));
  ASSERT_TRUE(h.Call(R"({"op":"click","name":"cursor_Op_tab"})")["ok"].asBool());

  auto openWindow = [&] {
    if (!h.Call(R"({"op":"click","name":"DPI_color_option_2"})")["ok"].asBool()) return false;
    return h.Wait("ColorSelectWnd", "okbtn", "visible", true, 5000);
  };
  auto windowOpen = [&] {
    for (const Json::Value& window : h.Call(R"({"op":"windows"})")["windows"]) {
      if (window["class"].asString() == "ColorSelectWnd") return true;
    }
    return false;
  };
  // Cancelled: the stage keeps its colour (blue).
  ASSERT_TRUE(openWindow()) << h.Call(R"({"op":"windows"})").toStyledString();
  ASSERT_TRUE(
      h.Call(R"({"op":"settext","window":"ColorSelectWnd","name":"color_edit_r","text":"200"})")
          ["ok"].asBool());
  ASSERT_TRUE(h.Call(R"({"op":"click","window":"ColorSelectWnd","name":"closebtn"})")["ok"].asBool());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (windowOpen() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(windowOpen());
  EXPECT_EQ(h.Call(R"({"op":"get","name":"DPI_color_option_2"})")["bkcolor"].asString(), "FF0000FF");

  // Chosen with OK: green.
  ASSERT_TRUE(openWindow());
  for (const auto& [field, value] : {std::pair<const char*, const char*>{"color_edit_r", "0"}, std::pair<const char*, const char*>{"color_edit_g", "255"},
                                     std::pair<const char*, const char*>{"color_edit_b", "0"}}) {
    const std::string request = R"({"op":"settext","window":"ColorSelectWnd","name":)" +
                                itest::Quoted(field) + R"(,"text":)" + itest::Quoted(value) + "}";
    ASSERT_TRUE(h.Call(request)["ok"].asBool()) << field;
  }
  ASSERT_TRUE(h.Call(R"({"op":"click","window":"ColorSelectWnd","name":"okbtn"})")["ok"].asBool());
  EXPECT_TRUE(h.Wait("", "DPI_color_option_2", "bkcolor", "FF00FF00", 5000));
  // Stage 2 of the record: red, green and blue at 14 + 9 x 2 + 6.
  EXPECT_TRUE(WaitSettingsByte(name, 14 + 9 * 2 + 7, 255));
  EXPECT_EQ(SettingsByte(name, 14 + 9 * 2 + 6), 0);
  EXPECT_EQ(SettingsByte(name, 14 + 9 * 2 + 8), 0);
  EXPECT_TRUE(WaitProfileStage(2, "StageColorG", 255));
  EXPECT_EQ(plat::JsonInt(plat::JsonMember(ProfileStage(2), "StageColorB"), -1), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, MouseProgramTest,
                         ::testing::Values("mouse:1A2B:3C4D", "msreceiver:1A2B:3C4E"),
                         [](const auto& info) {
                           return info.param.rfind("msreceiver", 0) == 0 ? "Receiver" : "Cable";
                         });

}  // namespace
