#include "plat/hid/dir_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat::hid {
namespace {

// Entries coming and going only: writes and attribute changes are left out, as in a busy folder
// (/dev: every program's /dev/null) they would wake the watcher all the time for nothing.
constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kParentEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;
constexpr uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
// Room for many notices per read; each is a header plus a name of at most NAME_MAX + 1 bytes.
constexpr size_t kReadBytes = 16 * (sizeof(inotify_event) + 256);

}  // namespace

std::unique_ptr<DirectoryWatch> DirectoryWatch::Create(const std::string& folder,
                                                       NameFilter relevant) {
  if (folder.empty()) return nullptr;
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;
  std::unique_ptr<DirectoryWatch> watch(new DirectoryWatch(fd, folder, std::move(relevant)));
  if (!watch->Arm()) return nullptr;
  return watch;
}

DirectoryWatch::DirectoryWatch(int fd, std::string folder, NameFilter relevant)
    : fd_(fd), folder_(std::move(folder)), relevant_(std::move(relevant)) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  const size_t slash = folder_.rfind('/');
  parent_ = slash == std::string::npos ? "." : slash == 0 ? "/" : folder_.substr(0, slash);
  base_ = slash == std::string::npos ? folder_ : folder_.substr(slash + 1);
}

DirectoryWatch::~DirectoryWatch() { close(fd_); }

bool DirectoryWatch::Arm() {
  folderWatch_ = inotify_add_watch(fd_, folder_.c_str(), kFolderEvents);
  if (folderWatch_ >= 0) {
    if (parentWatch_ >= 0) inotify_rm_watch(fd_, parentWatch_);
    parentWatch_ = -1;
    return true;
  }
  if (parentWatch_ < 0) parentWatch_ = inotify_add_watch(fd_, parent_.c_str(), kParentEvents);
  if (parentWatch_ < 0) return false;
  // The folder may have appeared between the two calls.
  folderWatch_ = inotify_add_watch(fd_, folder_.c_str(), kFolderEvents);
  if (folderWatch_ >= 0) {
    inotify_rm_watch(fd_, parentWatch_);
    parentWatch_ = -1;
  }
  return true;
}

bool DirectoryWatch::Drain() {
  bool changed = false;
  bool rearm = false;
  alignas(inotify_event) char buffer[kReadBytes];
  for (;;) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* nameStart = buffer + at + sizeof(inotify_event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      if (at > got) break;
      const std::string_view name(nameStart, event.len > 0 ? strnlen(nameStart, event.len) : 0);
      if (event.mask & IN_Q_OVERFLOW) {
        changed = true;  // notices were lost: anything may have happened
      } else if (event.wd == folderWatch_ && folderWatch_ >= 0) {
        if (event.mask & kFolderGone) {
          // A moved folder keeps its watch under the new name: drop it.
          if (event.mask & IN_MOVE_SELF) inotify_rm_watch(fd_, folderWatch_);
          folderWatch_ = -1;
          rearm = true;
          changed = true;
        } else if (!relevant_ || relevant_(name)) {
          changed = true;
        }
      } else if (event.wd == parentWatch_ && parentWatch_ >= 0 && name == base_) {
        rearm = true;
        changed = true;  // entries may already be inside
      }
    }
  }
  if (rearm && folderWatch_ < 0) Arm();
  return changed;
}

}  // namespace plat::hid
