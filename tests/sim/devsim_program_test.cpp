// pelka-devsim as other test suites drive it: a child process, commands on stdin, answers on
// stdout, devices on a vhid bus folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/value.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/json_file.h"

namespace {

namespace fs = std::filesystem;

// Runs the simulator as a child process with one pipe to its stdin and one from its stdout. The
// destructor kills and reaps the child unless Wait already did, so a failing test leaves no
// process behind.
class Devsim {
 public:
  explicit Devsim(std::vector<std::string> args) {
    int in[2], out[2];
    // O_CLOEXEC closes these ends in the child at exec. The copies dup2 makes onto descriptors 0
    // and 1 do not carry the flag, so only those survive into the simulator.
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      std::vector<char*> argv;
      static std::string program = PELKA_BINARY_DIR "/bin/pelka-devsim";
      // execv wants argv[0], then the arguments, then a terminating null pointer.
      argv.push_back(program.data());
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // If exec fails, the child leaves at once without running the parent's destructors or test
      // framework. The parent then sees end-of-file and exit status 127.
      _exit(127);
    }
    // The parent closes the child's ends. End-of-file on stdout then appears when the child exits,
    // and CloseInput can give the child end-of-input.
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Devsim() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdin_ >= 0) close(stdin_);
    close(stdout_);
  }

  // The next stdout line, or "<timeout>" / "<eof>".
  std::string ReadLine(int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      size_t newline = buffer_.find('\n');
      if (newline != std::string::npos) {
        std::string line = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return "<timeout>";
      pollfd fd{stdout_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[65536];
      ssize_t n = read(stdout_, chunk, sizeof chunk);
      if (n <= 0) return "<eof>";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Expects exactly one answer line per command. A silent command costs the full 5 s and returns
  // "<timeout>".
  std::string Command(const std::string& line) {
    std::string text = line + "\n";
    EXPECT_EQ(write(stdin_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    return ReadLine();
  }

  // The child then reads end-of-input on stdin, which the second lifecycle test expects to end it
  // with status 0.
  void CloseInput() {
    close(stdin_);
    stdin_ = -1;
  }

  // Exit status after the process ends, waiting at most timeoutMs; -1 when still running.
  int Wait(int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    return -1;
  }

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  std::string buffer_;
};

class DevsimProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pelka-devsim-test-XXXXXX";
    // mkdtemp replaces the XXXXXX, giving each test its own empty bus folder.
    bus_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(bus_); }

  std::vector<std::string> BusFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(bus_)) names.push_back(entry.path().filename());
    // Sorted, so comparisons do not depend on the order the directory lists its entries.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Talks to a device socket as a host would: HELLO first, then one command report and its reply.
  std::vector<uint8_t> Exchange(const std::string& name, std::vector<uint8_t> report,
                                std::string* hello) {
    // A failed connect returns an empty vector, so callers that index the reply need the device to
    // exist.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = bus_ + "/" + name + ".sock";
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return {};
    }
    // Each message is a 4-byte little-endian length, then a body whose first byte is the message
    // type; the type is split off from the rest.
    auto readMessage = [fd](uint8_t* type) {
      uint8_t head[4];
      if (recv(fd, head, 4, MSG_WAITALL) != 4) return std::vector<uint8_t>{};
      // Example: a head of 41 00 00 00 gives 65, one type byte plus a 64-byte report.
      const uint32_t length = head[0] | (head[1] << 8) | (head[2] << 16) | (uint32_t(head[3]) << 24);
      std::vector<uint8_t> body(length);
      if (recv(fd, body.data(), length, MSG_WAITALL) != static_cast<ssize_t>(length)) return body;
      *type = body[0];
      return std::vector<uint8_t>(body.begin() + 1, body.end());
    };
    uint8_t type = 0;
    std::vector<uint8_t> first = readMessage(&type);
    EXPECT_EQ(type, 3);
    hello->assign(first.begin(), first.end());
    // The length counts the type byte plus the report, 65 for a 64-byte report. Only the low two
    // bytes are filled, which holds for reports under 64 KiB.
    const uint32_t length = static_cast<uint32_t>(report.size() + 1);
    std::vector<uint8_t> message = {uint8_t(length), uint8_t(length >> 8), 0, 0, 1};
    message.insert(message.end(), report.begin(), report.end());
    EXPECT_EQ(send(fd, message.data(), message.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(message.size()));
    type = 0;
    std::vector<uint8_t> reply = readMessage(&type);
    // A device that sends nothing, such as one unplugging, yields an empty reply, and the type
    // check is skipped.
    if (!reply.empty()) {
      EXPECT_EQ(type, 2);
    }
    close(fd);
    return reply;
  }

  std::string bus_;
};

// Layout: byte 0 is 4, the command is at 3, the length at 4, the little-endian offset at 5–6, and
// data from 8. The checksum sums bytes 3 to 63 into bytes 1–2. Example: command 0x06, length 2,
// offset 25, data 12 34 gives 6+2+25+0x12+0x34 = 103, so byte 1 is 0x67 and byte 2 is 0.
std::vector<uint8_t> CommandReport(uint8_t command, uint8_t length, uint16_t offset,
                                   const std::vector<uint8_t>& data) {
  std::vector<uint8_t> report(64, 0);
  report[0] = 4;
  report[3] = command;
  report[4] = length;
  report[5] = uint8_t(offset);
  report[6] = uint8_t(offset >> 8);
  std::copy(data.begin(), data.end(), report.begin() + 8);
  unsigned sum = 0;
  for (size_t i = 3; i < 64; ++i) sum += report[i];
  report[1] = uint8_t(sum);
  report[2] = uint8_t(sum >> 8);
  return report;
}

TEST_F(DevsimProgramTest, ServesDevicesAndAnswersCommands) {
  // Devices are named by their kind unless given "@name"; a repeated kind gets "-2". Hex IDs are
  // accepted in either case and with a 0x prefix.
  Devsim devsim({"--bus", bus_, "--seed", "4", "keyboard", "headset", "mouse:1a2b:3c4d",
                 "msreceiver:1A2B:3C4E@dongle", "keyboard", "mousepad:0x10:0x20"});
  ASSERT_EQ(devsim.ReadLine(), "ready");
  // Each device gets a .json identity file and a .sock socket on the bus.
  EXPECT_EQ(BusFiles(),
            (std::vector<std::string>{"dongle.json", "dongle.sock", "headset.json", "headset.sock",
                                      "keyboard-2.json", "keyboard-2.sock", "keyboard.json",
                                      "keyboard.sock", "mouse.json", "mouse.sock",
                                      "mousepad.json", "mousepad.sock"}));
  Json::Value identity = plat::ReadJsonFile(bus_ + "/mouse.json");
  EXPECT_EQ(identity["vid"].asInt(), 0x1A2B);
  EXPECT_EQ(identity["pid"].asInt(), 0x3C4D);
  EXPECT_EQ(identity["interface"].asInt(), 1);
  EXPECT_EQ(identity["descriptor"].asString().substr(0, 8), "05010980");
  Json::Value headset = plat::ReadJsonFile(bus_ + "/headset.json");
  EXPECT_EQ(headset["vid"].asInt(), 0x0C76);
  EXPECT_EQ(headset["interface"].asInt(), 3);

  // A host writes settings; the dump shows them and the commands received.
  std::string hello;
  std::vector<uint8_t> reply = Exchange("keyboard", CommandReport(0x06, 2, 25, {0x12, 0x34}), &hello);
  ASSERT_EQ(reply.size(), 64u);
  EXPECT_EQ(reply[3], 0x06);
  EXPECT_EQ(reply[7], 0x00);
  EXPECT_EQ(plat::ParseJson(hello)["name"].asString(), "keyboard");
  Json::Value dump = plat::ParseJson(devsim.Command("dump keyboard"));
  ASSERT_TRUE(dump.isObject());
  // Settings are dumped as two hex digits per byte, so the write at offset 25 appears at character
  // 50.
  EXPECT_EQ(dump["settings"].asString().substr(50, 4), "1234");
  EXPECT_EQ(dump["commands"].size(), 1u);
  // 1020 hex digits are 510 bytes, i.e. 170 keys of three bytes each.
  EXPECT_EQ(dump["key_table"].asString().size(), 1020u);

  // Faults and wireless state, as the host would see them.
  EXPECT_EQ(devsim.Command("fault keyboard status FE"), "ok");
  // A status fault shows in reply byte 7, an echo fault in byte 3. "none" restores both.
  EXPECT_EQ(Exchange("keyboard", CommandReport(0x01, 0, 0, {}), &hello)[7], 0xFE);
  EXPECT_EQ(devsim.Command("fault keyboard echo"), "ok");
  EXPECT_NE(Exchange("keyboard", CommandReport(0x01, 0, 0, {}), &hello)[3], 0x01);
  EXPECT_EQ(devsim.Command("fault keyboard none"), "ok");
  EXPECT_EQ(Exchange("keyboard", CommandReport(0x01, 0, 0, {}), &hello)[3], 0x01);
  EXPECT_EQ(devsim.Command("wireless dongle off"), "ok");
  // With its device off, the receiver answers with 0xAA in the echo byte. Once on, its query
  // reports 0xFF in byte 8.
  EXPECT_EQ(Exchange("dongle", CommandReport(0x01, 0, 0, {}), &hello)[3], 0xAA);
  EXPECT_EQ(devsim.Command("wireless dongle on"), "ok");
  EXPECT_EQ(Exchange("dongle", CommandReport(0xAA, 0, 0, {}), &hello)[8], 0xFF);
  EXPECT_EQ(devsim.Command("fault mouse unplug-after 0"), "ok");
  Exchange("mouse", CommandReport(0x01, 0, 0, {}), &hello);
  // With unplug-after 0, the very next report removes the mouse's identity file.
  EXPECT_FALSE(fs::exists(bus_ + "/mouse.json"));

  struct Case {
    const char* command;
    const char* answer;
  };
  // "plug mouse" brings back the mouse removed above, which is checked after the loop.
  const Case cases[] = {
      {"unplug headset", "ok"},
      {"plug headset", "ok"},
      {"plug mouse", "ok"},
      {"event keyboard 1002", "ok"},
      {"event keyboard 0x401", "ok"},
      {"fault keyboard late 250", "ok"},
      {"fault keyboard noreply", "ok"},
      {"fault keyboard status FF", "ok"},
      {"fault keyboard status 12", "error"},
      {"fault keyboard late", "error"},
      {"fault keyboard unplug-after x", "error"},
      {"fault nobody none", "error"},
      {"wireless keyboard on", "error"},
      {"wireless dongle maybe", "error"},
      {"event keyboard 10000", "error"},
      {"key keyboard down 04", "ok"},
      {"key keyboard up 04", "ok"},
      {"key keyboard press 04", "error"},
      {"key keyboard down 100", "error"},
      {"key headset down 04", "error"},
      {"dump nobody", "error"},
      {"power mousepad 390100010002", "ok"},
      {"jump keyboard", "error"},
      {"", "error"},
  };
  for (const Case& c : cases) {
    const std::string answer = devsim.Command(c.command);
    // Only the prefix is compared, so an answer counts as "error" if it begins with that word.
    EXPECT_EQ(answer.substr(0, std::string(c.answer).size()), c.answer) << c.command;
  }
  EXPECT_TRUE(fs::exists(bus_ + "/mouse.json"));
  EXPECT_EQ(plat::ParseJson(devsim.Command("dump mousepad"))["power_status"].asString(),
            "390100010002");
  // The settings dump's first byte is expected to read 02 after the events sent in the table
  // above.
  EXPECT_EQ(plat::ParseJson(devsim.Command("dump keyboard"))["settings"].asString().substr(0, 2),
            "02")
      << "the profile switch event moved the active profile";
  EXPECT_EQ(devsim.Command("unplug keyboard-2"), "ok");
  EXPECT_FALSE(fs::exists(bus_ + "/keyboard-2.json"));
  EXPECT_FALSE(fs::exists(bus_ + "/keyboard-2.sock"));
  EXPECT_EQ(devsim.Command("quit"), "ok");
  // "quit" ends the child with status 0 and removes every bus file.
  EXPECT_EQ(devsim.Wait(), 0);
  EXPECT_TRUE(BusFiles().empty());
}

// Both SIGTERM and end of stdin must end the simulator with status 0 and an empty bus.
TEST_F(DevsimProgramTest, EndsCleanlyOnSigtermAndOnEndOfInput) {
  {
    Devsim devsim({"--bus", bus_, "keyboard"});
    ASSERT_EQ(devsim.ReadLine(), "ready");
    kill(devsim.pid(), SIGTERM);
    EXPECT_EQ(devsim.Wait(), 0);
    EXPECT_TRUE(BusFiles().empty());
  }
  {
    Devsim devsim({"--bus", bus_, "headset@hs"});
    ASSERT_EQ(devsim.ReadLine(), "ready");
    // "@hs" names the headset's files hs.json and hs.sock.
    EXPECT_TRUE(fs::exists(bus_ + "/hs.json"));
    devsim.CloseInput();
    EXPECT_EQ(devsim.Wait(), 0);
    EXPECT_TRUE(BusFiles().empty());
  }
}

TEST_F(DevsimProgramTest, RefusesBadArguments) {
  // Each set must make the simulator exit with status 2 before it prints "ready", so the reader
  // sees end-of-file.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--bus", "/tmp", "gamepad"},
      {"--bus", "/tmp", "mouse"},
      {"--bus", "/tmp", "mouse:12345:1"},
      {"--bus", "/tmp", "keyboard:320f:5055"},
      {"--bus", "/tmp", "keyboard@bad/name"},
      {"--bus", "/tmp", "keyboard@x", "headset@x"},
      {"--seed", "abc", "keyboard"},
  };
  for (const auto& args : bad) {
    Devsim devsim(args);
    EXPECT_EQ(devsim.ReadLine(), "<eof>");
    // Names the case by its last argument; the empty set is named by an empty string.
    EXPECT_EQ(devsim.Wait(), 2) << (args.empty() ? "" : args.back());
  }
}

TEST_F(DevsimProgramTest, UhidOptionFallsBackToVhid) {
  // With --uhid the simulator still announces readiness and serves the device through the vhid bus
  // folder.
  Devsim devsim({"--uhid", "--bus", bus_, "keyboard"});
  EXPECT_EQ(devsim.ReadLine(), "ready");
  EXPECT_TRUE(fs::exists(bus_ + "/keyboard.json"));
}

}  // namespace
