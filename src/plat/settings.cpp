/*
 * Keeps named unsigned 32-bit values in one JSON object file. Every read and every write reloads
 * the whole file, so nothing is cached between calls and each write rewrites every value.
 */
#include "plat/settings.h"

#include "plat/json_file.h"
#include "plat/paths.h"

namespace plat {

Settings::Settings() : Settings(ConfigFolder()) {}

Settings::Settings(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  path_ = folder + "settings.json";
}

std::optional<uint32_t> Settings::ReadDword(const std::string& name) const {
  Json::Value root = ReadJsonFile(path_);
  if (!root.isObject()) return std::nullopt;
  const Json::Value& value = root[name];
  if (value.isUInt()) return value.asUInt();
  // A negative signed value is reinterpreted as unsigned: -1 reads back as 4294967295.
  if (value.isInt()) return static_cast<uint32_t>(value.asInt());
  return std::nullopt;
}

bool Settings::WriteDword(const std::string& name, uint32_t value) {
  Json::Value root = ReadJsonFile(path_);
  if (!root.isObject()) root = Json::Value(Json::objectValue);  // a damaged file is replaced
  root[name] = value;
  return WriteJsonFile(root, path_);
}

}  // namespace plat
