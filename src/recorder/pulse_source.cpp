// The desktop monitor through the Pulse simple API. The simple API blocks in pa_simple_read
// until a fragment of about one frame's length has arrived; the sound server delivers the monitor
// continuously, so a read returns within that time (or fails when the server goes away).
#include <pulse/error.h>
#include <pulse/simple.h>

#include <string>
#include <vector>

#include "recorder/audio_source.h"
#include "recorder/spectrum.h"

namespace recorder {
namespace {

constexpr uint32_t kCaptureRate = 44100;
constexpr uint8_t kCaptureChannels = 2;
constexpr char kDefaultMonitor[] = "@DEFAULT_MONITOR@";
constexpr char kApplicationName[] = "pelka-audio-recorder";

pa_simple* OpenMonitorStream(size_t fragmentFrames, std::string* error) {
  pa_sample_spec spec{PA_SAMPLE_S16LE, kCaptureRate, kCaptureChannels};
  // The server wakes us once per fragment, not more often.
  auto fragmentBytes = static_cast<uint32_t>(fragmentFrames * kCaptureChannels * sizeof(int16_t));
  pa_buffer_attr attributes{static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                            static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), fragmentBytes};
  int code = 0;
  pa_simple* stream = pa_simple_new(nullptr, kApplicationName, PA_STREAM_RECORD, kDefaultMonitor,
                                    "desktop audio", &spec, nullptr, &attributes, &code);
  if (!stream && error) *error = pa_strerror(code);
  return stream;
}

class PulseMonitor : public AudioSource {
 public:
  explicit PulseMonitor(pa_simple* stream) : stream_(stream) {}
  ~PulseMonitor() override {
    if (stream_) pa_simple_free(stream_);
  }

  // Reopens the stream with fragments of one frame (sound) or of kIdleFrames (silence). A
  // failed reopen leaves no stream; the next Read reports it and the reader starts over.
  void SetIdle(bool idle) override {
    if (stream_) pa_simple_free(stream_);
    stream_ = OpenMonitorStream(idle ? kIdleFrames : HopFrames(kCaptureRate), nullptr);
  }

  uint32_t SampleRate() const override { return kCaptureRate; }

  ReadResult Read(float* stereo, size_t frames, plat::Event& stop) override {
    if (stop.IsSet()) return ReadResult::kStopped;
    if (!stream_) return ReadResult::kFailed;
    raw_.resize(frames * kCaptureChannels);
    int error = 0;
    if (pa_simple_read(stream_, raw_.data(), raw_.size() * sizeof(int16_t), &error) < 0) {
      return ReadResult::kFailed;
    }
    for (size_t i = 0; i < raw_.size(); ++i) stereo[i] = raw_[i] / 32768.0f;
    return ReadResult::kData;
  }

 private:
  pa_simple* stream_;
  std::vector<int16_t> raw_;
};

}  // namespace

std::unique_ptr<AudioSource> OpenDesktopMonitor(std::string* error) {
  pa_simple* stream = OpenMonitorStream(HopFrames(kCaptureRate), error);
  if (!stream) return nullptr;
  return std::make_unique<PulseMonitor>(stream);
}

}  // namespace recorder
