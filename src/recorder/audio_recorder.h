// The recorder program's main loop: connect to the program's endpoint (again and again while it
// is not running), capture and analyse sound on a worker while connected and asked to, send
// spectrum and level blocks about 30 times a second, obey the program's commands and styles, and
// end on SIGTERM / SIGINT, on the exit command, or at the end of a WAV file.
#pragma once

#include <mutex>
#include <string>

#include "plat/event.h"
#include "plat/ipc/client.h"
#include "plat/worker.h"
#include "recorder/recorder_session.h"
#include "recorder/spectrum.h"

namespace recorder {

struct RecorderOptions {
  std::string endpoint;  // empty: the program's endpoint in the runtime folder
  std::string wavPath;   // empty: the desktop's audio output
  std::string lockPath;  // empty: the recorder's lock file in the runtime folder
};

enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitAlreadyRunning = 3 };

// Time between connection attempts while the program is not running.
inline constexpr uint32_t kReconnectMs = 1000;
// Time between attempts to reach the sound server.
inline constexpr uint32_t kReopenSourceMs = 2000;
// The program takes a block at once; a program that stops reading loses frames, not the recorder.
inline constexpr uint32_t kSendTimeoutMs = 100;

class AudioRecorder {
 public:
  explicit AudioRecorder(RecorderOptions options);
  ~AudioRecorder();
  // Runs until told to end; returns the process exit code. Call before any other thread starts:
  // it blocks SIGTERM, SIGINT and SIGHUP and takes them through a signalfd.
  int Run();

 private:
  bool ClaimLock();
  bool ConnectOnce();
  // Waits up to timeoutMs for a signal; true when one arrived.
  bool WaitForSignal(uint32_t timeoutMs);
  void ReceiveFromProgram();
  void SendLatestFrame();
  void StartCapture();
  void StopCapture();
  void CaptureRoutine(plat::Worker::StartBlock& block);
  void Publish(const AnalysisFrame& frame, bool ended);

  RecorderOptions options_;
  int signalFd_ = -1;
  int lockFd_ = -1;
  plat::ipc::Client client_;
  RecorderSession session_;
  plat::Worker capture_;
  plat::Event frameReady_{plat::Event::Reset::kAuto};
  std::mutex frameLock_;
  AnalysisFrame latest_;
  bool haveFrame_ = false;
  bool sourceEnded_ = false;
};

}  // namespace recorder
