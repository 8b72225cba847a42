/*
 * Reads jsoncpp values leniently. Each getter returns null, 0, false or an empty string for a
 * value of the wrong type instead of failing, and clamps numbers into its result type. The two
 * writers turn a value of the wrong kind into an object or array before indexing it.
 */
#include "data/json_access.h"

#include <cmath>
#include <limits>

#include "plat/json_file.h"

namespace data {

const Json::Value& Member(const Json::Value& object, const char* key) {
  return plat::JsonMember(object, key);
}

const Json::Value& Element(const Json::Value& array, int64_t index) {
  // Indices that are negative or above the largest ArrayIndex read as null, so a 64-bit index
  // cannot wrap when narrowed.
  if (index < 0 || index > static_cast<int64_t>(std::numeric_limits<Json::ArrayIndex>::max())) {
    return Json::Value::nullSingleton();
  }
  return plat::JsonElement(array, static_cast<Json::ArrayIndex>(index));
}

int64_t ArraySize(const Json::Value& array) {
  return array.isArray() ? static_cast<int64_t>(array.size()) : 0;
}

int64_t AsInt64(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return value.asInt64();
    case Json::uintValue: {
      Json::UInt64 u = value.asUInt64();
      return u > static_cast<Json::UInt64>(std::numeric_limits<int64_t>::max())
                 ? std::numeric_limits<int64_t>::max()
                 : static_cast<int64_t>(u);
    }
    case Json::realValue: {
      double d = value.asDouble();
      if (std::isnan(d)) return 0;
      // 9.2e18 lies just below 2^63, so the cast below stays in range: 1e19 gives INT64_MAX, and
      // -2.7 truncates to -2.
      if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
      if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
      return static_cast<int64_t>(d);
    }
    case Json::booleanValue:
      return value.asBool() ? 1 : 0;
    default:
      return 0;
  }
}

int32_t AsInt32(const Json::Value& value) {
  int64_t v = AsInt64(value);
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

bool AsBool(const Json::Value& value) {
  switch (value.type()) {
    case Json::booleanValue:
      return value.asBool();
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
      // The double test keeps a fraction such as 0.5 true, even though AsInt64 truncates it to 0.
      return AsInt64(value) != 0 || (value.isDouble() && value.asDouble() != 0.0);
    default:
      return false;
  }
}

std::string AsString(const Json::Value& value) {
  switch (value.type()) {
    case Json::stringValue:
      return value.asString();
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
      // jsoncpp's asString writes numbers and booleans as text, for example true as "true".
      return value.asString();
    default:
      return {};
  }
}

// For a string, spaces, tabs and one '+' are skipped, and digits are read up to the first
// non-digit. The function returns `limit` as soon as the number exceeds it, which keeps the 64-bit
// accumulator from overflowing. With limit 100, "  +42px" gives 42, "999" gives 100 and "-5" gives
// 0.
uint32_t AsDecimal(const Json::Value& value, uint32_t limit) {
  if (value.isString()) {
    const std::string text = value.asString();
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    uint64_t number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      number = number * 10 + static_cast<uint64_t>(text[i] - '0');
      if (number > limit) return limit;
    }
    return static_cast<uint32_t>(number);
  }
  int64_t number = AsInt64(value);
  if (number < 0) return 0;
  if (static_cast<uint64_t>(number) > limit) return limit;
  return static_cast<uint32_t>(number);
}

Json::Value& ObjectMember(Json::Value& value, const char* key) {
  // Any non-object, including null, an array or a number, is replaced by an empty object, and its
  // old content is lost.
  if (!value.isObject()) value = Json::Value(Json::objectValue);
  return value[key];
}

Json::Value& ArrayElement(Json::Value& value, Json::ArrayIndex index) {
  if (!value.isArray()) value = Json::Value(Json::arrayValue);
  // The array is padded with null elements so that `index` exists.
  if (value.size() <= index) value.resize(index + 1);
  return value[index];
}

}  // namespace data
