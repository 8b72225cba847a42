// The recorder on a real sound server: a private PulseAudio daemon with a null sink (its own
// runtime folder and socket), a tone played into the sink, and the recorder program capturing
// the sink's monitor and sending spectra to an ipc endpoint of the test.
#include <gtest/gtest.h>
#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <thread>

#include "plat/ipc/recorder_messages.h"
#include "plat/ipc/server.h"
#include "support/temp_folder.h"

extern char** environ;

namespace recorder {
namespace {

namespace ipcr = plat::ipc::recorder;
using testing_support::ScopedEnv;
using testing_support::TempFolder;

constexpr char kDaemon[] = "/usr/bin/pulseaudio";

// A child process ended with SIGTERM (and reaped) when it goes.
class Child {
 public:
  explicit Child(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = 0;
  }
  ~Child() { Stop(); }
  bool Started() const { return pid_ > 0; }
  // SIGTERM and wait; the exit status.
  int Stop() {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    waitpid(pid_, &status_, 0);
    pid_ = 0;
    return status_;
  }

 private:
  pid_t pid_ = 0;
  int status_ = -1;
};

class Spectra : public plat::ipc::ServerHandler {
 public:
  void OnData(plat::ipc::PeerId, uint32_t type, const std::vector<uint8_t>& payload) override {
    if (type != ipcr::kDataSpectrum) return;
    std::array<int32_t, ipcr::kSpectrumCount> values;
    if (!plat::ipc::UnpackInt32(payload, values.data(), values.size())) return;
    std::lock_guard<std::mutex> hold(lock_);
    received_.push_back(values);
    changed_.notify_all();
  }
  void OnMessage(plat::ipc::PeerId, const plat::ipc::Message&) override {}
  // Waits for a spectrum that satisfies the condition.
  bool WaitFor(const std::function<bool(const std::array<int32_t, ipcr::kSpectrumCount>&)>& condition,
               int timeoutMs) {
    std::unique_lock<std::mutex> hold(lock_);
    size_t seen = 0;
    return changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
      for (; seen < received_.size(); ++seen) {
        if (condition(received_[seen])) return true;
      }
      return false;
    });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::array<int32_t, ipcr::kSpectrumCount>> received_;
};

size_t PeakIndex(const std::array<int32_t, ipcr::kSpectrumCount>& spectrum) {
  return static_cast<size_t>(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
}

// Connects a playback stream, retrying while the daemon starts.
pa_simple* OpenPlayback(int timeoutMs) {
  pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 2};
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    int error = 0;
    if (pa_simple* stream = pa_simple_new(nullptr, "tone", PA_STREAM_PLAYBACK, nullptr, "tone", &spec,
                                          nullptr, nullptr, &error)) {
      return stream;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

TEST(DesktopCaptureTest, ToneIntoAPrivateDaemonsSinkIsHeardFromItsMonitor) {
  if (access(kDaemon, X_OK) != 0) GTEST_SKIP() << "no PulseAudio daemon installed";
  TempFolder folder;
  std::string pulseRuntime = folder / "pulse-run";
  ASSERT_EQ(mkdir(pulseRuntime.c_str(), 0700), 0);
  std::string socket = pulseRuntime + "/native";
  ScopedEnv home("HOME", folder.path());
  ScopedEnv config("XDG_CONFIG_HOME", folder.path());
  ScopedEnv runtime("XDG_RUNTIME_DIR", folder.path());
  ScopedEnv server("PULSE_SERVER", "unix:" + socket);
  // The daemon ends by itself 10 s after its last client, should this test never stop it.
  Child daemon({kDaemon, "-n", "--daemonize=no", "--exit-idle-time=10", "--use-pid-file=no",
                "--disable-shm=yes", "--log-target=stderr", "--log-level=error",
                "-L", "module-null-sink sink_name=pelka_test_sink",
                "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
  ASSERT_TRUE(daemon.Started());
  pa_simple* playback = OpenPlayback(10000);
  ASSERT_NE(playback, nullptr) << "the private daemon did not come up";

  Spectra spectra;
  plat::ipc::Server endpoint(folder / "program.ipc");
  ASSERT_TRUE(endpoint.Start(&spectra));
  Child recorder({PELKA_BINARY_DIR "/bin/pelka-audio-recorder", "--endpoint", endpoint.path()});
  ASSERT_TRUE(recorder.Started());

  std::atomic<bool> playing{true};
  std::thread player([&] {
    std::vector<int16_t> chunk(2 * 441);  // 10 ms
    size_t n = 0;
    while (playing) {
      for (size_t i = 0; i < chunk.size() / 2; ++i, ++n) {
        auto value = static_cast<int16_t>(16384 * std::sin(2.0 * std::numbers::pi * 1000.0 * n / 44100));
        chunk[2 * i] = chunk[2 * i + 1] = value;
      }
      if (pa_simple_write(playback, chunk.data(), chunk.size() * 2, nullptr) < 0) break;
    }
  });
  bool heard = spectra.WaitFor([](const auto& s) { return s[PeakIndex(s)] > 1000 && PeakIndex(s) == 22; }, 10000);
  playing = false;
  player.join();
  pa_simple_free(playback);
  EXPECT_TRUE(heard) << "a 1 kHz tone peaks at value 22";
  // With the tone gone the monitor carries silence: one frame of zeros says so.
  EXPECT_TRUE(spectra.WaitFor([](const auto& s) { return s[PeakIndex(s)] == 0; }, 5000));

  int status = recorder.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "SIGTERM ends the recorder cleanly";
  daemon.Stop();
}

}  // namespace
}  // namespace recorder
