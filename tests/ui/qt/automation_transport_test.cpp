// The automation socket against a scripted target, with commands run on the Qt loop.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <QFile>

#include <array>
#include <atomic>
#include <cstring>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "automation_client.h"
#include "support/thread_state.h"
#include "ui/automation/automation_server.h"
#include "plat/json_file.h"
#include "ui/qt/qt_loop.h"

namespace {

using namespace ui::automation;
using uitest::AutomationClient;

// One window "MainWnd" with a label "title" (text) and a slider "level" (value).
class ScriptedTarget : public AutomationTarget {
 public:
  // Taken when the fixture builds the target on the test thread, which is also the thread that
  // runs loop_.Run() in Drive, so Check treats that thread as the window thread.
  std::thread::id windowThread = std::this_thread::get_id();
  // Raised by Check whenever a window-facing call runs on any other thread; the tests expect zero,
  // which shows the server handed each command to the posted loop instead of running it on a
  // client thread.
  std::atomic<int> offThreadCalls{0};
  std::atomic<int> quits{0};
  // Counts every Get, including the looks a wait makes, so the wait test can compare against a
  // snapshot to learn that a wait has checked at least once.
  std::atomic<int> gets{0};
  // Plain fields, written by SetValue and SetText and read by Get; they rely on all target calls
  // running on the window thread, which offThreadCalls checks.
  int level = 0;
  std::string title = "hello";

  // Returns a fixed one-window list; the first test reads answers[9]["windows"][0]["class"] and
  // expects "MainWnd".
  Json::Value Windows() override {
    Check();
    Json::Value list(Json::arrayValue);
    Json::Value w;
    w["class"] = "MainWnd";
    w["title"] = "Main";
    w["visible"] = true;
    w["modal"] = false;
    list.append(w);
    return list;
  }
  // An empty window name matches; any window other than "MainWnd" gives kNoWindow, and any name
  // but "title" or "level", or any index but 0, gives kNoControl. For example, "nothing" gives
  // no-control, and so does "title" at index 2147483647.
  Outcome Find(const ControlRef& ref) {
    Check();
    if (!ref.window.empty() && ref.window != "MainWnd") return {Status::kNoWindow, ref.window};
    if ((ref.name != "title" && ref.name != "level") || ref.index != 0) return {Status::kNoControl, ref.name};
    return {};
  }
  // A failed lookup returns before state is touched; otherwise state gets the class plus "text"
  // for the label or "value" for the slider.
  Outcome Get(const ControlRef& ref, Json::Value* state) override {
    ++gets;
    Outcome found = Find(ref);
    if (!found.ok()) return found;
    (*state)["class"] = ref.name == "title" ? "Label" : "Slider";
    if (ref.name == "title") (*state)["text"] = title;
    if (ref.name == "level") (*state)["value"] = level;
    return {};
  }
  Outcome Click(const ControlRef& ref) override { return Find(ref); }
  Outcome Select(const ControlRef& ref, int) override {
    Outcome found = Find(ref);
    // A control that is found still answers kNotApplicable, because neither control is a list;
    // Check reuses this, so both report not-applicable for any control that exists.
    return found.ok() ? Outcome{Status::kNotApplicable, "not a list"} : found;
  }
  Outcome Check(const ControlRef& ref, bool) override { return Select(ref, 0); }
  Outcome SetText(const ControlRef& ref, const std::string& text) override {
    Outcome found = Find(ref);
    if (found.ok()) title = text;
    return found;
  }
  Outcome Focus(const ControlRef& ref, bool) override { return Find(ref); }
  Outcome SetValue(const ControlRef& ref, int value) override {
    Outcome found = Find(ref);
    if (found.ok()) level = value;
    return found;
  }
  // Always not-applicable; request 11 in the first test expects that prefix.
  Outcome Key(int, bool, bool) override { return {Status::kNotApplicable, "capture is off"}; }
  Outcome Screenshot(const std::string&, const std::string&) override { return {}; }
  void Quit() override {
    Check();
    // Counted so the quit test can require exactly one call, made on the window thread.
    ++quits;
  }

 private:
  void Check() {
    if (std::this_thread::get_id() != windowThread) ++offThreadCalls;
  }
};

class AutomationTransportTest : public ::testing::Test {
 protected:
  // The socket lives in a fresh temporary folder per test. The post callback counts each task and
  // forwards its result from loop_.Post, so posted_ shows a command has reached the window thread
  // even while the loop is not running.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.path().toStdString() + "/auto.sock";
    server_ = std::make_unique<AutomationServer>(&target_, [this](std::function<void()> task) {
      ++posted_;
      return loop_.Post(std::move(task));
    });
    std::string error;
    ASSERT_TRUE(server_->Start(path_, &error)) << error;
  }
  // Runs the client side on its own thread while this thread runs the window loop.
  void Drive(const std::function<void()>& client) {
    std::thread thread([&] {
      client();
      loop_.Quit(0);
    });
    loop_.Run();
    thread.join();
  }

  QTemporaryDir dir_;
  std::string path_;
  ui::qt::QtLoop loop_;
  ScriptedTarget target_;
  std::unique_ptr<AutomationServer> server_;
  std::atomic<int> posted_{0};  // commands the server handed to the window thread
};

std::string Error(const Json::Value& answer) { return answer["error"].asString(); }
// rfind starting at position 0 can match only at the start, so this is a prefix test.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

TEST_F(AutomationTransportTest, AnswersEveryRequestInOrderWithItsIdAndErrorKinds) {
  struct stat info;
  // Masking with 0777 drops the file-type bits, leaving only the permission bits; 0600 means read
  // and write for the owner only.
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  Drive([&] {
    AutomationClient client;
    ASSERT_TRUE(client.Connect(path_));
    // Pipelined: all requests sent before any answer is read.
    const char* requests[] = {
        R"({"op":"settext","name":"title","text":"Ünïcode","id":1})",
        R"({"op":"get","name":"title","id":"two"})",
        R"({"op":"get","name":"nothing","id":3})",
        R"({"op":"get","name":"title","window":"SetWnd","id":4})",
        R"({"op":"select","name":"title","item":1,"id":5})",
        R"({"op":"fly","id":6})",
        R"(this is not json)",
        R"({"op":"setvalue","name":"level","value":"high","id":8})",
        R"({"op":"get","id":9})",
        R"({"op":"windows","id":10})",
        R"({"op":"key","scancode":30,"down":true,"id":11})",
    };
    // Every line is sent before any answer is read, so the server must queue pipelined requests on
    // one connection.
    for (const char* request : requests) ASSERT_TRUE(client.SendLine(request));
    std::vector<Json::Value> answers;
    // Exactly one answer is read per request, matched by position; "this is not json" has no id,
    // so order is the only way to pair it.
    for (size_t i = 0; i < std::size(requests); ++i) answers.push_back(plat::ParseJson(client.ReadLine()));
    EXPECT_TRUE(answers[0]["ok"].asBool());
    EXPECT_EQ(answers[0]["id"].asInt(), 1);
    EXPECT_EQ(answers[1]["text"].asString(), "Ünïcode");
    EXPECT_EQ(answers[1]["id"].asString(), "two");
    EXPECT_EQ(Error(answers[2]).rfind("no-control", 0), 0u) << Error(answers[2]);
    EXPECT_EQ(Error(answers[3]).rfind("no-window", 0), 0u);
    EXPECT_EQ(Error(answers[4]).rfind("not-applicable", 0), 0u);
    EXPECT_EQ(Error(answers[5]).rfind("bad-request", 0), 0u);
    // The id is echoed even when the op is unknown.
    EXPECT_EQ(answers[5]["id"].asInt(), 6);
    EXPECT_EQ(Error(answers[6]).rfind("bad-request", 0), 0u);
    EXPECT_EQ(Error(answers[7]).rfind("bad-request", 0), 0u);
    EXPECT_EQ(Error(answers[8]).rfind("bad-request", 0), 0u);
    EXPECT_EQ(answers[9]["windows"][0]["class"].asString(), "MainWnd");
    EXPECT_EQ(Error(answers[10]).rfind("not-applicable", 0), 0u);
    for (const Json::Value& answer : answers) EXPECT_FALSE(answer.isNull());
  });
  EXPECT_EQ(target_.offThreadCalls, 0);
}

// The leaver closes with two answers unread, so the server writes to a closed peer; the test
// expects both other clients and new connections to keep working.
TEST_F(AutomationTransportTest, SeveralClientsAndADisconnectLeaveTheProgramRunning) {
  Drive([&] {
    AutomationClient first, second;
    ASSERT_TRUE(first.Connect(path_));
    ASSERT_TRUE(second.Connect(path_));
    {
      AutomationClient leaver;
      ASSERT_TRUE(leaver.Connect(path_));
      ASSERT_TRUE(leaver.SendLine(R"({"op":"settext","name":"title","text":"left"})"));
      leaver.SendLine(R"({"op":"get","name":"title"})");
    }  // closed without reading its answers
    for (int i = 0; i < 20; ++i) {
      // The get on second is sent only after first's setvalue has been answered, so it must see i.
      EXPECT_EQ(first.Call(R"({"op":"setvalue","name":"level","value":)" + std::to_string(i) + "}")["ok"], true);
      EXPECT_EQ(second.Call(R"({"op":"get","name":"level"})")["value"].asInt(), i);
    }
    // The leaver's thread ends on its own; new clients are still taken.
    EXPECT_TRUE(testing_support::WaitFor([&] { return server_->ClientCount() == 2; }));
    AutomationClient third;
    ASSERT_TRUE(third.Connect(path_));
    EXPECT_TRUE(third.Call(R"({"op":"windows"})")["ok"].asBool());
  });
}

TEST_F(AutomationTransportTest, WaitAnswersWhenTheValueComesOrTimesOut) {
  Drive([&] {
    AutomationClient client, other;
    ASSERT_TRUE(client.Connect(path_));
    ASSERT_TRUE(other.Connect(path_));
    const int getsBefore = target_.gets;
    // Sent without reading: the answer may come only once the slider holds 42.
    ASSERT_TRUE(client.SendLine(R"({"op":"wait","name":"level","attr":"value","equals":42,"id":1})"));
    // The wait has looked once and found another value.
    ASSERT_TRUE(testing_support::WaitFor([&] { return target_.gets > getsBefore; }));
    // Another client changes the value while the first one waits: commands still run.
    EXPECT_TRUE(other.Call(R"({"op":"setvalue","name":"level","value":42})")["ok"].asBool());
    // This line can only arrive after other's setvalue, so it proves a waiting client does not
    // block commands from other connections.
    Json::Value met = plat::ParseJson(client.ReadLine());
    EXPECT_TRUE(met["ok"].asBool());
    EXPECT_EQ(met["id"].asInt(), 1);

    const auto start = std::chrono::steady_clock::now();
    Json::Value late = client.Call(R"({"op":"wait","name":"title","attr":"text","equals":"bye","timeout_ms":100})");
    EXPECT_EQ(Error(late).rfind("timeout", 0), 0u) << Error(late);
    // The timeout answer must not come before the full 100 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // A control that never appears times out too; an attribute it lacks fails at once.
    EXPECT_EQ(Error(client.Call(R"({"op":"wait","name":"ghost","attr":"text","equals":"x","timeout_ms":50})")).rfind("timeout", 0), 0u);
    // The label has no "value" attribute, so this fails at once rather than after a default
    // timeout; a missing "equals" on the next line is a malformed request.
    EXPECT_EQ(Error(client.Call(R"({"op":"wait","name":"title","attr":"value","equals":1})")).rfind("not-applicable", 0), 0u);
    EXPECT_EQ(Error(client.Call(R"({"op":"wait","name":"title","attr":"text"})")).rfind("bad-request", 0), 0u);
  });
}

TEST_F(AutomationTransportTest, AnOverlongLineIsRefusedAndOnlyThatClientIsDropped) {
  Drive([&] {
    AutomationClient flooder, other;
    ASSERT_TRUE(flooder.Connect(path_));
    ASSERT_TRUE(other.Connect(path_));
    // 4096 bytes past the limit, sent as one line.
    const std::string huge(AutomationServer::kMaxLineBytes + 4096, 'x');
    flooder.SendLine(huge);
    EXPECT_TRUE(StartsWith(Error(plat::ParseJson(flooder.ReadLine())), "bad-request"));
    // After the bad-request answer the server closes this connection, so the next read gets end of
    // stream.
    EXPECT_EQ(flooder.ReadLine(), "");
    EXPECT_TRUE(flooder.ClosedByServer());
    EXPECT_TRUE(StartsWith(Error(other.Call(R"({"op":"get","name":"title","index":-1})")), "bad-request"));
    EXPECT_TRUE(StartsWith(Error(other.Call(R"({"op":"wait","name":"title","attr":"text","equals":"x","timeout_ms":"soon"})")), "bad-request"));
    // "hello" shows neither rejected request changed the title.
    EXPECT_EQ(other.Call(R"({"op":"get","name":"title"})")["text"].asString(), "hello");
  });
}

// Numbers from a client are range-checked before any conversion: out of range is a bad request.
TEST_F(AutomationTransportTest, NumbersOutOfRangeAreBadRequests) {
  struct Case {
    const char* request;
    const char* answer;  // "ok", or how the error starts
  };
  // Each index, value, item, scancode and timeout must be an integer in the signed 32-bit range;
  // timeout_ms must also not be negative. A float with no fraction such as 0.0 is accepted, while
  // 1.5, true and 1e300 are refused. The "ok" waits ask for "hello", which the title already
  // holds, so they answer at once even with a timeout of 2147483647 ms.
  const Case cases[] = {
      {R"({"op":"get","name":"title","index":3000000000})", "bad-request"},
      {R"({"op":"get","name":"title","index":18446744073709551615})", "bad-request"},
      {R"({"op":"get","name":"title","index":1e300})", "bad-request"},
      {R"({"op":"get","name":"title","index":-1})", "bad-request"},
      {R"({"op":"get","name":"title","index":1.5})", "bad-request"},
      {R"({"op":"get","name":"title","index":true})", "bad-request"},
      {R"({"op":"get","name":"title","index":0.0})", "ok"},
      {R"({"op":"get","name":"title","index":2147483647})", "no-control"},
      {R"({"op":"setvalue","name":"level","value":-2147483649})", "bad-request"},
      {R"({"op":"setvalue","name":"level","value":-2147483648})", "ok"},
      {R"({"op":"select","name":"level","item":1e19})", "bad-request"},
      {R"({"op":"key","scancode":-9223372036854775809,"down":true})", "bad-request"},
      {R"({"op":"wait","name":"title","attr":"text","equals":"hello","timeout_ms":1e300})", "bad-request"},
      {R"({"op":"wait","name":"title","attr":"text","equals":"hello","timeout_ms":1e400})", "bad-request"},
      {R"({"op":"wait","name":"title","attr":"text","equals":"hello","timeout_ms":-1})", "bad-request"},
      {R"({"op":"wait","name":"title","attr":"text","equals":"hello","timeout_ms":2147483648})", "bad-request"},
      {R"({"op":"wait","name":"title","attr":"text","equals":"hello","timeout_ms":2147483647})", "ok"},
      {R"({"op":"wait","name":"title","attr":"text","equals":"hello","timeout_ms":0.5})", "ok"},
  };
  Drive([&] {
    AutomationClient client;
    ASSERT_TRUE(client.Connect(path_));
    for (const Case& c : cases) {
      Json::Value answer = client.Call(c.request);
      if (std::string(c.answer) == "ok") {
        EXPECT_TRUE(answer["ok"].asBool()) << c.request << " -> " << Error(answer);
      } else {
        EXPECT_TRUE(StartsWith(Error(answer), c.answer)) << c.request << " -> " << Error(answer);
      }
    }
    // The accepted boundary value -2147483648 was stored unchanged.
    EXPECT_EQ(client.Call(R"({"op":"get","name":"level"})")["value"].asInt(), INT32_MIN);
  });
}

TEST_F(AutomationTransportTest, QuitAnswersFirstThenClosesOnTheWindowThread) {
  Drive([&] {
    AutomationClient client;
    ASSERT_TRUE(client.Connect(path_));
    // The answer, with its id, comes back before the target's Quit is seen to run; WaitFor then
    // allows that call to land a little later.
    Json::Value answer = client.Call(R"({"op":"quit","id":"q"})");
    EXPECT_TRUE(answer["ok"].asBool());
    EXPECT_EQ(answer["id"].asString(), "q");
    EXPECT_TRUE(testing_support::WaitFor([&] { return target_.quits > 0; }));
  });
  EXPECT_EQ(target_.quits, 1);
  EXPECT_EQ(target_.offThreadCalls, 0);
}

TEST_F(AutomationTransportTest, StopWakesClientsInLongWaitsAndRemovesTheSocket) {
  // No Drive here: the loop never runs, so posted tasks stay queued.
  AutomationClient client;
  ASSERT_TRUE(client.Connect(path_));
  // The loop is not running: this wait's first check stays queued until Stop wakes it.
  ASSERT_TRUE(client.SendLine(R"({"op":"wait","name":"level","attr":"value","equals":9,"timeout_ms":60000})"));
  // posted_ above zero means the wait's first check has been handed to the loop.
  ASSERT_TRUE(testing_support::WaitFor([&] { return posted_ > 0; }));
  // Stop returns long before the wait's own minute is up (the bound only catches a hang).
  auto stopped = std::async(std::launch::async, [&] { server_->Stop(); });
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  // Stop removes the socket file.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path_)));
  EXPECT_EQ(client.ReadLine(), "");
  EXPECT_TRUE(client.ClosedByServer());
  // Runs the queued check only after Stop; offThreadCalls staying zero shows it ran on this
  // thread.
  loop_.ProcessPending();  // the stale check runs and touches nothing
  EXPECT_EQ(target_.offThreadCalls, 0);
}

TEST(AutomationSocketTest, ReplacesAStaleSocketButNeverAnotherFile) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/auto.sock";
  ScriptedTarget target;
  // This post never runs its task; the test only starts and stops servers, so no command needs to
  // run.
  auto post = [](std::function<void()>) { return false; };
  {
    AutomationServer first(&target, post);
    ASSERT_TRUE(first.Start(path));
    AutomationServer second(&target, post);
    // A socket someone is listening on is left in place, so this Start fails.
    EXPECT_FALSE(second.Start(path));  // someone listens there
  }
  // Leave a stale socket file behind as a crashed run would.
  {
    // Binding creates the socket file, and closing without unlinking leaves a socket file that
    // nobody listens on.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }
  AutomationServer again(&target, post);
  // Start replaces that socket file.
  EXPECT_TRUE(again.Start(path));
  again.Stop();

  const std::string plain = dir.path().toStdString() + "/notes.txt";
  std::ofstream(plain) << "keep me";
  AutomationServer refused(&target, post);
  // A regular file at the path makes Start fail, and the file is kept.
  EXPECT_FALSE(refused.Start(plain));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(plain)));
  // The temporary array lives to the end of the full expression, so data() stays valid during the
  // call; the value after "--automation" is returned.
  EXPECT_EQ(AutomationSocketFromArgs(3, std::array<char*, 3>{(char*)"p", (char*)"--automation", (char*)"/s"}.data()), "/s");
}

}  // namespace
