// The macro editor end to end: a macro recorded through the capture path with real pauses
// between the keys, its rows and file, then assigned to a key with the key editor and uploaded
// to the simulated keyboard; the 4000-row limit on a long macro; deleting a used macro with both
// questions of the message window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <json/writer.h>

#include "plat/json_file.h"
#include "program_harness.h"

namespace {

using itest::Harness;

// The mouse page is built first: the keyboard page's controls of the same names come second.
constexpr int kKeyboard = 1;
constexpr int kScanA = 0x1E;
constexpr int kScanB = 0x30;

std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

class MacroEditorTest : public ::testing::Test {
 protected:
  std::string Folder() const {
    return (std::filesystem::path(h.folder().path()) / "data" / "PELKA RT-519XN Device" / "keyboard")
        .string();
  }
  void Start() {
    ASSERT_TRUE(h.StartProgram());
    ASSERT_TRUE(h.StartSimulator({"keyboard@kb1"}));
    ASSERT_TRUE(h.WaitDevice("keyboard", "selected", true));
    ASSERT_TRUE(Act("click", "macro_Op_tab"));
  }
  // One request on a control of the keyboard page (or of `window`); the answer.
  Json::Value On(const std::string& op, const std::string& name, Json::Value request = Json::Value(),
                 int index = kKeyboard) {
    if (!request.isObject()) request = Json::Value(Json::objectValue);
    request["op"] = op;
    request["name"] = name;
    if (!request.isMember("window")) request["index"] = index;
    return h.Call(Compact(request));
  }
  bool Act(const std::string& op, const std::string& name, Json::Value request = Json::Value()) {
    const Json::Value answer = On(op, name, request);
    EXPECT_TRUE(answer["ok"].asBool()) << op << " " << name << ": " << answer.toStyledString();
    return answer["ok"].asBool();
  }
  bool WaitFor(const std::string& name, const std::string& attr, const Json::Value& value,
               const std::string& window = {}) {
    Json::Value wait(Json::objectValue);
    wait["attr"] = attr;
    wait["equals"] = value;
    wait["timeout_ms"] = 10000;
    if (!window.empty()) wait["window"] = window;
    const Json::Value answer = On("wait", name, wait);
    EXPECT_TRUE(answer["ok"].asBool()) << name << " " << attr << ": " << answer.toStyledString();
    return answer["ok"].asBool();
  }
  bool Key(int scanCode, bool down) {
    Json::Value key(Json::objectValue);
    key["op"] = "key";
    key["scancode"] = scanCode;
    key["extended"] = false;
    key["down"] = down;
    const Json::Value answer = h.Call(Compact(key));
    EXPECT_TRUE(answer["ok"].asBool()) << answer.toStyledString();
    return answer["ok"].asBool();
  }
  // The pause between two keys: the gap the recording measures, not a wait for a condition.
  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  // Answers the message window shown now with OK or Cancel, and waits until it has gone (or the
  // next message replaced it); its text.
  std::string Answer(bool ok) {
    EXPECT_TRUE(WaitFor("confirm_btn", "visible", true, "MsgWnd"));
    Json::Value window(Json::objectValue);
    window["window"] = "MsgWnd";
    const std::string text = On("get", "MessageText", window)["text"].asString();
    EXPECT_TRUE(On("click", ok ? "confirm_btn" : "cancel_btn", window)["ok"].asBool());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < deadline) {
      const Json::Value shown = On("get", "MessageText", window);
      if (!shown["ok"].asBool() || shown["text"].asString() != text) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the message stays: " << text;
    return text;
  }
  // Whether `shown` is the text of a language key in one of the program's languages.
  static bool IsText(const std::string& shown, const std::string& key) {
    for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
      std::ifstream file(std::string(PELKA_SOURCE_DIR) + "/resources/skin/" + language);
      const std::string mark = "key=\"" + key + "\" value=\"";
      for (std::string line; std::getline(file, line);) {
        const size_t at = line.find(mark);
        if (at == std::string::npos) continue;
        const size_t begin = at + mark.size();
        if (line.substr(begin, line.find('"', begin) - begin) == shown) return true;
      }
    }
    return false;
  }
  Json::Value Dump() {
    std::string line;
    if (!h.simulator().WriteLine("dump kb1") || !h.simulator().ReadLine(&line, 10000)) return {};
    return plat::ParseJson(line);
  }
  // The simulator's macro block once the upload has reached it (the upload runs on the keyboard's
  // I/O worker, after the page has already re-enabled its buttons); empty when it never does.
  std::string UploadedMacroBlock() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      std::string block = Dump()["macro_block"].asString();
      if (!block.empty() || std::chrono::steady_clock::now() > end) return block;
    }
  }
  Json::Value MacroFile(int index) {
    const Json::Value library = plat::ReadJsonFile(Folder() + "/macro.config");
    const std::string guid = library["MacroInfo"][index]["Guid"].asString();
    return plat::ReadJsonFile(Folder() + "/" + guid + ".mac");
  }
  void WriteLibrary(const std::vector<std::pair<std::string, int>>& macros) {
    std::filesystem::create_directories(Folder());
    Json::Value library(Json::objectValue);
    for (size_t m = 0; m < macros.size(); ++m) {
      Json::Value info(Json::objectValue);
      info["MacroName"] = macros[m].first;
      info["Guid"] = "m" + std::to_string(m);
      library["MacroInfo"].append(info);
      Json::Value macro(Json::objectValue);
      macro["Events"] = Json::Value(Json::arrayValue);
      for (int i = 0; i < macros[m].second; ++i) {
        Json::Value event(Json::objectValue);
        event["Action"] = i % 2 == 0 ? "down" : "up";
        event["Button"] = 4;
        event["Type"] = 10;
        event["Delay"] = "5";
        macro["Events"].append(event);
      }
      std::ofstream(Folder() + "/m" + std::to_string(m) + ".mac") << Compact(macro);
    }
    std::ofstream(Folder() + "/macro.config") << Compact(library);
  }
  // The keyboard key table's slot that holds Esc's factory code, then the code it holds later.
  std::string KeyTable() { return Dump()["key_table"].asString(); }
  bool WaitSlot(size_t slot, const std::string& code) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string table = KeyTable();
      if (table.size() >= 6 * slot + 6 && table.compare(6 * slot, 6, code) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "slot " << slot << " never held " << code;
    return false;
  }
  size_t EscSlot() {
    const std::string table = KeyTable();
    for (size_t slot = 0; 6 * slot + 6 <= table.size(); ++slot) {
      if (table.compare(6 * slot, 6, "200029") == 0) return slot;
    }
    return std::string::npos;
  }
  // Esc on the picture gets macro 0 through the key editor.
  void AssignMacroToEsc() {
    ASSERT_TRUE(WaitFor("key_0", "tooltip", "Esc\nEsc"));
    const size_t slot = EscSlot();
    ASSERT_NE(slot, std::string::npos);
    ASSERT_TRUE(Act("click", "key_Op_tab"));
    ASSERT_TRUE(Act("click", "key_0"));
    ASSERT_TRUE(WaitFor("keyset_layout", "visible", true));
    Json::Value item(Json::objectValue);
    item["item"] = 8;  // the macro category
    ASSERT_TRUE(Act("select", "keyset_function_combo", item));
    item["item"] = 0;
    ASSERT_TRUE(Act("select", "keyset_macro_combo", item));
    ASSERT_TRUE(WaitSlot(slot, "700000"));
  }

  Harness h;
};

// 16-bit little-endian value at byte `offset` of a hex dump.
int Word(const std::string& hex, size_t offset) {
  return std::stoi(hex.substr(2 * offset, 2), nullptr, 16) +
         (std::stoi(hex.substr(2 * offset + 2, 2), nullptr, 16) << 8);
}
int Byte(const std::string& hex, size_t offset) { return std::stoi(hex.substr(2 * offset, 2), nullptr, 16); }

TEST_F(MacroEditorTest, RecordedWithPausesSavedAssignedAndUploaded) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(Act("click", "macro_btn_name_add"));
  ASSERT_TRUE(WaitFor("macro_name_list", "cursel", 0));
  ASSERT_TRUE(Act("click", "macro_btn_starredio"));
  ASSERT_TRUE(WaitFor("macro_btn_stopredio", "visible", true));
  ASSERT_TRUE(Key(kScanA, true));
  ASSERT_TRUE(Key(kScanA, true));  // held: auto-repeat
  Pause(300);
  ASSERT_TRUE(Key(kScanA, false));
  Pause(150);
  ASSERT_TRUE(Key(kScanB, true));
  ASSERT_TRUE(Key(kScanB, false));
  ASSERT_TRUE(WaitFor("macro_action_list", "count", 4));
  ASSERT_TRUE(Act("click", "macro_btn_stopredio"));
  ASSERT_TRUE(WaitFor("macro_btn_starredio", "visible", true));

  // The stop saved the rows: the pause before each event on the row before it.
  const Json::Value events = MacroFile(0)["Events"];
  ASSERT_EQ(events.size(), 4u) << events.toStyledString();
  EXPECT_EQ(MacroFile(0)["Version"].asInt(), 64);
  const int delays[] = {std::stoi(events[0]["Delay"].asString()), std::stoi(events[1]["Delay"].asString()),
                        std::stoi(events[2]["Delay"].asString()), std::stoi(events[3]["Delay"].asString())};
  EXPECT_GE(delays[0], 290);
  EXPECT_LT(delays[0], 1500);
  EXPECT_GE(delays[1], 140);
  EXPECT_LT(delays[1], 1300);
  EXPECT_LT(delays[2], 1000);
  EXPECT_EQ(delays[3], 0);
  EXPECT_EQ(events[0]["Action"].asString(), "down");
  EXPECT_EQ(events[0]["Button"].asInt(), 0x04);
  EXPECT_EQ(events[2]["Button"].asInt(), 0x05);
  EXPECT_EQ(On("get", "macro_delay", Json::Value(), 0)["text"].asString(), std::to_string(delays[0]));

  // Assigned to Esc and saved to the keyboard: its macro block holds the four events.
  ASSERT_NO_FATAL_FAILURE(AssignMacroToEsc());
  ASSERT_TRUE(Act("click", "key_butt_prosave"));
  ASSERT_TRUE(WaitFor("key_butt_prosave", "enabled", false));
  const std::string block = UploadedMacroBlock();
  ASSERT_GE(block.size(), 2u * (16 + 2 + 4 + 16)) << block;
  EXPECT_EQ(Word(block, 0), 0x55AA);
  EXPECT_EQ(Word(block, 2), 16 + 2 + 4 + 16);
  EXPECT_EQ(Word(block, 4), 1);
  const size_t record = static_cast<size_t>(Word(block, 16));
  EXPECT_EQ(Word(block, record), 4);
  const int types[] = {0x8A, 0x0A, 0x8A, 0x0A};
  const int buttons[] = {0x04, 0x04, 0x05, 0x05};
  for (size_t i = 0; i < 4; ++i) {
    const size_t at = record + 4 + 4 * i;
    EXPECT_EQ(Word(block, at), delays[i]) << i;
    EXPECT_EQ(Byte(block, at + 2), types[i]) << i;
    EXPECT_EQ(Byte(block, at + 3), buttons[i]) << i;
  }
}

TEST_F(MacroEditorTest, RecordingStopsAddingRowsAtFourThousand) {
  WriteLibrary({{"Long", 3998}});
  ASSERT_NO_FATAL_FAILURE(Start());
  Json::Value item(Json::objectValue);
  item["item"] = 0;
  ASSERT_TRUE(Act("select", "macro_name_list", item));
  ASSERT_TRUE(WaitFor("macro_action_list", "count", 3998));
  ASSERT_TRUE(Act("click", "macro_btn_starredio"));
  ASSERT_TRUE(WaitFor("macro_btn_stopredio", "visible", true));
  for (int scan : {kScanB, kScanA}) {
    ASSERT_TRUE(Key(scan, true));
    ASSERT_TRUE(Key(scan, false));
  }
  ASSERT_TRUE(WaitFor("macro_action_list", "count", 4000));
  ASSERT_TRUE(Act("click", "macro_btn_stopredio"));
  ASSERT_TRUE(WaitFor("macro_btn_starredio", "visible", true));
  const Json::Value events = MacroFile(0)["Events"];
  ASSERT_EQ(events.size(), 4000u);
  EXPECT_EQ(events[3999]["Button"].asInt(), 0x05);
  EXPECT_EQ(events[3999]["Action"].asString(), "up");
}

TEST_F(MacroEditorTest, DeletingAUsedMacroAsksTwiceAndRenumbersTheKeys) {
  WriteLibrary({{"First", 2}, {"Second", 2}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(AssignMacroToEsc());
  ASSERT_TRUE(Act("click", "macro_Op_tab"));
  Json::Value item(Json::objectValue);
  item["item"] = 0;
  ASSERT_TRUE(Act("select", "macro_name_list", item));

  // Cancel at the second question: nothing changes.
  ASSERT_TRUE(Act("click", "macro_btn_name_sub"));
  EXPECT_TRUE(IsText(Answer(true), "message_text_4"));
  EXPECT_TRUE(IsText(Answer(false), "message_text_2"));
  EXPECT_TRUE(std::filesystem::exists(Folder() + "/m0.mac"));
  EXPECT_EQ(plat::ReadJsonFile(Folder() + "/macro.config")["MacroInfo"].size(), 2u);

  // OK to both: the macro goes, Esc falls back to its default on the keyboard.
  ASSERT_TRUE(Act("click", "macro_btn_name_sub"));
  EXPECT_TRUE(IsText(Answer(true), "message_text_4"));
  EXPECT_TRUE(IsText(Answer(true), "message_text_2"));
  Json::Value left(Json::arrayValue);
  left.append("Second");
  ASSERT_TRUE(WaitFor("macro_name_list", "items", left));
  EXPECT_FALSE(std::filesystem::exists(Folder() + "/m0.mac"));
  EXPECT_TRUE(WaitSlot(EscSlot() == std::string::npos ? 0 : EscSlot(), "200029"));
  EXPECT_TRUE(WaitFor("key_0", "tooltip", "Esc\nEsc"));

  // A name another macro has is refused with the name message.
  ASSERT_TRUE(Act("click", "macro_btn_name_add"));
  ASSERT_TRUE(WaitFor("macro_name_list", "cursel", 1));
  Json::Value text(Json::objectValue);
  text["text"] = "second";
  ASSERT_TRUE(Act("settext", "macro_edit_macroname", text));
  ASSERT_TRUE(Act("click", "macro_btn_name_edit"));
  EXPECT_TRUE(IsText(Answer(true), "message_text_5"));
  EXPECT_EQ(plat::ReadJsonFile(Folder() + "/macro.config")["MacroInfo"][1]["MacroName"].asString(), "macro_1");
}

}  // namespace
