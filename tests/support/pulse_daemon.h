// A private PulseAudio daemon for one test: its own runtime folder and socket, no session bus,
// a null source carrying the headset's USB IDs ("hs_mic") and a null sink whose monitor carries
// them too (a monitor is never taken for the microphone). The daemon is ended by its process ID,
// and ends by itself 10 s after its last client should a test never stop it. Installed() is
// false where the daemon or pactl is missing (machines whose sound runs on PipeWire's server).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace testing_support {

class PulseDaemon {
 public:
  static bool Installed() {
    return access("/usr/bin/pulseaudio", X_OK) == 0 && access("/usr/bin/pactl", X_OK) == 0;
  }

  PulseDaemon() {
    if (!Installed()) return;
    const std::string script = folder_ / "test.pa";
    std::ofstream(script) << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << Socket() << "\n"
                          << "load-module module-null-source source_name=hs_mic\n"
                          << "update-source-proplist hs_mic device.vendor.id=0c76 device.product.id=1630\n"
                          << "load-module module-null-sink sink_name=hs_out\n"
                          << "update-source-proplist hs_out.monitor device.vendor.id=0c76 device.product.id=1630\n";
    pid_ = fork();
    if (pid_ == 0) {
      setenv("HOME", folder_.path().c_str(), 1);
      setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
      setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
      unsetenv("DISPLAY");
      const std::string log = folder_ / "daemon.log";
      freopen(log.c_str(), "w", stderr);
      execl("/usr/bin/pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=10",
             "--disable-shm=yes", "--use-pid-file=no", "--log-target=stderr", "-F", script.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PulseDaemon() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  PulseDaemon(const PulseDaemon&) = delete;
  PulseDaemon& operator=(const PulseDaemon&) = delete;

  std::string Socket() const { return folder_ / "native"; }
  std::string Server() const { return "unix:" + Socket(); }

  // Waits (bounded) until the daemon answers on its socket.
  bool WaitReady() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) == pid_) return false;  // it ended
      struct stat info {};
      if (stat(Socket().c_str(), &info) == 0 && Run("info").find("Server Name") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Output of `pactl <arguments>` against this daemon.
  std::string Run(const std::string& arguments) const {
    const std::string command = "PULSE_SERVER=" + Server() + " pactl " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 256> chunk{};
    while (pipe && fgets(chunk.data(), chunk.size(), pipe.get())) output += chunk.data();
    return output;
  }
  std::string Log() const {
    std::ifstream in(folder_ / "daemon.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  TempFolder folder_;
  pid_t pid_ = -1;
};

}  // namespace testing_support
