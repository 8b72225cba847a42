// The main window's audio lighting on the headless backend with a real ipc endpoint: a client
// that names itself as the recorder sends spectra and levels that reach the first keyboard's
// visualiser inputs, takes the style (green 0 sent as 1) and the slider commands, and is told
// 2, 4, 5 at shut-down; the style file is written beside the default.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/control_table.h"
#include "app/main_wnd.h"
#include "app/main_wnd_audio.h"
#include "devices/device_object.h"
#include "plat/ipc/client.h"
#include "plat/json_file.h"
#include "recorder/wav_file.h"
#include "data/profile_records.h"
#include <cmath>
#include <numbers>
#include "support/pump_until.h"
#include "support/temp_folder.h"
#include "ui/headless/headless_backend.h"
#include "ui/slider.h"
#include "ui/ui.h"

namespace {

namespace ipcr = plat::ipc::recorder;
using testing_support::ScopedEnv;
using testing_support::TempFolder;

void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

class AudioLightingPartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string root = skin.path();
    const std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>)";
    Write(root + "main.xml", xml + R"(<Window size="800,572"><VerticalLayout name="root">
      <Slider name="R_light_slider" min="0" max="255" height="20"/><Label name="R_light_label" height="20"/>
      <HorizontalLayout name="device_select_layout" height="40"/>
      <TabLayout name="device_power_switch" height="20"><Control/></TabLayout>
      <TabLayout name="device_switch"><Control/></TabLayout>
      <VerticalLayout name="No_device_Link" visible="false"/>
    </VerticalLayout></Window>)");
    Write(root + "menu.xml", xml + R"(<Window><Menu name="tray_menu" width="160">
      <MenuElement name="exit" text="exit" height="24"/></Menu></Window>)");
    Write(root + "XML/CustomControlXML/MpDevicePower.xml", xml + R"(<MpDevicePower/>)");
    Write(root + "XML/CustomControlXML/DeviceOption.xml",
          xml + R"(<DeviceOption><Option name="device_select"/><Option name="synchro_device_select"/><Label name="device_select_name"/></DeviceOption>)");
    Write(root + "XML/DeviceXml/keyboarddevice.xml", xml + R"(<TarvolenKeyboardDevice/>)");
    Write(root + "XML/DeviceXml/mousedevice.xml", xml + R"(<TarvolenMouseDevice/>)");
    Write(folder / "default.json",
          R"({"Device": {"AudioLightInfo": {"nAudioStyle": 1, "nStyleR1": 4, "nStyleG1": 0, "nStyleB1": 9}}})");
    ui::CPaintManagerUI::SetResourcePath(root);
    app::RegisterControlClasses();
    messages.application = ui::RegisterWindowMessage("test app message");
    app::RegisterMessagesAToE(&messages);

    app::MainWndOptions options;
    options.skinFile = "main.xml";
    options.scannerIo = [](device::HidInterface&) {
      app::ScannerIo io;
      io.enumerate = [](std::vector<std::string>*) { return true; };
      io.present = [](const std::string&) { return true; };
      return io;
    };
    wnd = std::make_unique<app::CMainWnd>(messages, app::Catalogue(), options);
    app::AudioLightingPart::Options audio;
    audio.endpointPath = endpoint;
    audio.file = std::make_unique<shell::AudioFile>(folder / "AudioFile.json", folder / "default.json");
    part = std::make_shared<app::AudioLightingPart>(std::move(audio));
    wnd->SetPart(app::MainPart::kAudioLighting, part);
    ASSERT_NE(wnd->Create(ui::kNullWindow, "t", ui::kWsVisible, 0, 0, 0, 800, 572), ui::kNullWindow);
    backend.RunPending();
    ASSERT_TRUE(recorder.Connect(endpoint, {ipcr::ClassName(), ipcr::Title()}));
    ASSERT_TRUE(PumpUntil([&] { return part->Link()->FindRecorder() != plat::ipc::kNoPeer; }));
  }
  void TearDown() override {
    if (wnd && ui::IsWindow(wnd->GetHWND())) wnd->DestroyWindow();
    wnd.reset();
  }

  bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    return testing_support::PumpUntil(backend, condition, timeoutMs);
  }
  // The next block the recorder side receives, within the time-out.
  bool NextBlock(plat::ipc::Block* block) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      backend.RunPending();
      pollfd p{recorder.fd(), POLLIN, 0};
      poll(&p, 1, 5);
      if (recorder.Receive(block) == plat::ipc::Client::ReceiveResult::kBlock) return true;
    }
    return false;
  }
  bool NextCommand(int64_t* command, int64_t* value) {
    plat::ipc::Block block;
    plat::ipc::Message message;
    if (!NextBlock(&block) || block.kind != plat::ipc::BlockKind::kMessage ||
        !plat::ipc::DecodeMessage(block.payload, &message) || message.name != ipcr::kCommandMessage) {
      return false;
    }
    *command = message.wParam;
    *value = message.lParam;
    return true;
  }
  devices::CTarvolenUSBDevice* Keyboard() { return wnd->DeviceList(1).front(); }

  ui::headless::HeadlessBackend backend;
  TempFolder skin;
  TempFolder folder;
  ScopedEnv runtime{"XDG_RUNTIME_DIR", folder.path()};  // the recorder's lock file
  std::string endpoint = folder / "program.ipc";
  app::AppMessages messages;
  std::unique_ptr<app::CMainWnd> wnd;
  std::shared_ptr<app::AudioLightingPart> part;
  plat::ipc::Client recorder;
};

TEST_F(AudioLightingPartTest, SpectraAndLevelsReachTheFirstKeyboard) {
  ASSERT_FALSE(wnd->DeviceList(1).empty());
  std::vector<int32_t> spectrum(500, 0);
  for (int i = 0; i < 5; ++i) spectrum[i] = 1000;  // band 0 changes by 1000 five times: 1000
  const std::vector<uint8_t> first = plat::ipc::PackInt32(spectrum.data(), spectrum.size());
  const std::vector<uint8_t> same = first;
  ASSERT_TRUE(recorder.SendData(ipcr::kDataSpectrum, first.data(), first.size(), 1000));
  ASSERT_TRUE(recorder.SendData(ipcr::kDataSpectrum, same.data(), same.size(), 1000));
  const int32_t levels[6] = {30, 40, 50, 60, 70, 80};
  ASSERT_TRUE(recorder.SendData(ipcr::kDataLevels, levels, sizeof levels, 1000));
  // Two spectra give the keyboard nothing yet (the levels sent after them have arrived).
  ASSERT_TRUE(PumpUntil([&] { return part->LevelsReceived() == 1; }));
  EXPECT_EQ(part->SpectraFed(), 0u);
  ASSERT_TRUE(recorder.SendData(ipcr::kDataSpectrum, same.data(), same.size(), 1000));
  ASSERT_TRUE(PumpUntil([&] { return part->SpectraFed() == 1; }));
  // No preview loop runs (the keyboard is not attached): take the inputs here.
  lighting::Preview& preview = Keyboard()->EnginePreview();
  preview.Advance(0, Keyboard()->GetEffectParams().Engine());
  EXPECT_EQ(preview.Keyboard().bands[0], 1000 / 5 / 5);  // 1000, then 200, then 40
  EXPECT_EQ(preview.Keyboard().bands[1], 0);
  EXPECT_EQ(preview.Keyboard().levels[0], 30);
  EXPECT_EQ(preview.Keyboard().levels[5], 80);
  // An oversized or wrong-sized spectrum block is dropped before it reaches the window.
  std::vector<int32_t> shortBlock(10, 5);
  ASSERT_TRUE(recorder.SendData(ipcr::kDataSpectrum, shortBlock.data(), shortBlock.size() * 4, 1000));
  // Levels sent after it arrive in order: once they are in, the short block has been handled.
  ASSERT_TRUE(recorder.SendData(ipcr::kDataLevels, levels, sizeof levels, 1000));
  ASSERT_TRUE(PumpUntil([&] { return part->LevelsReceived() == 2; }));
  EXPECT_EQ(part->SpectraFed(), 1u);
}

TEST_F(AudioLightingPartTest, StylesCommandsAndShutdown) {
  // The default file was copied at start-up and its style is the main window's.
  EXPECT_EQ(part->Style().index, 1);
  EXPECT_TRUE(std::filesystem::exists(folder / "AudioFile.json"));
  // OK in the style window: the chosen style goes out as data 10 (green 0 as 1) and is saved.
  shell::AudioStyle style = part->Style();
  style.names[1] = "Mine";
  part->TakeStyle(style);
  plat::ipc::Block block;
  ASSERT_TRUE(NextBlock(&block));
  ASSERT_EQ(block.type, ipcr::kDataStyle);
  ASSERT_EQ(block.payload.size(), ipcr::kStyleBlockSize);
  int32_t rgb[3];
  std::memcpy(rgb, block.payload.data(), sizeof rgb);
  EXPECT_EQ(rgb[0], 4);
  EXPECT_EQ(rgb[1], 1);
  EXPECT_EQ(rgb[2], 9);
  EXPECT_EQ(plat::ReadJsonFile(folder / "AudioFile.json")["Device"]["AudioLightInfo"]["nStyleName2"].asString(),
            "Mine");
  // The main page's red slider: its label, and command 6 with the value.
  ui::CControlUI* slider = wnd->PaintManager().FindControl("R_light_slider");
  ASSERT_NE(slider, nullptr);
  wnd->PaintManager().SendNotify(slider, ui::NotifyType::kValueChanged, 77, 0);
  int64_t command = 0, value = 0;
  ASSERT_TRUE(NextCommand(&command, &value));
  EXPECT_EQ(command, ipcr::kCommandRed);
  EXPECT_EQ(value, 77);
  // Shut-down: 2, 4, 5, each with 0.
  part->OnShutdown(*wnd);
  for (int64_t expected : {2, 4, 5}) {
    ASSERT_TRUE(NextCommand(&command, &value)) << expected;
    EXPECT_EQ(command, expected);
    EXPECT_EQ(value, 0);
  }
}

// The real recorder playing tone bursts (100 ms of 1 kHz, 100 ms of silence) into the endpoint:
// the window starts it once the keyboard shows the visualiser with host lighting, the bursts
// light the bars of band 4 (column 4), and it is stopped when the keyboard leaves the mode.
TEST_F(AudioLightingPartTest, RecorderRunsWhileTheKeyboardShowsTheVisualiser) {
  recorder.Close();
  const std::string wav = folder / "bursts.wav";
  recorder::WavAudio bursts{44100, std::vector<float>(44100 * 10 * 2)};
  for (size_t i = 0; i < bursts.Frames(); ++i) {
    const bool on = (i / 4410) % 2 == 0;
    const float v = on ? static_cast<float>(0.8 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 44100)) : 0.0f;
    bursts.stereo[2 * i] = bursts.stereo[2 * i + 1] = v;
  }
  ASSERT_TRUE(recorder::WriteWavFile(wav, bursts));
  TearDown();
  app::AudioLightingPart::Options audio;
  audio.endpointPath = endpoint;
  audio.recorderArguments = {"--wav", wav, "--endpoint", endpoint};
  audio.file = std::make_unique<shell::AudioFile>(folder / "AudioFile.json", folder / "default.json");
  part = std::make_shared<app::AudioLightingPart>(std::move(audio));
  app::MainWndOptions options;
  options.skinFile = "main.xml";
  options.scannerIo = [](device::HidInterface&) {
    app::ScannerIo io;
    io.enumerate = [](std::vector<std::string>*) { return true; };
    io.present = [](const std::string&) { return true; };
    return io;
  };
  wnd = std::make_unique<app::CMainWnd>(messages, app::Catalogue(), options);
  wnd->SetPart(app::MainPart::kAudioLighting, part);
  ASSERT_NE(wnd->Create(ui::kNullWindow, "t", ui::kWsVisible, 0, 0, 0, 800, 572), ui::kNullWindow);
  backend.RunPending();

  devices::CTarvolenUSBDevice* keyboard = Keyboard();
  part->UpdateRecorder(*wnd);
  EXPECT_FALSE(part->RecorderRunning());  // not attached, not in the visualiser
  keyboard->SetLedCount(170);
  keyboard->CommandChannel().SetOpen(true);
  keyboard->SetEffectParams(29 | 4u << 8, 0, 0, 0);
  data::AudioLightRecord style;
  style.FgColorR = style.FgColorG = style.FgColorB = 255;
  const data::AudioLightWords words = data::PackAudioLight(style);
  keyboard->SetAudioLightInfo(words.w1, words.w2, words.flags);
  keyboard->StartPreview();
  part->UpdateRecorder(*wnd);
  ASSERT_TRUE(part->RecorderRunning());
  // Key 107 is the bottom of column 4: white while the bursts' changes light the bar.
  EXPECT_TRUE(PumpUntil([&] { return keyboard->GetLedEntry(107).red == 255; }, 8000));
  EXPECT_GT(part->SpectraFed(), 0u);
  EXPECT_EQ(keyboard->GetLedEntry(120).red, 0);  // column 0 stays background
  keyboard->SetEffectParams(1 | 4u << 8, 0, 0, 0);
  part->UpdateRecorder(*wnd);
  EXPECT_FALSE(part->RecorderRunning());
  keyboard->StopPreview();
  keyboard->CommandChannel().SetOpen(false);
}

}  // namespace
