// The end of a long macro recording: from the stop of a 4000-event recording to the rows shown.
// Measured on the macro editor built from its real layout (headless backend, Qt offscreen
// renderer): the recording stops, the macro file is written (with its fsync), the list is laid
// out, and in the painted case the panel is painted once into an image through the Qt renderer,
// with fonts and pictures cached as a shown window has them.
//
//   build/release/bin/macro_editor_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QImage>
#include <QPainter>
#include <string>

#include "data/macro_store.h"
#include "editors/editor_controls.h"
#include "editors/macro_control.h"
#include "plat/paths.h"
#include "ui/headless/headless_backend.h"
#include "ui/qt/qt_fonts.h"
#include "ui/qt/qt_image_cache.h"
#include "ui/qt/qt_offscreen_renderer.h"
#include "ui/qt/qt_render.h"
#include "ui/ui.h"

namespace {

class PanelWindow : public ui::WindowImplBase {
 public:
  explicit PanelWindow(std::string file) : file_(std::move(file)) {}
  std::string GetWindowClassName() const override { return "PanelWnd"; }
  std::string GetSkinFile() override { return file_; }
  ui::CControlUI* CreateControl(std::string_view className) override {
    if (!ui::EqualsNoCase(className, "MacroSetControlUI")) return nullptr;
    ui::CDialogBuilder builder;
    return builder.Create("XML/CustomControlXML/MacroControl.xml", this);
  }
  ui::CControlUI* Find(const std::string& name) { return m_pm.FindControl(name); }

 private:
  std::string file_;
};

struct Bench {
  ui::headless::HeadlessBackend backend;
  ui::qt::QtOffscreenRenderer renderer{backend};
  std::string folder;
  std::unique_ptr<PanelWindow> window;
  editors::CMacroControlUI* panel = nullptr;

  Bench() {
    folder = (std::filesystem::temp_directory_path() / ("macro_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    backend.SetRenderer(&renderer);
    ui::CPaintManagerUI::SetResourcePath(plat::ProgramSubfolder("skin"));
    ui::CResourceManager::GetInstance()->LoadResource("res.xml");
    ui::CResourceManager::GetInstance()->LoadLanguage("lan_en.xml");
    editors::RegisterEditorControls(*ui::CControlFactory::GetInstance());
    const std::string file = folder + "/window.xml";
    std::ofstream(file) << R"(<?xml version="1.0" encoding="utf-8"?>
      <Window size="968,450"><MacroSetControlUI name="MacroControlItem"/></Window>)";
    window = std::make_unique<PanelWindow>(file);
    window->Create(ui::kNullWindow, "bench", ui::kWsVisible, 0, 0, 0, 968, 450);
    backend.RunPending();
    panel = dynamic_cast<editors::CMacroControlUI*>(window->Find("MacroControlItem"));
    static_cast<devices::IMacroPanel*>(panel)->InitMacroPanel(folder + "/");
    panel->AddMacro();
  }
  ~Bench() {
    window->DestroyWindow();
    std::filesystem::remove_all(folder);
  }

  // 4000 key events, 2 ms apart, through the recorder.
  void Record() {
    panel->DeleteAllRows();
    panel->StartRecording(editors::kTimingRecord);
    for (int i = 0; i < data::kMaxMacroEvents; ++i) {
      const uint32_t scan = 0x10 + static_cast<uint32_t>((i / 2) % 10);  // Q .. P
      panel->KeyEvent(editors::MacroPlacement::kAppend, i % 2 == 0 ? 256 : 257, scan, 0);
      backend.AdvanceClock(2);
    }
  }
};

void StopToRows(benchmark::State& state) {
  const bool paint = state.range(0) != 0;
  if (paint) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Bench bench;
  ui::qt::FontTable fonts;
  fonts.SetResolver([&bench](int id) {
    const ui::FontSpec* spec = bench.backend.FontById(id);
    return spec ? *spec : ui::FontSpec{};
  });
  ui::qt::ImageCache images;
  QImage image(968, 450, QImage::Format_ARGB32_Premultiplied);
  auto paintOnce = [&] {
    QPainter painter(&image);
    ui::qt::QtRender render(painter, 96, fonts, images);
    bench.window->OnNativePaint(render, {0, 0, 968, 450});
  };
  paintOnce();  // pictures and fonts loaded, as on a window already shown
  for (auto _ : state) {
    state.PauseTiming();
    bench.Record();
    state.ResumeTiming();
    // What the stop does (StopMacroCapture: stop, capture off, store), then the rows on screen.
    bench.panel->StopRecording();
    bench.panel->SaveMacro();
    bench.window->PaintManager().UpdateLayout();
    if (paint) paintOnce();
  }
  state.counters["rows"] = bench.panel->RowCount();
}
BENCHMARK(StopToRows)->Arg(0)->Arg(1)->ArgNames({"painted"})->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
