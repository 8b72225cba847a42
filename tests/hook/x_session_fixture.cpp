/*
 * Runs the pieces of a private X session for capture tests. Start spawns Xvfb with a pipe for
 * -displayfd, reads the display number from that pipe and exports DISPLAY, so Xdotool's children
 * and OtherClient's XOpenDisplay(nullptr) reach that server; Start therefore has to run first.
 * OtherClient maps and focuses its own window, then counts or waits for the KeyPress events it
 * receives.
 */
#include "hook/x_session.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

// Passed to posix_spawnp so children inherit this process's environment, including the DISPLAY
// that Start sets.
extern char** environ;

namespace hook_test {
namespace {

constexpr auto kServerStartTimeout = std::chrono::seconds(10);

// The char* array points into `argv`'s strings, so they must stay alive until posix_spawnp
// returns; the program is looked up on PATH, and -1 means it could not be spawned.
pid_t Spawn(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

// Reads the display number Xvfb writes to its -displayfd pipe.
bool ReadDisplayNumber(int fd, std::string* number) {
  const auto deadline = std::chrono::steady_clock::now() + kServerStartTimeout;
  char buffer[32];
  size_t used = 0;
  // Gives up at the deadline, or once 31 bytes have arrived without a newline.
  while (std::chrono::steady_clock::now() < deadline && used < sizeof(buffer) - 1) {
    pollfd pfd{fd, POLLIN, 0};
    // The 100 ms poll keeps the deadline checked even while Xvfb writes nothing.
    if (poll(&pfd, 1, 100) <= 0) continue;
    const ssize_t n = read(fd, buffer + used, sizeof(buffer) - 1 - used);
    // End of file means Xvfb closed the pipe without writing a number, for example because it
    // exited.
    if (n <= 0) return false;
    used += static_cast<size_t>(n);
    // For "1\n", used is 2 and the number is "1", which Start turns into ":1".
    if (buffer[used - 1] == '\n') {
      *number = std::string(buffer, used - 1);
      return !number->empty();
    }
  }
  return false;
}

}  // namespace

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool XvfbServer::Start() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  // Only the read end is close-on-exec; the write end has to survive exec because Xvfb writes to
  // it by its descriptor number.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
                "-nolisten", "tcp"},
               nullptr);
  // With the parent's write end closed, read returns 0 if Xvfb dies.
  close(fds[1]);
  std::string number;
  const bool started = pid_ > 0 && ReadDisplayNumber(fds[0], &number);
  close(fds[0]);
  if (!started) return false;
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);
  return true;
}

bool Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = Spawn(argv, nullptr);
  if (pid <= 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

OtherClient::OtherClient() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
  XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
  XMapWindow(display_, window_);
  XEvent event;
  // Waits for MapNotify, so the input focus is set on a window that is already viewable.
  do {
    XNextEvent(display_, &event);
  } while (event.type != MapNotify);
  XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
  // The round trip makes sure the focus change has reached the server before the constructor
  // returns.
  XSync(display_, False);
}

OtherClient::~OtherClient() {
  if (display_) XCloseDisplay(display_);
}

bool OtherClient::WaitForKeyPress(int keycode, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Drains the queue; events that are not the wanted KeyPress are dropped.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == KeyPress && static_cast<int>(event.xkey.keycode) == keycode) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd pfd{ConnectionNumber(display_), POLLIN, 0};
    // Only wakes the loop; the next XPending reads whatever arrived.
    poll(&pfd, 1, static_cast<int>(left.count()));
  }
}

int OtherClient::PendingKeyPresses() {
  // The round trip makes the server deliver the presses it already has before the queue is
  // counted.
  XSync(display_, False);
  int presses = 0;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == KeyPress) ++presses;
  }
  return presses;
}

int OtherClient::Keycode(unsigned long keysym) const { return XKeysymToKeycode(display_, keysym); }

bool OtherClient::CapsLocked() {
  XkbStateRec state;
  XkbGetState(display_, XkbUseCoreKbd, &state);
  // Caps Lock counts as on when the Lock modifier is locked.
  return (state.locked_mods & LockMask) != 0;
}

}  // namespace hook_test
