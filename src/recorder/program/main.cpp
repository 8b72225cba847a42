// pelka-audio-recorder: listens to what the desktop plays and feeds the program's audio lighting.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "recorder/audio_recorder.h"

namespace {

void PrintUsage(FILE* out) {
  std::fputs(
      "Usage: pelka-audio-recorder [--wav FILE] [--endpoint SOCKET] [--parent PID]\n"
      "Captures the desktop's audio output and sends its spectrum and levels to the running\n"
      "pelka-device program; reconnects when the program restarts; ends on SIGTERM.\n"
      "  --wav FILE         play a WAV file in real time instead (ends at its end)\n"
      "  --endpoint SOCKET  the program's socket (default: in $XDG_RUNTIME_DIR)\n"
      "  --parent PID       end (as on SIGTERM) when that process, which started it, ends\n",
      out);
}

// A recorder the program started ends with the program, even when the program itself was
// killed: the system sends SIGTERM when the parent goes. A parent already gone by now means the
// recorder was orphaned before it got here.
bool FollowParent(pid_t parent) {
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) return true;  // nothing to follow with: run on
  return getppid() == parent;
}

}  // namespace

int main(int argc, char** argv) {
  recorder::RecorderOptions options;
  pid_t parent = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return recorder::kExitOk;
    } else if (arg == "--wav" && hasValue) {
      options.wavPath = argv[++i];
    } else if (arg == "--endpoint" && hasValue) {
      options.endpoint = argv[++i];
    } else if (arg == "--parent" && hasValue) {
      const std::string value = argv[++i];
      const auto parsed = std::from_chars(value.data(), value.data() + value.size(), parent);
      if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() || parent <= 0) {
        PrintUsage(stderr);
        return recorder::kExitUsage;
      }
    } else {
      PrintUsage(stderr);
      return recorder::kExitUsage;
    }
  }
  if (parent > 0 && !FollowParent(parent)) return recorder::kExitOk;
  recorder::AudioRecorder recorder(std::move(options));
  return recorder.Run();
}
