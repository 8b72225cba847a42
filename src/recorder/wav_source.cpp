/*
 * Plays a decoded WAV file as an AudioSource in real time: Read hands out consecutive stretches,
 * sleeping on the stop event until each would have finished playing, timed from the first read,
 * and reports kEnd once the samples run out.
 */
#include <algorithm>
#include <chrono>

#include "recorder/audio_source.h"
#include "recorder/wav_file.h"

namespace recorder {
namespace {

class WavSource : public AudioSource {
 public:
  explicit WavSource(WavAudio audio) : audio_(std::move(audio)) {}

  uint32_t SampleRate() const override { return audio_.sampleRate; }

  ReadResult Read(float* stereo, size_t frames, plat::Event& stop) override {
    if (position_ >= audio_.Frames()) return ReadResult::kEnd;
    using Clock = std::chrono::steady_clock;
    if (position_ == 0) start_ = Clock::now();
    // Deliver each stretch when it would have finished playing.
    size_t end = std::min(position_ + frames, audio_.Frames());
    // Frames to microseconds: a stretch ending at frame 1470 of a 44100 Hz file is due 33333 µs
    // after the start.
    auto due = start_ + std::chrono::microseconds(end * 1'000'000 / audio_.sampleRate);
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
    if (wait.count() > 0 && stop.Wait(static_cast<uint32_t>(wait.count()))) {
      return ReadResult::kStopped;
    }
    if (stop.IsSet()) return ReadResult::kStopped;
    std::fill(stereo, stereo + frames * 2, 0.0f);  // a short last stretch ends in silence
    std::copy(audio_.stereo.begin() + static_cast<long>(position_ * 2),
              audio_.stereo.begin() + static_cast<long>(end * 2), stereo);
    position_ = end;
    return ReadResult::kData;
  }

 private:
  WavAudio audio_;
  size_t position_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

std::unique_ptr<AudioSource> OpenWavSource(const std::string& path, std::string* error) {
  WavAudio audio;
  if (!ReadWavFile(path, &audio, error)) return nullptr;
  // A file with a valid header but no frames is refused here, since Read would report kEnd at
  // once.
  if (audio.Frames() == 0) {
    *error = "the file holds no samples";
    return nullptr;
  }
  return std::make_unique<WavSource>(std::move(audio));
}

}  // namespace recorder
