// Per-user settings: named 32-bit values kept in a small JSON file in the config folder
// ("settings.json"), standing in for values under the application's registry key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

class Settings {
 public:
  // The store in ConfigFolder(); a different folder may be given for tests.
  Settings();
  explicit Settings(std::string folder);

  std::optional<uint32_t> ReadDword(const std::string& name) const;
  bool WriteDword(const std::string& name, uint32_t value);

  const std::string& FilePath() const { return path_; }

 private:
  std::string path_;
};

}  // namespace plat
