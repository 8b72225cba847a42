// The automation channel end to end: a real socket, a window built from a layout, commands run
// on the window thread of the running message loop, with the Qt backend and the headless one.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <thread>

#include "automation_client.h"
#include "plat/json_file.h"
#include "ui/automation/automation_channel.h"
#include "ui/headless/headless_backend.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_offscreen_renderer.h"
#include "xml_window.h"

namespace {

using uitest::AutomationClient;

// Holds each control kind the commands touch: two labels named "dup" for the index field, a hidden
// label, and a combo with no item selected, so its cursel starts at -1.
const char kLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="360,420">
  <Font id="0" name="Noto Sans" size="12" default="true" />
  <VerticalLayout bkcolor="#FF202228" inset="8,8,8,8" childpadding="4">
    <Button name="ok" text="OK" height="28" tooltip="Confirm" userdata="u1" />
    <Button name="open_dialog" text="Ask" height="20" />
    <Label name="status" text="idle" height="20" bkcolor="#FF112233" />
    <Option name="opt_a" group="g" text="A" height="20" selected="true" />
    <Option name="opt_b" group="g" text="B" height="20" />
    <CheckBox name="chk" text="Check" height="20" />
    <Edit name="name_edit" text="abc" height="24" />
    <Combo name="rate" height="24">
      <ListLabelElement text="125 Hz" />
      <ListLabelElement text="500 Hz" />
      <ListLabelElement text="1000 Hz" />
    </Combo>
    <List name="profiles" height="70">
      <ListLabelElement text="one" height="20" />
      <ListLabelElement text="two" height="20" />
    </List>
    <Slider name="level" min="0" max="10" value="3" height="16" />
    <Progress name="battery" min="0" max="100" value="40" height="8" />
    <Label name="dup" text="first" height="16" />
    <Label name="dup" text="second" height="16" />
    <Label name="hidden" text="x" visible="false" />
  </VerticalLayout>
</Window>)";

// Opened modally by a click on "open_dialog"; "confirm" closes it with kIdOk.
const char kDialog[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="200,100">
  <VerticalLayout bkcolor="#FF303030">
    <Label name="question" text="Sure?" height="30" />
    <Button name="confirm" text="Yes" height="30" />
  </VerticalLayout>
</Window>)";

std::string Error(const Json::Value& answer) { return answer["error"].asString(); }
// rfind from position 0 matches only at the start, so this tests for a prefix.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Runs the script on a client thread while this thread runs the toolkit's message loop; the
// script ends with "quit", which ends the loop.
void RunScript(const std::string& socket, const std::function<void(AutomationClient&)>& script) {
  // The client needs its own thread because commands run on this thread only while its message
  // loop runs; join below keeps the captured socket and script alive until the client ends.
  std::thread client([&] {
    AutomationClient c;
    ASSERT_TRUE(c.Connect(socket));
    script(c);
    // "quit" is answered with its id echoed, then ends the message loop so RunScript can return.
    Json::Value bye = c.Call(R"({"op":"quit","id":"bye"})");
    EXPECT_TRUE(bye["ok"].asBool());
    EXPECT_EQ(bye["id"].asString(), "bye");
  });
  // Blocks here until the "quit" command arrives.
  ui::RunMessageLoop();
  client.join();
}

// Checks every command and error kind against the window; shared by both backends.
void FullScript(AutomationClient& c, const std::string& socket, const std::string& shot) {
  // Before the dialog opens, exactly one window is listed.
  Json::Value windows = c.Call(R"({"op":"windows"})");
  ASSERT_EQ(windows["windows"].size(), 1u);
  EXPECT_EQ(windows["windows"][0]["class"].asString(), "MainWnd");
  EXPECT_EQ(windows["windows"][0]["title"].asString(), "Automation");
  EXPECT_TRUE(windows["windows"][0]["visible"].asBool());
  EXPECT_FALSE(windows["windows"][0]["modal"].asBool());

  // The id comes back as given, a number here and a string elsewhere.
  Json::Value ok = c.Call(R"({"op":"get","name":"ok","id":7})");
  EXPECT_EQ(ok["id"].asInt(), 7);
  EXPECT_EQ(ok["class"].asString(), "Button");
  EXPECT_EQ(ok["text"].asString(), "OK");
  EXPECT_EQ(ok["tooltip"].asString(), "Confirm");
  EXPECT_EQ(ok["userdata"].asString(), "u1");
  EXPECT_TRUE(ok["visible"].asBool() && ok["enabled"].asBool());
  // Colours come back as hex ARGB text without a leading '#'.
  EXPECT_EQ(c.Call(R"({"op":"get","name":"status"})")["bkcolor"].asString(), "FF112233");
  EXPECT_FALSE(c.Call(R"({"op":"get","name":"hidden"})")["visible"].asBool());
  // index picks among controls sharing a name, counting from 0, so 1 is the second "dup" label.
  EXPECT_EQ(c.Call(R"({"op":"get","name":"dup","index":1})")["text"].asString(), "second");
  Json::Value rate = c.Call(R"({"op":"get","name":"rate"})");
  ASSERT_EQ(rate["items"].size(), 3u);
  EXPECT_EQ(rate["items"][2].asString(), "1000 Hz");
  // -1 means no item selected.
  EXPECT_EQ(rate["cursel"].asInt(), -1);
  Json::Value level = c.Call(R"({"op":"get","name":"level"})");
  EXPECT_EQ(level["value"].asInt(), 3);
  EXPECT_EQ(level["max"].asInt(), 10);

  // A second client waits for the status text the click sets.
  AutomationClient waiter;
  // A second connection is needed because c blocks in each Call; the wait is sent first and
  // answered only once the click's handler sets "Pressed".
  ASSERT_TRUE(waiter.Connect(socket));
  ASSERT_TRUE(waiter.SendLine(R"({"op":"wait","name":"status","attr":"text","equals":"Pressed","id":"w"})"));
  EXPECT_TRUE(c.Call(R"({"op":"click","name":"ok"})")["ok"].asBool());
  Json::Value waited = plat::ParseJson(waiter.ReadLine());
  EXPECT_TRUE(waited["ok"].asBool()) << waited.toStyledString();
  EXPECT_EQ(waited["id"].asString(), "w");

  EXPECT_TRUE(c.Call(R"({"op":"click","name":"opt_b"})")["ok"].asBool());
  // Both options are in group "g", so selecting opt_b clears opt_a.
  EXPECT_FALSE(c.Call(R"({"op":"get","name":"opt_a"})")["selected"].asBool());
  EXPECT_TRUE(c.Call(R"({"op":"check","name":"chk","selected":true})")["ok"].asBool());
  EXPECT_TRUE(c.Call(R"({"op":"get","name":"chk"})")["selected"].asBool());
  EXPECT_TRUE(c.Call(R"({"op":"select","name":"rate","item":1})")["ok"].asBool());
  Json::Value selected = c.Call(R"({"op":"get","name":"rate"})");
  EXPECT_EQ(selected["cursel"].asInt(), 1);
  EXPECT_EQ(selected["text"].asString(), "500 Hz");
  EXPECT_TRUE(c.Call(R"({"op":"select","name":"profiles","item":1})")["ok"].asBool());
  EXPECT_TRUE(c.Call(R"({"op":"settext","name":"name_edit","text":"Sniper"})")["ok"].asBool());
  EXPECT_EQ(c.Call(R"({"op":"get","name":"name_edit"})")["text"].asString(), "Sniper");
  EXPECT_TRUE(c.Call(R"({"op":"setvalue","name":"level","value":8})")["ok"].asBool());
  // equals may be a number; here the value 8 set just above is matched.
  EXPECT_TRUE(c.Call(R"({"op":"wait","name":"level","attr":"value","equals":8,"timeout_ms":1000})")["ok"].asBool());
  EXPECT_TRUE(c.Call(R"({"op":"focus","name":"name_edit"})")["ok"].asBool());
  EXPECT_TRUE(c.Call(R"({"op":"blur","name":"name_edit"})")["ok"].asBool());

  // The path is pasted into the JSON text as it stands.
  Json::Value shotAnswer = c.Call(R"({"op":"screenshot","path":")" + shot + R"("})");
  EXPECT_TRUE(shotAnswer["ok"].asBool()) << shotAnswer.toStyledString();

  // A click that opens a modal window is answered while that window is open; the client then
  // answers the window itself.
  EXPECT_TRUE(c.Call(R"({"op":"click","name":"open_dialog"})")["ok"].asBool());
  Json::Value both = c.Call(R"({"op":"windows"})")["windows"];
  ASSERT_EQ(both.size(), 2u);
  // The dialog is listed after the main window and reported as modal.
  EXPECT_EQ(both[1]["class"].asString(), "MsgWnd");
  EXPECT_TRUE(both[1]["modal"].asBool());
  // "window" selects which window to search, by class name.
  EXPECT_EQ(c.Call(R"({"op":"get","name":"question","window":"MsgWnd"})")["text"].asString(), "Sure?");
  EXPECT_TRUE(c.Call(R"({"op":"click","name":"confirm","window":"MsgWnd"})")["ok"].asBool());
  // Confirming makes ShowModal return kIdOk, and the handler then sets "confirmed".
  EXPECT_TRUE(c.Call(R"({"op":"wait","name":"status","attr":"text","equals":"confirmed"})")["ok"].asBool());
  // Once closed, the dialog is no longer listed.
  EXPECT_EQ(c.Call(R"({"op":"windows"})")["windows"].size(), 1u);

  // Errors, each with its kind first.
  EXPECT_TRUE(StartsWith(Error(c.Call(R"({"op":"get","name":"ok","window":"SetWnd"})")), "no-window"));
  EXPECT_TRUE(StartsWith(Error(c.Call(R"({"op":"click","name":"nothing"})")), "no-control"));
  // There are two "dup" labels, so index 5 finds nothing.
  EXPECT_TRUE(StartsWith(Error(c.Call(R"({"op":"get","name":"dup","index":5})")), "no-control"));
  EXPECT_TRUE(StartsWith(Error(c.Call(R"({"op":"select","name":"ok","item":0})")), "not-applicable"));
  // The combo has three items, so item 9 is out of range.
  EXPECT_TRUE(StartsWith(Error(c.Call(R"({"op":"select","name":"rate","item":9})")), "not-applicable"));
  EXPECT_TRUE(StartsWith(Error(c.Call(R"({"op":"setvalue","name":"status","value":1})")), "not-applicable"));
  // The key command is refused as not-applicable in this setup.
  EXPECT_TRUE(StartsWith(Error(c.Call(R"({"op":"key","scancode":30,"down":true})")), "not-applicable"));
  EXPECT_TRUE(StartsWith(Error(c.Call(R"({"op":"jump"})")), "bad-request"));
  // "check" without a "selected" field is a malformed request.
  EXPECT_TRUE(StartsWith(Error(c.Call(R"({"op":"check","name":"chk"})")), "bad-request"));
  // A top-level array instead of an object is rejected.
  EXPECT_TRUE(StartsWith(Error(c.Call(R"([1,2])")), "bad-request"));
  // A 60 ms timeout keeps the expected failure quick.
  EXPECT_TRUE(StartsWith(Error(c.Call(R"({"op":"wait","name":"status","attr":"text","equals":"never","timeout_ms":60})")), "timeout"));
}

class AutomationEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    // The socket and the screenshot both live in the temporary folder, which is removed with dir_.
    socket_ = folder_ + "/auto.sock";
    shot_ = folder_ + "/shot.png";
    layout_ = uitest::WriteFile(folder_, "main.xml", kLayout);
    // Layout file names given to windows are resolved against this folder.
    ui::CPaintManagerUI::SetResourcePath(folder_);
  }
  // Builds the window, starts the channel, runs the script, checks what the window heard.
  void Run(ui::IBackend& backend) {
    // Both tests run the message loop in one process, so its state is reset before each run.
    ui::ResetMessageLoop();
    uitest::XmlWindow window("MainWnd", layout_);
    const std::string dialogFile = uitest::WriteFile(folder_, "dialog.xml", kDialog);
    window.onNotify = [&window, dialogFile](ui::TNotifyUI& msg) {
      if (msg.sType != "click" || !msg.pSender) return;
      if (msg.pSender->GetName() == "ok") window.Find("status")->SetText("Pressed");
      if (msg.pSender->GetName() == "open_dialog") {
        uitest::XmlWindow dialog("MsgWnd", dialogFile);
        dialog.onNotify = [&dialog](ui::TNotifyUI& m) {
          if (m.sType == "click" && m.pSender && m.pSender->GetName() == "confirm") dialog.Close(ui::kIdOk);
        };
        dialog.Create(window.GetHWND(), "Question", 0, 0, 20, 20, 200, 100);
        // Blocks inside the click handler until the dialog closes; its result picks the status
        // text.
        const int result = dialog.ShowModal();
        window.Find("status")->SetText(result == ui::kIdOk ? "confirmed" : "cancelled");
      }
    };
    ASSERT_NE(window.Create(ui::kNullWindow, "Automation", ui::kWsVisible, 0, 10, 10, 360, 420), ui::kNullWindow);
    std::string error;
    auto channel = ui::automation::StartAutomationChannel(socket_, &error);
    ASSERT_TRUE(channel) << error;
    RunScript(socket_, [&](AutomationClient& c) { FullScript(c, socket_, shot_); });
    // The loop has ended by now; the channel is stopped before the window's record is checked.
    channel.reset();
    // Each command must reach the window as the notification a real user action would produce;
    // EXPECT_GE is used where more than one can arrive.
    EXPECT_EQ(window.Count("click", "ok"), 1);
    EXPECT_EQ(window.Count("selectchanged", "opt_b"), 1);
    EXPECT_EQ(window.Count("selectchanged", "chk"), 1);
    EXPECT_EQ(window.Count("itemselect", "rate"), 1);
    EXPECT_EQ(window.Count("itemselect", "profiles"), 1);
    EXPECT_GE(window.Count("textchanged", "name_edit"), 1);
    EXPECT_GE(window.Count("killfocus", "name_edit"), 2);
    EXPECT_EQ(window.Count("valuechanged", "level"), 1);
    QImage shot(QString::fromStdString(shot_));
    EXPECT_FALSE(shot.isNull());
    // Pixel (1,1) lies inside the 8-pixel inset, so it shows the layout's background #FF202228.
    EXPECT_EQ(shot.pixel(1, 1), qRgb(0x20, 0x22, 0x28));
    (void)backend;
  }

  QTemporaryDir dir_;
  std::string folder_, socket_, shot_, layout_;
};

TEST_F(AutomationEndToEnd, QtBackend) {
  ui::qt::QtBackend backend;
  ui::SetBackend(&backend);
  Run(backend);
  // Clears the global backend, which points at a local about to go out of scope.
  ui::SetBackend(nullptr);
}

TEST_F(AutomationEndToEnd, HeadlessBackendWithQtScreenshots) {
  ui::headless::HeadlessBackend backend;
  // The headless backend draws through the Qt offscreen renderer, so "screenshot" still writes
  // real pixels.
  ui::qt::QtOffscreenRenderer renderer(backend);
  backend.SetRenderer(&renderer);
  Run(backend);
}

}  // namespace
