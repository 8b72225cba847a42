// The audio configuration library's logic: its endpoints, the property store, and which
// properties reach the real sound devices (here replaced by recording fakes, or a private
// PulseAudio daemon).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "osconf/alsa_sidetone.h"
#include "osconf/conf_library.h"
#include "osconf/pulse_source.h"
#include "plat/json_file.h"
#include "support/pulse_daemon.h"
#include "support/temp_folder.h"

namespace osconf {
namespace {

// A value buffer as the program passes it.
struct Buffer {
  // Aligned to 4 so the int32_t, float and wchar_t views of the array are aligned; zero-filled so
  // a reply that writes nothing reads back as an empty string.
  alignas(4) char bytes[kOsConfBufferSize] = {};
  // The library gets the address of this pointer, not of the array, so it reaches the bytes
  // through one more indirection. A copied Buffer would still point at the original's bytes, so
  // each helper makes its own local instance.
  void* pointer = bytes;
  // memcpy puts the value's bytes into the char array without going through a pointer of another
  // type; SetFloat does the same for floats.
  void SetInt(int32_t value) { std::memcpy(bytes, &value, sizeof(value)); }
  void SetFloat(float value) { std::memcpy(bytes, &value, sizeof(value)); }
  // Reads up to the first zero wide character; the zero fill ends the text when the library writes
  // fewer characters than the buffer holds.
  std::wstring Text() const { return reinterpret_cast<const wchar_t*>(bytes); }
};

class ConfLibraryTest : public ::testing::Test {
 protected:
  // The order matters: backends are set before Init so no real device is touched, and
  // CreateDeviceList must follow Init before any endpoint can be fetched. Index 0 is the first
  // endpoint of each list.
  void SetUp() override {
    library_.SetBackends({});  // no sound devices
    ASSERT_EQ(library_.Init(StorePath()), kOsConfOk);
    ASSERT_EQ(library_.CreateDeviceList(), kOsConfOk);
    ASSERT_EQ(library_.GetDeviceById(kOsConfListPlayback, 0, &playback_), kOsConfOk);
    ASSERT_EQ(library_.GetDeviceById(kOsConfListCapture, 0, &capture_), kOsConfOk);
  }
  std::string StorePath() const { return folder_ / "osconf.json"; }

  // The last argument selects the direction, 1 for a write and 0 for a read, as Read below shows;
  // the library's status code is returned unchanged.
  int Write(const OsConfDeviceRecord& record, const wchar_t* name, int32_t value) {
    Buffer buffer;
    buffer.SetInt(value);
    return library_.PropertyControl(record, name, &buffer.pointer, nullptr, 1);
  }
  int WriteLevel(const wchar_t* name, float value) {
    Buffer buffer;
    buffer.SetFloat(value);
    return library_.PropertyControl(capture_, name, &buffer.pointer, nullptr, 1);
  }
  // The text read back, or nothing when the read failed.
  std::optional<std::wstring> Read(const OsConfDeviceRecord& record, const wchar_t* name) {
    Buffer buffer;
    // Every failing status collapses to nullopt, so tests that need the exact error call
    // PropertyControl directly.
    if (library_.PropertyControl(record, name, &buffer.pointer, nullptr, 0) != kOsConfOk) return std::nullopt;
    return buffer.Text();
  }

  testing_support::TempFolder folder_;
  ConfLibrary library_;
  OsConfDeviceRecord playback_{};
  OsConfDeviceRecord capture_{};
};

TEST_F(ConfLibraryTest, EndpointsAndCallOrder) {
  EXPECT_EQ(playback_.classCode, static_cast<uint32_t>(kOsConfClassSpeakers));
  EXPECT_EQ(playback_.state, static_cast<uint32_t>(kOsConfStateActive));
  EXPECT_EQ(capture_.classCode, static_cast<uint32_t>(kOsConfClassMicrophone));
  int count = 0;
  EXPECT_EQ(library_.GetDeviceCount(kOsConfListCapture, &count), kOsConfOk);
  EXPECT_EQ(count, 1);
  // List number 5 is not a list, and index 1 is past the single capture endpoint counted just
  // above; both give kOsConfBadArgument.
  EXPECT_EQ(library_.GetDeviceCount(5, &count), kOsConfBadArgument);
  EXPECT_EQ(library_.GetDeviceById(kOsConfListCapture, 1, &capture_), kOsConfBadArgument);
  // Before the device list exists nothing answers.
  ConfLibrary fresh;
  EXPECT_EQ(fresh.GetDeviceCount(kOsConfListPlayback, &count), kOsConfNotInitialised);
  EXPECT_EQ(fresh.CreateDeviceList(), kOsConfNotInitialised);
  // The voice changer is announced in the capture endpoint's first feature word.
  EXPECT_EQ(Read(capture_, L"GetSupportFeature"), L"131072,0,0,0,0,0,0");
}

// Each row pairs a good value inside the property's range with a bad one just outside it. For
// example, RFX_ROOMSIZE takes 100 but not 101, and MagicVoice_Selection takes 3 but not 4.
TEST_F(ConfLibraryTest, StoredPropertiesRoundTripAcrossARestartAndRefuseBadValues) {
  struct Case {
    bool playback;
    const wchar_t* name;
    int32_t good;
    int32_t bad;
  };
  const Case cases[] = {
      {true, L"EQ_Slider1", -13, 25},       {true, L"EQ_Slider10", 18, -25},
      {true, L"Enable_EQ_GFX", 1, 2},       {true, L"VirtualSurroundEffectControl", 1, -1},
      {true, L"RFX_ROOMSIZE", 100, 101},    {false, L"Enable_MAGICVOICE", 1, 7},
      {false, L"MagicVoice_Selection", 3, 4}, {false, L"Enable_MICECHO", 0, -1},
      {false, L"Enable_ENC_LFX", 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    const OsConfDeviceRecord& record = c.playback ? playback_ : capture_;
    EXPECT_FALSE(Read(record, c.name));  // nothing stored yet: the read fails
    EXPECT_EQ(Write(record, c.name, c.good), kOsConfOk);
    // The refused write must leave the stored value alone: the read on the next line still returns
    // the good value.
    EXPECT_EQ(Write(record, c.name, c.bad), kOsConfBadArgument);
    EXPECT_EQ(Read(record, c.name), std::to_wstring(c.good));
  }
  // The wrong endpoint, an unknown name, a read-only value, a name that is not ASCII.
  EXPECT_EQ(Write(capture_, L"EQ_Slider1", 1), kOsConfUnknownProperty);
  // EQ_Slider1 on the capture endpoint, just above, gets the same status as a name that exists
  // nowhere, because names are looked up per endpoint.
  EXPECT_EQ(Write(playback_, L"NoSuchProperty", 1), kOsConfUnknownProperty);
  // Read-only names get their own status, distinct from unknown ones.
  EXPECT_EQ(Write(capture_, L"GetMaxVol", 1), kOsConfReadOnly);
  // A name with a non-ASCII character is refused as a bad argument, not as an unknown property.
  EXPECT_EQ(Write(capture_, L"Mute\u00e9Control", 1), kOsConfBadArgument);

  library_.UnInit();  // writes the store
  // The records fetched from the first library are reused with the second one, which reads the
  // file that UnInit wrote.
  ConfLibrary restarted;
  restarted.SetBackends({});
  restarted.Init(StorePath());
  restarted.CreateDeviceList();
  Buffer buffer;
  // The return values above are not checked; a failed start shows up here.
  ASSERT_EQ(restarted.PropertyControl(playback_, L"EQ_Slider1", &buffer.pointer, nullptr, 0), kOsConfOk);
  EXPECT_EQ(buffer.Text(), L"-13");
}

TEST_F(ConfLibraryTest, LevelsAreScalarsWithADecibelView) {
  EXPECT_EQ(WriteLevel(L"VolumeScalarControl", 0.37f), kOsConfOk);
  // The stored float prints in its short form, "0.37", without trailing zeros.
  EXPECT_EQ(Read(capture_, L"VolumeScalarControl"), L"0.37");
  // The decibel view is derived from the scalar: 20 × log10(0.37) ≈ -8.64, which comes back
  // rounded to -9.
  EXPECT_EQ(Read(capture_, L"VolumeControl"), L"-9");  // 20 log10(0.37)
  // Scalars outside 0..1 are refused, and so is NaN.
  EXPECT_EQ(WriteLevel(L"AAVolumeScalarControl", 1.5f), kOsConfBadArgument);
  EXPECT_EQ(WriteLevel(L"AAVolumeScalarControl", std::nanf("")), kOsConfBadArgument);
  // A decibel write sets the scalar: 10^(-6/20) ≈ 0.501187, printed to six significant digits.
  EXPECT_EQ(Write(capture_, L"AAVolumeControl", -6), kOsConfOk);
  EXPECT_EQ(Read(capture_, L"AAVolumeScalarControl"), L"0.501187");
  // +3 dB would mean a scalar above 1, so it is refused just like 1.5 above.
  EXPECT_EQ(Write(capture_, L"AAVolumeControl", 3), kOsConfBadArgument);
}

TEST_F(ConfLibraryTest, ADamagedStoreReadsAsEmptyAndIsReplacedOnTheNextWrite) {
  // Three kinds of damage: text that is not JSON, JSON that is not an object, and an object whose
  // value has the wrong type.
  for (const char* text : {"{ not json", "[1,2,3]", R"({"capture": {"MuteControl": "yes"}})"}) {
    SCOPED_TRACE(text);
    std::ofstream(StorePath(), std::ios::trunc) << text;
    // Init runs again on the fixture's library: on the first pass while SetUp's Init is still in
    // effect, on later passes after the previous pass's UnInit.
    ASSERT_EQ(library_.Init(StorePath()), kOsConfOk);
    library_.CreateDeviceList();
    // A value of the wrong type reads as absent, the same as one never stored.
    EXPECT_FALSE(Read(capture_, L"MuteControl"));
    EXPECT_EQ(Write(capture_, L"MuteControl", 1), kOsConfOk);
    library_.UnInit();
    // The file is read directly: after UnInit it must hold an object with the new value in place
    // of the damaged text.
    EXPECT_EQ(plat::JsonInt(plat::JsonMember(plat::JsonMember(plat::ReadJsonFile(StorePath()), "capture"),
                                             "MuteControl")),
              1);
  }
}

TEST_F(ConfLibraryTest, ABurstOfChangesReachesTheFileWithoutTheCallerWaiting) {
  // Ten writes in a row, each of which returns before the file is written.
  for (int band = 1; band <= 10; ++band)
    ASSERT_EQ(Write(playback_, (L"EQ_Slider" + std::to_wstring(band)).c_str(), band), kOsConfOk);
  auto stored = [this] {
    return plat::JsonInt(plat::JsonMember(plat::JsonMember(plat::ReadJsonFile(StorePath()), "playback"),
                                          "EQ_Slider10"), -1);
  };
  // The writer thread writes the file shortly after the last change.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Polls every 10 ms for up to 5 s; the check after the loop reports a writer that never caught
  // up.
  while (stored() != 10 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(stored(), 10);
  // A change just before the library ends is written by UnInit.
  ASSERT_EQ(Write(playback_, L"EQ_Slider10", -2), kOsConfOk);
  // UnInit writes the pending change itself, so the file is read without any waiting.
  library_.UnInit();
  EXPECT_EQ(stored(), -2);
}

TEST_F(ConfLibraryTest, MicrophoneAndMonitorGoToTheSoundDevicesWhereTheyExist) {
  double micVolume = 0.8;
  bool micMute = false;
  bool micRefuses = false;
  std::optional<double> sidetoneVolume;  // this card has a sidetone switch only
  bool sidetoneMute = true;
  SoundBackends fakes;
  // The fake starts at 0.8, so the first read below comes from the device, not from the empty
  // store.
  fakes.readMic = [&](double* v, bool* m) { *v = micVolume; *m = micMute; return true; };
  fakes.writeMicVolume = [&](double v) { if (micRefuses) return false; micVolume = v; return true; };
  fakes.writeMicMute = [&](bool m) { if (micRefuses) return false; micMute = m; return true; };
  fakes.readMonitor = [&](std::optional<double>* v, std::optional<bool>* m) {
    *v = sidetoneVolume;
    *m = sidetoneMute;
    return true;
  };
  // readMonitor reports no volume, so any write that reaches this backend fails the test.
  fakes.writeMonitorVolume = [&](double) { ADD_FAILURE() << "the card has no sidetone volume"; return false; };
  fakes.writeMonitorMute = [&](bool m) { sidetoneMute = m; return true; };
  // Backends are swapped on a library that is already initialised and has its device list.
  library_.SetBackends(fakes);

  EXPECT_EQ(Read(capture_, L"VolumeScalarControl"), L"0.8");
  EXPECT_EQ(WriteLevel(L"VolumeScalarControl", 0.25f), kOsConfOk);
  EXPECT_DOUBLE_EQ(micVolume, 0.25);
  EXPECT_EQ(Write(capture_, L"MuteControl", 1), kOsConfOk);
  EXPECT_TRUE(micMute);
  EXPECT_EQ(Read(capture_, L"MuteControl"), L"1");

  // A refusal by the sound server is the caller's failure and changes nothing.
  micRefuses = true;
  // The failed write leaves the fake's volume at 0.25.
  EXPECT_EQ(WriteLevel(L"VolumeScalarControl", 0.9f), kOsConfDeviceFailed);
  EXPECT_DOUBLE_EQ(micVolume, 0.25);

  // The fake's sidetone switch starts muted, so the read gives "1" even though nothing was stored.
  EXPECT_EQ(Read(capture_, L"AAMuteControl"), L"1");
  EXPECT_EQ(Write(capture_, L"AAMuteControl", 0), kOsConfOk);
  EXPECT_FALSE(sidetoneMute);
  // The monitor level has no control on this card: it is kept in the store.
  EXPECT_EQ(WriteLevel(L"AAVolumeScalarControl", 0.5f), kOsConfOk);
  // A level written with no control behind it comes back from the store.
  EXPECT_EQ(Read(capture_, L"AAVolumeScalarControl"), L"0.5");
}

TEST(UsbIds, SoundServerAndCardTextsParseAndTheCardIsFoundByItsIds) {
  uint16_t vendor = 0;
  uint16_t product = 0;
  // Four hex digits, with or without a 0x prefix, give the ID. Empty text, five digits, a non-hex
  // digit, a bare prefix and null are refused.
  EXPECT_TRUE(ParseUsbIdField("0c76", &vendor));
  EXPECT_EQ(vendor, 0x0C76);
  EXPECT_TRUE(ParseUsbIdField("0x1630", &product));
  EXPECT_EQ(product, 0x1630);
  for (const char* bad : {"", "12345", "0g76", "0x"}) EXPECT_FALSE(ParseUsbIdField(bad, &vendor)) << bad;
  EXPECT_FALSE(ParseUsbIdField(nullptr, &vendor));
  // The card's text is vendor:product with a trailing newline; without the colon it fails.
  EXPECT_TRUE(ParseCardUsbId("0c76:1630\n", &vendor, &product));
  EXPECT_FALSE(ParseCardUsbId("0c761630", &vendor, &product));

  testing_support::TempFolder proc;
  // Builds a fake proc tree with one folder per card, each holding a usbid file. FindUsbCard
  // returns the number from the matching folder name, or -1 when no folder matches.
  for (auto [card, id] : {std::pair{0, "046d:0a44"}, std::pair{2, "0c76:1630"}}) {
    const std::string folder = proc / ("card" + std::to_string(card));
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/usbid") << id << "\n";
  }
  EXPECT_EQ(FindUsbCard(0x0C76, 0x1630, proc.path()), 2);
  EXPECT_EQ(FindUsbCard(0x1234, 0x5678, proc.path()), -1);
}

// The real path: a private PulseAudio daemon with a null source carrying the headset's IDs.
TEST(PulseSource, MicrophoneLevelAndMuteReachTheHeadsetsSourceOnTheSoundServer) {
  // Skips rather than fails where no PulseAudio daemon can run.
  if (!testing_support::PulseDaemon::Installed()) GTEST_SKIP() << "no PulseAudio daemon installed";
  testing_support::PulseDaemon daemon;
  ASSERT_TRUE(daemon.WaitReady()) << daemon.Log();
  // Points the client library at the private daemon for this scope.
  testing_support::ScopedEnv server("PULSE_SERVER", daemon.Server());
  testing_support::TempFolder store;

  PulseSourceState source;
  ASSERT_TRUE(FindPulseSource(kHeadsetUsbVendor, kHeadsetUsbProduct, &source));
  EXPECT_EQ(source.name, "hs_mic");  // not the sink monitor with the same IDs
  EXPECT_FALSE(FindPulseSource(0x1234, 0x5678, nullptr));

  ConfLibrary library;  // the system's backends
  library.Init(store / "osconf.json");
  library.CreateDeviceList();
  OsConfDeviceRecord capture{};
  library.GetDeviceById(kOsConfListCapture, 0, &capture);
  Buffer buffer;
  buffer.SetFloat(0.37f);
  ASSERT_EQ(library.PropertyControl(capture, L"VolumeScalarControl", &buffer.pointer, nullptr, 1), kOsConfOk);
  // 0.37 shows on the server as 37%; on failure the whole reply is printed.
  EXPECT_NE(daemon.Run("get-source-volume hs_mic").find("37%"), std::string::npos)
      << daemon.Run("get-source-volume hs_mic");
  buffer.SetInt(1);
  ASSERT_EQ(library.PropertyControl(capture, L"MuteControl", &buffer.pointer, nullptr, 1), kOsConfOk);
  EXPECT_NE(daemon.Run("get-source-mute hs_mic").find("yes"), std::string::npos);

  // Changed on the server by someone else: the library reads the server, not its store.
  daemon.Run("set-source-mute hs_mic 0");
  daemon.Run("set-source-volume hs_mic 50%");
  // Both values were changed on the server after the writes above, so reading back 0 and 0.5
  // proves they come from the server.
  ASSERT_EQ(library.PropertyControl(capture, L"MuteControl", &buffer.pointer, nullptr, 0), kOsConfOk);
  EXPECT_EQ(buffer.Text(), L"0");
  ASSERT_EQ(library.PropertyControl(capture, L"VolumeScalarControl", &buffer.pointer, nullptr, 0), kOsConfOk);
  EXPECT_EQ(buffer.Text(), L"0.5");
}

TEST(PulseSource, WithoutAServerThereIsNoSourceAndNoneIsStarted) {
  // The server address names a socket that does not exist.
  testing_support::ScopedEnv server("PULSE_SERVER", "unix:/nonexistent/pelka-native");
  EXPECT_FALSE(FindPulseSource(kHeadsetUsbVendor, kHeadsetUsbProduct, nullptr));
}

}  // namespace
}  // namespace osconf
