// The keyboard's lighting driven from outside the program, end to end: keys pressed on the
// simulated keyboard (its keyboard collection's reports) light the page in the key-press modes,
// and sound played on a private PulseAudio daemon reaches the keyboard's streamed frames through
// the recorder the program starts in the audio visualiser mode.
#include <gtest/gtest.h>
#include <json/writer.h>
#include <pulse/simple.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "plat/json_file.h"
#include "program_harness.h"

namespace {

using itest::Harness;

// The mouse page is built first: the keyboard page's lighting controls of the same names come
// second. Key buttons above the mouse's eleven are the keyboard's alone.
constexpr int kKeyboardPanel = 1;
// Key positions (and their lights) of A and S, and A's usage on the keyboard page. A key at full
// intensity shows brightness 255 x 255 / 256.
constexpr int kFullLight = 254;
constexpr char kKeyA[] = "key_64";
constexpr char kKeyS[] = "key_65";
constexpr char kUsageA[] = "04";

std::string Line(const Json::Value& request) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, request);
}

class KeyboardLightingTest : public ::testing::Test {
 protected:
  void Start() {
    ASSERT_TRUE(h.StartProgram());
    ASSERT_TRUE(h.StartSimulator({"keyboard@kb1"}));
    ASSERT_TRUE(h.WaitDevice("keyboard", "selected", true));
    ASSERT_TRUE(h.WaitDevice("keyboard", "preview", true));
    // The simulated keyboard starts at brightness level 0, which shows nothing.
    Json::Value brightness(Json::objectValue);
    brightness["op"] = "setvalue";
    brightness["name"] = "deng_light_slider";
    brightness["index"] = kKeyboardPanel;
    brightness["value"] = 4;
    ASSERT_TRUE(h.Call(Line(brightness))["ok"].asBool());
  }
  bool SelectMode(int mode) {
    Json::Value request(Json::objectValue);
    request["op"] = "select";
    request["name"] = "light_combo_modeSelect";
    request["index"] = kKeyboardPanel;
    request["item"] = mode;
    return h.Call(Line(request))["ok"].asBool();
  }
  Json::Value Key(const std::string& name) {
    Json::Value request(Json::objectValue);
    request["op"] = "get";
    request["name"] = name;
    return h.Call(Line(request));
  }
  // Waits until the key's light shows this brightness (or, with `above`, more than it).
  bool WaitLight(const std::string& key, int brightness, bool above = false) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    int seen = -1;
    while (std::chrono::steady_clock::now() < deadline) {
      seen = Key(key)["light_brightness"].asInt();
      if (above ? seen > brightness : seen == brightness) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << key << " shows " << seen << ", want " << (above ? "above " : "") << brightness;
    return false;
  }

  // The last frame the keyboard took, once it has stayed the same for 300 ms; empty when it
  // changed meanwhile.
  std::string SteadyFrame() {
    const std::string first = Dump()["light_frame"].asString();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return Dump()["light_frame"].asString() == first ? first : std::string();
  }
  // The keyboard profile file's "AudioLightInfo".
  Json::Value StoredAudio() { return plat::JsonMember(h.StoredProfile("keyboard"), "AudioLightInfo"); }
  Json::Value Panel(const std::string& op, const std::string& name) {
    Json::Value request(Json::objectValue);
    request["op"] = op;
    request["name"] = name;
    request["index"] = kKeyboardPanel;
    return request;
  }
  bool Send(const Json::Value& request) { return h.Call(Line(request))["ok"].asBool(); }
  // The simulated keyboard's memory as "dump" prints it.
  Json::Value Dump() {
    std::string line;
    if (!h.simulator().WriteLine("dump kb1") || !h.simulator().ReadLine(&line, 10000)) return {};
    return plat::ParseJson(line);
  }

  Harness h;
};

// Slots of a frame (hex, one byte per key slot) that are lit.
int LitSlots(const std::string& frame) {
  int lit = 0;
  for (size_t i = 0; i + 1 < frame.size(); i += 2) lit += frame.compare(i, 2, "00") != 0;
  return lit;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}


// Reactive keys (mode 8): A held rises to full light and sinks back to dark once released; S,
// never pressed, stays dark all the while. Ripples (mode 9): a press starts a ring that reaches
// the neighbouring key. Leaving the key-press modes stops the reading of key reports.
TEST_F(KeyboardLightingTest, KeysPressedOnTheKeyboardLightThePageInTheKeyPressModes) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(SelectMode(8));
  ASSERT_TRUE(h.WaitDevice("keyboard", "key_reports_open", true));
  EXPECT_TRUE(WaitLight(kKeyA, 0));
  ASSERT_TRUE(h.Sim(std::string("key kb1 down ") + kUsageA));
  EXPECT_TRUE(WaitLight(kKeyA, kFullLight));
  EXPECT_EQ(Key(kKeyS)["light_brightness"].asInt(), 0);
  ASSERT_TRUE(h.Sim(std::string("key kb1 up ") + kUsageA));
  EXPECT_TRUE(WaitLight(kKeyA, 0));

  ASSERT_TRUE(SelectMode(9));
  ASSERT_TRUE(h.WaitDevice("keyboard", "key_reports_open", true));
  ASSERT_TRUE(h.Sim(std::string("key kb1 down ") + kUsageA));
  ASSERT_TRUE(h.Sim(std::string("key kb1 up ") + kUsageA));
  EXPECT_TRUE(WaitLight(kKeyS, 0, /*above=*/true));

  ASSERT_TRUE(SelectMode(1));
  EXPECT_TRUE(h.WaitDevice("keyboard", "key_reports_open", false));
}

}  // namespace

// A private PulseAudio daemon with a null sink as the default sink, in its own runtime folder.
class PrivateSoundServer {
 public:
  static constexpr char kDaemon[] = "/usr/bin/pulseaudio";

  explicit PrivateSoundServer(const std::string& folder) : runtime_(folder + "pulse") {
    mkdir(runtime_.c_str(), 0700);
    socket_ = runtime_ + "/native";
    // The daemon ends by itself 10 s after its last client, should it outlive the test.
    started_ = daemon_.Start({kDaemon, "-n", "--daemonize=no", "--exit-idle-time=10",
                              "--use-pid-file=no", "--disable-shm=yes", "--log-level=error",
                              "-L", "module-null-sink sink_name=pelka_test_sink",
                              "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket_},
                             {{"HOME", folder}, {"XDG_CONFIG_HOME", folder}, {"XDG_RUNTIME_DIR", runtime_}},
                             false, folder + "pulse.log");
  }
  ~PrivateSoundServer() {
    StopPlaying();
    daemon_.Kill();
  }
  std::string Address() const { return "unix:" + socket_; }

  // Connects a playback stream (retrying while the daemon starts) and plays 1 kHz tone bursts
  // (100 ms at `amplitude`, 100 ms of silence) until StopPlaying.
  bool PlayBursts(double amplitude) {
    if (!started_) return false;
    pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 2};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stream_ == nullptr && std::chrono::steady_clock::now() < deadline) {
      int error = 0;
      stream_ = pa_simple_new(Address().c_str(), "tone", PA_STREAM_PLAYBACK, nullptr, "tone", &spec,
                              nullptr, nullptr, &error);
      if (stream_ == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (stream_ == nullptr) return false;
    playing_ = true;
    player_ = std::thread([this, amplitude] {
      std::vector<int16_t> chunk(2 * 441);  // 10 ms
      for (size_t n = 0; playing_; ) {
        for (size_t i = 0; i < chunk.size() / 2; ++i, ++n) {
          const bool on = (n / 4410) % 2 == 0;
          const double v = on ? amplitude * std::sin(2.0 * std::numbers::pi * 1000.0 * n / 44100) : 0;
          chunk[2 * i] = chunk[2 * i + 1] = static_cast<int16_t>(32767 * v);
        }
        if (pa_simple_write(stream_, chunk.data(), chunk.size() * sizeof(int16_t), nullptr) < 0) break;
      }
    });
    return true;
  }
  void StopPlaying() {
    playing_ = false;
    if (player_.joinable()) player_.join();
    if (stream_ != nullptr) pa_simple_free(stream_);
    stream_ = nullptr;
  }

 private:
  std::string runtime_;
  std::string socket_;
  itest::ChildProcess daemon_;
  bool started_ = false;
  pa_simple* stream_ = nullptr;
  std::atomic<bool> playing_{false};
  std::thread player_;
};

// The audio visualiser (mode 29, audio mode 3: rings around G whose number grows with the
// loudness) with the window hidden: the program starts its recorder, which hears the bursts
// played into the private daemon's default sink; the rings they light reach the keyboard as
// streamed frames (one brightness per key), and once the sound stops the frames are dark again.
TEST_F(KeyboardLightingTest, SoundPlayedOnTheDesktopLightsTheKeyboardInTheAudioMode) {
  if (access(PrivateSoundServer::kDaemon, X_OK) != 0) GTEST_SKIP() << "no PulseAudio daemon installed";
  PrivateSoundServer sound(h.folder().path());
  h.SetEnv("PULSE_SERVER", sound.Address());
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(SelectMode(29));
  Json::Value rings(Json::objectValue);
  rings["op"] = "select";
  rings["name"] = "light_combo_audiomodeSelect";
  rings["index"] = kKeyboardPanel;
  rings["item"] = 3;
  ASSERT_TRUE(h.Call(Line(rings))["ok"].asBool());
  ASSERT_TRUE(h.Call(R"({"op":"click","name":"closebtn"})")["ok"].asBool());
  ASSERT_TRUE(h.WaitWindowVisible(false));
  // Streaming has begun. Without sound no ring is lit: this frame is what silence looks like
  // (slots of keys outside the rings keep what the previous mode left).
  std::string silent;
  EXPECT_TRUE(WaitFor([&] { return Dump()["light_frame_reports"].asUInt64() > 0; }, 8000));
  EXPECT_TRUE(WaitFor([&] { return (silent = SteadyFrame()) != ""; }, 8000));

  ASSERT_TRUE(sound.PlayBursts(0.5));
  std::string frame;
  EXPECT_TRUE(WaitFor([&] { return LitSlots(frame = Dump()["light_frame"].asString()) > LitSlots(silent); },
                      10000))
      << "no ring reached the keyboard; program log in " << h.folder().path();
  sound.StopPlaying();
  EXPECT_TRUE(WaitFor([&] { return (frame = SteadyFrame()) == silent; }, 8000))
      << frame << " after the sound, " << silent << " before";
}

// The audio colours of the keyboard's lighting panel reach the profile: a swatch and a typed
// component (300 shows and stores 255) go to the foreground and end the seven colours, the audio
// mode list offers all seven modes, and the black-background button clears the background.
TEST_F(KeyboardLightingTest, AudioColoursChosenOnThePageAreStoredInTheProfile) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(SelectMode(29));
  ASSERT_EQ(h.Call(Line(Panel("get", "light_combo_audiomodeSelect")))["items"].size(), 7u);
  Json::Value mode = Panel("select", "light_combo_audiomodeSelect");
  mode["item"] = 5;
  ASSERT_TRUE(Send(mode));
  Json::Value foreground = Panel("check", "audio_FgColor_check");
  foreground["selected"] = true;
  ASSERT_TRUE(Send(foreground));
  ASSERT_TRUE(Send(Panel("click", "audiocolor_option_2")));  // yellow
  Json::Value green = Panel("settext", "deng_audioedit_G");
  green["text"] = "300";
  ASSERT_TRUE(Send(green));
  ASSERT_TRUE(Send(Panel("click", "Close_bkColor_btn")));
  Json::Value stored;
  EXPECT_TRUE(WaitFor([&] {
    stored = StoredAudio();
    return stored["AudioMode"].asInt() == 5 && stored["FgColorR"].asInt() == 255 &&
           stored["FgColorG"].asInt() == 255 && stored["FgColorB"].asInt() == 0 &&
           stored["7ColorFlags"].asInt() == 0 && stored["BkColorB"].asInt() == 0;
  }, 8000)) << stored.toStyledString();
  EXPECT_EQ(h.Call(Line(Panel("get", "deng_audioedit_G")))["text"].asString(), "255");
}
