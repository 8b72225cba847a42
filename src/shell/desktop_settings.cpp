#include "shell/desktop_settings.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace shell {

std::vector<SettingsTool> DesktopSettingsTools(DesktopSettings which) {
  const bool mouse = which == DesktopSettings::kMouse;
  const std::string gnomePanel = mouse ? "mouse" : "keyboard";
  const std::string kdeModule = mouse ? "kcm_mouse" : "kcm_keyboard";
  return {
      {"gnome-control-center", {gnomePanel}},
      {"systemsettings", {kdeModule}},
      {"systemsettings5", {kdeModule}},
      {"kcmshell6", {kdeModule}},
      {"kcmshell5", {kdeModule}},
      {mouse ? "xfce4-mouse-settings" : "xfce4-keyboard-settings", {}},
  };
}

std::string FindProgramOnPath(const std::string& program, const std::string& searchPath) {
  if (program.empty() || program.find('/') != std::string::npos) return {};
  size_t start = 0;
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    std::string folder = searchPath.substr(start, end - start);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + program;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return {};
}

bool StartDetached(const std::string& path, const std::vector<std::string>& arguments) {
  // Everything the children use is prepared before the fork: between fork and exec only
  // async-signal-safe calls are made.
  std::vector<std::string> args;
  args.push_back(path);
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;

  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    // The intermediate child: a new session, the tool as its child, then gone, so the tool is
    // adopted by init and never becomes a zombie of ours.
    setsid();
    const pid_t tool = fork();
    if (tool == 0) {
      const int nullFd = open("/dev/null", O_RDWR);
      if (nullFd >= 0) dup2(nullFd, STDIN_FILENO);
      // Our descriptors stay ours; the report pipe closes itself on exec.
      const auto keep = static_cast<unsigned>(report[1]);
      if (keep > 3) syscall(SYS_close_range, 3u, keep - 1, 0u);
      syscall(SYS_close_range, keep + 1, ~0u, 0u);
      execv(path.c_str(), argv.data());
      const int error = errno;
      (void)!write(report[1], &error, sizeof error);
      _exit(127);
    }
    _exit(tool < 0 ? 1 : 0);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The write end closes on exec (success) or after the error is written.
  int error = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

std::string OpenDesktopSettings(DesktopSettings which) {
  const char* searchPath = getenv("PATH");
  if (searchPath == nullptr) return {};
  for (const SettingsTool& tool : DesktopSettingsTools(which)) {
    const std::string path = FindProgramOnPath(tool.program, searchPath);
    if (path.empty()) continue;
    if (StartDetached(path, tool.arguments)) return tool.program;
  }
  return {};
}

}  // namespace shell
