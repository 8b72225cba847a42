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
  // (Each write is a whole record, but the page may write more than one while the slider moves:
  // every byte is waited for.)
  EXPECT_TRUE(WaitSettingsByte(name, 14 + 9 * 2 + 2, 40));
  EXPECT_TRUE(WaitSettingsByte(name, 14 + 9 * 2 + 4, 40));
  EXPECT_TRUE(WaitSettingsByte(name, 59, 1));
  EXPECT_TRUE(h.Wait("", "DPI_edit_2", "text", "4100", 5000));

  // The recoil editor is the mouse's seventh function tab.
  EXPECT_TRUE(h.Wait("", "magic_Op_tab", "visible", true, 5000));
  ASSERT_TRUE(h.Call(R"({"op":"click","name":"magic_Op_tab"})")["ok"].asBool());
  EXPECT_TRUE(h.Wait("", "shoot_gun_op_0", "visible", true, 5000));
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

// Deleting a macro a button uses: after both questions the button goes back to its default on
// the mouse, and the macro is gone from the library.
class MouseMacroProgramTest : public MouseProgramTest {
 protected:
  void SetUp() override {
    // The library is there before the program starts: two macros of two events.
    std::filesystem::create_directories(Folder());
    Json::Value library(Json::objectValue);
    for (int m = 0; m < 2; ++m) {
      Json::Value info(Json::objectValue);
      info["MacroName"] = "Macro " + std::to_string(m + 1);
      info["Guid"] = "m" + std::to_string(m);
      library["MacroInfo"].append(info);
      std::ofstream(Folder() + "/m" + std::to_string(m) + ".mac")
          << R"({"Events":[{"Action":"down","Button":4,"Type":10,"Delay":"5"},)"
          << R"({"Action":"up","Button":4,"Type":10,"Delay":"5"}]})";
    }
    std::ofstream(Folder() + "/macro.config") << library.toStyledString();
    MouseProgramTest::SetUp();
  }
  std::string Folder() const {
    return (std::filesystem::path(h.folder().path()) / "data" / "PELKA RT-519XN Device" / "mouse")
        .string();
  }
  bool Do(const std::string& request) {
    const Json::Value answer = h.Call(request);
    EXPECT_TRUE(answer["ok"].asBool()) << request << ": " << answer.toStyledString();
    return answer["ok"].asBool();
  }
  // The mouse's button table, six hex digits per slot.
  std::string ButtonTable() {
    std::string line;
    if (!h.simulator().WriteLine("dump ms") || !h.simulator().ReadLine(&line, 10000)) return {};
    return plat::ParseJson(line)["key_table"].asString();
  }
  // The slot holding `code`, or -1.
  int SlotOf(const std::string& code) {
    const std::string table = ButtonTable();
    for (size_t slot = 0; 6 * slot + 6 <= table.size(); ++slot) {
      if (table.compare(6 * slot, 6, code) == 0) return static_cast<int>(slot);
    }
    return -1;
  }
  // Waits until slot `slot` of the mouse's button table holds `code`.
  bool WaitSlot(int slot, const std::string& code) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    std::string table;
    while (slot >= 0 && std::chrono::steady_clock::now() < deadline) {
      table = ButtonTable();
      const auto at = static_cast<size_t>(slot) * 6;
      if (table.size() >= at + 6 && table.compare(at, 6, code) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "slot " << slot << " never held " << code << ": " << table;
    return false;
  }
  // Answers the message window with OK once it shows.
  void Confirm() {
    ASSERT_TRUE(h.Wait("MsgWnd", "confirm_btn", "visible", true, 5000));
    const std::string text =
        h.Call(R"({"op":"get","window":"MsgWnd","name":"MessageText"})")["text"].asString();
    ASSERT_TRUE(Do(R"({"op":"click","window":"MsgWnd","name":"confirm_btn"})"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      const Json::Value shown = h.Call(R"({"op":"get","window":"MsgWnd","name":"MessageText"})");
      if (!shown["ok"].asBool() || shown["text"].asString() != text) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the message stays: " << text;
  }
};

TEST_F(MouseMacroProgramTest, DeletingAMacroAButtonUsesPutsTheButtonBack) {
  ASSERT_TRUE(h.StartSimulator({"mouse:1A2B:3C4D@ms"}));
  ASSERT_TRUE(h.WaitDevice("mouse", "shown", true));
  ASSERT_TRUE(h.Wait("", "DPI_edit_1", "text", "800", 10000));
  // The forward button (10 10 00) is button 3 on the page.
  const int slot = SlotOf("101000");
  ASSERT_GE(slot, 0);

  ASSERT_TRUE(Do(R"({"op":"click","name":"key_Op_tab"})"));
  ASSERT_TRUE(Do(R"({"op":"click","name":"key_3"})"));
  ASSERT_TRUE(h.Wait("", "keyset_layout", "visible", true, 5000));
  ASSERT_TRUE(Do(R"({"op":"select","name":"keyset_function_combo","item":8})"));
  ASSERT_TRUE(Do(R"({"op":"select","name":"keyset_macro_combo","item":0})"));
  ASSERT_TRUE(WaitSlot(slot, "700000"));

  ASSERT_TRUE(Do(R"({"op":"click","name":"macro_Op_tab"})"));
  ASSERT_TRUE(Do(R"({"op":"select","name":"macro_name_list","item":0})"));
  ASSERT_TRUE(Do(R"({"op":"click","name":"macro_btn_name_sub"})"));
  ASSERT_NO_FATAL_FAILURE(Confirm());  // delete the macro?
  ASSERT_NO_FATAL_FAILURE(Confirm());  // a button of this profile uses it
  EXPECT_TRUE(WaitSlot(slot, "101000"));
  EXPECT_EQ(plat::ReadJsonFile(Folder() + "/macro.config")["MacroInfo"].size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Folder() + "/m0.mac"));
}

INSTANTIATE_TEST_SUITE_P(Links, MouseProgramTest,
                         ::testing::Values("mouse:1A2B:3C4D", "msreceiver:1A2B:3C4E"),
                         [](const auto& info) {
                           return info.param.rfind("msreceiver", 0) == 0 ? "Receiver" : "Cable";
                         });

}  // namespace
