// Safe access to JSON documents read from disk. The JSON library raises an error when a value is
// used as the wrong type (an array indexed by name, a string read as a number); every store reads
// outside files through these helpers instead, so a malformed file reads as absent members and
// zeros.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace data {

// Member `key` of an object; a shared null value when `object` is not an object or lacks it.
const Json::Value& Member(const Json::Value& object, const char* key);
// Element `index` of an array; a shared null value when `array` is not an array or is too short.
const Json::Value& Element(const Json::Value& array, int64_t index);
// Number of elements of an array; 0 for anything else.
int64_t ArraySize(const Json::Value& array);

// Integer conversion: numbers are converted (doubles truncated, out-of-range values saturated),
// booleans give 0 or 1, everything else 0.
int64_t AsInt64(const Json::Value& value);
int32_t AsInt32(const Json::Value& value);
// Boolean conversion: booleans as they are, numbers non-zero, everything else false.
bool AsBool(const Json::Value& value);
// Strings as they are; numbers and booleans as their text; everything else empty.
std::string AsString(const Json::Value& value);
// A decimal number given as an integer or as decimal text (leading blanks allowed); digits after
// the number are ignored, text that does not start with one gives 0. Saturates at `limit`.
uint32_t AsDecimal(const Json::Value& value, uint32_t limit);

// Makes `value` an object (replacing any other type) and returns member `key`, created null when
// absent.
Json::Value& ObjectMember(Json::Value& value, const char* key);
// Makes `value` an array (replacing any other type), grows it to at least index + 1 elements and
// returns element `index`.
Json::Value& ArrayElement(Json::Value& value, Json::ArrayIndex index);

}  // namespace data
