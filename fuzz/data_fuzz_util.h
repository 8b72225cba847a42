// Shared by the stored-data fuzz targets: a scratch folder (in memory where possible) and a
// helper that puts the fuzz input into a file there, so the real file readers run on it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace data_fuzz {

inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/pelka-fuzz-XXXXXX"
                                                        : "/tmp/pelka-fuzz-XXXXXX";
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) + "/" : std::string("./");
  }();
  return folder;
}

// Writes the input to ScratchFolder() + name and returns the path.
inline std::string PutInput(const std::string& name, const uint8_t* bytes, size_t size) {
  const std::string path = ScratchFolder() + name;
  if (FILE* file = fopen(path.c_str(), "wb")) {
    if (size) fwrite(bytes, 1, size, file);
    fclose(file);
  }
  return path;
}

}  // namespace data_fuzz
