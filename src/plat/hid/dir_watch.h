// A node watch on one folder through inotify: entries whose names pass a filter being created,
// removed or renamed in or out (a file written in place is seen when it is created). A folder
// that does not exist yet is waited for through its parent; one that goes away is waited for
// again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "plat/hid/transport.h"

namespace plat::hid {

class DirectoryWatch : public NodeWatch {
 public:
  using NameFilter = std::function<bool(std::string_view name)>;

  // nullptr when inotify is refused, or when neither the folder nor its parent exists.
  static std::unique_ptr<DirectoryWatch> Create(const std::string& folder, NameFilter relevant);
  ~DirectoryWatch() override;
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  int fd() const override { return fd_; }
  bool Drain() override;
  // Whether the folder itself is watched (false while only its parent is).
  bool WatchingFolder() const { return folderWatch_ >= 0; }

 private:
  DirectoryWatch(int fd, std::string folder, NameFilter relevant);
  // Watches the folder, or its parent while the folder is missing; false when neither works.
  bool Arm();

  int fd_;
  std::string folder_;
  std::string parent_;
  std::string base_;
  NameFilter relevant_;
  int folderWatch_ = -1;
  int parentWatch_ = -1;
};

}  // namespace plat::hid
