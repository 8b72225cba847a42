// The companion recorder end to end: the real program started beside the test binary, playing a
// WAV file of a 1 kHz tone into the ipc endpoint, its blocks reaching the window thread through
// the link, and the program's styles and commands steering it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <thread>

#include "plat/debug_log.h"
#include "plat/ipc/client.h"
#include "recorder/wav_file.h"
#include "shell/audio_recorder.h"
#include "shell/diagnostic_answer.h"
#include "support/pump_until.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/message_loop.h"

namespace shell {
namespace {

namespace ipcr = plat::ipc::recorder;
using testing_support::ScopedEnv;
using testing_support::TempFolder;

using testing_support::PumpUntil;

class AudioRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ten seconds of a 1 kHz tone at half scale.
    recorder::WavAudio tone{44100, std::vector<float>(44100 * 10 * 2)};
    for (size_t i = 0; i < tone.Frames(); ++i) {
      float value = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 44100));
      tone.stereo[2 * i] = tone.stereo[2 * i + 1] = value;
    }
    ASSERT_TRUE(recorder::WriteWavFile(wav, tone));
    ASSERT_TRUE(server.Start(&link));
  }
  // The server's worker calls the link until it is stopped; the link is destroyed first.
  void TearDown() override { server.Stop(); }

  RecorderProcess MakeProcess() { return RecorderProcess({}, {"--wav", wav, "--endpoint", server.path()}); }
  bool WaitForSpectra(size_t count) {
    return PumpUntil(backend, [&] { return spectra.size() >= count; });
  }

  ui::headless::HeadlessBackend backend;
  TempFolder folder;
  ScopedEnv runtime{"XDG_RUNTIME_DIR", folder.path()};  // the recorder's lock file
  std::string wav = folder / "tone.wav";
  plat::ipc::Server server{folder / "program.ipc"};
  std::vector<RecorderSpectrum> spectra;
  std::vector<RecorderLevels> levels;
  RecorderLink link{server, {[this](const RecorderSpectrum& s) {
                               EXPECT_TRUE(ui::IsWindowThread());
                               spectra.push_back(s);
                             },
                             [this](const RecorderLevels& l) { levels.push_back(l); }}};
};

TEST_F(AudioRecorderTest, ToneReachesTheWindowThreadWithItsPeakInTheRightBand) {
  RecorderProcess process = MakeProcess();
  ASSERT_TRUE(process.Start());
  ASSERT_TRUE(WaitForSpectra(5)) << "spectra arrive about 30 times a second";
  ASSERT_TRUE(PumpUntil(backend, [&] { return !levels.empty(); }));
  const RecorderSpectrum& spectrum = spectra.back();
  size_t peak = static_cast<size_t>(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
  EXPECT_EQ(peak, 22u) << "1 kHz is bin 23 of 43 Hz bins";
  EXPECT_EQ(peak / 5, 4u) << "the program's fifth band";
  const RecorderLevels& level = levels.back();
  EXPECT_NEAR(level[ipcr::kLevelLoudness], 229, 2) << "-6 dB on a 60 dB scale";
  EXPECT_EQ(level[ipcr::kLevelRed], level[ipcr::kLevelLoudness]) << "white until told otherwise";

  // A style (green 0 goes out as 1) and then a slider value change the colour of the levels.
  ASSERT_NE(link.FindRecorder(), plat::ipc::kNoPeer);
  ASSERT_TRUE(link.SendStyle(9, 0, 0));
  ASSERT_TRUE(PumpUntil(backend, [&] { return levels.back()[ipcr::kLevelBlue] == 0; }));
  int32_t loud = levels.back()[ipcr::kLevelLoudness];
  EXPECT_EQ(levels.back()[ipcr::kLevelRed], loud);
  EXPECT_EQ(levels.back()[ipcr::kLevelGreen], 28 * loud / 255) << "green level 1 of 9";
  ASSERT_TRUE(link.SendCommand(ipcr::kCommandBlue, 255));
  ASSERT_TRUE(PumpUntil(backend, [&] { return levels.back()[ipcr::kLevelBlue] == loud; }));

  // Shut-down commands: the recorder stops capturing and ends by itself.
  ASSERT_TRUE(link.SendShutdownCommands());
  ASSERT_TRUE(PumpUntil(backend, [&] { return !process.Running(); }));
  EXPECT_TRUE(WIFEXITED(process.lastStatus()) && WEXITSTATUS(process.lastStatus()) == 0);
  EXPECT_EQ(link.FindRecorder(), plat::ipc::kNoPeer);
}

TEST_F(AudioRecorderTest, RecorderReconnectsWhenTheProgramRestartsAndEndsOnSigterm) {
  RecorderProcess process = MakeProcess();
  ASSERT_TRUE(process.Start());
  ASSERT_TRUE(WaitForSpectra(1));
  server.Stop();
  backend.RunPending();
  spectra.clear();
  ASSERT_TRUE(server.Start(&link));
  ASSERT_TRUE(WaitForSpectra(3)) << "the recorder comes back to a restarted program";

  RecorderProcess second = MakeProcess();
  ASSERT_TRUE(second.Start());
  ASSERT_TRUE(PumpUntil(backend, [&] { return !second.Running(); }));
  EXPECT_EQ(WEXITSTATUS(second.lastStatus()), 3) << "one recorder per user: the second ends";

  auto start = std::chrono::steady_clock::now();
  process.Stop(5000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(WIFEXITED(process.lastStatus()) && WEXITSTATUS(process.lastStatus()) == 0)
      << "SIGTERM ends it cleanly";
}

// Whether the process has ended (gone, or a zombie nobody has reaped yet).
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// A program killed without stopping its recorder (a crash): the recorder ends with it instead of
// capturing the desktop's sound for nobody. The tone it plays lasts 10 s; it ends long before.
TEST_F(AudioRecorderTest, RecorderOfAKilledProgramEndsWithIt) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    RecorderProcess process = MakeProcess();
    const pid_t recorderPid = process.Start() ? process.pid() : 0;
    (void)!write(pipeFds[1], &recorderPid, sizeof recorderPid);
    _exit(0);  // no destructor: the recorder is left behind
  }
  close(pipeFds[1]);
  pid_t recorderPid = 0;
  ASSERT_EQ(read(pipeFds[0], &recorderPid, sizeof recorderPid), static_cast<ssize_t>(sizeof recorderPid));
  close(pipeFds[0]);
  waitpid(program, nullptr, 0);
  ASSERT_GT(recorderPid, 0);
  EXPECT_TRUE(PumpUntil(backend, [&] { return Ended(recorderPid); }, 3000));
  if (!Ended(recorderPid)) kill(recorderPid, SIGKILL);
}

TEST_F(AudioRecorderTest, AMissingRecorderIsLoggedAndOthersDataIsRefused) {
  std::string log;
  plat::SetDebugSink([&](std::string_view line) { log += std::string(line); });
  RecorderProcess missing(folder / "no-such-recorder");
  EXPECT_FALSE(missing.Start());
  EXPECT_FALSE(missing.Running());
  EXPECT_NE(log.find("no-such-recorder"), std::string::npos);
  plat::SetDebugSink(nullptr);

  EXPECT_FALSE(link.SendStyle(1, 2, 3)) << "nothing to send to";
  EXPECT_FALSE(link.SendShutdownCommands());

  // A peer that does not name itself as the recorder cannot feed the keyboard; a wrong-sized
  // spectrum from the recorder is dropped.
  plat::ipc::Client stranger;
  ASSERT_TRUE(stranger.Connect(server.path(), {"Other", "Window"}));
  std::vector<uint8_t> spectrum(ipcr::kSpectrumCount * 4, 1);
  ASSERT_TRUE(stranger.SendData(ipcr::kDataSpectrum, spectrum.data(), spectrum.size(), 1000));
  plat::ipc::Client fake;
  ASSERT_TRUE(fake.Connect(server.path(), {ipcr::ClassName(), ipcr::Title()}));
  ASSERT_TRUE(fake.SendData(ipcr::kDataSpectrum, spectrum.data(), spectrum.size() - 4, 1000));
  std::vector<uint8_t> level(ipcr::kLevelCount * 4, 0);
  ASSERT_TRUE(fake.SendData(ipcr::kDataLevels, level.data(), level.size(), 1000));
  ASSERT_TRUE(PumpUntil(backend, [&] { return !levels.empty(); }));
  EXPECT_TRUE(spectra.empty());
}

TEST_F(AudioRecorderTest, DiagnosticRequestIsAnsweredToTheDiagnosticPeerWithTheDeviceRecord) {
  // Nobody to answer yet, and other messages are no request.
  EXPECT_FALSE(AnswerDiagnosticRequest(server, {kDiagnosticRequestMessage, 0, 0}));
  plat::ipc::Client diagnostic;
  ASSERT_TRUE(diagnostic.Connect(server.path(), {"AnyClass", kDiagnosticWindowTitle}));
  ASSERT_TRUE(PumpUntil(backend, [&] { return server.FindPeer("", kDiagnosticWindowTitle) != 0; }));
  EXPECT_FALSE(AnswerDiagnosticRequest(server, {"{4695579F-999A-41d4-9FAF-EFFCE93EBF17}", 0, 0}));

  // Another peer asks through the endpoint; the answer goes to the diagnostic peer.
  plat::ipc::Client asker;
  ASSERT_TRUE(asker.Connect(server.path(), {"Asker", "Tool"}));
  ASSERT_TRUE(asker.Send(plat::ipc::MakeMessage({kDiagnosticRequestMessage, 7, 0}), 1000));
  plat::ipc::Block answer;
  pollfd readable{diagnostic.fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&readable, 1, 5000), 1);
  ASSERT_EQ(diagnostic.Receive(&answer), plat::ipc::Client::ReceiveResult::kBlock);
  EXPECT_EQ(answer.kind, plat::ipc::BlockKind::kData);
  EXPECT_EQ(answer.type, kDiagnosticDataType);
  ASSERT_EQ(answer.payload.size(), kDiagnosticRecordSize);

  // The constants, the option count, then vendor, product and type of mouse, keyboard, mousepad
  // and headset in the selector's order.
  const std::vector<int32_t> expected = {2, 0, 3, 2, 4,      0, 0, 2,      0x320F, 0x5055, 1,
                                         0, 0, 3,   0x0C76, 0x1630, 7};
  std::vector<int32_t> values(kDiagnosticRecordSize / 4);
  ASSERT_TRUE(plat::ipc::UnpackInt32(answer.payload, values.data(), values.size()));
  EXPECT_EQ(std::vector<int32_t>(values.begin(), values.begin() + expected.size()), expected);
  EXPECT_TRUE(std::all_of(values.begin() + expected.size(), values.end(), [](int32_t v) { return v == 0; }))
      << "zero after the last value";
}

}  // namespace
}  // namespace shell
