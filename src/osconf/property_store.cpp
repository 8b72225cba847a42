#include "osconf/property_store.h"

#include <cmath>

#include "plat/json_file.h"
#include "plat/paths.h"

namespace osconf {

namespace {
constexpr size_t kMaxStoreBytes = 256 * 1024;
}

std::string PropertyStore::DefaultPath() { return plat::ConfigFolder() + "osconf.json"; }

void PropertyStore::Open(const std::string& path) {
  path_ = path;
  document_ = plat::ReadJsonFile(path, kMaxStoreBytes);
  if (!document_.isObject()) document_ = Json::Value(Json::objectValue);
}

std::optional<double> PropertyStore::Get(const char* endpoint, const std::string& name) const {
  const Json::Value& value = plat::JsonMember(plat::JsonMember(document_, endpoint), name.c_str());
  if (!value.isNumeric() || value.isBool()) return std::nullopt;
  const double number = value.asDouble();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

bool PropertyStore::Set(const char* endpoint, const std::string& name, double value) {
  Json::Value& group = document_[endpoint];
  if (!group.isObject()) group = Json::Value(Json::objectValue);
  if (value == std::floor(value) && std::fabs(value) < 2147483648.0) {
    group[name] = static_cast<Json::Int>(value);
  } else {
    group[name] = value;
  }
  if (path_.empty()) return false;
  return plat::WriteJsonFile(document_, path_);
}

}  // namespace osconf
