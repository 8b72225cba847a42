// The recorder's analysis and its obedience to the program, on samples and blocks alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "recorder/recorder_session.h"
#include "recorder/spectrum.h"
#include "plat/file_util.h"
#include "recorder/wav_file.h"
#include "support/temp_folder.h"

namespace recorder {
namespace {

namespace ipcr = plat::ipc::recorder;
constexpr uint32_t kRate = 44100;

// Builds interleaved stereo frames of a sine, with the same value in the left and right channels.
std::vector<float> Sine(double hz, double amplitude, size_t frames, uint32_t rate = kRate) {
  std::vector<float> stereo(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    float value = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate));
    stereo[2 * i] = value;
    stereo[2 * i + 1] = value;
  }
  return stereo;
}

size_t PeakIndex(const Spectrum& spectrum) {
  return static_cast<size_t>(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
}

TEST(SpectrumTest, ASinePeaksInItsBinAndTheProgramsBand) {
  struct Case {
    double hz;
    size_t index;  // bin width 44100 / 1024 = 43.07 Hz; value i is bin i + 1
  };
  // With bins 43.07 Hz wide, 1000 Hz lands near bin 23.2 and so value 22. 250 Hz gives 5.8 and
  // value 5, 4000 Hz gives 92.9 and value 92, and 15000 Hz gives 348.3 and value 347: each matches
  // rounding to the nearest bin.
  for (const Case& c : {Case{1000, 22}, Case{250, 5}, Case{4000, 92}, Case{15000, 347}}) {
    SpectrumAnalyzer analyzer;
    std::vector<float> samples = Sine(c.hz, 0.5, HopFrames(kRate));
    AnalysisFrame frame = analyzer.Analyze(samples.data(), HopFrames(kRate));
    ASSERT_FALSE(frame.silent);
    EXPECT_EQ(SpectrumIndexOf(c.hz, kRate), c.index) << c.hz;
    EXPECT_EQ(PeakIndex(frame.spectrum), c.index) << c.hz;
    // Far from the tone the spectrum is (almost) empty.
    EXPECT_LT(frame.spectrum[(c.index + 250) % 500], frame.spectrum[c.index] / 20) << c.hz;
  }
  // 1 kHz falls in the program's fifth band of five values each (values 20-24).
  EXPECT_EQ(SpectrumIndexOf(1000, kRate) / 5, 4u);
}

TEST(SpectrumTest, LevelsFollowTheLoudnessAndSilenceIsNotAnalysed) {
  SpectrumAnalyzer analyzer;
  size_t hop = HopFrames(kRate);
  std::vector<float> full = Sine(1000, 1.0, hop);
  AnalysisFrame loud = analyzer.Analyze(full.data(), hop);
  // A full-scale sine reaches the top level for both loudness and left peak.
  EXPECT_EQ(loud.loudness, kLevelFullScale);
  EXPECT_EQ(loud.leftPeak, kLevelFullScale);
  EXPECT_GE(loud.spectrum[22], kSpectrumFullScale * 9 / 10);
  EXPECT_LE(*std::max_element(loud.spectrum.begin(), loud.spectrum.end()), kSpectrumFullScale);

  std::vector<float> half = Sine(1000, 0.5, hop);  // -6 dB of a 60 dB range
  AnalysisFrame quieter = analyzer.Analyze(half.data(), hop);
  // Half amplitude is about -6 dB. On a 60 dB range mapped to 0..255 that gives 255 * 54 / 60 =
  // 229, allowed to differ by 2.
  EXPECT_NEAR(quieter.loudness, 255 * 54 / 60, 2);

  std::vector<float> leftOnly = full;
  for (size_t i = 0; i < hop; ++i) leftOnly[2 * i + 1] = 0.0f;
  AnalysisFrame left = analyzer.Analyze(leftOnly.data(), hop);
  EXPECT_EQ(left.leftPeak, kLevelFullScale);
  EXPECT_EQ(left.rightPeak, 0);

  // Constant samples at half the silence threshold: the frame is marked silent and its loudness
  // and spectrum stay zero.
  std::vector<float> quiet(hop * 2, kSilencePeak / 2);
  AnalysisFrame silent = analyzer.Analyze(quiet.data(), hop);
  EXPECT_TRUE(silent.silent);
  EXPECT_EQ(silent.loudness, 0);
  EXPECT_EQ(*std::max_element(silent.spectrum.begin(), silent.spectrum.end()), 0);
}

TEST(RecorderSessionTest, CommandsAndStylesSteerCaptureColourAndExit) {
  using plat::ipc::MakeData;
  using plat::ipc::MakeMessage;
  // A command is a message of the command name, a code and a value.
  auto command = [](int64_t c, int64_t v) { return MakeMessage({ipcr::kCommandMessage, c, v}); };
  auto style = [](int32_t r, int32_t g, int32_t b, size_t size = ipcr::kStyleBlockSize) {
    int32_t levels[3] = {r, g, b};
    std::vector<uint8_t> bytes = plat::ipc::PackInt32(levels, 3);
    // Zero-pads the three packed levels to the given size. A block shorter than the style block
    // size is ignored, as the "short style" step shows.
    bytes.resize(size, 0);
    return MakeData(ipcr::kDataStyle, bytes.data(), bytes.size());
  };
  struct Step {
    const char* what;
    plat::ipc::Block block;
    RecorderSession::Outcome outcome;
    Colour colour;
    bool capture;
  };
  using O = RecorderSession::Outcome;
  // The steps run in order on one session, and each gives the colour expected after it. Sliders
  // clamp to 0..255. Style levels clamp to 0..9 and scale by 255 / 9, so 9/1/0 gives 255, 28, 0,
  // and 12/-1/3 becomes 9/0/3, giving 255, 0, 85. An exit code under another message name is
  // ignored, so no step requests exit.
  const Step steps[] = {
      {"red slider", command(ipcr::kCommandRed, 100), O::kApplied, {100, 255, 255}, true},
      {"green above 255", command(ipcr::kCommandGreen, 999), O::kApplied, {100, 255, 255}, true},
      {"blue below 0", command(ipcr::kCommandBlue, -3), O::kApplied, {100, 255, 0}, true},
      {"stop capture", command(ipcr::kCommandStopCapture, 0), O::kApplied, {100, 255, 0}, false},
      {"resume", command(ipcr::kCommandResumeCapture, 0), O::kApplied, {100, 255, 0}, true},
      {"style 9/1/0", style(9, 1, 0), O::kApplied, {255, 28, 0}, true},
      {"style levels clamped", style(12, -1, 3), O::kApplied, {255, 0, 85}, true},
      {"short style", style(1, 1, 1, 12), O::kIgnored, {255, 0, 85}, true},
      {"other data type", MakeData(11, "x", 1), O::kIgnored, {255, 0, 85}, true},
      {"other message", MakeMessage({"{other}", ipcr::kCommandExit, 0}), O::kIgnored, {255, 0, 85}, true},
      {"unknown command", command(1, 0), O::kIgnored, {255, 0, 85}, true},
      {"reset colour", command(ipcr::kCommandResetColour, 0), O::kApplied, {255, 255, 255}, true},
  };
  RecorderSession session;
  for (const Step& step : steps) {
    EXPECT_EQ(session.Apply(step.block), step.outcome) << step.what;
    EXPECT_EQ(session.colour(), step.colour) << step.what;
    EXPECT_EQ(session.CaptureWanted(), step.capture) << step.what;
    EXPECT_FALSE(session.ExitRequested()) << step.what;
  }
  // Stopping capture and then connecting anew turns capture back on.
  session.Apply(command(ipcr::kCommandStopCapture, 0));
  session.OnConnected();
  EXPECT_TRUE(session.CaptureWanted()) << "a new connection captures again";
  session.Apply(command(ipcr::kCommandExit, 0));
  EXPECT_TRUE(session.ExitRequested());

  session.Apply(command(ipcr::kCommandRed, 200));
  session.Apply(command(ipcr::kCommandGreen, 100));
  session.Apply(command(ipcr::kCommandBlue, 0));
  AnalysisFrame frame;
  frame.loudness = 128;
  frame.leftPeak = 7;
  frame.rightPeak = 9;
  // Each colour channel scales by loudness out of 255 (200 * 128 / 255 = 100, 100 * 128 / 255 =
  // 50), followed by the loudness and the two peaks.
  EXPECT_EQ(session.LevelsFor(frame), (Levels{200 * 128 / 255, 100 * 128 / 255, 0, 128, 7, 9}));
}

TEST(WavFileTest, ReadsWhatItWritesAndRefusesBrokenFiles) {
  testing_support::TempFolder folder;
  // 1000 frames at 22050 Hz; every sample must survive the write and read within 1e-4.
  WavAudio written{22050, Sine(440, 0.25, 1000, 22050)};
  ASSERT_TRUE(WriteWavFile(folder / "a.wav", written));
  WavAudio read;
  std::string error;
  ASSERT_TRUE(ReadWavFile(folder / "a.wav", &read, &error)) << error;
  EXPECT_EQ(read.sampleRate, 22050u);
  ASSERT_EQ(read.Frames(), 1000u);
  for (size_t i = 0; i < read.stereo.size(); ++i) ASSERT_NEAR(read.stereo[i], written.stereo[i], 1e-4);

  std::optional<std::string> file = plat::ReadWholeFile(folder / "a.wav", 1 << 20);
  ASSERT_TRUE(file);
  const std::vector<uint8_t> good(file->begin(), file->end());
  // Copies the good file and overwrites bytes at one offset, so each case breaks a single header
  // field.
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> out = good;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<long>(at));
    return out;
  };
  // Offsets in a plain 44-byte header: 12 "fmt ", 16 its size, 20 format, 22 channels,
  // 24 rate, 34 bits, 36 "data", 40 its size.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
    size_t frames;
  };
  // An odd-sized chunk that ends the file: its pad byte lies beyond the end.
  std::vector<uint8_t> oddLast = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                  'j', 'u', 'n', 'k', 3, 0, 0, 0, 1, 2, 3};
  // A data size of 4 GB still reads the 1000 frames actually present. The header alone gives 0
  // frames, and 6 bytes past the header give 1 frame.
  const Case cases[] = {
      {"empty", {}, false, 0},
      {"odd chunk at the end", oddLast, false, 0},
      {"not RIFF", patched(0, {'R', 'I', 'F', 'X'}), false, 0},
      {"compressed", patched(20, {2, 0}), false, 0},
      {"six channels", patched(22, {6, 0}), false, 0},
      {"rate 0", patched(24, {0, 0, 0, 0}), false, 0},
      {"12-bit", patched(34, {12, 0}), false, 0},
      {"format chunk claims 4 GB", patched(16, {0xFF, 0xFF, 0xFF, 0xFF}), false, 0},
      {"no data chunk", patched(36, {'j', 'u', 'n', 'k'}), false, 0},
      {"data chunk claims 4 GB: what is there is read", patched(40, {0xFF, 0xFF, 0xFF, 0xFF}), true, 1000},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 44), true, 0},
      {"cut mid-frame", std::vector<uint8_t>(good.begin(), good.begin() + 44 + 6), true, 1},
  };
  for (const Case& c : cases) {
    WavAudio audio;
    // ParseWav works on bytes in memory. The error text is reused across cases and not checked
    // here.
    EXPECT_EQ(ParseWav(c.bytes, &audio, &error), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(audio.Frames(), c.frames) << c.what;
    }
  }
}

}  // namespace
}  // namespace recorder
