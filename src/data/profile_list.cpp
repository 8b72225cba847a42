/*
 * Keeps one device's profile list as a JSON document in memory (list_) and writes it back to the
 * list file after each change, beside one JSON profile file per entry named by that entry's UUID.
 * LoadList has to run first: it reads the list, rebuilds it from the profile files in the folder,
 * or seeds it with one profile made from the template. Operations that create a profile write its
 * file first, then append the entry and rewrite the list. Operations that read or rewrite an
 * existing profile file first flush the shared write queue. Names are compared without regard to
 * case, and each new UUID is checked against both the list and the files on disk.
 */
#include "data/profile_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "data/json_access.h"
#include "data/profile_data.h"
#include "data/profile_import.h"
#include "data/store_util.h"
#include "plat/file_util.h"
#include "plat/json_file.h"
#include "plat/json_write_queue.h"
#include "plat/paths.h"

namespace data {

namespace {

// List files larger than 1 MiB (1 << 20 bytes) are not read, and LoadList treats them as missing.
constexpr size_t kMaxListBytes = 1u << 20;
constexpr char kFirstProfileName[] = "profile1";

// Every entry made here is an ordinary profile: the link flag is 0 and the link name is an empty
// string.
Json::Value NewEntry(const std::string& name, const std::string& uuid) {
  Json::Value entry(Json::objectValue);
  entry["profilename"] = name;
  entry["profileUUID"] = uuid;
  entry["profileislink"] = 0;
  entry["profilelinkmame"] = "";
  return entry;
}

// Profile saves of the device pages go through the shared write queue. Before a profile file is
// read or rewritten here, what is queued for it reaches the disk: a copy or an export then
// carries the latest edits, and a save still waiting cannot land on top of a rename or a reset.
void SettleProfileFiles() {
  plat::JsonWriteQueue::Shared().Flush();
}

}  // namespace

bool IsProfileDocument(const Json::Value& document) {
  if (!document.isObject()) return false;
  if (!document.isMember("profilename") || !document.isMember("profileUUID")) return false;
  return Element(Member(document, "Device"), 0).isObject();
}

ProfileList::ProfileList(std::string folder, std::string templatePath, int deviceKind)
    : folder_(std::move(folder)),
      template_path_(std::move(templatePath)),
      device_kind_(deviceKind) {}

std::string ProfileList::ListPath() const {
  return JoinPath(folder_, kProfileListFileName);
}

const Json::Value& ProfileList::Entries() const {
  return Member(list_, "profilelist");
}

// The list is accepted as soon as it yields at least one entry. A well-formed list with an empty
// array also falls through to recovery, but only a non-object is kept aside, so an empty yet valid
// file is simply overwritten.
int ProfileList::LoadList() {
  const std::string path = ListPath();
  list_ = plat::ReadJsonFile(path, kMaxListBytes);
  if (ArraySize(Entries()) > 0) return static_cast<int>(ArraySize(Entries()));

  // No usable list: keep an unreadable one aside and list the profile files the folder still
  // holds, so the user's profiles stay reachable; with none, start with a single profile made
  // from the template.
  if (!list_.isObject()) KeepAside(path);
  // list_ is reset before recovery because RecoverEntries appends to it and NameTaken checks names
  // against it.
  list_ = Json::Value(Json::objectValue);
  list_["profilelist"] = Json::Value(Json::arrayValue);
  list_["profileselect"] = 0;
  if (RecoverEntries() > 0) {
    WriteList();
    return static_cast<int>(ArraySize(Entries()));
  }
  const std::string uuid = NewUuid();
  // If the template profile cannot be written, 0 is returned and the list exists only in memory,
  // with no entries and nothing written.
  if (!WriteProfileFile(ReadTemplate(), kFirstProfileName, uuid)) return 0;
  AppendEntry(kFirstProfileName, uuid);
  list_["profileselect"] = 0;
  WriteList();
  return 1;
}

// Each regular file named stem + ".Json" whose stem is a plain file name becomes a candidate, and
// the stem is used as its UUID; for example "abc.Json" gives UUID "abc".
int ProfileList::RecoverEntries() {
  std::vector<std::string> stems;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string file = entry.path().filename().string();
    const size_t suffix = std::strlen(kProfileFileSuffix);
    // A file named only ".Json" is skipped here because its stem would be empty.
    if (file.size() <= suffix ||
        file.compare(file.size() - suffix, suffix, kProfileFileSuffix) != 0)
      continue;
    const std::string stem = file.substr(0, file.size() - suffix);
    if (plat::IsPlainFileName(stem) && entry.is_regular_file(error)) stems.push_back(stem);
  }
  // Profile UUIDs are time stamps: their order is the order the profiles were made in.
  std::sort(stems.begin(), stems.end());
  for (const std::string& stem : stems) {
    // Recovery stops at 50 entries; any later files stay on disk without being listed.
    if (ArraySize(Entries()) >= kMaxProfiles) break;
    const Json::Value document =
        plat::ReadJsonFile(JoinPath(folder_, stem + kProfileFileSuffix), kMaxProfileBytes);
    // Files that do not parse as profile documents are left out of the list but are not touched.
    if (!IsProfileDocument(document)) continue;
    std::string name = AsString(Member(document, "profilename"));
    if (IsBlank(name)) name = stem;
    while (NameTaken(name)) name += " copy";
    AppendEntry(name, stem);
  }
  return static_cast<int>(ArraySize(Entries()));
}

// list_ is replaced only when the re-read gives an object; a missing or unreadable file leaves the
// in-memory list as it was.
int ProfileList::Count() {
  Json::Value reread = plat::ReadJsonFile(ListPath(), kMaxListBytes);
  if (reread.isObject()) list_ = reread;
  return static_cast<int>(ArraySize(Entries()));
}

std::string ProfileList::UuidOf(int i) const {
  return AsString(Member(Element(Entries(), i), "profileUUID"));
}

std::string ProfileList::NameOf(int i) const {
  return AsString(Member(Element(Entries(), i), "profilename"));
}

std::string ProfileList::PathOf(int i) const {
  if (i < 0 || i >= ArraySize(Entries())) return {};
  const std::string uuid = UuidOf(i);
  if (!plat::IsPlainFileName(uuid)) return {};
  return JoinPath(folder_, uuid + kProfileFileSuffix);
}

std::vector<std::string> ProfileList::Names() const {
  std::vector<std::string> names;
  for (int64_t i = 0; i < ArraySize(Entries()); ++i) names.push_back(NameOf(static_cast<int>(i)));
  return names;
}

// The stored index is clamped to the list: with 3 entries a stored 7 reads as 2 and a stored -1
// reads as 0. An empty list gives 0.
int ProfileList::Selected() const {
  const int count = static_cast<int>(ArraySize(Entries()));
  if (count == 0) return 0;
  return std::clamp(AsInt32(Member(list_, "profileselect")), 0, count - 1);
}

// except skips one position, so a profile can be renamed to a different letter case of its own
// name without counting as taken.
bool ProfileList::NameTaken(const std::string& name, int except) const {
  for (int64_t i = 0; i < ArraySize(Entries()); ++i) {
    if (i != except && EqualsNoCase(NameOf(static_cast<int>(i)), name)) return true;
  }
  return false;
}

// The folder is checked as well as the list, so a new UUID does not land on a profile file that
// exists but is not listed, such as one left over beyond the 50 recovered.
bool ProfileList::UuidTaken(const std::string& uuid) const {
  for (int64_t i = 0; i < ArraySize(Entries()); ++i) {
    if (UuidOf(static_cast<int>(i)) == uuid) return true;
  }
  return plat::FileExists(JoinPath(folder_, uuid + kProfileFileSuffix));
}

std::string ProfileList::NewUuid() const {
  return UniqueTimestampName([this](const std::string& uuid) { return UuidTaken(uuid); });
}

// A "profilelist" that is not an array is replaced by an empty one before appending. The return
// value is the new entry's position, size - 1. The list file is not written here.
int ProfileList::AppendEntry(const std::string& name, const std::string& uuid) {
  Json::Value& entries = ObjectMember(list_, "profilelist");
  if (!entries.isArray()) entries = Json::Value(Json::arrayValue);
  entries.append(NewEntry(name, uuid));
  return static_cast<int>(entries.size()) - 1;
}

bool ProfileList::WriteList() {
  return plat::WriteJsonFile(list_, ListPath());
}

Json::Value ProfileList::ReadTemplate() const {
  return plat::ReadJsonFile(template_path_, kMaxProfileBytes);
}

// The name and UUID always overwrite whatever the document holds. A non-object document, such as
// an unreadable template, is replaced by an object that carries only these two keys.
bool ProfileList::WriteProfileFile(Json::Value document, const std::string& name,
                                   const std::string& uuid) {
  if (!document.isObject()) document = Json::Value(Json::objectValue);
  document["profilename"] = name;
  document["profileUUID"] = uuid;
  return plat::WriteJsonFile(document, JoinPath(folder_, uuid + kProfileFileSuffix));
}

bool ProfileList::Select(int i) {
  if (i < 0 || i >= ArraySize(Entries())) return false;
  list_["profileselect"] = i;
  return WriteList();
}

// Picks the first free "profileN" counting from 1; with "profile1" and "Profile2" taken, the new
// profile is "profile3". The new profile becomes the selection, and the result of writing the list
// is not checked.
int ProfileList::Add() {
  if (ArraySize(Entries()) >= kMaxProfiles) return -1;
  std::string name;
  for (int n = 1;; ++n) {
    name = "profile" + std::to_string(n);
    if (!NameTaken(name)) break;
  }
  const std::string uuid = NewUuid();
  // The profile file is written before the list names it.
  if (!WriteProfileFile(ReadTemplate(), name, uuid)) return -1;
  int position = AppendEntry(name, uuid);
  list_["profileselect"] = position;
  WriteList();
  return position;
}

int ProfileList::Copy(int i) {
  // Copying is refused once the list holds 50 entries, just as Add is.
  if (i < 0 || i >= ArraySize(Entries()) || ArraySize(Entries()) >= kMaxProfiles) return -1;
  std::string name = NameOf(i) + " copy";
  while (NameTaken(name)) name += " copy";
  SettleProfileFiles();
  // The copy is read after the flush so that it carries queued edits. A source that cannot be read
  // falls back to the template. The selection does not change.
  Json::Value source = plat::ReadJsonFile(PathOf(i), kMaxProfileBytes);
  if (!source.isObject()) source = ReadTemplate();
  const std::string uuid = NewUuid();
  if (!WriteProfileFile(source, name, uuid)) return -1;
  int position = AppendEntry(name, uuid);
  WriteList();
  return position;
}

bool ProfileList::Delete(int i) {
  const int64_t count = ArraySize(Entries());
  // Fewer than two entries means deleting would leave the list empty, so the call is refused.
  if (count < 2 || i < 0 || i >= count) return false;
  // The path is taken before the entry is removed, because PathOf reads it from the entry.
  const std::string path = PathOf(i);
  Json::Value removed;
  list_["profilelist"].removeIndex(static_cast<Json::ArrayIndex>(i), &removed);
  // Deleting position 3 selects 2, and deleting position 0 keeps 0 selected.
  list_["profileselect"] = i == 0 ? 0 : i - 1;
  if (!WriteList()) return false;
  // Through the profile files' write queue, after any save still waiting for this file.
  if (!path.empty()) plat::JsonWriteQueue::Shared().Remove(path);
  return true;
}

RenameResult ProfileList::Rename(int i, const std::string& name) {
  if (i < 0 || i >= ArraySize(Entries())) return kRenameFailed;
  if (IsBlank(name)) return kRenameBlank;
  if (NameTaken(name, i)) return kRenameTaken;
  // The list entry is renamed in memory first. The profile file's own name is updated only when
  // that file reads as an object, and the returned result reflects only the list write.
  ObjectMember(ArrayElement(list_["profilelist"], static_cast<Json::ArrayIndex>(i)),
               "profilename") = name;
  const std::string path = PathOf(i);
  SettleProfileFiles();
  Json::Value document = plat::ReadJsonFile(path, kMaxProfileBytes);
  if (document.isObject()) {
    document["profilename"] = name;
    plat::WriteJsonFile(document, path);
  }
  return WriteList() ? kRenameDone : kRenameFailed;
}

int ProfileList::Import(const std::string& path) {
  if (ArraySize(Entries()) >= kMaxProfiles) return -1;
  Json::Value document;
  // CheckProfileFile with this list's device kind both validates the file and fills document with
  // the profile to store.
  if (CheckProfileFile(path, device_kind_, &document) != ProfileFileCheck::kOk) return -1;
  std::string name = plat::BaseName(path);
  if (name.empty()) name = "profile";
  // Each clash appends the next counter to the name as it stands: "x" becomes "x(1)", and if that
  // is taken, "x(1)(2)".
  for (int k = 1; NameTaken(name); ++k) name += "(" + std::to_string(k) + ")";
  const std::string uuid = NewUuid();
  if (!WriteProfileFile(document, name, uuid)) return -1;
  int position = AppendEntry(name, uuid);
  WriteList();
  return position;
}

bool ProfileList::Export(int i, const std::string& path) const {
  SettleProfileFiles();
  // The document is read after the flush and written again as JSON, not copied byte for byte; a
  // profile that cannot be read gives false and nothing is written.
  Json::Value document = plat::ReadJsonFile(PathOf(i), kMaxProfileBytes);
  if (!document.isObject()) return false;
  return plat::WriteJsonFile(document, path);
}

bool ProfileList::Reset(int i) {
  const std::string path = PathOf(i);
  if (path.empty()) return false;
  // The template is read before anything else, so an unusable template returns false and leaves
  // the profile file untouched.
  Json::Value document = ReadTemplate();
  if (!document.isObject()) return false;
  SettleProfileFiles();
  if (device_kind_ == kDeviceKindHeadset) {
    const Json::Value current = plat::ReadJsonFile(path, kMaxProfileBytes);
    const Json::Value& currentDevice = Element(Member(current, "Device"), 0);
    Json::Value& device = ArrayElement(ObjectMember(document, "Device"), 0);
    // For the headset, the two custom EQ keys of the current file's first Device element are
    // copied into the template's first Device element, and only when they are present and not
    // null.
    for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
      const Json::Value& kept = Member(currentDevice, key);
      if (!kept.isNull()) ObjectMember(device, key) = kept;
    }
  }
  // The name and UUID come from the list entry, so the reset file keeps the profile's identity.
  return WriteProfileFile(document, NameOf(i), UuidOf(i));
}

}  // namespace data
