// pelka-audio-recorder: listens to what the desktop plays and feeds the program's audio lighting.
#include <cstdio>
#include <cstring>
#include <string>

#include "recorder/audio_recorder.h"

namespace {

void PrintUsage(FILE* out) {
  std::fputs(
      "Usage: pelka-audio-recorder [--wav FILE] [--endpoint SOCKET]\n"
      "Captures the desktop's audio output and sends its spectrum and levels to the running\n"
      "pelka-device program; reconnects when the program restarts; ends on SIGTERM.\n"
      "  --wav FILE         play a WAV file in real time instead (ends at its end)\n"
      "  --endpoint SOCKET  the program's socket (default: in $XDG_RUNTIME_DIR)\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  recorder::RecorderOptions options;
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
    } else {
      PrintUsage(stderr);
      return recorder::kExitUsage;
    }
  }
  recorder::AudioRecorder recorder(std::move(options));
  return recorder.Run();
}
