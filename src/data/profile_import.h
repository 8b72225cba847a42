// Checks on a profile file the user chose to import, and the file name a profile is exported
// under. Imported files come from anywhere: they are read with a size limit and checked for the
// members a profile needs and for the device kind they were made for.
#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace data {

enum class ProfileFileCheck {
  kOk,
  kUnreadable,   // missing, unreadable or not JSON
  kTooLarge,     // above kMaxProfileBytes
  kNotAnObject,  // JSON of another type
  kNoName,       // no "profilename"
  kNoUuid,       // no "profileUUID"
  kNoDevice,     // no "Device" array with an object first
  kOtherKind,    // made for another kind of device
  kListFull,     // the device's list already holds the most profiles it takes
};

// Whether the document is a profile for device kind `deviceKind` (1 keyboard, 2 mouse,
// 3 mousepad, 7 headset; the receiver types 9 and 6 count as keyboard and mouse; 0 takes any).
ProfileFileCheck CheckProfileDocument(const Json::Value& document, int deviceKind);
// Reads the file at path (bounded) and checks it; *document gets it when the result is kOk.
ProfileFileCheck CheckProfileFile(const std::string& path, int deviceKind, Json::Value* document);
// The language key of the message that tells the user why an import was refused.
const char* ProfileCheckMessageKey(ProfileFileCheck check);

// A file name stem made from a profile name: characters that file systems refuse (/ \ : * ? " < >
// | and control characters) become "_", trailing dots and blanks go, at most 200 bytes of whole
// UTF-8 characters are kept, and an empty result becomes "profile".
std::string ProfileFileStem(std::string_view name);

}  // namespace data
