/*
 * Starts, watches and stops the companion recorder process, and carries the ipc exchange with it.
 * RecorderProcess spawns the program with its arguments plus "--parent <pid>" and keeps the
 * child's pid. WaitForEnd reaps the child, and Running and Stop both go through it; Stop tries
 * SIGTERM first and falls back to SIGKILL. RecorderLink takes spectrum and levels blocks only from
 * the peer that FindRecorder names, checks their size and posts copies to the callbacks. A shared
 * alive_ flag, cleared by the destructor, lets tasks still queued skip their callbacks. Each
 * outgoing style or command looks the recorder up again and fails when it is not connected.
 */
#include "shell/audio_recorder.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "plat/debug_log.h"
#include "shell/diagnostic_answer.h"
#include "plat/paths.h"
#include "ui/message_loop.h"

extern char** environ;

namespace shell {

namespace ipcr = plat::ipc::recorder;

// The name is appended with no separator added, so the folder string must end with its own
// separator.
std::string RecorderProgramPath() { return plat::ExecutableFolder() + "pelka-audio-recorder"; }

RecorderProcess::RecorderProcess(std::string path, std::vector<std::string> arguments)
    : path_(path.empty() ? RecorderProgramPath() : std::move(path)), arguments_(std::move(arguments)) {}

RecorderProcess::~RecorderProcess() { Stop(); }

bool RecorderProcess::Start() {
  // Running reaps a child that has ended and clears pid_, so calling Start after the recorder has
  // exited spawns a new one.
  if (Running()) return true;
  // The recorder ends with this process, also when this process is killed.
  std::string parent = std::to_string(getpid());
  std::string parentOption = "--parent";
  // The argv pointers point into path_, arguments_ and the two locals, which all live until
  // posix_spawn returns. For example, arguments {"-q"} give: path, -q, --parent, <pid>, null.
  std::vector<char*> argv;
  argv.push_back(path_.data());
  for (std::string& argument : arguments_) argv.push_back(argument.data());
  argv.push_back(parentOption.data());
  argv.push_back(parent.data());
  argv.push_back(nullptr);
  // The child starts with default signal handling and nothing blocked, whatever this thread has.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, number);
  // An empty mask unblocks every signal in the child, and SETSIGDEF resets the four listed signals
  // to their default action, so an ignored SIGPIPE or SIGTERM here is not inherited.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // posix_spawn returns the error number instead of setting errno, which is why strerror takes
  // `error`.
  int error = posix_spawn(&pid, path_.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    plat::DebugLog("音频录制程序无法启动: %s (%s)\n", path_.c_str(), std::strerror(error));
    return false;
  }
  // pid_ is set only after a successful spawn; 0 means there is no child.
  pid_ = pid;
  return true;
}

bool RecorderProcess::Running() {
  if (pid_ <= 0) return false;
  // A zero wait makes this a non-blocking check that also reaps the child.
  return !WaitForEnd(0);
}

bool RecorderProcess::WaitForEnd(uint32_t waitMs) {
  if (pid_ <= 0) return true;
  // A pidfd turns the child's end into a readable descriptor, so the wait sleeps in poll.
  int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidFd >= 0) {
    pollfd fd{pidFd, POLLIN, 0};
    // poll returns when the pidfd becomes readable or the wait times out. Its result is not used,
    // because the waitpid below decides whether the child has ended.
    while (poll(&fd, 1, static_cast<int>(waitMs)) < 0 && errno == EINTR) {
    }
    close(pidFd);
  }
  int status = 0;
  pid_t ended = waitpid(pid_, &status, WNOHANG);
  // This runs only when pidfd_open failed. With a zero wait, the single check above is all that is
  // done.
  if (ended == 0 && pidFd < 0 && waitMs > 0) {
    // No pidfd (old kernel): check a few times within the wait.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (ended == 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ended = waitpid(pid_, &status, WNOHANG);
    }
  }
  if (ended == 0) return false;
  // If waitpid fails (returns -1), the child still counts as ended and lastStatus_ becomes -1.
  lastStatus_ = ended == pid_ ? status : -1;
  pid_ = 0;
  return true;
}

void RecorderProcess::Stop(uint32_t waitMs) {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // WaitForEnd clears pid_ when it returns true, so the SIGKILL step runs only for a child still
  // alive after waitMs.
  if (WaitForEnd(waitMs)) return;
  plat::DebugLog("音频录制程序未在 %u ms 内退出，强制结束\n", waitMs);
  kill(pid_, SIGKILL);
  WaitForEnd(plat::kInfinite);
}

RecorderLink::RecorderLink(plat::ipc::Server& server, Callbacks callbacks)
    : server_(server), callbacks_(std::move(callbacks)) {}

// Posted tasks hold only a weak_ptr. They see false here, or an expired pointer, and skip the
// callbacks before touching callbacks_.
RecorderLink::~RecorderLink() { *alive_ = false; }

plat::ipc::PeerId RecorderLink::FindRecorder() const {
  return server_.FindPeer(ipcr::ClassName(), ipcr::Title());
}

void RecorderLink::OnMessage(plat::ipc::PeerId /*peer*/, const plat::ipc::Message& message) {
  // Every message goes to the diagnostic answer, whichever peer sent it.
  AnswerDiagnosticRequest(server_, message);
}

void RecorderLink::OnData(plat::ipc::PeerId peer, uint32_t type,
                          const std::vector<uint8_t>& payload) {
  if (type != ipcr::kDataSpectrum && type != ipcr::kDataLevels) return;
  // The recorder's peer is looked up again for each block, so data from any other connection is
  // dropped.
  if (peer != FindRecorder()) {
    plat::DebugLog("ipc: audio data from a peer that is not the recorder, dropped\n");
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  if (type == ipcr::kDataSpectrum) {
    RecorderSpectrum spectrum;
    // The payload must be exactly 4 bytes per entry. The unpacked array is captured by value, so
    // the task does not depend on the server's buffer.
    if (payload.size() != spectrum.size() * 4 ||
        !plat::ipc::UnpackInt32(payload, spectrum.data(), spectrum.size())) {
      plat::DebugLog("ipc: spectrum block of %zu bytes dropped\n", payload.size());
      return;
    }
    ui::PostTask([this, alive, spectrum] {
      auto live = alive.lock();
      if (live && *live && callbacks_.onSpectrum) callbacks_.onSpectrum(spectrum);
    });
    return;
  }
  RecorderLevels levels;
  if (payload.size() != levels.size() * 4 ||
      !plat::ipc::UnpackInt32(payload, levels.data(), levels.size())) {
    plat::DebugLog("ipc: levels block of %zu bytes dropped\n", payload.size());
    return;
  }
  ui::PostTask([this, alive, levels] {
    auto live = alive.lock();
    if (live && *live && callbacks_.onLevels) callbacks_.onLevels(levels);
  });
}

bool RecorderLink::SendStyle(int32_t red, int32_t green, int32_t blue) {
  plat::ipc::PeerId recorder = FindRecorder();
  if (recorder == plat::ipc::kNoPeer) return false;
  // A green level of 0 has always gone out as 1; recorders may rely on it.
  int32_t levels[3] = {red, green == 0 ? 1 : green, blue};
  std::vector<uint8_t> block = plat::ipc::PackInt32(levels, 3);
  // The three packed ints are padded with zero bytes up to kStyleBlockSize.
  block.resize(ipcr::kStyleBlockSize, 0);
  return server_.SendData(recorder, ipcr::kDataStyle, block.data(), block.size(), kStyleTimeoutMs);
}

bool RecorderLink::SendCommand(int64_t command, int64_t value) {
  plat::ipc::PeerId recorder = FindRecorder();
  if (recorder == plat::ipc::kNoPeer) return false;
  // The message carries the command message id, then the command and its value.
  return server_.SendMessage(recorder, {ipcr::kCommandMessage, command, value}, kCommandTimeoutMs);
}

bool RecorderLink::SendShutdownCommands() {
  plat::ipc::PeerId recorder = FindRecorder();
  if (recorder == plat::ipc::kNoPeer) return false;
  bool sent = true;
  for (int64_t command : {ipcr::kCommandStopCapture, ipcr::kCommandResetColour, ipcr::kCommandExit}) {
    // The send comes before `&& sent`, so a failed command does not short-circuit the later ones;
    // all three are attempted, and any failure makes the result false.
    sent = server_.SendMessage(recorder, {ipcr::kCommandMessage, command, 0}, kCommandTimeoutMs) && sent;
  }
  return sent;
}

}  // namespace shell
