/*
 * Runs the recorder process. The main thread takes its termination signals through a signalfd and
 * holds a per-user lock. It then loops: it connects to the program, applies the program's blocks
 * to the session, and starts or stops the capture worker as the session asks. The worker reads a
 * sound source and analyses each hop into a frame. Publish keeps only the newest frame under
 * frameLock_ and sets the auto-reset frameReady_, which wakes the main loop to send that frame as
 * spectrum and level blocks. The loop ends on a signal, on the session's exit request, or at the
 * end of a file source.
 */
#include "recorder/audio_recorder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "plat/debug_log.h"
#include "plat/ipc/recorder_messages.h"
#include "plat/ipc/server.h"
#include "plat/paths.h"
#include "recorder/audio_source.h"

namespace recorder {

namespace ipcr = plat::ipc::recorder;

AudioRecorder::AudioRecorder(RecorderOptions options) : options_(std::move(options)) {
  if (options_.endpoint.empty()) options_.endpoint = plat::ipc::ProgramEndpointPath();
  if (options_.lockPath.empty()) options_.lockPath = plat::RuntimeFolder() + ipcr::ClassName() + ".lock";
}

AudioRecorder::~AudioRecorder() {
  StopCapture();
  if (signalFd_ >= 0) close(signalFd_);
  if (lockFd_ >= 0) close(lockFd_);
}

int AudioRecorder::Run() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  // A launcher may have left them ignored, and an ignored signal never reaches the signalfd.
  for (int number : {SIGTERM, SIGINT, SIGHUP}) signal(number, SIG_DFL);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the capture thread inherits the mask
  signalFd_ = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signalFd_ < 0) {
    std::fprintf(stderr, "pelka-audio-recorder: cannot watch signals (errno %d)\n", errno);
    return kExitFailed;
  }
  // A held lock means another recorder for this user is running.
  if (!ClaimLock()) {
    std::fprintf(stderr, "pelka-audio-recorder: already running\n");
    return kExitAlreadyRunning;
  }
  if (!options_.wavPath.empty()) {
    // Refuse a bad file at once instead of after the first connection.
    std::string error;
    if (!OpenWavSource(options_.wavPath, &error)) {
      std::fprintf(stderr, "pelka-audio-recorder: %s: %s\n", options_.wavPath.c_str(), error.c_str());
      return kExitFailed;
    }
  }
  for (;;) {
    // While unconnected, capture is stopped first so no worker runs without a program. A failed
    // connect waits kReconnectMs (1000 ms) on the signalfd, so a signal still ends that wait at
    // once.
    if (!client_.Connected()) {
      StopCapture();
      if (!ConnectOnce()) {
        if (WaitForSignal(kReconnectMs)) break;
        continue;
      }
    }
    // Capture follows the session after every wake-up, so a command received below takes effect on
    // the next pass.
    if (session_.CaptureWanted() && !capture_.Running()) StartCapture();
    if (!session_.CaptureWanted() && capture_.Running()) StopCapture();
    pollfd fds[3] = {{signalFd_, POLLIN, 0}, {client_.fd(), POLLIN, 0}, {frameReady_.fd(), POLLIN, 0}};
    if (poll(fds, 3, -1) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) break;
    // Any event on the connection, hang-up and error included, goes to ReceiveFromProgram so that
    // a close is noticed there.
    if (fds[1].revents != 0) ReceiveFromProgram();
    if (session_.ExitRequested()) break;
    // TryConsume discards a wake with nothing behind it. A pending frame is sent before the end
    // flag is checked, so the last frame before a file's end still goes out.
    if ((fds[2].revents & POLLIN) && frameReady_.TryConsume()) {
      SendLatestFrame();
      std::lock_guard<std::mutex> hold(frameLock_);
      if (sourceEnded_) break;
    }
  }
  StopCapture();
  client_.Close();
  return kExitOk;
}

bool AudioRecorder::ClaimLock() {
  lockFd_ = open(options_.lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The lock stays held for the process's life because lockFd_ stays open until destruction;
  // LOCK_NB makes a held lock fail at once.
  if (lockFd_ < 0) return true;  // no lock file possible: run anyway
  return flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
}

bool AudioRecorder::ConnectOnce() {
  if (!client_.Connect(options_.endpoint, {ipcr::ClassName(), ipcr::Title()})) return false;
  plat::DebugLog("recorder: connected to %s\n", options_.endpoint.c_str());
  session_.OnConnected();
  return true;
}

bool AudioRecorder::WaitForSignal(uint32_t timeoutMs) {
  pollfd fd{signalFd_, POLLIN, 0};
  int rc;
  do {
    rc = poll(&fd, 1, static_cast<int>(timeoutMs));
  } while (rc < 0 && errno == EINTR);
  return rc > 0;
}

void AudioRecorder::ReceiveFromProgram() {
  plat::ipc::Block block;
  // Drains every block already waiting: kDropped skips one and reads on, while kNothing and
  // kClosed end the drain.
  for (;;) {
    switch (client_.Receive(&block)) {
      case plat::ipc::Client::ReceiveResult::kBlock:
        if (session_.Apply(block) == RecorderSession::Outcome::kIgnored) {
          plat::DebugLog("recorder: ignored a block of kind %u type %u\n",
                         static_cast<unsigned>(block.kind), block.type);
        }
        break;
      case plat::ipc::Client::ReceiveResult::kDropped:
        break;
      case plat::ipc::Client::ReceiveResult::kNothing:
        return;
      case plat::ipc::Client::ReceiveResult::kClosed:
        plat::DebugLog("recorder: the program closed the connection\n");
        return;
    }
  }
}

void AudioRecorder::SendLatestFrame() {
  AnalysisFrame frame;
  {
    std::lock_guard<std::mutex> hold(frameLock_);
    // The frame is copied out and the flag cleared under the lock, so the worker can publish the
    // next frame while this one is sent.
    if (!haveFrame_) return;
    frame = latest_;
    haveFrame_ = false;
  }
  Levels levels = session_.LevelsFor(frame);
  std::vector<uint8_t> spectrum = plat::ipc::PackInt32(frame.spectrum.data(), frame.spectrum.size());
  std::vector<uint8_t> levelBytes = plat::ipc::PackInt32(levels.data(), levels.size());
  // Levels go out only when the spectrum was taken; each send waits at most kSendTimeoutMs (100
  // ms).
  bool sent = client_.SendData(ipcr::kDataSpectrum, spectrum.data(), spectrum.size(), kSendTimeoutMs) &&
              client_.SendData(ipcr::kDataLevels, levelBytes.data(), levelBytes.size(), kSendTimeoutMs);
  if (!sent) plat::DebugLog("recorder: a frame was not taken by the program\n");
}

void AudioRecorder::StartCapture() {
  {
    std::lock_guard<std::mutex> hold(frameLock_);
    // Clears what an earlier capture left, so its frame or end flag is never sent for the new one.
    haveFrame_ = false;
    sourceEnded_ = false;
  }
  capture_.Start([this](plat::Worker::StartBlock& block) { CaptureRoutine(block); });
}

void AudioRecorder::StopCapture() { capture_.Stop(plat::kInfinite); }

void AudioRecorder::Publish(const AnalysisFrame& frame, bool ended) {
  {
    std::lock_guard<std::mutex> hold(frameLock_);
    if (!ended) {
      latest_ = frame;  // a frame not yet sent is replaced: the newest sound wins
      haveFrame_ = true;
    }
    // The end flag is sticky until StartCapture clears it, and an ending call leaves the last real
    // frame in place.
    sourceEnded_ = sourceEnded_ || ended;
  }
  // Auto-reset: several publishes before the main loop wakes give one wake and one send of the
  // newest frame.
  frameReady_.Set();
}

void AudioRecorder::CaptureRoutine(plat::Worker::StartBlock& block) {
  std::unique_ptr<AudioSource> source;
  bool reportedFailure = false;
  SpectrumAnalyzer analyzer;
  std::vector<float> samples;
  int silentFrames = 0;
  bool idle = false;
  while (!block.stop.IsSet()) {
    if (!source) {
      std::string error;
      // Opened lazily and reopened after a failure. The failure is printed once per failing
      // stretch, and the stop wait ends early when the worker is stopped.
      source = options_.wavPath.empty() ? OpenDesktopMonitor(&error)
                                        : OpenWavSource(options_.wavPath, &error);
      if (!source) {
        if (!reportedFailure) std::fprintf(stderr, "pelka-audio-recorder: no sound source: %s\n", error.c_str());
        reportedFailure = true;
        block.stop.Wait(kReopenSourceMs);
        continue;
      }
      reportedFailure = false;
    }
    size_t hop = HopFrames(source->SampleRate());
    // One hop per read, or at least kIdleFrames while idle; samples holds two floats per stereo
    // frame.
    size_t frames = idle ? std::max(kIdleFrames, hop) : hop;
    samples.resize(frames * 2);
    switch (source->Read(samples.data(), frames, block.stop)) {
      case AudioSource::ReadResult::kStopped:
        return;
      case AudioSource::ReadResult::kEnd:
        Publish({}, true);
        return;
      case AudioSource::ReadResult::kFailed:
        // The reopened source starts with short reads and a fresh silence count.
        plat::DebugLog("recorder: the sound server stopped delivering; reconnecting\n");
        source.reset();
        idle = false;
        silentFrames = 0;
        block.stop.Wait(kReopenSourceMs);
        continue;
      case AudioSource::ReadResult::kData:
        break;
    }
    AnalysisFrame frame = analyzer.Analyze(samples.data(), frames);
    if (frame.silent) {
      // Silence: one frame of zeros so the lights go dark, then nothing until sound returns,
      // read in long stretches so that the process sleeps.
      bool first = silentFrames == 0;
      // first is taken before counting: the first silent frame is published, later ones are
      // dropped, and the kSilentFramesBeforeIdle-th one puts the source into idle. Once idle,
      // counting stops until sound returns.
      if (!idle && ++silentFrames == kSilentFramesBeforeIdle) {
        idle = true;
        source->SetIdle(true);
      }
      if (!first) continue;
    } else {
      silentFrames = 0;
      if (idle) {
        idle = false;
        source->SetIdle(false);
      }
    }
    Publish(frame, false);
  }
}

}  // namespace recorder
