/*
 * Runs the program from command line to exit code. Arguments are parsed first; help, version and
 * errors end the run before any window exists. Setup then runs in order: transport environment, Qt
 * backend and fonts, the application message, and a single-instance claim whose callback posts
 * that message to the first window, or marks it pending until the window exists. Skin resources,
 * control classes and messages follow, then the optional automation server, the main window and
 * the message loop. Teardown reverses the setup, and every early exit after SetBackend clears the
 * backend pointer first.
 */
#include "app/startup.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/app_automation.h"
#include "app/app_messages.h"
#include "app/catalogue.h"
#include "app/control_table.h"
#include "app/main_wnd.h"
#include "app/part_setup.h"
#include "app/suspend_watch.h"
#include "plat/debug_log.h"
#include "plat/hid/transport.h"
#include "plat/paths.h"
#include "plat/single_instance.h"
#include "ui/automation/automation_server.h"
#include "ui/paint_manager.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_loop.h"
#include "ui/resource_manager.h"

namespace app {
namespace {

// Style of the main window as the layouts were designed for: popup, visible, clipping, caption,
// system menu and minimise box (0x96CA0000).
constexpr uint32_t kMainWindowStyle = ui::kWsPopup | ui::kWsVisible | 0x04000000u | 0x02000000u |
                                      ui::kWsCaption | ui::kWsSysMenu | ui::kWsMinimizeBox;
// The combined flags are pinned to the designed value, so a changed flag constant breaks the
// build.
static_assert(kMainWindowStyle == 0x96CA0000u);

// The program folder without "." and ".." steps ("<exe>/../share/..." becomes
// "<prefix>/share/..."): the image loader refuses paths with ".." in them.
std::string ProgramPath(std::string_view sub = {}) {
  // For example "/opt/p/bin/../share/p" becomes "/opt/p/share/p".
  std::string folder = std::filesystem::path(plat::ProgramFolder()).lexically_normal().string();
  // The result always ends in '/', so names can be appended directly; an empty folder becomes "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  // ProgramPath("skin") gives "<folder>/skin/", again ending in '/'.
  if (!sub.empty()) folder += std::string(sub) + "/";
  return folder;
}

// The steady clock ignores wall-clock changes; the value is only used as a difference from
// startMs.
uint64_t MonotonicMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

// Parsing stops at the first error; the returned line keeps the flags set so far along with the
// error text.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--start-hidden") {
      line.startHidden = true;
    } else if (arg == "--automation") {
      // The separated form consumes the next argument whatever it is, so "--automation --help"
      // takes "--help" as the socket path.
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        line.error = "--automation needs a socket path";
        return line;
      }
      line.automationSocket = args[++i];
    } else if (arg.rfind("--automation=", 0) == 0) {
      // 13 is the length of "--automation=".
      line.automationSocket = arg.substr(13);
      if (line.automationSocket.empty()) {
        line.error = "--automation needs a socket path";
        return line;
      }
    } else {
      // Any other argument, including a bare positional one, is an error.
      line.error = "unknown argument: " + arg;
      return line;
    }
  }
  return line;
}

std::string UsageText() {
  return std::string("usage: ") + kProgramName +
         " [--start-hidden] [--automation SOCKET] [--help] [--version]\n"
         "  Configures the supported keyboards, mice, mousepads and headsets.\n"
         "  --start-hidden       stay in the tray until the window is asked for\n"
         "  --automation SOCKET  accept automation commands (JSON lines) on a UNIX socket\n"
         "  --help, --version    print this text or the version and exit\n"
         "Environment: PELKA_HOME (program folder), PELKA_CATALOGUE (catalogue ID override),\n"
         "  PELKA_VHID_DIR (virtual device bus), PELKA_HID_TRANSPORTS, PELKA_DEBUG=1,\n"
         "  PELKA_STARTUP_LOG=1 (prints the time to the first painted window).\n";
}

int LoadPrivateFonts(const std::string& fontFolder) {
  ui::IBackend* backend = ui::Backend();
  if (backend == nullptr) return 0;
  int loaded = 0;
  for (const char* file : kFontFiles) {
    const std::string path = fontFolder + file;
    if (!plat::FileExists(path)) continue;  // missing fonts are skipped
    if (backend->AddFontFile(path)) ++loaded;
  }
  return loaded;
}

int RunApplication(int argc, char** argv) {
  const uint64_t startMs = MonotonicMs();
  // argv[0] is skipped.
  std::vector<std::string> args(argv + 1, argv + argc);
  const CommandLine line = ParseCommandLine(args);
  if (!line.error.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", kProgramName, line.error.c_str(), UsageText().c_str());
    // Exit codes: 2 for a wrong command line, 1 when startup fails, 0 otherwise.
    return 2;
  }
  if (line.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (line.version) {
    std::printf("%s %s\n", kProgramName, kProgramVersion);
    return 0;
  }

  // The transports' environment (bus folder, transport filter) is read here, once, before any
  // worker starts.
  plat::hid::ReloadTransportEnvironment();

  // 1. The toolkit's backend on this thread, then the private fonts.
  ui::qt::EnsureApplication();
  auto backend = std::make_unique<ui::qt::QtBackend>();
  ui::SetBackend(backend.get());
  // The count of loaded fonts is ignored; missing fonts do not stop startup.
  LoadPrivateFonts(ProgramPath("Font"));

  // 2. COM and OLE have no counterpart here.
  // 3. The application message.
  AppMessages messages;
  messages.application = RegisterApplicationMessage();
  plat::DebugLog("软件标示：%u\n", messages.application);

  // 4. One instance per user: a second start brings the first window to the front.
  std::atomic<ui::WindowHandle> mainHandle{ui::kNullWindow};
  // The handle and flag are atomics because the instance callback reads and writes them apart from
  // this function's own stores.
  std::atomic<bool> activationPending{false};
  plat::SingleInstance instance;
  const uint32_t appMessage = messages.application;
  const auto outcome = instance.Claim([&mainHandle, &activationPending, appMessage] {
    const ui::WindowHandle window = mainHandle.load();
    // With no window yet, or when the post fails, the activation is remembered and repeated once
    // the window exists.
    if (window == ui::kNullWindow || !ui::PostMessage(window, appMessage, 0, 1)) {
      activationPending.store(true);
    }
  });
  // A second start only notifies the first instance and exits with 0.
  if (outcome == plat::SingleInstance::Outcome::kOtherNotified) {
    ui::SetBackend(nullptr);
    return 0;
  }

  // 5. Resources from the program's "skin" folder.
  ui::CPaintManagerUI::SetInstance(ProgramPath());
  ui::CPaintManagerUI::SetResourceType(ui::ResourceType::kFile);
  ui::CPaintManagerUI::SetResourcePath(ProgramPath("skin"));
  // A missing res.xml is only logged; the window creation further down is where a broken skin
  // folder stops the run.
  if (!ui::CResourceManager::GetInstance()->LoadResource("res.xml")) {
    plat::DebugLog("res.xml could not be read from %s\n",
                   ui::CPaintManagerUI::GetResourcePath().c_str());
  }

  // 6. Control classes; 7. messages A to E.
  RegisterControlClasses();
  RegisterMessagesAToE(&messages);

  // The automation channel, when asked for.
  AppAutomationTarget automationTarget;
  std::unique_ptr<ui::automation::AutomationServer> automation;
  if (!line.automationSocket.empty()) {
    // Each automation command is posted to the UI loop, so it runs on the window thread.
    automation = std::make_unique<ui::automation::AutomationServer>(
        &automationTarget,
        [](std::function<void()> task) { return ui::PostTask(std::move(task)); });
    std::string error;
    // A socket that cannot be opened ends the run with 1.
    if (!automation->Start(line.automationSocket, &error)) {
      std::fprintf(stderr, "%s: automation channel: %s\n", kProgramName, error.c_str());
      ui::SetBackend(nullptr);
      return 1;
    }
  }

  // 8. The main window.
  MainWndOptions options;
  options.startHidden = line.startHidden;
  options.pagesAfterFirstPaint = true;
  options.desktopCapture = ui::qt::WindowsAreX11();
  // The window is owned by raw pointer: deleted on failed creation or after the message loop.
  auto* window = new CMainWnd(messages, Catalogue::FromEnvironment(), options);
  InstallMainWindowParts(*window);
  automationTarget.SetMainWindow(window);
  automationTarget.SetKeyHandler([window](int scancode, bool extended, bool down) {
    return window->InjectCapturedKey(scancode, extended, down);
  });
  automationTarget.SetQuitHandler([window] {
    // Once the main window is gone, quitting falls back to posting the quit message directly.
    if (ui::IsWindow(window->GetHWND())) {
      window->ExitProgram();
    } else {
      ui::PostQuitMessage(0);
    }
  });
  // Started hidden, the window is not shown before the user asks for it.
  const uint32_t style = line.startHidden ? (kMainWindowStyle & ~ui::kWsVisible) : kMainWindowStyle;
  if (window->Create(ui::kNullWindow, plat::kAppKeyName, style, 0, 0, 0, kMainWidth, kMainHeight) ==
      ui::kNullWindow) {
    std::fprintf(stderr, "%s: the main window could not be built (skin folder %s)\n", kProgramName,
                 ui::CPaintManagerUI::GetResourcePath().c_str());
    delete window;
    if (automation) automation->Stop();
    ui::SetBackend(nullptr);
    return 1;
  }
  window->CenterWindow();
  // From here on a second start posts straight to this window.
  mainHandle.store(window->GetHWND());
  // Repeats a second-start activation that arrived before the handle was stored.
  if (activationPending.load()) ui::PostMessage(window->GetHWND(), appMessage, 0, 1);
  std::unique_ptr<SuspendWatch> suspendWatch = StartSuspendWatch(window->GetHWND());
  // Only the variable's presence matters; any value, even empty, turns on the first-paint log.
  if (std::getenv("PELKA_STARTUP_LOG") != nullptr) {
    window->SetFirstPaintHook([startMs] {
      std::fprintf(stderr, "%s: first paint after %llu ms\n", kProgramName,
                   static_cast<unsigned long long>(MonotonicMs() - startMs));
    });
  }

  // 9. The message loop.
  const int code = ui::CPaintManagerUI::MessageLoop();

  // Shut-down in reverse order.
  suspendWatch.reset();
  // The handle is cleared first, so a late second start is marked pending instead of posted to a
  // window being destroyed.
  mainHandle.store(ui::kNullWindow);
  // Automation stops before its target loses the window and key handler.
  if (automation) automation->Stop();
  automationTarget.SetMainWindow(nullptr);
  automationTarget.SetKeyHandler(nullptr);
  delete window;
  ui::CResourceManager::GetInstance()->Release();
  instance.Release();
  // The backend pointer is cleared before the backend object itself is destroyed.
  ui::SetBackend(nullptr);
  backend.reset();
  (void)code;
  return 0;
}

}  // namespace app
