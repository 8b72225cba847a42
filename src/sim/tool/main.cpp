// pelka-devsim: serves simulated devices on a vhid bus and takes commands on stdin.
//
//   pelka-devsim [--bus DIR] [--seed N] [--uhid] DEVICE...
//
// With --uhid every device is created through the kernel's /dev/uhid instead, so it appears as a
// hidraw node; where /dev/uhid cannot be opened the devices are served on vhid as without it.
//
// Prints "ready" once every device is plugged, then answers one line per command line. Ends on
// "quit", end of input, SIGTERM or SIGINT, unplugging every device (its bus files are removed).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/command_protocol.h"
#include "sim/simulator.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: pelka-devsim [--bus DIR] [--seed N] [--uhid] DEVICE...\n"
               "  DEVICE: keyboard | headset | mouse:VID:PID | mousepad:VID:PID |\n"
               "          kbreceiver:VID:PID | msreceiver:VID:PID, optionally @NAME\n");
}

void WriteLine(const std::string& text) {
  std::string line = text + "\n";
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = write(STDOUT_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nobody reads any more: answers are dropped
    done += static_cast<size_t>(n);
  }
}

// Moves every device to its own /dev/uhid descriptor (the kernel makes one device per open).
// When an open fails, that device and the ones after it stay on vhid. Returns false only when
// the simulator refuses a descriptor.
bool ServeOnUhid(sim::Simulator& simulator) {
  const std::vector<std::string> names = simulator.DeviceNames();
  for (size_t i = 0; i < names.size(); ++i) {
    const int fd = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      const int saved = errno;
      if (i == 0) {
        std::fprintf(stderr, "pelka-devsim: uhid not available: %s; serving on vhid\n",
                     std::strerror(saved));
      } else {
        std::fprintf(stderr,
                     "pelka-devsim: uhid not available: %s; serving %s and later devices on vhid\n",
                     std::strerror(saved), names[i].c_str());
      }
      return true;
    }
    const std::string error = simulator.ServeOnUhid(names[i], fd);
    if (!error.empty()) {
      std::fprintf(stderr, "pelka-devsim: %s\n", error.c_str());
      return false;
    }
  }
  return true;
}

// Reads stdin line by line until quit, end of input or a termination signal.
void CommandLoop(sim::Simulator& simulator, int signalFd) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents & POLLIN) return;
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    ssize_t n = read(STDIN_FILENO, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // end of input
    pending.append(buffer, static_cast<size_t>(n));
    size_t newline;
    while ((newline = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      bool quit = false;
      WriteLine(sim::ExecuteCommand(simulator, line, &quit));
      if (quit) return;
    }
    if (pending.size() > 65536) pending.clear();  // not a command line
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string bus = sim::DefaultBusFolder();
  uint32_t seed = 1;
  bool uhid = false;
  std::vector<sim::DeviceSpec> specs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--bus" && i + 1 < argc) {
      bus = argv[++i];
    } else if (arg == "--seed" && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long value = std::strtoul(argv[++i], &end, 10);
      if (!end || *end != '\0') {
        std::fprintf(stderr, "pelka-devsim: bad seed %s\n", argv[i]);
        return 2;
      }
      seed = static_cast<uint32_t>(value);
    } else if (arg == "--uhid") {
      uhid = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else {
      std::string error;
      std::optional<sim::DeviceSpec> spec = sim::ParseDeviceArgument(arg, &error);
      if (!spec) {
        std::fprintf(stderr, "pelka-devsim: %s\n", error.c_str());
        Usage();
        return 2;
      }
      specs.push_back(*spec);
    }
  }
  if (specs.empty()) {
    Usage();
    return 2;
  }

  // Termination signals arrive through a descriptor so the command loop can end cleanly.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
  if (signalFd < 0) {
    std::fprintf(stderr, "pelka-devsim: signalfd: %s\n", std::strerror(errno));
    return 1;
  }

  sim::Simulator simulator(bus, seed);
  for (const sim::DeviceSpec& spec : specs) {
    std::string error;
    if (simulator.AddDevice(spec, &error).empty()) {
      std::fprintf(stderr, "pelka-devsim: %s\n", error.c_str());
      return 2;
    }
  }
  if (uhid && !ServeOnUhid(simulator)) return 1;
  std::string error;
  if (!simulator.Start(&error)) {
    std::fprintf(stderr, "pelka-devsim: %s\n", error.c_str());
    return 1;
  }
  error = simulator.PlugAll();
  if (!error.empty()) {
    std::fprintf(stderr, "pelka-devsim: %s\n", error.c_str());
    simulator.Stop();
    return 1;
  }
  WriteLine("ready");
  CommandLoop(simulator, signalFd);
  simulator.Stop();
  close(signalFd);
  return 0;
}
