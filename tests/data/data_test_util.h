// Helpers for the stored-data tests: a temporary folder per test and small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <json/value.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plat/json_file.h"
#include "support/temp_folder.h"

namespace data_test {

using TempFolder = testing_support::TempFolder;

// Reads the whole file in binary mode, so line endings come back byte for byte; a missing file
// gives an empty string.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Truncates first, so a shorter text fully replaces an older, longer one.
inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline Json::Value Parse(const std::string& text) { return plat::ParseJson(text); }

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// PELKA_SOURCE_DIR must be a string literal defined when compiling; the relative part is joined
// with a forward slash.
inline std::string SourcePath(const std::string& relative) {
  return std::string(PELKA_SOURCE_DIR) + "/" + relative;
}

}  // namespace data_test
