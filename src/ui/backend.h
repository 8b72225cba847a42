// What a platform backend supplies to the toolkit: native windows and their input, the event loop
// with its clock, the text-edit overlay, the tray icon, file dialogs, fonts, images and screen
// facts. The Qt backend (ui/qt) and the headless test backend (ui/headless) implement it.
//
// Threads: every call is made on the window thread except Wake(), NowMs() and SetWakeTime(),
// which any thread may call. Callbacks into the toolkit (the sinks below and ILoopSink::Pump) are
// made on the window thread, never from inside a backend call that the toolkit is still in,
// except where noted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plat/key_codes.h"
#include "ui/render.h"
#include "ui/types.h"

namespace ui {

// A backend's native window; 0 is "no window".
using NativeWindowId = uint64_t;
using TrayId = uint64_t;

// Modifier and button state bits (the values of MK_* and friends).
enum InputModifiers : uint32_t {
  kModLButton = 0x0001,
  kModRButton = 0x0002,
  kModShift = 0x0004,
  kModControl = 0x0008,
  kModMButton = 0x0010,
  kModAlt = 0x0020,
};

// Key codes delivered in KeyInput::key: the Windows virtual-key numbers a window receives, taken
// from the physical key table (plat/key_codes.h), so device code and capture code share one
// table. Letters and digits are their upper-case ASCII codes; the left and right Shift, Ctrl and
// Alt keys arrive as the side-neutral Shift, Control and Menu.
enum KeyCode : int {
  kKeyBack = plat::WindowVirtualKey(KEY_BACKSPACE),
  kKeyTab = plat::WindowVirtualKey(KEY_TAB),
  kKeyReturn = plat::WindowVirtualKey(KEY_ENTER),
  kKeyShift = plat::WindowVirtualKey(KEY_LEFTSHIFT),
  kKeyControl = plat::WindowVirtualKey(KEY_LEFTCTRL),
  kKeyMenu = plat::WindowVirtualKey(KEY_LEFTALT),
  kKeyEscape = plat::WindowVirtualKey(KEY_ESC),
  kKeySpace = plat::WindowVirtualKey(KEY_SPACE),
  kKeyPrior = plat::WindowVirtualKey(KEY_PAGEUP),
  kKeyNext = plat::WindowVirtualKey(KEY_PAGEDOWN),
  kKeyEnd = plat::WindowVirtualKey(KEY_END),
  kKeyHome = plat::WindowVirtualKey(KEY_HOME),
  kKeyLeft = plat::WindowVirtualKey(KEY_LEFT),
  kKeyUp = plat::WindowVirtualKey(KEY_UP),
  kKeyRight = plat::WindowVirtualKey(KEY_RIGHT),
  kKeyDown = plat::WindowVirtualKey(KEY_DOWN),
  kKeyDelete = plat::WindowVirtualKey(KEY_DELETE),
};
static_assert(kKeyBack == 0x08 && kKeyReturn == 0x0D && kKeyShift == 0x10 && kKeyMenu == 0x12 &&
              kKeyPrior == 0x21 && kKeyDelete == 0x2E);

struct MouseInput {
  enum class Kind { kMove, kLeave, kDown, kUp, kDblClick, kWheel, kContextMenu };
  enum class Button { kNone, kLeft, kRight, kMiddle };
  Kind kind = Kind::kMove;
  Button button = Button::kNone;
  Point pt;               // client coordinates of the window, device pixels
  int wheelDelta = 0;     // multiples of 120, positive = away from the user
  uint32_t modifiers = 0; // InputModifiers
};

struct KeyInput {
  enum class Kind { kDown, kUp, kChar };
  Kind kind = Kind::kDown;
  int key = 0;            // KeyCode for kDown/kUp
  int physicalKey = 0;    // kDown/kUp: the key's Linux input code (plat/key_codes.h), 0 unknown
  std::string text;       // UTF-8 for kChar
  uint32_t modifiers = 0;
};

enum class CursorShape { kArrow, kIBeam, kWait, kCross, kUpArrow, kSize, kSizeNWSE, kSizeNESW,
                         kSizeWE, kSizeNS, kSizeAll, kNo, kHand };

enum class ShowCommand { kHide, kShow, kShowNoActivate, kMinimize, kMaximize, kRestore };

// Events of one native window, delivered to the toolkit window that created it.
class INativeWindowSink {
 public:
  virtual ~INativeWindowSink() = default;
  // Paint the dirty part; the render target covers the whole client area.
  virtual void OnNativePaint(IRender& render, const Rect& dirty) = 0;
  virtual void OnNativeResize(Size clientSize) = 0;
  virtual void OnNativeMouse(const MouseInput& input) = 0;
  virtual void OnNativeKey(const KeyInput& input) = 0;
  // The window became the active window (true) or lost activation (false). Popups (menus, drop
  // lists) close themselves on false.
  virtual void OnNativeActivate(bool active) = 0;
  // The user asked to close the window (close box, window manager). The toolkit decides.
  virtual void OnNativeCloseRequest() = 0;
  // The window moved to a screen of another DPI.
  virtual void OnNativeDpiChanged(int dpi) = 0;
};

struct NativeWindowParams {
  NativeWindowId owner = 0;   // stays above its owner; 0 = top level
  std::string title;
  std::string className;      // the toolkit window class name ("MainWnd"), for diagnostics
  Rect bounds;                // screen rectangle of the client area, device pixels
  bool popup = false;         // menu or drop list: no frame, not in the task bar
  bool topmost = false;
  bool resizable = false;
};

// Parameters of the native text-edit overlay shown over a focused edit control.
struct TextEditParams {
  Rect rect;                  // client rectangle of the editing area
  std::string text;
  int fontId = 0;
  Color textColor = 0xFF000000;
  Color bkColor = 0xFFFFFFFF;
  uint32_t align = 0;         // TextFlags
  int maxChars = 0;           // 0 = no limit
  bool numberOnly = false;
  bool readOnly = false;
  bool password = false;
  bool multiLine = false;
};

// Receives what the user does in the overlay. Calls arrive on the window thread.
class ITextEditSink {
 public:
  virtual ~ITextEditSink() = default;
  virtual void OnEditTextChanged(const std::string& text) = 0;
  virtual void OnEditReturn() = 0;  // Return in a single-line edit
  // The overlay lost the keyboard focus (the user clicked elsewhere, pressed Tab or Escape).
  virtual void OnEditFocusLost() = 0;
};

enum class TrayEvent { kLeftUp, kRightUp, kDoubleClick };

class ITraySink {
 public:
  virtual ~ITraySink() = default;
  virtual void OnTrayEvent(TrayEvent event) = 0;
};

struct FileFilter {
  std::string label;          // "Profile Files(*.json)"
  std::string pattern;        // "*.json"
};

struct FileDialogParams {
  bool save = false;
  std::string title;
  std::string folder;         // start folder; empty = the backend's choice
  std::string fileName;       // proposed name (save)
  std::string defaultExt;     // appended on save when the name has none ("json")
  std::vector<FileFilter> filters;
};

struct FontSpec {
  std::string face;
  int sizePx = 12;            // pixel size at the window's DPI
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  bool operator==(const FontSpec&) const = default;
};

// The toolkit's side of the loop: the backend calls Pump on the window thread after Wake() and
// when the time given to SetWakeTime has come. Pump processes posted messages, due timers and
// tasks and returns quickly.
class ILoopSink {
 public:
  virtual ~ILoopSink() = default;
  virtual void Pump() = 0;
};

class IBackend {
 public:
  virtual ~IBackend() = default;

  // --- native windows
  virtual NativeWindowId CreateNativeWindow(const NativeWindowParams& params,
                                            INativeWindowSink* sink) = 0;
  // No sink call is made for the window after this returns.
  virtual void DestroyNativeWindow(NativeWindowId id) = 0;
  virtual void ShowNativeWindow(NativeWindowId id, ShowCommand command) = 0;
  virtual bool IsNativeWindowVisible(NativeWindowId id) const = 0;
  virtual bool IsNativeWindowMinimized(NativeWindowId id) const = 0;
  // Screen rectangle of the client area.
  virtual void SetNativeBounds(NativeWindowId id, const Rect& screenRect) = 0;
  virtual Rect GetNativeBounds(NativeWindowId id) const = 0;
  virtual void SetNativeTitle(NativeWindowId id, const std::string& title) = 0;
  virtual void SetNativeIcon(NativeWindowId id, const std::string& imagePath) = 0;
  virtual void BringToFront(NativeWindowId id) = 0;
  virtual void SetTopmost(NativeWindowId id, bool topmost) = 0;
  // A disabled window gets no input (the owner of a modal window).
  virtual void SetNativeEnabled(NativeWindowId id, bool enabled) = 0;
  // Schedules an OnNativePaint covering rc (client coordinates).
  virtual void Invalidate(NativeWindowId id, const Rect& rc) = 0;
  // Mouse capture: every mouse event goes to this window until released.
  virtual void SetCapture(NativeWindowId id) = 0;
  virtual void ReleaseCapture(NativeWindowId id) = 0;
  virtual void SetCursor(NativeWindowId id, CursorShape shape) = 0;
  // Screen position of the mouse pointer.
  virtual Point CursorPos() const = 0;

  // --- the loop
  virtual void SetLoopSink(ILoopSink* sink) = 0;
  // Runs the event loop until QuitLoop; may be nested (modal windows). Returns after the matching
  // QuitLoop.
  virtual void RunLoop() = 0;
  // Ends the innermost RunLoop (after the current callback returns).
  virtual void QuitLoop() = 0;
  // Any thread: makes the window thread call ILoopSink::Pump soon.
  virtual void Wake() = 0;
  // Any thread: monotonic milliseconds. The headless backend's clock only moves when told.
  virtual uint64_t NowMs() const = 0;
  // Any thread: call Pump once NowMs() >= atMs (UINT64_MAX: no timer due). Replaces the previous
  // wake time.
  virtual void SetWakeTime(uint64_t atMs) = 0;

  // --- text editing over a focused edit control (one overlay per window)
  virtual void BeginTextEdit(NativeWindowId id, const TextEditParams& params,
                             ITextEditSink* sink) = 0;
  virtual void EndTextEdit(NativeWindowId id) = 0;

  // --- tray icon
  virtual TrayId CreateTrayIcon(const std::string& imagePath, const std::string& tip,
                                ITraySink* sink) = 0;
  virtual void SetTrayTip(TrayId id, const std::string& tip) = 0;
  virtual void RemoveTrayIcon(TrayId id) = 0;

  // --- file dialogs (modal; false when cancelled)
  virtual bool PickFile(NativeWindowId owner, const FileDialogParams& params,
                        std::string* path) = 0;

  // --- fonts
  // Adds a private font file for the process; false when it cannot be read.
  virtual bool AddFontFile(const std::string& path) = 0;
  // A font id (> 0) for the font description; the same description gives the same id.
  virtual int CreateFont(const FontSpec& spec) = 0;
  virtual Size MeasureText(int fontId, std::string_view text, uint32_t flags, int maxWidth) = 0;

  // --- images: loaded once per path and shared; nullptr when missing or unreadable
  virtual ImagePtr LoadImage(const std::string& path) = 0;
  // Starts decoding the picture off the window thread; its first LoadImage takes the result
  // (waiting only for what is left of the decode). Backends without it load on demand.
  virtual void PrefetchImage(const std::string& path) { (void)path; }
  virtual void FlushImageCache() = 0;

  // --- screen
  // Work area of the screen holding the window (or the primary screen for 0).
  virtual Rect WorkArea(NativeWindowId id) const = 0;
  virtual Size ScreenSize() const = 0;
  virtual int ScreenDpi() const = 0;

  // --- rendering a window to an image file (tests, the automation channel)
  virtual bool RenderToPng(NativeWindowId id, const std::string& path) = 0;
};

// The process's backend. Set once at start-up before any window is created.
void SetBackend(IBackend* backend);
IBackend* Backend();

}  // namespace ui
