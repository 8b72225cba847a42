// The program's side of the companion audio recorder: starting and stopping its process, and the
// exchange with it over the program's ipc endpoint (spectrum and levels in, styles and commands
// out).
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/ipc/recorder_messages.h"
#include "plat/ipc/server.h"

namespace shell {

// "pelka-audio-recorder" beside the running program.
std::string RecorderProgramPath();

class RecorderProcess {
 public:
  // An empty path means RecorderProgramPath(); arguments go after it.
  explicit RecorderProcess(std::string path = {}, std::vector<std::string> arguments = {});
  ~RecorderProcess();
  RecorderProcess(const RecorderProcess&) = delete;
  RecorderProcess& operator=(const RecorderProcess&) = delete;

  // Starts the recorder unless it runs; false (and a line in the debug log) when it cannot be.
  bool Start();
  // Asks the recorder to end (SIGTERM), waits up to waitMs, then ends it; always reaps it.
  void Stop(uint32_t waitMs = 1000);
  // False once the process has ended (it is reaped here).
  bool Running();
  pid_t pid() const { return pid_; }
  // The exit status of the last process that ended (as waitpid gives it), or -1.
  int lastStatus() const { return lastStatus_; }

 private:
  // Waits up to waitMs for the child to end and reaps it; true when it ended.
  bool WaitForEnd(uint32_t waitMs);

  std::string path_;
  std::vector<std::string> arguments_;
  pid_t pid_ = 0;
  int lastStatus_ = -1;
};

using RecorderSpectrum = std::array<int32_t, plat::ipc::recorder::kSpectrumCount>;
using RecorderLevels = std::array<int32_t, plat::ipc::recorder::kLevelCount>;

// Gives the recorder's blocks to the window thread and sends it styles and commands. Serves as
// the ipc server's handler (or is called by the one that is): the On* calls come on the server's
// worker and are posted to the window thread, where the callbacks run. Create, use and destroy
// it on the window thread; tasks still queued when it goes are dropped.
class RecorderLink : public plat::ipc::ServerHandler {
 public:
  struct Callbacks {
    std::function<void(const RecorderSpectrum&)> onSpectrum;
    std::function<void(const RecorderLevels&)> onLevels;
  };
  // SendMessageTimeout's give-up time for the style block.
  static constexpr uint32_t kStyleTimeoutMs = 1500;
  static constexpr uint32_t kCommandTimeoutMs = 1500;

  RecorderLink(plat::ipc::Server& server, Callbacks callbacks);
  ~RecorderLink() override;

  // ServerHandler (server worker thread).
  void OnData(plat::ipc::PeerId peer, uint32_t type, const std::vector<uint8_t>& payload) override;
  // The diagnostic request is answered here, on the worker (see diagnostic_answer.h).
  void OnMessage(plat::ipc::PeerId peer, const plat::ipc::Message& message) override;

  // The recorder's connection when it is connected and has named itself.
  plat::ipc::PeerId FindRecorder() const;
  // The style's red, green and blue levels (0-9) as data block 10; a green of 0 goes as 1.
  bool SendStyle(int32_t red, int32_t green, int32_t blue);
  // The command message with the command and its value.
  bool SendCommand(int64_t command, int64_t value);
  // Commands 2, 4 and 5 (value 0), in that order; false when the recorder is not connected.
  bool SendShutdownCommands();

 private:
  plat::ipc::Server& server_;
  Callbacks callbacks_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell
