/*
 * Checks profile documents picked for import and builds file name stems for export.
 * CheckProfileFile reads the file up to kMaxProfileBytes, parses it and passes the result to
 * CheckProfileDocument, and hands the document out only when every check passes.
 * CheckProfileDocument tests required members in a fixed order and returns the first failure. It
 * then maps the device kind to a Kind and refuses a device object holding members that only
 * another kind writes. ProfileCheckMessageKey turns a result into a message key, and
 * ProfileFileStem cleans a profile name for use as a file name.
 */
#include "data/profile_import.h"

#include <cerrno>
#include <initializer_list>

#include "data/json_access.h"
#include "data/profile_data.h"
#include "plat/file_util.h"
#include "plat/json_file.h"

namespace data {

namespace {

// The limit counts bytes, not characters; cutting backs up to a UTF-8 boundary, so a stem can end
// up shorter.
constexpr size_t kMaxStemBytes = 200;
constexpr char kDefaultStem[] = "profile";

// Members of a profile's device object that only one kind of device writes.
constexpr std::initializer_list<const char*> kKeyboardOnly = {"CustomLightMode"};
constexpr std::initializer_list<const char*> kMouseOnly = {"DPIStages", "ReportStages",
                                                           "CorrectInfo"};
constexpr std::initializer_list<const char*> kHeadsetOnly = {
    "EQHzValueInfo", "CustomEQNameInfo", "CustomEQHzValueInfo", "SystemSetStages"};
// Key tables belong to keyboards and mice.
constexpr std::initializer_list<const char*> kWithKeys = {"KeyList"};

// Values follow the main device kind numbers; KindOf folds the receiver types 9 and 6 into
// keyboard and mouse.
enum Kind { kAny = 0, kKeyboard = 1, kMouse = 2, kMousepad = 3, kHeadset = 7 };

// Unknown kinds give kAny, which CheckProfileDocument treats as accepting any device object.
Kind KindOf(int deviceKind) {
  switch (deviceKind) {
    case 1:
    case 9:
      return kKeyboard;
    case 2:
    case 6:
      return kMouse;
    case 3:
      return kMousepad;
    case 7:
      return kHeadset;
    default:
      return kAny;
  }
}

bool HasAny(const Json::Value& object, std::initializer_list<const char*> members) {
  for (const char* member : members) {
    if (object.isMember(member)) return true;
  }
  return false;
}

// Whether the device object carries what another kind of device writes.
bool OfOtherKind(const Json::Value& device, Kind kind) {
  if (kind != kKeyboard && HasAny(device, kKeyboardOnly)) return true;
  if (kind != kMouse && HasAny(device, kMouseOnly)) return true;
  if (kind != kHeadset && HasAny(device, kHeadsetOnly)) return true;
  // Mousepads and headsets refuse "KeyList", while keyboards and mice accept it. Example: kind
  // kHeadset with "DPIStages" returns true at the mouse check.
  return (kind == kMousepad || kind == kHeadset) && HasAny(device, kWithKeys);
}

}  // namespace

ProfileFileCheck CheckProfileDocument(const Json::Value& document, int deviceKind) {
  if (!document.isObject()) return ProfileFileCheck::kNotAnObject;
  // Only the first failing check is reported. A document lacking both name and UUID gives kNoName.
  if (Member(document, "profilename").isNull()) return ProfileFileCheck::kNoName;
  if (Member(document, "profileUUID").isNull()) return ProfileFileCheck::kNoUuid;
  const Json::Value& device = Element(Member(document, "Device"), 0);
  if (!device.isObject()) return ProfileFileCheck::kNoDevice;
  const Kind kind = KindOf(deviceKind);
  if (kind != kAny && OfOtherKind(device, kind)) return ProfileFileCheck::kOtherKind;
  return ProfileFileCheck::kOk;
}

ProfileFileCheck CheckProfileFile(const std::string& path, int deviceKind, Json::Value* document) {
  std::optional<std::string> bytes = plat::ReadWholeFile(path, kMaxProfileBytes);
  if (!bytes) {
    // Only an EFBIG failure counts as too large; every other read failure counts as unreadable.
    return plat::LastReadError() == EFBIG ? ProfileFileCheck::kTooLarge
                                          : ProfileFileCheck::kUnreadable;
  }
  Json::Value parsed = plat::ParseJson(*bytes);
  // A file holding just JSON null is also refused here.
  if (parsed.isNull()) return ProfileFileCheck::kUnreadable;
  const ProfileFileCheck check = CheckProfileDocument(parsed, deviceKind);
  // On any failure, *document is left as it was.
  if (check == ProfileFileCheck::kOk && document != nullptr) *document = std::move(parsed);
  return check;
}

const char* ProfileCheckMessageKey(ProfileFileCheck check) {
  switch (check) {
    case ProfileFileCheck::kOk:
      return "";
    case ProfileFileCheck::kTooLarge:
      return "profile_import_too_large";
    case ProfileFileCheck::kOtherKind:
      return "profile_import_other_device";
    case ProfileFileCheck::kUnreadable:
      return "profile_import_unreadable";
    case ProfileFileCheck::kListFull:
      return "profile_import_list_full";
    // kNotAnObject, kNoName, kNoUuid and kNoDevice share one message.
    default:
      return "profile_import_not_profile";
  }
}

std::string ProfileFileStem(std::string_view name) {
  std::string stem;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool refused = byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':' ||
                         c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
    stem.push_back(refused ? '_' : c);
  }
  if (stem.size() > kMaxStemBytes) {
    size_t cut = kMaxStemBytes;
    // Never split a UTF-8 sequence: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.pop_back();
  // Names made only of dots or blanks end up empty after stripping and get the default stem.
  if (stem.empty() || stem == "." || stem == "..") return kDefaultStem;
  return stem;
}

}  // namespace data
