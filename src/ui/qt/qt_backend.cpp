/*
 * Implements the toolkit's backend interface on Qt. Native windows are QtWindow objects kept in a
 * map under increasing ids, and window calls look the window up by id and do nothing once it is
 * gone. Several window calls hold a CallGuard while they run, and Deliver posts any sink callback
 * requested during such a call to the loop instead of running it nested. The toolkit loop is
 * driven by Wake, SetWakeTime and a single-shot timer that call the loop sink's Pump, while
 * RunLoop and QuitLoop use nested QEventLoops. Tray icons, file dialogs, fonts, images, screen
 * metrics and PNG rendering are handled here too.
 */
#include "ui/qt/qt_backend.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "ui/qt/qt_input_map.h"
#include "ui/qt/qt_render.h"
#include "ui/qt/qt_window.h"

namespace ui::qt {

// Marks a backend call in progress (see Deliver).
class CallGuard {
 public:
  // Each guard raises callDepth_ for its scope. Guards nest, and Deliver treats any depth above
  // zero as a call in progress.
  explicit CallGuard(QtBackend& backend) : backend_(backend) { ++backend_.callDepth_; }
  ~CallGuard() { --backend_.callDepth_; }

 private:
  QtBackend& backend_;
};

class QtTray {
 public:
  // The sink may be null, in which case activations are ignored.
  QtTray(const std::string& imagePath, const std::string& tip, ITraySink* sink) : sink_(sink) {
    // Without a tray (no status notifier host) the icon simply does not appear.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    icon_ = std::make_unique<QSystemTrayIcon>(QIcon(QString::fromStdString(imagePath)));
    icon_->setToolTip(QString::fromStdString(tip));
    // The icon is the connection's context, so the connection ends when the icon is deleted.
    // Activation reasons other than these three are dropped.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                       if (!sink_) return;
                       if (reason == QSystemTrayIcon::Trigger) sink_->OnTrayEvent(TrayEvent::kLeftUp);
                       else if (reason == QSystemTrayIcon::Context) sink_->OnTrayEvent(TrayEvent::kRightUp);
                       else if (reason == QSystemTrayIcon::DoubleClick) sink_->OnTrayEvent(TrayEvent::kDoubleClick);
                     });
    icon_->show();
  }
  void SetTip(const std::string& tip) {
    if (icon_) icon_->setToolTip(QString::fromStdString(tip));
  }

 private:
  ITraySink* sink_;
  std::unique_ptr<QSystemTrayIcon> icon_;
};

namespace {

// Picks the nearest common DPI. On a tie the smaller step wins, because only a strictly closer
// step replaces it: 132 gives 120, and anything above 288 gives 288.
int SnapDpi(double dpi) {
  const int steps[] = {96, 120, 144, 168, 192, 240, 288};
  int best = 96;
  for (int step : steps) {
    if (std::abs(step - dpi) < std::abs(best - dpi)) best = step;
  }
  return best;
}

QString FilterText(const FileFilter& filter) {
  // "Profile Files(*.json)" already names its pattern; Qt reads the part in brackets.
  QString label = QString::fromStdString(filter.label);
  if (label.contains('(')) return label;
  // Otherwise the pattern is appended: label Images with *.png gives Images (*.png).
  return label + " (" + QString::fromStdString(filter.pattern) + ")";
}

}  // namespace

QtBackend::QtBackend() {
  EnsureApplication();
  loop_ = std::make_unique<QtLoop>();
  // The wake timer is single-shot and precise; SetWakeTime re-arms it, and its timeout pumps the
  // toolkit loop.
  wakeTimer_ = new QTimer;
  wakeTimer_->setSingleShot(true);
  wakeTimer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(wakeTimer_, &QTimer::timeout, wakeTimer_, [this] { PumpNow(); });
  // An environment value in 72..480 fixes the screen DPI. An out-of-range value is ignored, and
  // the screen is then not consulted either.
  if (const char* env = std::getenv("PELKA_DPI")) {
    const int dpi = std::atoi(env);
    if (dpi >= 72 && dpi <= 480) screenDpi_ = dpi;
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Otherwise the primary screen's logical DPI times its pixel ratio is snapped: 96 × 1.25 gives
    // 120.
    screenDpi_ = SnapDpi(screen->logicalDotsPerInch() * screen->devicePixelRatio());
  }
}

QtBackend::~QtBackend() {
  trays_.clear();
  // Owned windows first, then their owners; then the widgets they left to be deleted.
  while (!windows_.empty()) windows_.erase(std::prev(windows_.end()));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The timer is deleted before the loop it posts to.
  delete wakeTimer_;
  loop_.reset();
}

void QtBackend::SetScreenDpi(int dpi) {
  if (dpi >= 72 && dpi <= 480) screenDpi_ = dpi;
}

void QtBackend::SetWindowDpi(NativeWindowId id, int dpi) {
  QtWindow* window = Find(id);
  // An out-of-range or unchanged DPI is ignored. The sink learns of a change only in a posted
  // task, which looks the window up again.
  if (!window || dpi < 72 || dpi > 480 || window->dpi() == dpi) return;
  window->set_dpi(dpi);
  loop_->Post([this, id, dpi] {
    if (QtWindow* w = Find(id)) w->sink()->OnNativeDpiChanged(dpi);
  });
}

int QtBackend::WindowDpi(NativeWindowId id) const {
  QtWindow* window = Find(id);
  // Unknown ids get the screen DPI.
  return window ? window->dpi() : screenDpi_;
}

QtWindow* QtBackend::Find(NativeWindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

QWidget* QtBackend::Widget(NativeWindowId id) const {
  QtWindow* window = Find(id);
  return window ? window->widget() : nullptr;
}

QWidget* QtBackend::EditOverlay(NativeWindowId id) const {
  QtWindow* window = Find(id);
  return window ? window->overlay() : nullptr;
}

// Outside any guarded call the function runs at once. Inside one it is posted to the loop so it
// does not run nested in the Qt call. Either way it is skipped when the window is gone by then.
void QtBackend::Deliver(NativeWindowId id, std::function<void()> fn) {
  if (callDepth_ == 0) {
    if (Find(id)) fn();
    return;
  }
  loop_->Post([this, id, fn = std::move(fn)] {
    if (Find(id)) fn();
  });
}

// --- windows

NativeWindowId QtBackend::CreateNativeWindow(const NativeWindowParams& params, INativeWindowSink* sink) {
  // A null sink creates nothing and returns 0.
  if (!sink) return 0;
  CallGuard guard(*this);
  const NativeWindowId id = nextWindowId_++;
  QtWindow* owner = Find(params.owner);
  // A known owner makes the new widget its child and passes on its surface DPI; otherwise the
  // window starts at the screen DPI.
  windows_[id] = std::make_unique<QtWindow>(*this, id, params, sink, owner ? owner->widget() : nullptr,
                                            owner ? owner->SurfaceDpi() : screenDpi_);
  return id;
}

void QtBackend::DestroyNativeWindow(NativeWindowId id) {
  CallGuard guard(*this);
  auto it = windows_.find(id);
  if (it == windows_.end()) return;
  // The entry leaves the map before the window is destroyed, so Find no longer returns it while
  // destruction runs.
  std::unique_ptr<QtWindow> gone = std::move(it->second);
  windows_.erase(it);
  gone.reset();
}

void QtBackend::ShowNativeWindow(NativeWindowId id, ShowCommand command) {
  CallGuard guard(*this);
  QtWindow* window = Find(id);
  if (!window) return;
  QWidget* w = window->widget();
  switch (command) {
    case ShowCommand::kHide: w->hide(); break;
    case ShowCommand::kShow:
      w->show();
      w->raise();
      w->activateWindow();
      break;
    case ShowCommand::kShowNoActivate:
      // The no-activate attribute holds only for this one show.
      w->setAttribute(Qt::WA_ShowWithoutActivating, true);
      w->show();
      w->setAttribute(Qt::WA_ShowWithoutActivating, false);
      break;
    case ShowCommand::kMinimize: w->showMinimized(); break;
    case ShowCommand::kMaximize: w->showMaximized(); break;
    case ShowCommand::kRestore: w->showNormal(); break;
  }
}

bool QtBackend::IsNativeWindowVisible(NativeWindowId id) const {
  QtWindow* window = Find(id);
  return window && window->widget()->isVisible();
}

bool QtBackend::IsNativeWindowMinimized(NativeWindowId id) const {
  QtWindow* window = Find(id);
  return window && window->widget()->isMinimized();
}

void QtBackend::SetNativeBounds(NativeWindowId id, const Rect& rc) {
  CallGuard guard(*this);
  QtWindow* window = Find(id);
  if (!window) return;
  QWidget* w = window->widget();
  // A window whose minimum and maximum sizes match is fixed-size, so its fixed size is moved to
  // the new size first. Width and height are kept at least 1.
  const bool fixed = w->minimumSize() == w->maximumSize();
  if (fixed) w->setFixedSize(std::max(1, rc.Width()), std::max(1, rc.Height()));
  w->setGeometry(rc.left, rc.top, std::max(1, rc.Width()), std::max(1, rc.Height()));
}

Rect QtBackend::GetNativeBounds(NativeWindowId id) const {
  QtWindow* window = Find(id);
  if (!window) return {};
  const QRect g = window->widget()->geometry();
  return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void QtBackend::SetNativeTitle(NativeWindowId id, const std::string& title) {
  if (QtWindow* window = Find(id)) window->widget()->setWindowTitle(QString::fromStdString(title));
}

void QtBackend::SetNativeIcon(NativeWindowId id, const std::string& imagePath) {
  if (QtWindow* window = Find(id)) window->widget()->setWindowIcon(QIcon(QString::fromStdString(imagePath)));
}

void QtBackend::BringToFront(NativeWindowId id) {
  CallGuard guard(*this);
  if (QtWindow* window = Find(id)) {
    window->widget()->showNormal();
    window->widget()->raise();
    window->widget()->activateWindow();
  }
}

void QtBackend::SetTopmost(NativeWindowId id, bool topmost) {
  CallGuard guard(*this);
  QtWindow* window = Find(id);
  if (!window) return;
  QWidget* w = window->widget();
  if (w->testAttribute(Qt::WA_WState_Created) && w->windowHandle() != nullptr) {
    // A window on the screen takes the hint as it is: QWidget::setWindowFlag would destroy and
    // re-create the native window (hidden, unmapped and mapped again) for each change.
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost) return;
    // The widget's flags are updated without re-creating the window, and the window handle passes
    // the hint to the platform.
    w->overrideWindowFlags(w->windowFlags().setFlag(Qt::WindowStaysOnTopHint, topmost));
    w->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, topmost);
    return;
  }
  // Before the native window exists the ordinary call is used.
  w->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
}

void QtBackend::SetNativeEnabled(NativeWindowId id, bool enabled) {
  CallGuard guard(*this);
  if (QtWindow* window = Find(id)) window->widget()->setEnabled(enabled);
}

void QtBackend::Invalidate(NativeWindowId id, const Rect& rc) {
  QtWindow* window = Find(id);
  if (!window) return;
  // An empty rectangle repaints the whole widget.
  if (rc.IsEmpty()) window->widget()->update();
  else window->widget()->update(ToQRect(rc));
}

void QtBackend::SetCapture(NativeWindowId id) {
  CallGuard guard(*this);
  QtWindow* window = Find(id);
  // Only a visible widget grabs the mouse.
  if (window && window->widget()->isVisible()) window->widget()->grabMouse();
}

void QtBackend::ReleaseCapture(NativeWindowId id) {
  CallGuard guard(*this);
  QtWindow* window = Find(id);
  // The grab is released only when this widget holds it.
  if (window && QWidget::mouseGrabber() == window->widget()) window->widget()->releaseMouse();
}

void QtBackend::SetCursor(NativeWindowId id, CursorShape shape) {
  if (QtWindow* window = Find(id)) window->widget()->setCursor(QtCursorFor(shape));
}

Point QtBackend::CursorPos() const {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

// --- the loop

void QtBackend::SetLoopSink(ILoopSink* sink) { loopSink_ = sink; }

void QtBackend::PumpNow() {
  // Cleared before pumping, so a Wake during the pump posts a new pump.
  pumpQueued_ = false;
  if (loopSink_) loopSink_->Pump();
}

void QtBackend::RunLoop() {
  // A QuitLoop made while no loop ran is used up here: two such quits make the next two RunLoop
  // calls return at once.
  if (pendingQuits_ > 0) {
    --pendingQuits_;
    return;
  }
  // Each call runs its own nested event loop, and QuitLoop exits the innermost one.
  QEventLoop loop;
  loops_.push_back(&loop);
  loop.exec();
  loops_.erase(std::find(loops_.begin(), loops_.end(), &loop));
}

void QtBackend::QuitLoop() {
  if (loops_.empty()) {
    ++pendingQuits_;
    return;
  }
  loops_.back()->exit(0);
}

void QtBackend::Wake() {
  // Wakes made before the pending pump runs collapse into one posted pump.
  if (pumpQueued_.exchange(true)) return;
  loop_->Post([this] { PumpNow(); });
}

uint64_t QtBackend::NowMs() const {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void QtBackend::SetWakeTime(uint64_t atMs) {
  // The lambda reads wakeAt_ when it runs, so a posted arm uses the latest time. The timer is
  // touched only on the window thread.
  wakeAt_ = atMs;
  auto arm = [this] {
    const uint64_t at = wakeAt_;
    // UINT64_MAX means no wake, so the timer stops.
    if (at == UINT64_MAX) {
      wakeTimer_->stop();
      return;
    }
    const uint64_t now = NowMs();
    // The delay is capped to fit an int, and a time already past fires at delay 0. A wake 250 ms
    // ahead starts a 250 ms timer.
    wakeTimer_->start(static_cast<int>(at > now ? std::min<uint64_t>(at - now, 0x7FFFFFFF) : 0));
  };
  if (loop_->IsWindowThread()) arm();
  else loop_->Post(arm);
}

// --- text editing

void QtBackend::BeginTextEdit(NativeWindowId id, const TextEditParams& params, ITextEditSink* sink) {
  CallGuard guard(*this);
  if (QtWindow* window = Find(id)) window->BeginEdit(params, sink);
}

void QtBackend::EndTextEdit(NativeWindowId id) {
  CallGuard guard(*this);
  if (QtWindow* window = Find(id)) window->EndEdit();
}

// --- tray

TrayId QtBackend::CreateTrayIcon(const std::string& imagePath, const std::string& tip, ITraySink* sink) {
  const TrayId id = nextTrayId_++;
  trays_[id] = std::make_unique<QtTray>(imagePath, tip, sink);
  return id;
}

void QtBackend::SetTrayTip(TrayId id, const std::string& tip) {
  auto it = trays_.find(id);
  if (it != trays_.end()) it->second->SetTip(tip);
}

void QtBackend::RemoveTrayIcon(TrayId id) { trays_.erase(id); }

// --- file dialogs

bool QtBackend::PickFile(NativeWindowId owner, const FileDialogParams& params, std::string* path) {
  QtWindow* window = Find(owner);
  // An unknown owner gives a dialog without a parent.
  QFileDialog dialog(window ? window->widget() : nullptr, QString::fromStdString(params.title),
                     QString::fromStdString(params.folder));
  QStringList filters;
  for (const FileFilter& filter : params.filters) filters << FilterText(filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (params.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Only save dialogs preselect a file name; open dialogs accept existing files only.
    if (!params.fileName.empty()) dialog.selectFile(QString::fromStdString(params.fileName));
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (!params.defaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(params.defaultExt));
  // The dialog runs modally. Cancel or an empty selection returns false and leaves path untouched;
  // path may be null.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  if (path) *path = dialog.selectedFiles().front().toStdString();
  return true;
}

// --- fonts and images

bool QtBackend::AddFontFile(const std::string& path) { return !fonts_.AddFontFile(path).isEmpty(); }
int QtBackend::CreateFont(const FontSpec& spec) { return fonts_.Create(spec); }
Size QtBackend::MeasureText(int fontId, std::string_view text, uint32_t flags, int maxWidth) {
  return MeasureTextWith(fonts_, text, fontId, flags, maxWidth);
}
ImagePtr QtBackend::LoadImage(const std::string& path) { return images_.Load(path); }
void QtBackend::PrefetchImage(const std::string& path) { images_.Prefetch(path); }
void QtBackend::FlushImageCache() { images_.Clear(); }

// --- screen

Rect QtBackend::WorkArea(NativeWindowId id) const {
  QScreen* screen = nullptr;
  if (QtWindow* window = Find(id)) screen = window->widget()->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  // With no screen at all, a 1920×1080 area is assumed.
  if (!screen) return {0, 0, 1920, 1080};
  const QRect a = screen->availableGeometry();
  // Qt's geometry becomes a rectangle whose right and bottom are left + width and top + height.
  return {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
}

Size QtBackend::ScreenSize() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {1920, 1080};
  return {screen->geometry().width(), screen->geometry().height()};
}

int QtBackend::ScreenDpi() const { return screenDpi_; }

// --- rendering to files

QImage QtBackend::RenderToImage(NativeWindowId id) {
  QtWindow* window = Find(id);
  if (!window) return {};
  QWidget* w = window->widget();
  // The image is at least 1×1 and starts transparent. The window paints itself first, then the
  // edit overlay's children are drawn at the overlay's position without its background.
  QImage image(std::max(1, w->width()), std::max(1, w->height()), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  window->Paint(painter, image.rect());
  if (QWidget* overlay = window->overlay()) overlay->render(&painter, overlay->pos(), QRegion(), QWidget::DrawChildren);
  painter.end();
  return image;
}

bool QtBackend::RenderToPng(NativeWindowId id, const std::string& path) {
  QImage image = RenderToImage(id);
  // A missing window gives a null image and returns false.
  return !image.isNull() && SavePngAtomic(image, path);
}

bool SavePngAtomic(const QImage& image, const std::string& path) {
  // QSaveFile writes aside and commit replaces the target, so a failed write leaves any existing
  // file as it was.
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!image.save(&file, "PNG")) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// Renders a sink with no window, using its own font table and image cache. Sizes that are not
// positive or exceed 16384 are refused, and the painter ends in its own scope before the image is
// saved.
bool RenderSinkToPng(INativeWindowSink& sink, Size size, int dpi, const std::function<FontSpec(int)>& fontOf,
                     const std::string& path) {
  EnsureApplication();
  if (size.cx <= 0 || size.cy <= 0 || size.cx > 16384 || size.cy > 16384) return false;
  FontTable fonts;
  if (fontOf) fonts.SetResolver(fontOf);
  ImageCache images;
  QImage image(size.cx, size.cy, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    QtRender render(painter, dpi, fonts, images);
    sink.OnNativePaint(render, {0, 0, size.cx, size.cy});
  }
  return SavePngAtomic(image, path);
}

}  // namespace ui::qt
