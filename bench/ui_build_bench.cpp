// Building a device page of about 400 controls from layout text, and one layout pass over it.
#include <benchmark/benchmark.h>

#include <string>

#include "ui/headless/headless_backend.h"
#include "ui/ui.h"

namespace {

// A page like a keyboard page: a header, option tabs, and 16 rows of 22 key buttons with images.
std::string MakePage() {
  // The Default element gives every Button a text colour and font 0, so key buttons carry only
  // their own attributes. Quotes inside its value are written as &quot; because the value sits
  // inside an attribute.
  std::string xml =
      "<Window size=\"1000,640\"><Font id=\"0\" name=\"Sans\" size=\"14\" default=\"true\"/>"
      "<Default name=\"Button\" value=\"textcolor=&quot;#FFE0E0E0&quot; font=&quot;0&quot;\"/>"
      "<VerticalLayout name=\"root\" bkcolor=\"#FF101010\" inset=\"10,10,10,10\">"
      "<HorizontalLayout height=\"40\" childpadding=\"4\">";
  for (int i = 0; i < 8; ++i) {
    // Eight options share the group "tabs". Each tab's normal and selected images are the left and
    // right 90-pixel halves of one image, picked with source rectangles.
    xml += "<Option name=\"tab_" + std::to_string(i) + "\" group=\"tabs\" width=\"90\" text=\"tab_text_" +
           std::to_string(i) + "\" resourcetext=\"true\" normalimage=\"file='common/tab.png' "
           "source='0,0,90,40'\" selectedimage=\"file='common/tab.png' source='90,0,180,40'\"/>";
  }
  xml += "</HorizontalLayout><VerticalLayout name=\"keys\" childpadding=\"2\">";
  int key = 0;
  for (int row = 0; row < 16; ++row) {
    xml += "<HorizontalLayout height=\"28\" childpadding=\"2\">";
    // key keeps counting across rows, so names run from key_0 to key_351 (16 x 22 = 352) with no
    // repeats. BM_FindByName relies on that range.
    for (int col = 0; col < 22; ++col, ++key) {
      xml += "<Button name=\"key_" + std::to_string(key) + "\" width=\"38\" text=\"K" +
             std::to_string(key) + "\" normalimage=\"file='kb/key.png' corner='4,4,4,4'\" "
             "hotimage=\"file='kb/key_hot.png' corner='4,4,4,4'\" padding=\"0,0,0,0\"/>";
    }
    xml += "</HorizontalLayout>";
  }
  xml += "</VerticalLayout><Combo name=\"combo\" height=\"24\">";
  for (int i = 0; i < 8; ++i) xml += "<ListLabelElement text=\"item\"/>";
  xml += "</Combo><Slider name=\"slider\" height=\"20\"/><Edit name=\"edit\" height=\"24\"/>"
         "</VerticalLayout></Window>";
  return xml;
}

// The lambda counts each control FindControl hands it with kFindAll and returns nullptr, so it
// never reports a match.
int CountControls(ui::CControlUI* root) {
  int count = 0;
  root->FindControl([&](ui::CControlUI*) -> ui::CControlUI* { ++count; return nullptr; },
                    ui::kFindAll);
  return count;
}

void BM_BuildPage(benchmark::State& state) {
  ui::headless::HeadlessBackend backend;
  std::string xml = MakePage();
  int controls = 0;
  // A fresh manager and builder in every iteration make each timed build start from nothing. Their
  // destruction at the end of the body happens after ResumeTiming, so it is timed too.
  for (auto _ : state) {
    ui::CPaintManagerUI pm;
    ui::CDialogBuilder builder;
    ui::CControlUI* root = builder.CreateFromString(xml, nullptr, &pm);
    pm.AttachDialog(root);  // names indexed, controls initialised
    benchmark::DoNotOptimize(root);
    // Counting is kept out of the timing. Only the last iteration's count survives for the
    // counter.
    state.PauseTiming();
    controls = CountControls(root);
    state.ResumeTiming();
  }
  // Reported as a user counter, so each result shows how many controls one build made.
  state.counters["controls"] = controls;
}
BENCHMARK(BM_BuildPage)->Unit(benchmark::kMillisecond);

void BM_LayoutPass(benchmark::State& state) {
  ui::headless::HeadlessBackend backend;
  std::string xml = MakePage();
  ui::CPaintManagerUI pm;
  ui::CDialogBuilder builder;
  // Built once before the loop, so only layout passes are timed.
  pm.AttachDialog(builder.CreateFromString(xml, nullptr, &pm));
  pm.SetClientSize({1000, 640});
  int dpi = 96;
  for (auto _ : state) {
    // Alternate the DPI so every pass really recomputes every rectangle.
    dpi = dpi == 96 ? 144 : 96;
    // The first pass uses 144, then 96, 144 and so on. The client size stays 1000 x 640
    // throughout.
    pm.GetDPIObj()->SetDPI(dpi);
    pm.UpdateLayout();
  }
  // Called after the timed loop, so its work is not measured.
  backend.RunPending();
}
BENCHMARK(BM_LayoutPass)->Unit(benchmark::kMicrosecond);

void BM_FindByName(benchmark::State& state) {
  ui::headless::HeadlessBackend backend;
  ui::CPaintManagerUI pm;
  ui::CDialogBuilder builder;
  pm.AttachDialog(builder.CreateFromString(MakePage(), nullptr, &pm));
  int i = 0;
  for (auto _ : state) {
    // i % 352 cycles through names that all exist. For example, the 353rd lookup (i = 352) asks
    // for key_0 again. Building the name string is inside the timed region.
    benchmark::DoNotOptimize(pm.FindControl("key_" + std::to_string(i++ % 352)));
  }
  backend.RunPending();
}
BENCHMARK(BM_FindByName);

}  // namespace

BENCHMARK_MAIN();
