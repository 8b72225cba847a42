/*
 * Starts the program under test and the device simulator as child processes, and drives them.
 * ChildProcess forks and execs with the parent environment plus overrides, and can pipe stdin and
 * stdout for line-based talk. AutomationClient sends one newline-terminated JSON request over a
 * Unix stream socket and parses one reply line. Harness ties these to a per-test folder that the
 * XDG and bus variables point into. StartProgram must come before Call, Device and Wait, and
 * StartSimulator before Sim. The destructor closes the client before killing the program, then the
 * simulator.
 */
#include "program_harness.h"

#include <fcntl.h>
#include <json/writer.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "plat/json_file.h"

extern char** environ;

namespace itest {
namespace {

using Clock = std::chrono::steady_clock;

// A negative poll timeout means wait forever, so a passed deadline is clamped to 0, which makes
// poll return at once.
int RemainingMs(Clock::time_point deadline) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Reads until a line is complete or the deadline passes.
bool ReadLineFrom(int fd, std::string* pending, std::string* line, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Lines already buffered are served before any read, so one read that brought several lines
    // feeds later calls without blocking; bytes after the newline stay in pending.
    const size_t newline = pending->find('\n');
    if (newline != std::string::npos) {
      *line = pending->substr(0, newline);
      pending->erase(0, newline + 1);
      return true;
    }
    pollfd pfd{fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, RemainingMs(deadline));
    // On timeout or poll error, a partial line stays in pending for the next call.
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n <= 0) return false;
    pending->append(buffer, static_cast<size_t>(n));
  }
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // An interrupted write is retried; a zero-byte write or any other error fails the whole call.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string ProgramPath() {
  return std::string(PELKA_BINARY_DIR) + "/bin/pelka-device";
}
std::string SimulatorPath() {
  return std::string(PELKA_BINARY_DIR) + "/bin/pelka-devsim";
}

// Produces a compact JSON string literal with quotes and escapes, so a name can be spliced into
// request text; for example a"b becomes "a\"b".
std::string Quoted(const std::string& text) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, Json::Value(text));
}

// --- ChildProcess ---------------------------------------------------------------------------

ChildProcess::~ChildProcess() {
  Kill();
}

bool ChildProcess::Start(const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, bool pipeStdio,
                         const std::string& errorLog) {
  // The parent's environment comes first and env overrides it by name; the map drops duplicates
  // and sorts the result, and entries without '=' are skipped.
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    const size_t eq = text.find('=');
    if (eq != std::string::npos) merged[text.substr(0, eq)] = text.substr(eq + 1);
  }
  for (const auto& [name, value] : env) merged[name] = value;
  std::vector<std::string> envText;
  for (const auto& [name, value] : merged) envText.push_back(name + "=" + value);

  int inPipe[2] = {-1, -1};
  int outPipe[2] = {-1, -1};
  // O_CLOEXEC keeps the parent's pipe ends out of the exec'd program; dup2 clears that flag on the
  // copies placed at stdin and stdout, so those survive execve.
  if (pipeStdio && (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0)) return false;
  std::vector<char*> argv;
  // argv and envp point into args and envText, which stay alive until execve in the child.
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    if (pipeStdio) {
      dup2(inPipe[0], STDIN_FILENO);
      dup2(outPipe[1], STDOUT_FILENO);
    } else {
      // Without pipes, stdin is /dev/null and stdout is inherited from the test.
      int devnull = open("/dev/null", O_RDONLY);
      if (devnull >= 0) dup2(devnull, STDIN_FILENO);
    }
    if (!errorLog.empty()) {
      int log = open(errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (log >= 0) dup2(log, STDERR_FILENO);
    }
    execve(argv[0], argv.data(), envp.data());
    // If exec fails, the child exits with 127, which Wait then reports.
    _exit(127);
  }
  // The parent closes the child's ends so that out_ reaches EOF when the child exits, and the
  // child sees EOF on stdin once in_ is closed.
  if (pipeStdio) {
    close(inPipe[0]);
    close(outPipe[1]);
    in_ = inPipe[1];
    out_ = outPipe[0];
  }
  // Reset so the same object can start a new child after an earlier one was reaped.
  ended_ = false;
  return true;
}

bool ChildProcess::Running() {
  if (pid_ <= 0 || ended_) return false;
  return Wait(0) == -1;
}

// Polls waitpid every 10 ms until the deadline. Once reaped, ended_ latches and status_ is kept,
// so repeat calls return the same code. Returns the exit code, -2 for a signal death, and -1 for
// no child or a timeout.
int ChildProcess::Wait(int timeoutMs) {
  if (pid_ <= 0) return -1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!ended_) {
    const pid_t done = waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) {
      ended_ = true;
      break;
    }
    if (Clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -2;
}

void ChildProcess::Kill() {
  // Closing stdin first lets a child that reads commands see EOF before it is signalled.
  if (in_ >= 0) {
    close(in_);
    in_ = -1;
  }
  // SIGTERM gets up to 3 s; after that SIGKILL and up to 3 s more.
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGTERM);
    if (Wait(3000) == -1) {
      kill(pid_, SIGKILL);
      Wait(3000);
    }
  }
  if (out_ >= 0) {
    close(out_);
    out_ = -1;
  }
}

bool ChildProcess::WriteLine(const std::string& line) {
  return in_ >= 0 && WriteAll(in_, line + "\n");
}

bool ChildProcess::ReadLine(std::string* line, int timeoutMs) {
  return out_ >= 0 && ReadLineFrom(out_, &pending_, line, timeoutMs);
}

// --- AutomationClient -----------------------------------------------------------------------

AutomationClient::~AutomationClient() {
  Close();
}

void AutomationClient::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  pending_.clear();
}

// A path must leave room for the terminating NUL in sun_path. Failed connects are retried every 20
// ms with a fresh socket, which covers a socket that is not yet listening.
bool AutomationClient::Connect(const std::string& path, int timeoutMs) {
  Close();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  while (Clock::now() < deadline) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
      return true;
    }
    Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Returns a null Json::Value when not connected, when the write fails, or when no full line
// arrives in time.
Json::Value AutomationClient::Call(const std::string& request, int timeoutMs) {
  std::string line;
  if (fd_ < 0 || !WriteAll(fd_, request + "\n") ||
      !ReadLineFrom(fd_, &pending_, &line, timeoutMs)) {
    return Json::Value();
  }
  return plat::ParseJson(line);
}

// --- Harness --------------------------------------------------------------------------------

Harness::Harness() = default;

Harness::~Harness() {
  client_.Close();
  program_.Kill();
  simulator_.Kill();
}

// Runs Qt offscreen, puts runtime, data and config folders under the test folder, and routes HID
// through the vhid bus. Values from extraEnv_ replace these.
std::map<std::string, std::string> Harness::Environment() const {
  std::map<std::string, std::string> env = {
      {"QT_QPA_PLATFORM", "offscreen"},    {"XDG_RUNTIME_DIR", folder_ / "run"},
      {"XDG_DATA_HOME", folder_ / "data"}, {"XDG_CONFIG_HOME", folder_ / "config"},
      {"PELKA_VHID_DIR", BusFolder()},     {"PELKA_HID_TRANSPORTS", "vhid"},
      // The update check never leaves the machine: port 9 on the loopback refuses it.
      {"PELKA_UPDATE_URL", "http://127.0.0.1:9/api/"},
  };
  for (const auto& [name, value] : extraEnv_) env[name] = value;
  return env;
}

// Returns element 0 of "Device" from the first file with the exact ".Json" extension that
// directory iteration yields. A missing folder gives an empty range and a null result.
Json::Value Harness::StoredProfile(const std::string& kindFolder) const {
  const auto folder =
      std::filesystem::path(folder_.path()) / "data" / "PELKA RT-519XN Device" / kindFolder;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() != ".Json") continue;
    const Json::Value document = plat::ReadJsonFile(entry.path().string());
    return plat::JsonElement(plat::JsonMember(document, "Device"), 0);
  }
  return {};
}

bool Harness::StartProgram(const std::vector<std::string>& extraArgs) {
  // mkdir errors are ignored, so a second start reuses existing folders.
  mkdir((folder_ / "run").c_str(), 0700);
  mkdir(BusFolder().c_str(), 0700);
  std::vector<std::string> args = {programPath_, "--automation", SocketPath()};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // stdout is not piped; stderr is appended to program.log.
  if (!program_.Start(args, Environment(), false, folder_ / "program.log")) return false;
  if (!client_.Connect(SocketPath(), 10000)) return false;
  // The window exists once it is listed; the pages of the devices offered before any arrival
  // are built right after its first paint (the keyboard's is the last of them).
  const auto deadline = Clock::now() + std::chrono::milliseconds(10000);
  bool listed = false;
  // Once a window has been listed, that query stops and only the keyboard lookup is repeated until
  // the 10 s deadline.
  while (Clock::now() < deadline) {
    if (!listed) {
      Json::Value windows = client_.Call(R"({"op":"windows"})");
      listed = windows["ok"].asBool() && windows["windows"].size() > 0;
    }
    if (listed && Device("keyboard")["ok"].asBool()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool Harness::StartSimulator(const std::vector<std::string>& devices) {
  mkdir(BusFolder().c_str(), 0700);
  std::vector<std::string> args = {SimulatorPath(), "--bus", BusFolder()};
  args.insert(args.end(), devices.begin(), devices.end());
  if (!simulator_.Start(args, Environment(), true, folder_ / "simulator.log")) return false;
  std::string line;
  // The simulator must print exactly "ready" as its first line within 10 s.
  return simulator_.ReadLine(&line, 10000) && line == "ready";
}

bool Harness::Sim(const std::string& command) {
  std::string line;
  // Each command is answered by one line, which must be exactly "ok".
  return simulator_.WriteLine(command) && simulator_.ReadLine(&line, 10000) && line == "ok";
}

Json::Value Harness::Call(const std::string& request, int timeoutMs) {
  return client_.Call(request, timeoutMs);
}

Json::Value Harness::Device(const std::string& kind) {
  return Call(R"({"op":"get","window":"PelkaApp","name":)" + Quoted(kind) + "}");
}

// The request is built as a JSON object, so value can be of any JSON type; an empty window is left
// out.
bool Harness::Wait(const std::string& window, const std::string& name, const std::string& attr,
                   const Json::Value& value, int timeoutMs) {
  Json::Value request(Json::objectValue);
  request["op"] = "wait";
  if (!window.empty()) request["window"] = window;
  request["name"] = name;
  request["attr"] = attr;
  request["equals"] = value;
  request["timeout_ms"] = timeoutMs;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  // The socket wait is 5 s longer than the program-side wait, so the program's own answer, success
  // or timeout, arrives first.
  Json::Value answer = Call(Json::writeString(builder, request), timeoutMs + 5000);
  return answer["ok"].asBool();
}

// Checks only the first listed window's visible flag.
bool Harness::WaitWindowVisible(bool visible, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    Json::Value windows = Call(R"({"op":"windows"})");
    if (windows["ok"].asBool() && windows["windows"].size() > 0 &&
        windows["windows"][0]["visible"].asBool() == visible) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace itest
