/*
 * Implements IBackend in memory for tests. Native windows, trays, fonts and images are plain
 * records that tests can inspect, and helpers such as SendMouse, TypeInOverlay and Click play user
 * actions into the sinks. Time comes from a virtual clock that only AdvanceClock moves, or
 * optionally from the steady clock. The loop sink is pumped until no wake is pending and the next
 * wake time is still ahead. mutex_ and wakeCv_ protect the clock, the wake flag, the wake time and
 * the loop sink, which Wake and SetWakeTime may change from other threads; every input helper ends
 * with RunPending, so the work it posts has run before it returns.
 */
#include "ui/headless/headless_backend.h"

#include <algorithm>
#include <fstream>

#include "plat/paths.h"
#include "ui/window.h"

namespace ui::headless {

namespace {

constexpr int kPumpGuard = 100000;  // a handler that keeps reposting forever ends a RunPending

class HeadlessImage : public IImage {
 public:
  HeadlessImage(std::string path, int width, int height)
      : path_(std::move(path)), width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  const std::string& Path() const override { return path_; }

 private:
  std::string path_;
  int width_;
  int height_;
};

// Width and height from a PNG file's IHDR chunk; 0 × 0 for anything else.
Size PngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof(header))) return {};
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!std::equal(std::begin(kSignature), std::end(kSignature), header)) return {};
  // Reads four bytes as a big-endian number: 00 00 01 00 gives 256.
  auto be32 = [&](int offset) {
    return (header[offset] << 24) | (header[offset + 1] << 16) | (header[offset + 2] << 8) |
           header[offset + 3];
  };
  int width = be32(16);
  int height = be32(20);
  // Negative values and sizes above 100000 also give 0 × 0.
  if (width < 0 || height < 0 || width > 100000 || height > 100000) return {};
  return {width, height};
}

// Counts UTF-8 characters as the bytes that are not continuation bytes; MeasureText uses this
// count for its width estimate.
size_t Utf8Chars(std::string_view text) {
  size_t chars = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++chars;
  }
  return chars;
}

// Only WindowImplBase windows expose a paint manager; for any other window, the actions receive a
// null manager.
CPaintManagerUI* ManagerOf(CWindowWnd& window) {
  auto* base = dynamic_cast<WindowImplBase*>(&window);
  return base ? &base->PaintManager() : nullptr;
}

}  // namespace

HeadlessBackend::HeadlessBackend() {
  ResetMessageLoop();
  SetBackend(this);
}

HeadlessBackend::~HeadlessBackend() {
  // Clears the global backend only while it still points at this object, so destroying an older
  // instance leaves a newer one installed.
  if (Backend() == this) SetBackend(nullptr);
}

// --- test controls

void HeadlessBackend::PumpOnce() {
  ILoopSink* sink = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // woken_ is cleared before the pump, so a Wake during Pump sets it again and RunPending pumps
    // once more. Pump runs outside the lock, because Wake and SetWakeTime lock the same
    // non-recursive mutex.
    woken_ = false;
    sink = loopSink_;
  }
  if (sink) sink->Pump();
}

void HeadlessBackend::RunPending() {
  for (int guard = 0; guard < kPumpGuard; ++guard) {
    PumpOnce();
    std::lock_guard<std::mutex> lock(mutex_);
    // Stops once nothing woke the loop during the pump and the next wake time is still in the
    // future; while a timer is due, pumping goes on.
    if (!woken_ && wakeAt_ > NowLocked()) return;
  }
}

// Moves the clock to each wake time up to the target in turn and pumps there, so timers fire at
// their own times and in order. Advancing 100 ms from 0 with wake times 30 and then 80 pumps at
// 30, then at 80, and then sets the clock to 100.
void HeadlessBackend::AdvanceClock(uint64_t ms) {
  uint64_t target;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    target = NowLocked() + ms;
  }
  RunPending();
  while (true) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (wakeAt_ > target) break;
      // max keeps the clock from going backwards when a wake time is already in the past.
      now_ = std::max(NowLocked(), wakeAt_);
    }
    RunPending();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ = std::max(NowLocked(), target);
    if (realClock_) {
      // Keep the real clock running from the advanced time.
      realStart_ = std::chrono::steady_clock::now();
      realBase_ = now_;
    }
  }
  RunPending();
}

// In real-clock mode, now_ follows the steady clock from realBase_ but only ever moves forward, so
// time added by AdvanceClock is never undone. Every caller holds mutex_.
uint64_t HeadlessBackend::NowLocked() const {
  if (realClock_) {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - realStart_);
    now_ = std::max(now_, realBase_ + static_cast<uint64_t>(elapsed.count()));
  }
  return now_;
}

uint64_t HeadlessBackend::Now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return NowLocked();
}

void HeadlessBackend::UseRealClock(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Adds the elapsed real time to now_ before the switch, so turning the real clock off keeps the
  // time already reached.
  NowLocked();
  realClock_ = on;
  realStart_ = std::chrono::steady_clock::now();
  realBase_ = now_;
  // Wakes a waiting RunLoop so it chooses the timed or untimed wait for the new mode.
  wakeCv_.notify_all();
}

void HeadlessBackend::SetIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }

void HeadlessBackend::QueueFileDialogAnswer(const std::string& path) { fileAnswers_.push_back(path); }

const HeadlessWindow* HeadlessBackend::Window(NativeWindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

HeadlessWindow* HeadlessBackend::Find(NativeWindowId id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

std::vector<NativeWindowId> HeadlessBackend::Windows() const {
  std::vector<NativeWindowId> ids;
  for (const auto& [id, window] : windows_) ids.push_back(id);
  return ids;
}

const HeadlessTray* HeadlessBackend::Tray(TrayId id) const {
  auto it = trays_.find(id);
  return it == trays_.end() ? nullptr : &it->second;
}

void HeadlessBackend::ClickTray(TrayId id, TrayEvent event) {
  auto it = trays_.find(id);
  if (it != trays_.end() && it->second.sink) it->second.sink->OnTrayEvent(event);
  // Pumps even when the tray id is unknown, as every input helper does.
  RunPending();
}

bool HeadlessBackend::TypeInOverlay(NativeWindowId id, const std::string& text) {
  HeadlessWindow* window = Find(id);
  // Mirrors the text into the overlay record and reports it to the edit's sink as a native overlay
  // would. Returns false when the window has no open overlay.
  if (!window || !window->editing || !window->editSink) return false;
  window->edit.text = text;
  window->editSink->OnEditTextChanged(text);
  RunPending();
  return true;
}

bool HeadlessBackend::LeaveOverlay(NativeWindowId id) {
  HeadlessWindow* window = Find(id);
  if (!window || !window->editing || !window->editSink) return false;
  window->editSink->OnEditFocusLost();
  RunPending();
  return true;
}

void HeadlessBackend::SendMouse(NativeWindowId id, const MouseInput& input) {
  HeadlessWindow* window = Find(id);
  // Input to a disabled window is dropped, but RequestClose is not gated on enabled.
  if (window && window->sink && window->enabled) window->sink->OnNativeMouse(input);
  RunPending();
}

void HeadlessBackend::SendKey(NativeWindowId id, const KeyInput& input) {
  HeadlessWindow* window = Find(id);
  if (window && window->sink && window->enabled) window->sink->OnNativeKey(input);
  RunPending();
}

void HeadlessBackend::RequestClose(NativeWindowId id) {
  HeadlessWindow* window = Find(id);
  if (window && window->sink) window->sink->OnNativeCloseRequest();
  RunPending();
}

// --- user actions by name

actions::Result HeadlessBackend::Click(CWindowWnd& window, std::string_view name, int index) {
  // Pumps after the action, so notifications it posts have been handled before the result is
  // returned.
  actions::Result result = actions::Click(actions::Find(ManagerOf(window), name, index));
  RunPending();
  return result;
}

actions::Result HeadlessBackend::SelectItem(CWindowWnd& window, std::string_view name, int item,
                                            int index) {
  actions::Result result = actions::SelectItem(actions::Find(ManagerOf(window), name, index), item);
  RunPending();
  return result;
}

actions::Result HeadlessBackend::Check(CWindowWnd& window, std::string_view name, bool selected,
                                       int index) {
  actions::Result result = actions::Check(actions::Find(ManagerOf(window), name, index), selected);
  RunPending();
  return result;
}

actions::Result HeadlessBackend::SetText(CWindowWnd& window, std::string_view name,
                                         std::string_view text, int index) {
  actions::Result result =
      actions::SetTextAndLeave(actions::Find(ManagerOf(window), name, index), text);
  RunPending();
  return result;
}

actions::Result HeadlessBackend::SetSliderValue(CWindowWnd& window, std::string_view name,
                                                int value, int index) {
  actions::Result result =
      actions::SetSliderValue(actions::Find(ManagerOf(window), name, index), value);
  RunPending();
  return result;
}

actions::Result HeadlessBackend::Key(CWindowWnd& window, int keyCode, uint32_t modifiers) {
  actions::Result result = actions::Key(ManagerOf(window), keyCode, modifiers);
  RunPending();
  return result;
}

// --- IBackend: windows

NativeWindowId HeadlessBackend::CreateNativeWindow(const NativeWindowParams& params,
                                                   INativeWindowSink* sink) {
  // Ids come from a counter, so a destroyed window's id is not given out again. The window's
  // initial bounds, title and topmost state are copied from params.
  NativeWindowId id = nextWindow_++;
  HeadlessWindow window;
  window.params = params;
  window.sink = sink;
  window.bounds = params.bounds;
  window.title = params.title;
  window.topmost = params.topmost;
  windows_[id] = window;
  return id;
}

void HeadlessBackend::DestroyNativeWindow(NativeWindowId id) {
  windows_.erase(id);
  // Capture is dropped together with the window, so capture_ never names a destroyed id.
  if (capture_ == id) capture_ = 0;
}

void HeadlessBackend::ShowNativeWindow(NativeWindowId id, ShowCommand command) {
  HeadlessWindow* window = Find(id);
  if (!window) return;
  switch (command) {
    case ShowCommand::kHide:
      window->visible = false;
      break;
    case ShowCommand::kShow:
    case ShowCommand::kShowNoActivate:
    case ShowCommand::kRestore:
    // Maximize is treated as a plain show; no maximized state is kept.
    case ShowCommand::kMaximize:
      window->visible = true;
      window->minimized = false;
      break;
    case ShowCommand::kMinimize:
      window->visible = true;
      window->minimized = true;
      break;
  }
}

bool HeadlessBackend::IsNativeWindowVisible(NativeWindowId id) const {
  const HeadlessWindow* window = Window(id);
  return window && window->visible;
}

bool HeadlessBackend::IsNativeWindowMinimized(NativeWindowId id) const {
  const HeadlessWindow* window = Window(id);
  return window && window->minimized;
}

void HeadlessBackend::SetNativeBounds(NativeWindowId id, const Rect& screenRect) {
  if (HeadlessWindow* window = Find(id)) window->bounds = screenRect;
}

Rect HeadlessBackend::GetNativeBounds(NativeWindowId id) const {
  const HeadlessWindow* window = Window(id);
  return window ? window->bounds : Rect{};
}

void HeadlessBackend::SetNativeTitle(NativeWindowId id, const std::string& title) {
  if (HeadlessWindow* window = Find(id)) window->title = title;
}

void HeadlessBackend::SetNativeIcon(NativeWindowId id, const std::string& imagePath) {
  if (HeadlessWindow* window = Find(id)) window->iconPath = imagePath;
}

void HeadlessBackend::BringToFront(NativeWindowId id) {
  // Only makes the window visible; stacking order is not modelled.
  if (HeadlessWindow* window = Find(id)) window->visible = true;
}

void HeadlessBackend::SetTopmost(NativeWindowId id, bool topmost) {
  if (HeadlessWindow* window = Find(id)) window->topmost = topmost;
}

void HeadlessBackend::SetNativeEnabled(NativeWindowId id, bool enabled) {
  if (HeadlessWindow* window = Find(id)) window->enabled = enabled;
}

void HeadlessBackend::Invalidate(NativeWindowId id, const Rect&) {
  // Counts the calls so tests can check that a repaint was requested; the rect is ignored.
  if (HeadlessWindow* window = Find(id)) ++window->invalidations;
}

void HeadlessBackend::SetCapture(NativeWindowId id) { capture_ = id; }

void HeadlessBackend::ReleaseCapture(NativeWindowId id) {
  if (capture_ == id) capture_ = 0;
}

void HeadlessBackend::SetCursor(NativeWindowId id, CursorShape shape) {
  if (HeadlessWindow* window = Find(id)) window->cursor = shape;
}

// --- IBackend: loop

void HeadlessBackend::SetLoopSink(ILoopSink* sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  loopSink_ = sink;
}

// Each nested RunLoop pushes its own quit flag, and QuitLoop sets only the innermost one, so a
// modal loop can end without ending the loop below it.
void HeadlessBackend::RunLoop() {
  ++loopDepth_;
  quitRequested_.push_back(false);
  size_t level = quitRequested_.size() - 1;
  while (!quitRequested_[level]) {
    RunPending();
    if (quitRequested_[level]) break;
    // With an idle hook the loop never blocks: it calls the hook after every RunPending and keeps
    // going until its quit flag is set.
    if (idleHook_) {
      idleHook_();
      continue;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // A wake time of UINT64_MAX means nothing is scheduled. With the real clock the wait is timed
    // to the next wake; with the virtual clock, time cannot pass while waiting, so the wait lasts
    // until Wake or SetWakeTime.
    if (realClock_ && wakeAt_ != UINT64_MAX) {
      // NowLocked in the comparison has just refreshed now_, so wakeAt_ - now_ is only computed
      // when it is positive.
      uint64_t wait = wakeAt_ > NowLocked() ? wakeAt_ - now_ : 0;
      wakeCv_.wait_for(lock, std::chrono::milliseconds(wait),
                       [&] { return woken_ || wakeAt_ <= NowLocked(); });
    } else {
      wakeCv_.wait(lock, [&] { return woken_ || wakeAt_ <= NowLocked(); });
    }
  }
  quitRequested_.pop_back();
  --loopDepth_;
}

void HeadlessBackend::QuitLoop() {
  // When no loop is running, only the wake flag is set.
  if (!quitRequested_.empty()) quitRequested_.back() = true;
  Wake();
}

void HeadlessBackend::Wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  woken_ = true;
  wakeCv_.notify_all();
}

uint64_t HeadlessBackend::NowMs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return NowLocked();
}

void HeadlessBackend::SetWakeTime(uint64_t atMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  wakeAt_ = atMs;
  // A waiting RunLoop recomputes its deadline.
  wakeCv_.notify_all();
}

// --- IBackend: text editing, tray, dialogs

void HeadlessBackend::BeginTextEdit(NativeWindowId id, const TextEditParams& params,
                                    ITextEditSink* sink) {
  HeadlessWindow* window = Find(id);
  if (!window) return;
  // Keeps the parameters and the sink, so TypeInOverlay and LeaveOverlay can drive the edit and
  // tests can read what the overlay was given.
  window->editing = true;
  window->edit = params;
  window->editSink = sink;
}

void HeadlessBackend::EndTextEdit(NativeWindowId id) {
  HeadlessWindow* window = Find(id);
  if (!window) return;
  window->editing = false;
  window->editSink = nullptr;
}

TrayId HeadlessBackend::CreateTrayIcon(const std::string& imagePath, const std::string& tip,
                                       ITraySink* sink) {
  TrayId id = nextTray_++;
  trays_[id] = HeadlessTray{imagePath, tip, sink};
  return id;
}

void HeadlessBackend::SetTrayTip(TrayId id, const std::string& tip) {
  auto it = trays_.find(id);
  if (it != trays_.end()) it->second.tip = tip;
}

void HeadlessBackend::RemoveTrayIcon(TrayId id) { trays_.erase(id); }

bool HeadlessBackend::PickFile(NativeWindowId, const FileDialogParams& params, std::string* path) {
  // Every request is recorded. Queued answers are used first in, first out; an empty answer acts
  // as a cancel, and with none queued the dialog returns false.
  fileDialogs_.push_back(params);
  if (fileAnswers_.empty()) return false;
  std::string answer = fileAnswers_.front();
  fileAnswers_.erase(fileAnswers_.begin());
  if (answer.empty()) return false;
  if (path) *path = answer;
  return true;
}

// --- IBackend: fonts and images

bool HeadlessBackend::AddFontFile(const std::string& path) {
  // Only files that exist are recorded.
  if (!plat::FileExists(path)) return false;
  fontFiles_.push_back(path);
  return true;
}

int HeadlessBackend::CreateFont(const FontSpec& spec) {
  // Equal specs share an id. Ids are the 1-based index into fonts_, so the first spec gets 1, the
  // same spec again gets 1, and a different spec gets 2. FontById reverses this and returns null
  // for 0 or for ids past the end.
  auto it = std::find(fonts_.begin(), fonts_.end(), spec);
  if (it != fonts_.end()) return static_cast<int>(it - fonts_.begin()) + 1;
  fonts_.push_back(spec);
  return static_cast<int>(fonts_.size());
}

const FontSpec* HeadlessBackend::FontById(int id) const {
  return id >= 1 && id <= static_cast<int>(fonts_.size()) ? &fonts_[id - 1] : nullptr;
}

Size HeadlessBackend::MeasureText(int fontId, std::string_view text, uint32_t flags, int maxWidth) {
  Size measured;
  // A renderer, if one is set, measures the text. Otherwise each character is half the font size
  // wide and one font size high, using 12 for an unknown font. With word break, the text wraps at
  // maxWidth: 30 characters at 12 px are 180 wide, which at maxWidth 100 gives (180 + 99) / 100 =
  // 2 lines, so the size is 100 × 24.
  if (renderer_ && renderer_->MeasureText(fontId, text, flags, maxWidth, &measured)) return measured;
  const FontSpec* spec = FontById(fontId);
  int size = spec ? spec->sizePx : 12;
  int width = static_cast<int>(Utf8Chars(text)) * size / 2;
  if ((flags & kTextWordBreak) && maxWidth > 0 && width > maxWidth) {
    int lines = (width + maxWidth - 1) / maxWidth;
    return {maxWidth, lines * size};
  }
  return {width, size};
}

ImagePtr HeadlessBackend::LoadImage(const std::string& path) {
  // Images are cached by path. A missing file returns null and is not cached, and a file that is
  // not a PNG loads as a 0 × 0 image.
  auto it = images_.find(path);
  if (it != images_.end()) return it->second;
  if (!plat::FileExists(path)) return nullptr;
  Size size = PngSize(path);
  auto image = std::make_shared<HeadlessImage>(path, size.cx, size.cy);
  images_[path] = image;
  return image;
}

void HeadlessBackend::FlushImageCache() { images_.clear(); }

Rect HeadlessBackend::WorkArea(NativeWindowId) const { return workArea_; }

Size HeadlessBackend::ScreenSize() const { return {workArea_.right, workArea_.bottom + 40}; }

bool HeadlessBackend::RenderToPng(NativeWindowId id, const std::string& path) {
  HeadlessWindow* window = Find(id);
  // Needs both the window's sink and a renderer; the window is drawn at the size of its bounds and
  // at the backend's screen DPI.
  if (!window || !window->sink || !renderer_) return false;
  return renderer_->RenderToPng(*window->sink, {window->bounds.Width(), window->bounds.Height()},
                                screenDpi_, path);
}

}  // namespace ui::headless
