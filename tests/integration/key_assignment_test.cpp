// Key assignment end to end: a key of the keyboard's picture is chosen, its new function is
// picked in the key assignment editor (a key captured through the capture path, a media key, a
// macro) and the simulated keyboard's key table, the page's captions and the profile file follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <json/writer.h>

#include "plat/json_file.h"
#include "program_harness.h"

namespace {

using itest::Harness;

// The mouse page is built first: the keyboard page's controls of the same names come second.
constexpr int kKeyboard = 1;
constexpr char kEsc[] = "200029";  // Esc's factory code: keyboard key, usage 0x29
constexpr char kPlayPause[] = "30cd00";  // the media list's item 1
// Command IDs as the keyboard receives them.
constexpr int kCmdBegin = 0x01;
constexpr int kCmdEnd = 0x02;
constexpr int kCmdReadInfo = 0x03;
constexpr int kCmdReadActive = 0x05;
constexpr int kCmdReadKeyTable = 0x07;
constexpr int kCmdWriteKeyTable = 0x09;

std::string Line(const Json::Value& request) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, request);
}

std::string KeyboardFolder(const Harness& h) {
  return (std::filesystem::path(h.folder().path()) / "data" / "PELKA RT-519XN Device" / "keyboard")
      .string();
}

class KeyAssignmentTest : public ::testing::Test {
 protected:
  void Start() {
    ASSERT_TRUE(h.StartProgram());
    ASSERT_TRUE(h.StartSimulator({"keyboard@kb1"}));
    ASSERT_TRUE(h.WaitDevice("keyboard", "selected", true));
    ASSERT_TRUE(WaitTooltip("Esc\nEsc"));
    escSlot = SlotHolding(kEsc);
    ASSERT_GE(escSlot, 0) << KeyTable();
    // The key assignment tab, then Esc on the picture.
    ASSERT_TRUE(Do("click", "key_Op_tab"));
    ASSERT_TRUE(Do("click", "key_0"));
    ASSERT_TRUE(WaitAttr("keyset_layout", "visible", true));
  }

  Json::Value Request(const std::string& op, const std::string& name) {
    Json::Value request(Json::objectValue);
    request["op"] = op;
    request["name"] = name;
    request["index"] = kKeyboard;
    return request;
  }
  bool Do(const std::string& op, const std::string& name) {
    const Json::Value answer = h.Call(Line(Request(op, name)));
    EXPECT_TRUE(answer["ok"].asBool()) << op << " " << name << ": " << answer.toStyledString();
    return answer["ok"].asBool();
  }
  bool Select(const std::string& name, int item) {
    Json::Value request = Request("select", name);
    request["item"] = item;
    const Json::Value answer = h.Call(Line(request));
    EXPECT_TRUE(answer["ok"].asBool()) << name << " " << item << ": " << answer.toStyledString();
    return answer["ok"].asBool();
  }
  Json::Value Get(const std::string& name) { return h.Call(Line(Request("get", name))); }
  // The category item of the keyboard's function list (items are in category order, those the
  // keyboard does not offer hidden in their place).
  bool ChooseCategory(int category) { return Select("keyset_function_combo", category - 1); }
  bool PressKey(int scanCode, bool extended) {
    for (bool down : {true, false}) {
      Json::Value key(Json::objectValue);
      key["op"] = "key";
      key["scancode"] = scanCode;
      key["extended"] = extended;
      key["down"] = down;
      const Json::Value answer = h.Call(Line(key));
      if (!answer["ok"].asBool()) {
        ADD_FAILURE() << answer.toStyledString();
        return false;
      }
    }
    return true;
  }
  bool WaitAttr(const std::string& name, const std::string& attr, const Json::Value& value) {
    Json::Value wait = Request("wait", name);
    wait["attr"] = attr;
    wait["equals"] = value;
    wait["timeout_ms"] = 8000;
    const Json::Value answer = h.Call(Line(wait));
    EXPECT_TRUE(answer["ok"].asBool()) << name << " " << attr << ": " << Get(name).toStyledString();
    return answer["ok"].asBool();
  }
  bool WaitTooltip(const std::string& tooltip) {
    Json::Value wait = Request("wait", "key_0");
    wait["attr"] = "tooltip";
    wait["equals"] = tooltip;
    wait["timeout_ms"] = 10000;
    const Json::Value answer = h.Call(Line(wait));
    EXPECT_TRUE(answer["ok"].asBool()) << tooltip << ": " << Get("key_0")["tooltip"].asString();
    return answer["ok"].asBool();
  }

  // The simulated keyboard's state; lines the simulator wrote before the dump are passed over.
  Json::Value Dump() {
    std::string line;
    if (!h.simulator().WriteLine("dump kb1")) return {};
    for (int i = 0; i < 8 && h.simulator().ReadLine(&line, 10000); ++i) {
      Json::Value dump = plat::ParseJson(line);
      if (dump.isObject()) return dump;
    }
    return {};
  }
  std::string KeyTable() { return Dump()["key_table"].asString(); }
  // How many commands the keyboard has received so far, and those received after `mark` of them.
  uint64_t CommandsTotal() { return Dump()["commands_total"].asUInt64(); }
  std::vector<int> CommandsSince(uint64_t mark) {
    const Json::Value dump = Dump();
    const Json::Value& kept = dump["commands"];
    const uint64_t total = dump["commands_total"].asUInt64();
    const uint64_t count = total > mark ? std::min<uint64_t>(total - mark, kept.size()) : 0;
    std::vector<int> commands;
    for (Json::ArrayIndex i = kept.size() - static_cast<Json::ArrayIndex>(count); i < kept.size(); ++i) {
      commands.push_back(kept[i].asInt());
    }
    return commands;
  }
  // Waits (bounded) until the keyboard has received `command` after `mark` commands.
  bool WaitCommandSince(uint64_t mark, int command) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<int> commands = CommandsSince(mark);
      if (std::find(commands.begin(), commands.end(), command) != commands.end()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  int SlotHolding(const std::string& code) {
    const std::string table = KeyTable();
    for (size_t slot = 0; 6 * slot + 6 <= table.size(); ++slot) {
      if (table.compare(6 * slot, 6, code) == 0) return static_cast<int>(slot);
    }
    return -1;
  }
  // Waits (bounded) until the keyboard's slot of Esc holds `code` (six hex digits).
  bool WaitEscSlot(const std::string& code) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    std::string table;
    while (std::chrono::steady_clock::now() < deadline) {
      table = KeyTable();
      if (table.size() >= 6u * escSlot + 6 && table.compare(6 * escSlot, 6, code) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "slot " << escSlot << " never held " << code << ": "
                  << table.substr(6 * escSlot, 6);
    return false;
  }
  // What the profile file stores for key 0.
  int64_t StoredEsc() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(KeyboardFolder(h), error)) {
      if (entry.path().extension() != ".Json") continue;
      const Json::Value document = plat::ReadJsonFile(entry.path().string());
      const Json::Value& keys =
          plat::JsonMember(plat::JsonElement(plat::JsonMember(document, "Device"), 0), "KeyList");
      return plat::JsonInt(plat::JsonMember(plat::JsonElement(keys, 0), "Assignment"), -1);
    }
    return -1;
  }
  bool WaitStoredEsc(int64_t value) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < deadline) {
      if (StoredEsc() == value) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the profile stores " << StoredEsc() << " for Esc, not " << value;
    return false;
  }

  Harness h;
  int escSlot = -1;
};

TEST_F(KeyAssignmentTest, CapturedKeyIsWrittenSavedAndDefaultAndCancelRestore) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The keyboard offers neither DPI nor gun keys.
  const Json::Value categories = Get("keyset_function_combo");
  ASSERT_EQ(categories["items"].size(), 11u) << categories.toStyledString();

  // Keyboard key: the key box takes the next key pressed, here A.
  ASSERT_TRUE(ChooseCategory(6));
  ASSERT_TRUE(Do("focus", "keyset_keyboard_text_edit"));
  ASSERT_TRUE(PressKey(0x1E, false));
  ASSERT_TRUE(WaitEscSlot("200004"));
  EXPECT_TRUE(WaitTooltip("Esc\nA"));
  EXPECT_EQ(Get("keyset_keyboard_text_edit")["text"].asString(), "A");
  EXPECT_TRUE(Get("key_butt_prosave")["enabled"].asBool());
  // The captured key stays the program's own: the capture ends with the box's focus.
  ASSERT_TRUE(Do("blur", "keyset_keyboard_text_edit"));
  Json::Value key(Json::objectValue);
  key["op"] = "key";
  key["scancode"] = 0x30;
  key["extended"] = false;
  key["down"] = true;
  EXPECT_FALSE(h.Call(Line(key))["ok"].asBool());

  // Saved to the device: the profile file keeps it and the buttons rest.
  ASSERT_TRUE(Do("click", "key_butt_prosave"));
  EXPECT_TRUE(WaitStoredEsc(0x200004));
  EXPECT_TRUE(WaitAttr("key_butt_prosave", "enabled", false));

  // Default: Esc again, on the keyboard and in the profile.
  ASSERT_TRUE(Do("click", "key_butt_keydefalut"));
  ASSERT_TRUE(WaitEscSlot(kEsc));
  EXPECT_TRUE(WaitTooltip("Esc\nEsc"));
  EXPECT_TRUE(WaitStoredEsc(0x200029));

  // A media key is applied at once; Cancel returns to what the key had.
  ASSERT_TRUE(ChooseCategory(7));
  ASSERT_TRUE(Select("keyset_media_combo", 1));  // play / pause
  ASSERT_TRUE(WaitEscSlot(kPlayPause));
  EXPECT_NE(Get("key_0")["tooltip"].asString(), "Esc\nEsc");
  ASSERT_TRUE(Do("click", "key_butt_keycancel"));
  ASSERT_TRUE(WaitEscSlot(kEsc));
  EXPECT_TRUE(WaitTooltip("Esc\nEsc"));
  EXPECT_EQ(StoredEsc(), 0x200029);
}

TEST_F(KeyAssignmentTest, MacroMissingFromTheLibraryIsWrittenAsTheKeysDefault) {
  // One macro in the keyboard's library before the program starts.
  std::filesystem::create_directories(KeyboardFolder(h));
  const std::string library = KeyboardFolder(h) + "/macro.config";
  std::ofstream(library) << R"({"MacroInfo":[{"MacroName":"Build order","Guid":"m1"}]})";
  ASSERT_NO_FATAL_FAILURE(Start());

  ASSERT_TRUE(ChooseCategory(9));
  const Json::Value macros = Get("keyset_macro_combo");
  ASSERT_EQ(macros["items"].size(), 1u) << macros.toStyledString();
  ASSERT_TRUE(Select("keyset_macro_combo", 0));
  ASSERT_TRUE(WaitEscSlot("700000"));
  EXPECT_TRUE(WaitTooltip("Esc\nBuild order"));

  // The library loses the macro: the next write gives the key its default instead.
  std::filesystem::remove(library);
  ASSERT_TRUE(Select("keyset_macro_over_combo", 1));
  EXPECT_TRUE(WaitEscSlot(kEsc));
}

TEST_F(KeyAssignmentTest, MacrosTooLongForTheKeyboardAreReportedAndNothingIsSaved) {
  // One macro of 1100 events: more than the keyboard's macro memory holds.
  constexpr int kEvents = 1100;
  std::filesystem::create_directories(KeyboardFolder(h));
  std::ofstream(KeyboardFolder(h) + "/macro.config")
      << R"({"MacroInfo":[{"MacroName":"Long","Guid":"m1"}]})";
  Json::Value macro(Json::objectValue);
  for (int i = 0; i < kEvents; ++i) {
    Json::Value event(Json::objectValue);
    event["Action"] = i % 2 == 0 ? "down" : "up";
    event["Button"] = 4;
    event["Type"] = 1;
    event["Delay"] = 10;
    macro["Events"].append(event);
  }
  std::ofstream(KeyboardFolder(h) + "/m1.mac") << Line(macro);
  ASSERT_NO_FATAL_FAILURE(Start());

  ASSERT_TRUE(ChooseCategory(9));
  ASSERT_TRUE(Select("keyset_macro_combo", 0));
  ASSERT_TRUE(WaitEscSlot("700000"));
  // The events to drop: the block (16 header bytes, 6 per macro, 4 per event) over the memory.
  std::string line;
  ASSERT_TRUE(h.simulator().WriteLine("dump kb1") && h.simulator().ReadLine(&line, 10000));
  const int units = std::stoi(plat::ParseJson(line)["info"].asString().substr(2 * 6, 2), nullptr, 16);
  const int excess = (16 + 6 + 4 * kEvents - units * 128) / 4 + 1;

  ASSERT_TRUE(Do("click", "key_butt_prosave"));
  Json::Value wait(Json::objectValue);
  wait["op"] = "wait";
  wait["window"] = "MsgWnd";
  wait["name"] = "confirm_btn";
  wait["attr"] = "visible";
  wait["equals"] = true;
  ASSERT_TRUE(h.Call(Line(wait))["ok"].asBool()) << h.Call(R"({"op":"windows"})").toStyledString();
  const std::string text =
      h.Call(R"({"op":"get","window":"MsgWnd","name":"MessageText"})")["text"].asString();
  EXPECT_NE(text.find(" " + std::to_string(excess) + " "), std::string::npos) << text;
  EXPECT_FALSE(h.Call(R"({"op":"get","window":"MsgWnd","name":"cancel_btn"})")["visible"].asBool());
  ASSERT_TRUE(h.Call(R"({"op":"click","window":"MsgWnd","name":"confirm_btn"})")["ok"].asBool());

  // Nothing more was written or saved: the profile keeps Esc, the buttons stay as they were.
  EXPECT_TRUE(WaitAttr("key_butt_prosave", "enabled", true));
  EXPECT_EQ(StoredEsc(), 0x200029);
  const Json::Value windows = h.Call(R"({"op":"windows"})")["windows"];
  for (const Json::Value& window : windows) EXPECT_NE(window["class"].asString(), "MsgWnd");
}

// The keyboard is unplugged while a key-table write is on its way and a newer one waits behind
// it. Both end at once without anything more reaching the keyboard, and none of it is sent when
// the keyboard comes back: its connection sequence is the first thing it gets, and the page
// writes its keys again.
TEST_F(KeyAssignmentTest, UnplugDuringAQueuedKeyTableWriteEndsCleanly) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ChooseCategory(7));
  ASSERT_TRUE(h.WaitDevice("keyboard", "io_pending", 0));
  // Every reply 120 ms late: the write group (information block, start, the key table in 56-byte
  // chunks, finish) takes well over a second.
  ASSERT_TRUE(h.Sim("fault kb1 late 120"));
  const uint64_t start = CommandsTotal();
  ASSERT_TRUE(Select("keyset_media_combo", 1));
  ASSERT_TRUE(Select("keyset_media_combo", 2));  // waits behind the first write
  ASSERT_TRUE(WaitCommandSince(start, kCmdWriteKeyTable));
  ASSERT_TRUE(h.Sim("unplug kb1"));
  const uint64_t atUnplug = CommandsTotal();
  const std::vector<int> before = CommandsSince(start);
  // The unplug came in the middle of the first group, before the second began.
  ASSERT_FALSE(before.empty());
  std::string received;
  for (int command : before) received += std::to_string(command) + " ";
  EXPECT_EQ(before.back(), kCmdWriteKeyTable) << received;
  EXPECT_EQ(std::count(before.begin(), before.end(), kCmdReadInfo), 1) << received;

  // Both writes end (as gone) well within the channel's time-outs, and the program answers.
  EXPECT_TRUE(h.WaitDevice("keyboard", "io_pending", 0, 3000));
  EXPECT_TRUE(h.WaitDevice("keyboard", "shown", false));
  EXPECT_FALSE(h.Device("keyboard")["open"].asBool());

  ASSERT_TRUE(h.Sim("fault kb1 none"));
  ASSERT_TRUE(h.Sim("plug kb1"));
  ASSERT_TRUE(h.WaitDevice("keyboard", "selected", true));
  // Commands go out in the order they are queued: a write that outlived the unplug would come
  // before the connection sequence has read the active profile.
  ASSERT_TRUE(WaitCommandSince(atUnplug, kCmdReadActive));
  const std::vector<int> after = CommandsSince(atUnplug);
  const auto connected = std::find(after.begin(), after.end(), kCmdReadActive);
  EXPECT_EQ(std::count(after.begin(), connected, kCmdWriteKeyTable), 0);
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(std::vector<int>(after.begin(), after.begin() + 3),
            (std::vector<int>{kCmdBegin, kCmdReadInfo, kCmdReadKeyTable}));
  EXPECT_EQ(std::count(after.begin(), connected, kCmdEnd), 1);

  // The page works again: a key chosen now reaches the keyboard, and so does its default.
  ASSERT_TRUE(h.WaitDevice("keyboard", "io_pending", 0));
  if (!Get("keyset_layout")["visible"].asBool()) {
    ASSERT_TRUE(Do("click", "key_Op_tab"));
    ASSERT_TRUE(Do("click", "key_0"));
    ASSERT_TRUE(WaitAttr("keyset_layout", "visible", true));
  }
  ASSERT_TRUE(ChooseCategory(7));
  ASSERT_TRUE(Select("keyset_media_combo", 1));
  EXPECT_TRUE(WaitEscSlot(kPlayPause));
  ASSERT_TRUE(Do("click", "key_butt_keydefalut"));
  EXPECT_TRUE(WaitEscSlot(kEsc));
  EXPECT_TRUE(h.WaitDevice("keyboard", "io_pending", 0));
}

}  // namespace
