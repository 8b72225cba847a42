/*
 * Holds small file helpers. An atomic replace is built from a temporary file, fsync and rename. A
 * bounded whole-file read records its errno in a per-thread variable that LastReadError returns. A
 * check accepts only bare file names.
 */
#include "plat/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "plat/debug_log.h"

namespace plat {
namespace {

thread_local int lastReadError = 0;

bool WriteAll(int fd, std::string_view content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Example: "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".".
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view content) {
  // The temporary file sits next to the target, so the rename below stays within one file system.
  std::string temp = path + ".tmp-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    DebugLog("write %s: cannot create temporary file (errno %d)\n", path.c_str(), errno);
    return false;
  }
  // mkstemp creates the file readable by its owner only; the file that replaces the target gets
  // 0644 instead.
  fchmod(fd, 0644);
  bool ok = WriteAll(fd, content) && fsync(fd) == 0;
  // Saved before close, which may overwrite errno.
  int savedErrno = errno;
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    savedErrno = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temp.c_str());
    DebugLog("write %s failed (errno %d)\n", path.c_str(), savedErrno);
    return false;
  }
  // Make the rename itself durable.
  int dirFd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer; anything that is not a
  // regular file is refused below anyway.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    lastReadError = errno;
    return std::nullopt;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<uint64_t>(info.st_size) > maxBytes) {
    lastReadError = S_ISREG(info.st_mode) ? EFBIG : EINVAL;
    close(fd);
    return std::nullopt;
  }
  std::string content;
  content.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  for (;;) {
    if (done == content.size()) {
      // The file may have grown since fstat; read on in bounded steps.
      if (content.size() >= maxBytes + 1) break;
      // Reading goes on up to maxBytes + 1, one byte past the limit, which is enough to detect an
      // over-long file. Example: with maxBytes 100 and a file that grew from 100 to 150 bytes, the
      // buffer grows to 101, done reaches 101, and the check below reports EFBIG.
      content.resize(std::min(maxBytes + 1, content.size() + 4096));
    }
    ssize_t n = read(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      lastReadError = errno;
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  if (done > maxBytes) {
    lastReadError = EFBIG;
    return std::nullopt;
  }
  content.resize(done);
  lastReadError = 0;
  return content;
}

int LastReadError() { return lastReadError; }

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // This also refuses names such as "a..b", not only the two special entries.
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

}  // namespace plat
