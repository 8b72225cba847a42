/*
 * Writes text as raw bytes to folder/name, replacing any file there, and returns the path.
 */
#include "xml_window.h"

#include <fstream>

namespace uitest {

std::string WriteFile(const std::string& folder, const std::string& name, const std::string& text) {
  const std::string path = folder + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace uitest
