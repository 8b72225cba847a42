// The library's own property store: every endpoint property the sound system cannot apply here
// (equaliser, voice effect, surround, noise reduction, and the levels of a headset whose sound
// card is not present) is kept in one JSON file, {"playback": {name: value}, "capture": {...}},
// written atomically on every change. A damaged or missing file reads as empty.
#pragma once

#include <json/value.h>

#include <optional>
#include <string>

namespace osconf {

class PropertyStore {
 public:
  // The file the store uses when none is given: the user's config folder + "osconf.json".
  static std::string DefaultPath();

  void Open(const std::string& path);
  const std::string& Path() const { return path_; }

  // The stored number, or nothing when the property was never written (or the file held
  // something that is not a number).
  std::optional<double> Get(const char* endpoint, const std::string& name) const;
  // Stores and writes the file; false when the file could not be written (the value is kept in
  // memory all the same, so the session stays consistent).
  bool Set(const char* endpoint, const std::string& name, double value);

 private:
  std::string path_;
  Json::Value document_{Json::objectValue};
};

}  // namespace osconf
