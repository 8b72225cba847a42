// The library's own property store: every endpoint property the sound system cannot apply here
// (equaliser, voice effect, surround, noise reduction, and the levels of a headset whose sound
// card is not present) is kept in one JSON file, {"playback": {name: value}, "capture": {...}}.
// A damaged or missing file reads as empty.
//
// Writing: a change is taken in memory at once and the file is written atomically by the
// store's writer thread shortly after the last change (a burst of changes, such as the ten bands
// of a preset, is one write), so a caller never waits for the disk. Flush() writes what is
// pending and is run by Close() and the destructor; the writer thread is woken and joined there.
#pragma once

#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace osconf {

class PropertyStore {
 public:
  // The file the store uses when none is given: the user's config folder + "osconf.json".
  static std::string DefaultPath();
  // How long the writer waits after a change for the next one before it writes.
  static constexpr std::chrono::milliseconds kWriteDelay{200};

  PropertyStore() = default;
  ~PropertyStore();
  PropertyStore(const PropertyStore&) = delete;
  PropertyStore& operator=(const PropertyStore&) = delete;

  // Writes what an earlier file has pending, then reads `path`.
  void Open(const std::string& path);
  // Writes what is pending and stops the writer.
  void Close();
  const std::string& Path() const { return path_; }

  // The stored number, or nothing when the property was never written (or the file held
  // something that is not a number).
  std::optional<double> Get(const char* endpoint, const std::string& name) const;
  // Takes the value; the file follows within kWriteDelay. False when the store has no file.
  bool Set(const char* endpoint, const std::string& name, double value);
  // Writes the pending change now (on the caller's thread). True when nothing was pending or the
  // write succeeded.
  bool Flush();

 private:
  void WriterLoop();
  void StartWriter();
  void StopWriter();

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::string path_;
  Json::Value document_{Json::objectValue};
  bool dirty_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point lastChange_;
  std::thread writer_;
};

}  // namespace osconf
